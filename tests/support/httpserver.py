#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""A local HTTP server for download tests: serves a folder on 127.0.0.1 with a few special paths.

Usage: httpserver.py ROOT [LOG]. Prints the port on the first line of stdout, then serves
until stdin closes (the test ends) or five minutes pass, whichever comes first. With LOG,
each request is appended to that file as one line: METHOD PATH STATUS.

  /<path>            the file ROOT/<path> with its length; 404 when missing
  /redirect/<path>   302 to /<path> (a relative Location)
  /goto/<url>        302 to <url> as given
  /nolength/<path>   the file without Content-Length; the end of data is the close
  /slow/<path>       the file with its length, 4 KiB every 20 ms
  /hang/<path>       the file, after twenty seconds of silence
"""
import http.server
import os
import select
import sys
import threading
import time

LIFETIME_SECONDS = 300
SLOW_CHUNK = 4096
SLOW_DELAY = 0.02
HANG_SECONDS = 20


class Handler(http.server.SimpleHTTPRequestHandler):
    request_log = None

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        if Handler.request_log:
            with open(Handler.request_log, "a") as log:
                log.write("%s %s %s\n" % (self.command, self.path, getattr(code, "value", code)))

    def _file(self, rest):
        path = os.path.join(self.directory, rest)
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        with open(path, "rb") as f:
            return f.read()

    def _redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        if self.path.startswith("/hang/"):
            time.sleep(HANG_SECONDS)
            self.path = "/" + self.path[len("/hang/"):]
        for prefix, lead in (("/redirect/", "/"), ("/goto/", "")):
            if self.path.startswith(prefix):
                self._redirect(lead + self.path[len(prefix):])
                return
        for prefix in ("/nolength/", "/slow/"):
            if self.path.startswith(prefix):
                data = self._file(self.path[len(prefix):])
                if data is None:
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                if prefix == "/slow/":
                    self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.close_connection = True
                try:
                    if prefix == "/slow/":
                        for start in range(0, len(data), SLOW_CHUNK):
                            self.wfile.write(data[start:start + SLOW_CHUNK])
                            self.wfile.flush()
                            time.sleep(SLOW_DELAY)
                    else:
                        self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
        super().do_GET()


def main():
    root = sys.argv[1]
    Handler.request_log = sys.argv[2] if len(sys.argv) > 2 else None
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    deadline = time.monotonic() + LIFETIME_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sys.stdin], [], [], 1.0)
        if ready and not os.read(sys.stdin.fileno(), 4096):
            break
    server.shutdown()


if __name__ == "__main__":
    main()
