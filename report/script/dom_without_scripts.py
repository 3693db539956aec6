"""The DOM of a page loaded in headless Chromium with its scripts turned off.

Chromium's --dump-dom prints nothing once scripting is off (it reads the DOM with a script of
its own), so the page is loaded over the DevTools protocol on a pipe instead: scripts off for
the tab, navigate, wait for the load event, then ask for the document's HTML. Messages on the
pipe are JSON, each ended by a zero byte.
"""

import fcntl
import json
import os
import select
import subprocess
import tempfile
from pathlib import Path

import chromium


class _Pipe:
    def __init__(self, to_browser, from_browser, timeout):
        self.to_browser, self.from_browser, self.timeout = to_browser, from_browser, timeout
        self.buffer = b""
        self.next_id = 0

    def _message(self):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.from_browser], [], [], self.timeout)
            if not ready:
                raise RuntimeError("chromium did not answer in time")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("chromium closed the pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def call(self, method, params=None, session=None):
        wanted = self.send(method, params, session)
        while True:
            message = self._message()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]

    def wait_for(self, event, session):
        while True:
            message = self._message()
            if message.get("method") == event and message.get("sessionId") == session:
                return message


def _high_pipe():
    """A pipe whose ends lie above 3 and 4, so that placing them there in the child cannot
    overwrite one with the other."""
    ends = []
    for end in os.pipe():
        ends.append(fcntl.fcntl(end, fcntl.F_DUPFD_CLOEXEC, 10))
        os.close(end)
    return ends


def dump_dom(page, timeout=60):
    """The serialised DOM of `page` (a file path) with scripting off, as text."""
    to_browser_read, to_browser_write = _high_pipe()
    from_browser_read, from_browser_write = _high_pipe()

    def wire_pipe():  # the protocol pipe is file descriptors 3 (in) and 4 (out)
        os.dup2(to_browser_read, 3)
        os.dup2(from_browser_write, 4)

    with tempfile.TemporaryDirectory(prefix="corvane-chromium-") as profile:
        command = [chromium.executable(), *chromium.FLAGS, f"--user-data-dir={profile}",
                   "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        browser = subprocess.Popen(command, preexec_fn=wire_pipe, close_fds=False,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        try:
            pipe = _Pipe(to_browser_write, from_browser_read, timeout)
            target = pipe.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = pipe.call("Target.attachToTarget",
                                {"targetId": target, "flatten": True})["sessionId"]
            pipe.call("Emulation.setScriptExecutionDisabled", {"value": True}, session)
            pipe.call("Page.enable", session=session)
            pipe.call("Page.navigate", {"url": Path(page).resolve().as_uri()}, session)
            pipe.wait_for("Page.loadEventFired", session)
            root = pipe.call("DOM.getDocument", {"depth": -1}, session)["root"]["nodeId"]
            html = pipe.call("DOM.getOuterHTML", {"nodeId": root}, session)["outerHTML"]
            pipe.send("Browser.close")
        finally:
            os.close(to_browser_write)
            os.close(from_browser_read)
            try:
                browser.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                browser.kill()
                browser.wait()
    return html
