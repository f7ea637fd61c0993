#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Misbehaving TLS peers on loopback, for the line's tests.

Usage: misbehavingpeer.py MODE [UPSTREAM_PORT] [--family 4|6] [--delay SECONDS]

Listens on 127.0.0.1 (or ::1) on a port the system chooses, prints "PORT n" and
serves every connection in a thread of its own until it has lived LIFETIME
seconds (it always ends by itself).

Modes:
  cut      relay to a TLS 1.2 server on UPSTREAM_PORT; of the server's first
           application-data record (type 23) only the header and half of the body
           go to the client, then both connections are closed: a stream cut inside
           a record, without close_notify.
  close    as cut, but the whole first application-data record goes to the client
           before both connections are closed: a close without close_notify at a
           record boundary.
  slow     relay, holding the server's first bytes back for --delay seconds: a
           slow handshake.
  lag      relay, every piece the server sends reaching the client --delay
           seconds late: a host far away, for every flight of the handshake.
  silent   accept the TCP connection and never say anything.
Records are parsed from the 5-byte TLS record headers (RFC 5246 section 6.2).
"""
import socket
import sys
import threading
import time

LIFETIME = 60
APPLICATION_DATA = 23


def read_records(buffer):
    """Whole records at the front of buffer, and what is left."""
    records = []
    while len(buffer) >= 5:
        length = buffer[3] << 8 | buffer[4]
        if len(buffer) < 5 + length:
            break
        records.append(bytes(buffer[:5 + length]))
        buffer = buffer[5 + length:]
    return records, buffer


def end(connection):
    """Closes with a FIN, never a reset: what the client sent meanwhile (its
    close_notify, say) is read and dropped first, for a second at most."""
    try:
        connection.shutdown(socket.SHUT_WR)
        connection.settimeout(1.0)
        while connection.recv(65536):
            pass
    except OSError:
        pass
    connection.close()


def pump(source, sink, delay=0.0):
    """Copies source to sink until either ends, each piece delay seconds late."""
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            time.sleep(delay)
            sink.sendall(data)
    except OSError:
        pass
    try:
        sink.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def serve(client, mode, upstream_port, delay):
    if mode == "silent":
        # Keep the connection open, reading and dropping, until the client goes.
        try:
            while client.recv(65536):
                pass
        except OSError:
            pass
        client.close()
        return
    server = socket.create_connection(("127.0.0.1", upstream_port), timeout=LIFETIME)
    server.settimeout(None)
    threading.Thread(target=pump, args=(client, server), daemon=True).start()
    if mode in ("slow", "lag"):
        if mode == "slow":
            time.sleep(delay)
        pump(server, client, delay if mode == "lag" else 0.0)
        client.close()
        server.close()
        return
    pending = b""
    try:
        while True:
            data = server.recv(65536)
            if not data:
                break
            records, pending = read_records(pending + data)
            for record in records:
                if record[0] != APPLICATION_DATA:
                    client.sendall(record)
                    continue
                if mode == "cut":
                    client.sendall(record[:5 + (len(record) - 5) // 2])
                else:
                    client.sendall(record)
                # No close_notify: the TCP connections just end.
                server.close()
                end(client)
                return
    except OSError:
        pass
    client.close()
    server.close()


def main():
    args = sys.argv[1:]
    mode = args.pop(0)
    family = socket.AF_INET
    delay = 0.0
    upstream_port = 0
    while args:
        arg = args.pop(0)
        if arg == "--family":
            family = socket.AF_INET6 if args.pop(0) == "6" else socket.AF_INET
        elif arg == "--delay":
            delay = float(args.pop(0))
        else:
            upstream_port = int(arg)
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("::1" if family == socket.AF_INET6 else "127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    end = time.monotonic() + LIFETIME
    while time.monotonic() < end:
        listener.settimeout(max(0.1, end - time.monotonic()))
        try:
            client, _ = listener.accept()
        except socket.timeout:
            break
        threading.Thread(target=serve, args=(client, mode, upstream_port, delay), daemon=True).start()


if __name__ == "__main__":
    main()
