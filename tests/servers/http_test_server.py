#!/usr/bin/python3
"""The HTTP server that the update tests talk to, started by the test itself.

    http_test_server.py --root DIR

Listens on a free port of 127.0.0.1 and prints "PORT <n>" on its first line.
Serves the files below DIR; a path under /silent/ is accepted and never answered
(the time-out case). Under /endless/ the answer is a body without end, sent as fast
as the client takes it; under /huge/ the same with a Content-Length of 3 GB; under
/trickle/ a body without end of one byte a second. Each of these notes how many
body bytes it got out before the client hung up, one line per request, in
DIR/sent.log. A request made to it as a proxy (an absolute address in the
request line) is answered with the body "9.9.99+proxied" and noted, one line per
request, in DIR/proxy.log.
"""

import argparse
import functools
import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("http://") or self.path.startswith("https://"):
            with open(os.path.join(self.directory, "proxy.log"), "a", encoding="utf-8") as log:
                log.write(self.path + "\n")
            body = b"9.9.99+proxied"
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path.startswith("/silent/"):
            time.sleep(600)
            return
        for prefix, chunk, pause, length in (("/endless/", b"9.9.8+1" + b" " * 65529, 0, None),
                                             ("/huge/", b"9.9.8+1" + b" " * 65529, 0, 3 << 30),
                                             ("/trickle/", b"9", 1, None)):
            if self.path.startswith(prefix):
                self.send_endless(chunk, pause, length)
                return
        super().do_GET()

    def send_endless(self, chunk, pause, length):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        sent = 0
        try:
            # Bounded all the same: a client that never hangs up stops it after 10 minutes.
            deadline = time.monotonic() + 600
            while time.monotonic() < deadline:
                self.wfile.write(chunk)
                self.wfile.flush()
                sent += len(chunk)
                if pause:
                    time.sleep(pause)
        except OSError:
            pass
        with open(os.path.join(self.directory, "sent.log"), "a", encoding="utf-8") as log:
            log.write(f"{self.path} {sent}\n")
        self.close_connection = True

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
