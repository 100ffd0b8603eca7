#!/usr/bin/python3
"""The HTTP server that the update tests talk to, started by the test itself.

    http_test_server.py --root DIR

Listens on a free port of 127.0.0.1 and prints "PORT <n>" on its first line.
Serves the files below DIR; a path under /silent/ is accepted and never answered
(the time-out case). A request made to it as a proxy (an absolute address in the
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
        super().do_GET()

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
