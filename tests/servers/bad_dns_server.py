#!/usr/bin/python3
"""A DNS responder whose mail-server answers are broken on purpose, for the MX tests.

    bad_dns_server.py

Listens on a free UDP port of 127.0.0.1 and prints "PORT <n>" on its first line. A
query for loop.test is answered with a mail server whose name is a compression
pointer to itself; one for nul.test with a NUL inside a label of the name; any
other name with "no such domain". Stops after ten minutes at the latest.
"""

import socket
import struct
import sys
import time


def answer(query):
    if len(query) < 12:
        return None
    ident = query[:2]
    # The question: the name's labels up to the empty one, then type and class.
    at = 12
    labels = []
    while at < len(query) and query[at] != 0:
        length = query[at]
        labels.append(query[at + 1:at + 1 + length].decode("ascii", "replace").lower())
        at += 1 + length
    question = query[12:at + 5]
    name = ".".join(labels)
    header_rest = struct.pack(">HHHHH", 0x8180, 1, 1, 0, 0)
    if name not in ("loop.test", "nul.test"):
        return ident + struct.pack(">HHHHH", 0x8183, 1, 0, 0, 0) + question
    start = 12 + len(question)
    exchange_at = start + 12 + 2
    if name == "loop.test":
        exchange = struct.pack(">H", 0xC000 | exchange_at)
    else:
        exchange = b"\x04m\x00x1\x04test\x00"
    rdata = struct.pack(">H", 10) + exchange
    record = struct.pack(">HHHIH", 0xC00C, 15, 1, 60, len(rdata)) + rdata
    return ident + header_rest + question + record


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    print(f"PORT {sock.getsockname()[1]}", flush=True)
    deadline = time.monotonic() + 600
    while time.monotonic() < deadline:
        sock.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            query, peer = sock.recvfrom(4096)
        except socket.timeout:
            break
        reply = answer(query)
        if reply:
            sock.sendto(reply, peer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
