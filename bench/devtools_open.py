#!/usr/bin/env python3
"""A bare DevTools client opening a page: starts headless Chromium on its DevTools pipe as our web
view starts it, the same program with the same flags (before any timing), serves the page of
bench_WebOpenBench on 127.0.0.1, and for each opening makes a page of 1024x680 (the Web tile's web
view on a pad) with its screencast on, lets it rest a second (as bench_WebOpenBench's page made
ahead does), then times Page.navigate to the arrival of the first screencast frame that shows the
page (its centre in the page's colour, as bench_WebOpenBench waits for: the browser may first send
a blank frame of the new document). Prints the median seconds of the openings given (default 20).
A thread reads the browser's messages, acknowledges each frame and takes its arrival time as it
comes in; frames are decoded (djpeg) after that, so a decode never delays the next frame's time.

    devtools_open.py [N]           N openings in one running browser, its start not timed
    devtools_open.py --first [N]   N first openings (default 7): each starts a browser of its own and
                                   is timed from starting it, its page sized and its screencast on
                                   before the navigation as above, with no wait for a blank frame
    --pause-documents [...]        (before the others) each page's document requests pause and are
                                   continued as they come in, as our web view's pause for its
                                   delegate (Fetch): the client with the pause our web view needs"""
import base64
import http.server
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from devtools_screencast import browser_command, remove_browser_folder, start_browser
from page_server import page_handler

PAGE_COLOUR = (40, 160, 90)
REST_SECONDS = 1.0  # bench_WebOpenBench's rest between openings
# Set by --pause-documents.
PAUSE_DOCUMENTS = False
PAGE = ("<!DOCTYPE html><html><head><title>Open</title></head>"
        "<body style='margin:0;height:100vh;background:rgb(40,160,90)'></body></html>").encode()


class Frames:
    """Reads the browser's messages on a thread of its own: each screencast frame is acknowledged and
    its arrival time taken as it comes in (a frame being decoded never holds up the next), answers
    are handed to call(), the rest dropped."""

    def __init__(self, pipe):
        self.pipe = pipe
        self.lock = threading.Lock()  # one writer at a time on the pipe
        self.frames = queue.Queue()
        self.answers = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        try:
            while True:
                message = self.pipe.receive()
                if message.get("method") == "Fetch.requestPaused":
                    self.send("Fetch.continueRequest", {"requestId": message["params"]["requestId"]},
                              message.get("sessionId"))
                elif message.get("method") == "Page.screencastFrame":
                    arrived = time.monotonic()
                    self.send("Page.screencastFrameAck", {"sessionId": message["params"]["sessionId"]},
                              message.get("sessionId"))
                    self.frames.put((arrived, message["params"]["data"]))
                elif "id" in message:
                    self.answers.put(message)
        except EOFError:
            self.answers.put(None)
            self.frames.put(None)

    def send(self, method, params=None, session=None):
        with self.lock:
            return self.pipe.send(method, params, session)

    def call(self, method, params=None, session=None):
        wanted = self.send(method, params, session)
        while True:
            message = self.answers.get()
            if message is None:
                raise EOFError("the browser closed its pipe")
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]

    def next_frame(self):
        """The next screencast frame: its arrival time and JPEG bytes."""
        frame = self.frames.get()
        if frame is None:
            raise EOFError("the browser closed its pipe")
        return frame[0], base64.b64decode(frame[1])


def shows_page(jpeg):
    """Whether the frame's centre has the page's colour (each channel within 8)."""
    pnm = subprocess.run(["djpeg", "-pnm"], input=jpeg, capture_output=True, check=True).stdout
    _, size, _, pixels = pnm.split(b"\n", 3)
    width, height = map(int, size.split())
    centre = ((height // 2) * width + width // 2) * 3
    return all(abs(a - b) <= 8 for a, b in zip(pixels[centre:centre + 3], PAGE_COLOUR))


def new_page(frames):
    """A page of the web view's size with its screencast on: its target and session."""
    target = frames.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = frames.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    frames.call("Page.enable", session=session)
    if PAUSE_DOCUMENTS:
        frames.call("Fetch.enable", {"patterns": [{"urlPattern": "*", "resourceType": "Document",
                                                   "requestStage": "Request"}]}, session)
    frames.call("Emulation.setDeviceMetricsOverride",
                {"width": 1024, "height": 680, "deviceScaleFactor": 1, "mobile": False}, session)
    # As our web view does, the screencast runs before the page loads (a page that has drawn sends
    # no frame until it changes).
    frames.send("Page.startScreencast", {"format": "jpeg", "quality": 90, "everyNthFrame": 1}, session)
    return target, session


def navigate(frames, session, url, start):
    """Navigates and waits for the first frame that shows the page: seconds from start to its arrival."""
    frames.send("Page.navigate", {"url": url}, session)
    while True:
        arrived, frame = frames.next_frame()
        if arrived >= start and shows_page(frame):
            return arrived - start


def open_once(frames, url):
    target, session = new_page(frames)
    frames.next_frame()  # the blank page's one frame
    # At rest before the navigation, as bench_WebOpenBench's page made ahead is: the new page's
    # renderer settles (it may send another blank frame) and the page closed before goes.
    time.sleep(REST_SECONDS)
    elapsed = navigate(frames, session, url, time.monotonic())
    frames.call("Page.stopScreencast", session=session)
    frames.call("Target.closeTarget", {"targetId": target})
    return elapsed


def first_open(url):
    folder = tempfile.mkdtemp(prefix="devtools-open-")
    command = browser_command(folder)  # the app has its command at hand
    start = time.monotonic()
    browser, pipe = start_browser(folder, command)
    try:
        frames = Frames(pipe)
        _, session = new_page(frames)
        return navigate(frames, session, url, start)
    finally:
        browser.kill()
        browser.wait()
        remove_browser_folder(folder)


def main():
    global PAUSE_DOCUMENTS
    arguments = sys.argv[1:]
    if arguments[:1] == ["--pause-documents"]:
        PAUSE_DOCUMENTS = True
        arguments = arguments[1:]
    first = arguments[:1] == ["--first"]
    arguments = arguments[1:] if first else arguments
    openings = int(arguments[0]) if arguments else 7 if first else 20
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), page_handler(PAGE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/open.html"
    if first:
        try:
            seconds = []
            for _ in range(openings):
                seconds.append(first_open(url))
                time.sleep(REST_SECONDS)  # at rest between openings, as bench_WebOpenBench
            print(f"{statistics.median(seconds):.4f} seconds to the first frame (median of {openings} first openings)")
        finally:
            server.shutdown()
        return
    folder = tempfile.mkdtemp(prefix="devtools-open-")
    browser, pipe = start_browser(folder)
    try:
        frames = Frames(pipe)
        frames.call("Target.getTargets")  # the browser is up
        seconds = [open_once(frames, url) for _ in range(openings)]
        print(f"{statistics.median(seconds):.4f} seconds to the first frame (median of {openings})")
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        remove_browser_folder(folder)


if __name__ == "__main__":
    main()
