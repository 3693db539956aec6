"""Loads a page in headless Chromium and returns the DOM after its scripts ran."""

import os
import shutil
import subprocess
import tempfile

_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]


def find_chromium():
    """The Chromium program, or None when none is installed."""
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def dump_dom(chromium, page, scripting=True, timeout=120):
    """The serialised DOM of `page` (a file path) as text, decoded from UTF-8."""
    flags = list(_FLAGS)
    # The sandbox cannot start for root; ordinary users keep it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    if not scripting:
        flags.append("--blink-settings=scriptEnabled=false")
    with tempfile.TemporaryDirectory() as profile:
        done = subprocess.run(
            [chromium, *flags, "--user-data-dir=" + profile, "--dump-dom",
             "file://" + os.path.abspath(page)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    if done.returncode != 0:
        raise RuntimeError("chromium failed with status %d on %s" % (done.returncode, page))
    return done.stdout.decode("utf-8")
