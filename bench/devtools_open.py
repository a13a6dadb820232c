#!/usr/bin/env python3
"""A bare DevTools client opening a page: starts headless Chromium on its DevTools pipe with the
flags our web view starts it with (before any timing), serves the page of bench_WebOpenBench on
127.0.0.1, and for each opening makes a page of 1024x680 (the Web tile's web view on a pad) with its
screencast on, then times Page.navigate to the arrival of the first screencast frame that shows the
page (its centre in the page's colour, as bench_WebOpenBench waits for: the browser may first send
a blank frame of the new document). Prints the median seconds of the openings given (default 20).
Frames are decoded (djpeg) only after their arrival is timed.

    devtools_open.py [N]           N openings in one running browser, its start not timed
    devtools_open.py --first [N]   N first openings (default 7): each starts a browser of its own and
                                   is timed from starting it, its page sized and its screencast on
                                   before the navigation as above, with no wait for a blank frame"""
import base64
import http.server
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from devtools_screencast import remove_browser_folder, start_browser
from page_server import page_handler

PAGE_COLOUR = (40, 160, 90)
PAGE = ("<!DOCTYPE html><html><head><title>Open</title></head>"
        "<body style='margin:0;height:100vh;background:rgb(40,160,90)'></body></html>").encode()


def next_frame(pipe, session):
    """Takes in the next screencast frame and acknowledges it: its JPEG bytes."""
    while True:
        message = pipe.receive()
        if message.get("method") == "Page.screencastFrame":
            pipe.send("Page.screencastFrameAck", {"sessionId": message["params"]["sessionId"]}, session)
            return base64.b64decode(message["params"]["data"])


def shows_page(jpeg):
    """Whether the frame's centre has the page's colour (each channel within 8)."""
    pnm = subprocess.run(["djpeg", "-pnm"], input=jpeg, capture_output=True, check=True).stdout
    _, size, _, pixels = pnm.split(b"\n", 3)
    width, height = map(int, size.split())
    centre = ((height // 2) * width + width // 2) * 3
    return all(abs(a - b) <= 8 for a, b in zip(pixels[centre:centre + 3], PAGE_COLOUR))


def new_page(pipe):
    """A page of the web view's size with its screencast on: its target and session."""
    target = pipe.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = pipe.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    pipe.call("Page.enable", session=session)
    pipe.call("Emulation.setDeviceMetricsOverride",
              {"width": 1024, "height": 680, "deviceScaleFactor": 1, "mobile": False}, session)
    # As our web view does, the screencast runs before the page loads (a page that has drawn sends
    # no frame until it changes).
    pipe.send("Page.startScreencast", {"format": "jpeg", "quality": 90, "everyNthFrame": 1}, session)
    return target, session


def navigate(pipe, session, url, start):
    """Navigates and waits for the first frame that shows the page: seconds from start to it."""
    pipe.send("Page.navigate", {"url": url}, session)
    while True:
        frame = next_frame(pipe, session)
        elapsed = time.monotonic() - start
        if shows_page(frame):
            return elapsed


def open_once(pipe, url):
    target, session = new_page(pipe)
    next_frame(pipe, session)  # the blank page's one frame
    elapsed = navigate(pipe, session, url, time.monotonic())
    pipe.call("Page.stopScreencast", session=session)
    pipe.call("Target.closeTarget", {"targetId": target})
    return elapsed


def first_open(url):
    folder = tempfile.mkdtemp(prefix="devtools-open-")
    start = time.monotonic()
    browser, pipe = start_browser(folder)
    try:
        _, session = new_page(pipe)
        return navigate(pipe, session, url, start)
    finally:
        browser.kill()
        browser.wait()
        remove_browser_folder(folder)


def main():
    first = sys.argv[1:2] == ["--first"]
    arguments = sys.argv[2:] if first else sys.argv[1:]
    openings = int(arguments[0]) if arguments else 7 if first else 20
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), page_handler(PAGE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/open.html"
    if first:
        try:
            seconds = []
            for _ in range(openings):
                seconds.append(first_open(url))
                time.sleep(1.0)  # at rest between openings, as bench_WebOpenBench
            print(f"{statistics.median(seconds):.4f} seconds to the first frame (median of {openings} first openings)")
        finally:
            server.shutdown()
        return
    folder = tempfile.mkdtemp(prefix="devtools-open-")
    browser, pipe = start_browser(folder)
    try:
        pipe.call("Target.getTargets")  # the browser is up
        seconds = [open_once(pipe, url) for _ in range(openings)]
        print(f"{statistics.median(seconds):.4f} seconds to the first frame (median of {openings})")
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        remove_browser_folder(folder)


if __name__ == "__main__":
    main()
