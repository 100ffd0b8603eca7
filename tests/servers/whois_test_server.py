#!/usr/bin/python3
"""A WHOIS test server (RFC 3912) on 127.0.0.1 free ports, one port per host name.

Started by a test with the number of hosts; prints one line of JSON with the ports
and serves until its standard input closes. Every reply names the host (by its
index) and echoes the query line exactly as received, so a test sees which host
was asked and what it was sent. The query chooses the reply's shape:
  crlf...    lines end in CR LF (otherwise bare LF)
  silent...  the host never answers and never closes
  empty...   the host closes without a reply
  big...     a reply of 3 MiB
  reset...   the first lines of a reply, then the connection is reset
  stall...   the first lines of a reply, then nothing, and the host never closes
"""
import asyncio
import json
import socket
import struct
import sys


def reply_for(index, query):
    text = query.decode("latin-1")
    if text.startswith("big"):
        return b"x" * (3 * 1024 * 1024)
    sep = "\r\n" if text.startswith("crlf") else "\n"
    lines = [f"Host: {index}", f"Query: {text!r}", "Domain Name: " + text.strip().upper()]
    return (sep.join(lines) + sep).encode("utf-8")


def handler(index):
    async def handle(reader, writer):
        try:
            query = await asyncio.wait_for(reader.readuntil(b"\n"), 10)
        except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, asyncio.TimeoutError):
            writer.close()
            return
        text = query.decode("latin-1")
        if text.startswith("silent"):
            await asyncio.sleep(60)
        elif text.startswith(("reset", "stall")):
            writer.write(reply_for(index, query))
            await writer.drain()
            await asyncio.sleep(0.3 if text.startswith("reset") else 60)
            if text.startswith("reset"):
                # Closing with a zero linger time sends a reset, not an end.
                writer.get_extra_info("socket").setsockopt(
                    socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                writer.transport.abort()
                return
        elif not text.startswith("empty"):
            writer.write(reply_for(index, query))
            await writer.drain()
        writer.close()
    return handle


async def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    servers = [await asyncio.start_server(handler(i), "127.0.0.1", 0) for i in range(count)]
    ports = [s.sockets[0].getsockname()[1] for s in servers]
    print(json.dumps({"ports": ports}), flush=True)
    loop = asyncio.get_running_loop()
    # The test ends us by closing our standard input (or killing us).
    await loop.run_in_executor(None, sys.stdin.read)


asyncio.run(main())
