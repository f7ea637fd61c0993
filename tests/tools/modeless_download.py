#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""A modeless download window on a terminal (a pseudo-terminal) in a host's own loop:
Ctrl-C cancels it, nothing is stored, and once it has gone Ctrl-C is the host's again.

Usage: modeless_download.py MODELESS_DOWNLOAD HTTPSERVER
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import clipki  # noqa: E402

CANCELLED = 23142


def main():
    host, httpserver = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    site = os.path.join(work, "site")
    os.makedirs(site)
    with open(os.path.join(site, "list.crl"), "wb") as f:
        f.write(b"x" * 1000)
    http = subprocess.Popen([sys.executable, httpserver, site], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    try:
        url = "http://127.0.0.1:%s/hang/list.crl" % http.stdout.readline().strip()  # silent for twenty seconds
        target = os.path.join(work, "list.crl")
        term = clipki.Terminal([host, url, target], {})
        at = term.expect(r"hang/list\.crl  .*bytes")  # the progress line, redrawn in place
        term.send("\x03")
        at = term.expect(r"hang/list\.crl  Cancelled\.", at, seconds=10)
        term.expect(r"result %d" % CANCELLED, at)
        # The window has gone: Ctrl-C ends the host as it did before.
        term.send("\x03")
        code = term.finish()
        print(term.text())
        assert code == -2, code
        assert not os.path.exists(target), "a cancelled download stores nothing"
        print("modeless download on a terminal: all passed")
    finally:
        http.stdin.close()
        http.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
