"""Headless Chromium for the report checks: the page's DOM after its scripts ran, values that
a script computes in the page, and screenshots. Python standard library only."""

import html
import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
]
TIMEOUT_SECONDS = 120

# The element that a probe script fills with its results as JSON.
PROBE_ID = "corvane-probe"


class ChromiumMissing(Exception):
    pass


def executable():
    path = shutil.which("chromium") or shutil.which("chromium-browser")
    if path is None:
        raise ChromiumMissing("chromium is not on PATH")
    return path


def _run(arguments):
    """Runs chromium with a fresh profile; its stderr is launcher and dbus noise."""
    with tempfile.TemporaryDirectory(prefix="corvane-chromium-") as profile:
        command = [executable(), *FLAGS, f"--user-data-dir={profile}"]
        # The sandbox cannot run as root; users never run the check as root.
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        result = subprocess.run(command + arguments, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
    if result.returncode != 0:
        raise RuntimeError(f"chromium failed with status {result.returncode}: {arguments}")
    return result.stdout


def dump_dom(page):
    """The serialised DOM of `page` (a file path) after loading, as text."""
    return _run(["--dump-dom", Path(page).resolve().as_uri()]).decode("utf-8")


def screenshot(page, png, width=1200, height=900):
    _run([f"--window-size={width},{height}", "--hide-scrollbars",
          f"--screenshot={Path(png).resolve()}", Path(page).resolve().as_uri()])


def print_to_pdf(page, pdf):
    """Prints `page` as the browser's print command does, without header and footer."""
    _run(["--no-pdf-header-footer", f"--print-to-pdf={Path(pdf).resolve()}",
          Path(page).resolve().as_uri()])


def probe(page, script):
    """Runs `script` (JavaScript whose last expression is a value for JSON) at the end of a
    copy of `page`, and returns that value. The page itself is left as it is."""
    body = ("(function(){var r;try{r=(function(){return eval(%s);})();}"
            "catch(e){r={error:String(e)};}"
            "var p=document.createElement('pre');p.id='%s';"
            "p.textContent=JSON.stringify(r);document.body.appendChild(p);})();"
            % (json.dumps(script), PROBE_ID))
    data = Path(page).read_bytes() + b"\r\n<script>" + body.encode("ascii") + b"</script>\r\n"
    with tempfile.TemporaryDirectory(prefix="corvane-probe-") as folder:
        copy = Path(folder) / Path(page).name
        copy.write_bytes(data)
        dom = dump_dom(copy)
    start = dom.find(f'<pre id="{PROBE_ID}">')
    if start < 0:
        raise RuntimeError("the probe script did not run")
    start = dom.index(">", start) + 1
    text = dom[start:dom.index("</pre>", start)]
    return json.loads(html.unescape(text))
