#!/usr/bin/env python3
"""A bare DevTools screencast client: starts headless Chromium on its DevTools pipe with the flags
our web view starts it with, shows an animating page in a 1280x720 view, starts a JPEG screencast
once the page has loaded, acknowledges each frame as it arrives and, after a second of warm-up,
prints the frames a second over the given seconds and the browser's CPU milliseconds a frame (all
its processes). Nothing is decoded."""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

WARM_UP_SECONDS = 1.0

PAGE = ("<style>@keyframes spin{to{transform:rotate(360deg)}}"
        "div{width:400px;height:400px;margin:100px;background:#336699;animation:spin 1s linear infinite}</style>"
        "<body style='margin:0;background:#fff'><div></div></body>")


class Pipe:
    def __init__(self, to_browser, from_browser):
        self.to_browser, self.from_browser = to_browser, from_browser
        self.buffer = b""
        self.next_id = 0

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise EOFError("the browser closed its pipe")
            self.buffer += chunk
        text, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(text)

    def call(self, method, params=None, session=None):
        wanted = self.send(method, params, session)
        while True:
            message = self.receive()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]


def tree_cpu_seconds(root):
    """CPU seconds used so far by a process and all its descendants."""
    children, cpu = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
        cpu[int(name)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += cpu.get(pid, 0)
        todo += children.get(pid, [])
    return total / os.sysconf("SC_CLK_TCK")


def browser_command(folder):
    """How the app starts its browser in the folder (platform/web/BrowserArguments, printed by
    bench_browser_command of this tree's bench build, or of BENCH_TOOL_BIN's): the program and its
    arguments, and the variables it runs with (its home in the folder), so that both sides always
    start the same program with the same flags and home."""
    tools = os.environ.get("BENCH_TOOL_BIN") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "bench", "bench")
    printed = subprocess.run([os.path.join(tools, "bench_browser_command"), folder], capture_output=True,
                             text=True, check=True).stdout
    arguments, _, variables = printed.partition("\n\n")
    return arguments.splitlines(), dict(line.split("=", 1) for line in variables.splitlines())


def start_browser(folder, command=None):
    """Chromium on its DevTools pipe, started as the app starts it (or with the command given, from
    browser_command), its profile in the folder: the process and its pipe."""
    # Kept above 4, so that moving them onto 3 and 4 in the child cannot overwrite one with the other.
    commands_read, commands_write, replies_read, replies_write = (
        fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (*os.pipe(), *os.pipe()))
    command, variables = command or browser_command(folder)
    os.makedirs(os.path.join(folder, "home"), mode=0o700, exist_ok=True)

    def child_fds():
        os.dup2(commands_read, 3)
        os.dup2(replies_write, 4)

    browser = subprocess.Popen(command, preexec_fn=child_fds, pass_fds=(3, 4), env={**os.environ, **variables},
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(commands_read)
    os.close(replies_write)
    return browser, Pipe(commands_write, replies_read)


def remove_browser_folder(folder):
    """Removes the browser's folder, and the folder of its one-instance socket in the system's
    temporary folder (a killed browser leaves it behind)."""
    socket = os.path.join(folder, "profile", "SingletonSocket")
    if os.path.islink(socket):
        singleton = os.path.dirname(os.readlink(socket))
        if os.path.basename(singleton).startswith("org.chromium.Chromium."):
            shutil.rmtree(singleton, ignore_errors=True)
    shutil.rmtree(folder, ignore_errors=True)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    width, height = 1280, 720
    folder = tempfile.mkdtemp(prefix="devtools-screencast-")
    browser, pipe = start_browser(folder)
    try:
        target = pipe.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = pipe.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        pipe.call("Page.enable", session=session)
        pipe.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session)
        url = "data:text/html;base64," + base64.b64encode(PAGE.encode()).decode()
        pipe.call("Page.navigate", {"url": url}, session)
        ready = {"expression": "document.readyState", "returnByValue": True}
        while pipe.call("Runtime.evaluate", ready, session)["result"].get("value") != "complete":
            time.sleep(0.005)
        pipe.call("Page.startScreencast", {"format": "jpeg", "quality": 90, "everyNthFrame": 1}, session)
        frames, size, start, warm = 0, None, None, None
        while True:
            message = pipe.receive()
            if message.get("method") != "Page.screencastFrame":
                continue
            params = message["params"]
            pipe.send("Page.screencastFrameAck", {"sessionId": params["sessionId"]}, session)
            now = time.monotonic()
            if warm is None:
                warm = now + WARM_UP_SECONDS  # the first frame starts the warm-up
            if start is None:
                if now >= warm:
                    start = now  # the first frame after it starts the clock
                    cpu_start = tree_cpu_seconds(browser.pid)
                continue
            frames += 1
            size = (params["metadata"].get("deviceWidth"), params["metadata"].get("deviceHeight"))
            if now - start >= seconds:
                break
        cpu = tree_cpu_seconds(browser.pid) - cpu_start
        print(f"{frames / (now - start):.1f} frames a second, {1000 * cpu / frames:.1f} ms of browser CPU a frame"
              f" ({size[0]}x{size[1]} jpeg)")
    finally:
        browser.kill()
        browser.wait()
        remove_browser_folder(folder)


if __name__ == "__main__":
    main()
