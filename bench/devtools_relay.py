#!/usr/bin/env python3
"""A relay on the DevTools pipe that time-stamps every message between a program and its browser,
to see what an opening sends and hears, and when: the app's and the bare clients' alike, as both
start the first `chromium` on the PATH (platform/web/BrowserArguments).

    devtools_relay.py run LOG CMD...   runs CMD with a `chromium` first on its PATH that relays to
                                       the browser's program and logs each message to LOG (one
                                       JSON line each: seconds, ">" to the browser or "<" from it,
                                       its id, method, session and size; a screencast frame keeps
                                       its picture)
    devtools_relay.py show LOG [N]     the timeline of the log's openings (each Page.navigate to
                                       an http page, to the first frame showing bench/devtools_open.py's
                                       page): every message in ms from the navigate, then what was
                                       sent and heard by method; the Nth opening only when given
    devtools_relay.py relay ARG...     (the `chromium` the run puts on the PATH) the relay itself

The relay forwards each chunk as it reads it and logs after; it adds about the same small delay to
every program it sits under, so its times are for comparing openings, not for the bench figures.
"""
import base64
import collections
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM = "/usr/lib/chromium/chromium"  # BrowserArguments' distribution program
PAGE_COLOUR = (40, 160, 90)


def relay(arguments):
    log = open(os.environ["DEVTOOLS_RELAY_LOG"], "a", buffering=1)
    log.write(json.dumps({"t": time.monotonic(), "dir": "start", "method": None, "id": None}) + "\n")
    lock = threading.Lock()
    commands_read, commands_write, replies_read, replies_write = (
        fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (*os.pipe(), *os.pipe()))

    def child_fds():
        os.dup2(commands_read, 3)
        os.dup2(replies_write, 4)

    browser = subprocess.Popen([os.environ.get("DEVTOOLS_RELAY_PROGRAM", PROGRAM), *arguments],
                               preexec_fn=child_fds, pass_fds=(3, 4))
    os.close(commands_read)
    os.close(replies_write)

    def record(direction, text, arrived):
        try:
            message = json.loads(text)
        except ValueError:
            return
        entry = {"t": arrived, "dir": direction, "bytes": len(text), "id": message.get("id"),
                 "method": message.get("method"), "session": message.get("sessionId", "")}
        if "error" in message:
            entry["error"] = message["error"].get("message", "")
        params = message.get("params", {})
        if entry["method"] == "Page.screencastFrame":
            entry["frame"] = params.get("data", "")
        elif entry["method"] == "Page.navigate" or entry["method"] == "Fetch.requestPaused":
            entry["url"] = params.get("url") or params.get("request", {}).get("url")
        elif entry["method"] == "Runtime.evaluate":
            entry["expression"] = params.get("expression", "")[:60]
        with lock:
            log.write(json.dumps(entry) + "\n")

    def forward(source, target, direction):
        pending = b""
        while True:
            chunk = os.read(source, 1 << 20)
            if not chunk:
                os.close(target)
                return
            arrived = time.monotonic()
            os.write(target, chunk)
            pending += chunk
            *messages, pending = pending.split(b"\0")
            for text in messages:
                record(direction, text, arrived)

    threads = [threading.Thread(target=forward, args=(3, commands_write, ">"), daemon=True),
               threading.Thread(target=forward, args=(replies_read, 4, "<"), daemon=True)]
    for thread in threads:
        thread.start()
    sys.exit(browser.wait())


def run(log, command):
    folder = tempfile.mkdtemp(prefix="devtools-relay-")
    try:
        wrapper = os.path.join(folder, "chromium")
        with open(wrapper, "w") as script:
            script.write(f"#!/bin/sh\nexec {sys.executable} {os.path.abspath(__file__)} relay \"$@\"\n")
        os.chmod(wrapper, 0o755)
        environment = dict(os.environ, DEVTOOLS_RELAY_LOG=os.path.abspath(log),
                           PATH=folder + ":" + os.environ.get("PATH", ""))
        open(log, "w").close()
        return subprocess.run(command, env=environment).returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def shows_page(frame):
    pnm = subprocess.run(["djpeg", "-pnm"], input=base64.b64decode(frame), capture_output=True).stdout
    if not pnm:
        return False
    _, size, _, pixels = pnm.split(b"\n", 3)
    width, height = map(int, size.split())
    centre = ((height // 2) * width + width // 2) * 3
    return all(abs(a - b) <= 8 for a, b in zip(pixels[centre:centre + 3], PAGE_COLOUR))


def show(log, wanted=None):
    entries = [json.loads(line) for line in open(log)]
    methods = {}  # command id -> method, for the answers
    for entry in entries:
        if entry["dir"] == ">" and entry["id"] is not None:
            methods[entry["id"]] = entry["method"]
    openings = [i for i, entry in enumerate(entries)
                if entry["dir"] == ">" and entry["method"] == "Page.navigate" and
                (entry.get("url") or "").startswith("http")]
    for number, start in enumerate(openings, 1):
        if wanted is not None and number != wanted:
            continue
        begin = entries[start]["t"]
        session = entries[start]["session"]
        print(f"opening {number}: Page.navigate {entries[start].get('url')}")
        sent, heard = collections.Counter(), collections.Counter()
        for entry in entries[start:]:
            what = entry["method"] or f"answer to {methods.get(entry['id'], '?')}"
            if entry.get("expression"):
                what += f" ({entry['expression']}...)"
            if entry.get("error"):
                what += f" (error: {entry['error']})"
            mine = "" if entry["session"] == session else f" [session {entry['session'][:6] or 'browser'}]"
            print(f"  {1000 * (entry['t'] - begin):8.2f} ms  {entry['dir']} {what}{mine}  {entry['bytes']} bytes")
            (sent if entry["dir"] == ">" else heard)[what] += 1
            if entry["method"] == "Page.screencastFrame" and shows_page(entry["frame"]):
                print(f"  first picture of the page at {1000 * (entry['t'] - begin):.2f} ms")
                break
        print(f"  sent {sum(sent.values())}: " + ", ".join(f"{m} {n}" for m, n in sorted(sent.items())))
        print(f"  heard {sum(heard.values())}: " + ", ".join(f"{m} {n}" for m, n in sorted(heard.items())))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "relay":
        relay(sys.argv[2:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "run":
        sys.exit(run(sys.argv[2], sys.argv[3:]))
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "show":
        show(sys.argv[2], int(sys.argv[3]) if len(sys.argv) == 4 else None)
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
