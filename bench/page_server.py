#!/usr/bin/env python3
"""One page answered at every path on 127.0.0.1, for the benchmarks that need a page server.

    python3 bench/page_server.py PORT HTML     serves HTML on PORT until killed
    page_handler(html_bytes)                   the handler class, for a server in a thread
"""
import http.server
import sys


def page_handler(page):
    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)

        def log_message(self, *args):
            pass

    return Page


if __name__ == "__main__":
    http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), page_handler(sys.argv[2].encode())).serve_forever()
