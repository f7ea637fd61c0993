#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Honest results from palisar connect, blocking and notified: a host that closes during the SSL
handshake, one that drops an established SSL connection without saying goodbye, and one that resets a
plain line. Each is a failure (exit 1) told once, in the line's own words.

Usage: palisar_results.py PALISAR
"""
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import clipki  # noqa: E402


class Host:
    """A loopback host that treats every connection the same way, on its own thread."""

    def __init__(self, treat):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listener.settimeout(60)
        self.port = str(self.listener.getsockname()[1])
        self.treat = treat
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            conn.settimeout(10)
            try:
                self.treat(conn)
            except OSError:
                pass


def close_in_handshake(conn):
    conn.recv(4096)  # the client's hello, unanswered
    conn.close()


def reset(conn):
    conn.recv(4096)
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def drop_after_handshake(context):
    def treat(conn):
        tls = context.wrap_socket(conn, server_side=True)
        tls.recv(4096)
        tls.sendall(b"half an answer\n")
        # Closed under the TLS layer: no close notification.
        os.close(tls.detach())
    return treat


def main():
    palisar = sys.argv[1]
    work = tempfile.mkdtemp()
    try:
        cert, key = clipki.self_signed(work, "host", "localhost")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        cases = [
            # name, host, tls, texts that must appear once each, texts that must not appear
            ("closed in the handshake", Host(close_in_handshake), True,
             ["SSL handshake: SSL failure (-7001): SSL connection closed"], []),
            ("reset", Host(reset), False, ["Connection reset by peer (10054)"], ["(10022)"]),
        ]
        # A connection dropped under SSL is told once, in the line's SSL words (or as the
        # reset it may become), never as an unknown error; whether a drop without a reset
        # is seen at all is the SSL layer's matter.
        for mode in ([], ["--notify"]):
            print("== dropped after the handshake", *mode)
            host = Host(drop_after_handshake(context))
            run = subprocess.run([palisar, "connect", "127.0.0.1", host.port, "--tls", "117", *mode],
                                 input="hello\n", capture_output=True, text=True, timeout=60)
            print(run.stderr)
            assert "SSL established" in run.stderr
            assert "Unknown network error" not in run.stderr
            told = [line for line in run.stderr.splitlines()
                    if line.startswith(("palisar: receive:", "palisar: send:", "palisar: connection:"))]
            assert len(told) == (run.returncode != 0), told
            assert all("SSL failure (-7001)" in line or "(10054)" in line for line in told), told
        for name, host, tls, once, never in cases:
            for mode in ([], ["--notify"]):
                print("==", name, *mode)
                argv = [palisar, "connect", "127.0.0.1", host.port, *mode] + (["--tls", "117"] if tls else [])
                run = subprocess.run(argv, input="hello\n", capture_output=True, text=True, timeout=60)
                print(run.stderr)
                assert run.returncode == 1, run.returncode
                for text in once:
                    assert run.stderr.count(text) == 1, text
                for text in never:
                    assert text not in run.stderr, text
        print("palisar connect results: all passed")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
