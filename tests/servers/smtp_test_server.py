#!/usr/bin/python3
"""The SMTP server that the tests talk to: Debian's aiosmtpd, taught the few
extensions our client uses and a script of faults.

    smtp_test_server.py start --dir DIR   make a throw-away certificate, start the
                                          server in the background, wait for it
    smtp_test_server.py stop --dir DIR    stop it
    smtp_test_server.py serve --dir DIR   run in the foreground

    --faults WORDS (with start or serve): fault words, comma-separated, that hold
    for every connection besides those of its EHLO name; for a client whose EHLO
    name cannot be chosen, as the program's own run (e.g. --faults notls,authparam555).

DIR/server.json names the ports (plain with STARTTLS, implicit TLS, one that
greets badly), the certificate, the event log and the message folder.

Faults are chosen per connection, so that tests running side by side never
disturb each other: by words of the client's EHLO name (dot-separated) and by
recipient addresses.

    EHLO words   notls         no STARTTLS offered; AUTH offered in the clear
                 nopipelining  PIPELINING not offered
                 nodsn         DSN not offered
                 noauth        AUTH not offered
                 refuseehlo    EHLO refused (HELO still works)
                 refusehelo    EHLO and HELO refused
                 refusemail    MAIL refused
                 closemail     MAIL answered with 421, then the connection closed
                 refusedata    DATA refused
                 delaymail     the reply to MAIL comes three seconds late
                 dropdata      the connection is dropped after the 354
                 stalldata     the message is taken but its reply never comes
                 splitreplies  every reply goes out three bytes at a time, each
                               piece in a segment of its own
                 batchreplies  replies are held while more commands wait and go
                               out together, in one segment
                 slowdata      a small receive window, and after the 354 nothing
                               is read for half a second
                 badchallenge  the CRAM-MD5 challenge is not base64
                 badquit       QUIT is answered with 500
                 ntlm          AUTH NTLM offered as well (NTLMv2 checked)
                 refusetls     STARTTLS offered but answered with 454; AUTH offered
                 stalltls      STARTTLS answered with 220, then the handshake never
                               goes on: nothing more is read on the connection
                 mail530       MAIL answered "530 5.7.0 Authentication required", as
                               by a server that takes mail only after a log-in
                 mail450       MAIL answered "450 4.7.1 too much mail" (a rate limit)
                 spam554       the message taken, then answered "554 5.7.1 rejected
                               as spam"
                 no8bitmime    8BITMIME not offered
                 authparam555  MAIL carrying AUTH= refused with 555 (also
                 authparam501  501 and 504): a server that offers AUTH but
                 authparam504  does not take the parameter on MAIL FROM
                 thirds        only every third connection of this name is served:
                               the others have EHLO and HELO refused, and a served
                               one is closed after its first message is taken
                 once          the faults above only on the first connection that
                               greets with this name; later ones are served normally
    recipients   a local part starting with "refuse" is refused with 550

Hostile servers on ports of their own (for the client's limits), each named in
server.json:
    busy_port          greets with "421 ... Too many connections" and hangs up, as
                       a server with a connection limit does; each connection is
                       logged as "<connection> busy CONNECT". Count them on a
                       server of the test's own (TestSmtpServer.h, OwnSmtpServer)
    flood_line_port    greets with bytes that never end in a line end
    flood_reply_port   greets with "220-" continuation lines that never end
    trickle_port       greets, then answers EHLO with one "250-" line a second, forever

Every event goes to the event log as one line:
    <connection> <ehlo-name> <EVENT> <details>
Each message received is stored as <ehlo-name>-<connection>-<n>.eml.
"""

import argparse
import asyncio
import base64
import hashlib
import hmac
import json
import logging
import os
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING

USER = b"postrider"
# MAIL FROM answered by fault word, as real servers refuse a sender.
SCRIPTED_MAIL_REPLIES = {"mail530": "530 5.7.0 Authentication required",
                         "mail450": "450 4.7.1 too much mail"}
PASSWORD = b"S3cret-pass word"
DELAY_SECONDS = 3


class EventLog:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8", buffering=1)

    def write(self, server, event, details=""):
        name = getattr(server, "ehlo_name", None) or "-"
        self.file.write(f"{server.connection_id} {name} {event} {details}".rstrip() + "\n")


class Handler:
    def __init__(self, log, messages):
        self.log = log
        self.messages = messages

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        server.take_name(hostname)
        words = server.words
        server.log_event("EHLO", hostname)
        if "refuseehlo" in words or "refusehelo" in words or server.turned_away():
            return ["502 5.5.2 EHLO not accepted here"]
        session.host_name = hostname
        tls_active = server.implicit_tls or server._tls_protocol is not None
        kept = [r for r in responses
                if not r[4:].startswith(("STARTTLS", "AUTH", "HELP"))]
        if server.tls_context and not tls_active and "notls" not in words:
            kept.append("250-STARTTLS")
        if (tls_active or words & {"notls", "refusetls"}) and "noauth" not in words:
            kept.append("250-AUTH CRAM-MD5 LOGIN PLAIN" + (" NTLM" if "ntlm" in words else ""))
        if "nopipelining" not in words:
            kept.append("250-PIPELINING")
        if "nodsn" not in words:
            kept.append("250-DSN")
        if "no8bitmime" in words:
            kept = [r for r in kept if r[4:] != "8BITMIME"]
        kept.append("250 HELP")
        return kept

    async def handle_HELO(self, server, session, envelope, hostname):
        server.take_name(hostname)
        server.log_event("HELO", hostname)
        if "refusehelo" in server.words or server.turned_away():
            return "502 5.5.2 HELO not accepted here"
        session.host_name = hostname
        return f"250 {server.hostname}"

    def handle_STARTTLS(self, server, session, envelope):
        server.log_event("STARTTLS", "handshake done")
        return True

    async def handle_AUTH(self, server, session, envelope, args):
        tls_active = server.implicit_tls or server._tls_protocol is not None
        server.log_event("AUTH", args[0] + (" tls" if tls_active else " clear"))
        return MISSING

    async def handle_RSET(self, server, session, envelope):
        server.log_event("RSET")
        return MISSING

    async def handle_QUIT(self, server, session, envelope):
        server.log_event("QUIT")
        if "badquit" in server.words:
            return "500 5.5.1 Not now"
        return MISSING

    async def handle_DATA(self, server, session, envelope):
        server.message_count += 1
        name = f"{server.ehlo_name or 'unnamed'}-{server.connection_id}-{server.message_count}.eml"
        with open(os.path.join(self.messages, name), "wb") as out:
            out.write(envelope.original_content)
        server.log_event("DATA", f"from=<{envelope.mail_from}> "
                         f"to={','.join('<' + r + '>' for r in envelope.rcpt_tos)} "
                         f"bytes={len(envelope.original_content)} stored={name}")
        if "stalldata" in server.words:
            await asyncio.sleep(DELAY_SECONDS * 4)
        if "spam554" in server.words:
            return "554 5.7.1 rejected as spam"
        return "250 2.0.0 OK queued"


def md4(data):
    """RFC 1320; Debian's OpenSSL 3 no longer gives hashlib an MD4."""
    def rotl(x, n):
        return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF
    message = data + b"\x80" + b"\x00" * ((55 - len(data)) % 64) + struct.pack("<Q", len(data) * 8)
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    for chunk in range(0, len(message), 64):
        x = struct.unpack("<16I", message[chunk:chunk + 64])
        a, b, c, d = h
        for i in range(16):
            k, shift = i, (3, 7, 11, 19)[i % 4]
            a, b, c, d = d, rotl((a + ((b & c) | (~b & d)) + x[k]) & 0xFFFFFFFF, shift), b, c
        for i in range(16):
            k, shift = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            a, b, c, d = d, rotl((a + ((b & c) | (b & d) | (c & d)) + x[k] + 0x5A827999)
                                 & 0xFFFFFFFF, shift), b, c
        for i in range(16):
            k = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i]
            shift = (3, 9, 11, 15)[i % 4]
            a, b, c, d = d, rotl((a + (b ^ c ^ d) + x[k] + 0x6ED9EBA1) & 0xFFFFFFFF, shift), b, c
        h = [(v + n) & 0xFFFFFFFF for v, n in zip(h, (a, b, c, d))]
    return struct.pack("<4I", *h)


NTLM_DOMAIN = "POSTRIDER"


def ntlm_challenge(server_challenge, timestamp):
    def av(kind, value):
        return struct.pack("<HH", kind, len(value)) + value
    target_name = NTLM_DOMAIN.encode("utf-16-le")
    target_info = (av(2, target_name) + av(1, "SMTPTEST".encode("utf-16-le"))
                   + av(7, struct.pack("<Q", timestamp)) + av(0, b""))
    flags = 0x00000001 | 0x00000004 | 0x00000200 | 0x00080000 | 0x00800000 | 0x20000000
    header = (b"NTLMSSP\x00" + struct.pack("<I", 2)
              + struct.pack("<HHI", len(target_name), len(target_name), 48)
              + struct.pack("<I", flags) + server_challenge + b"\x00" * 8
              + struct.pack("<HHI", len(target_info), len(target_info), 48 + len(target_name)))
    return header + target_name + target_info


def ntlm_field(message, index):
    length, _, offset = struct.unpack_from("<HHI", message, 12 + 8 * index)
    return message[offset:offset + length]


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == USER and auth_data.password == PASSWORD)
    server.log_event("AUTH-OK" if ok else "AUTH-FAILED", mechanism)
    # Not handled: aiosmtpd then answers 535 itself.
    return AuthResult(success=ok, handled=False)


class TestSMTP(SMTP):
    """aiosmtpd answers 555 to parameters it does not know before any hook runs;
    these overrides take the ones our client sends off the line and record them."""

    MAIL_PARAMETERS = ("AUTH", "RET", "ENVID")
    RCPT_PARAMETERS = ("NOTIFY", "ORCPT")
    next_id = 0

    def __init__(self, handler, log, implicit_tls=False, **kwargs):
        super().__init__(handler, **kwargs)
        self.implicit_tls = implicit_tls
        TestSMTP.next_id += 1
        self.connection_id = f"c{os.getpid()}-{TestSMTP.next_id}"
        self.log = log
        self.ehlo_name = None
        self.words = set()
        self.message_count = 0

    first_connection = {}
    connections_of_name = {}

    server_faults = set()

    def take_name(self, hostname):
        self.ehlo_name = hostname
        self.words = set(hostname.lower().split(".")) | TestSMTP.server_faults
        if "slowdata" in self.words:
            raw = self.transport.get_extra_info("socket")
            if raw is not None:
                raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
        if "once" in self.words:
            # The faults of a "once" name hold for its first connection alone
            # (which may greet twice, before and after STARTTLS).
            first = TestSMTP.first_connection.setdefault(hostname, self.connection_id)
            if first != self.connection_id:
                self.words = set()

    def turned_away(self):
        # "thirds": the connections of a name are counted (one may greet twice, before
        # and after STARTTLS); all but every third are turned away at the greeting.
        if "thirds" not in self.words:
            return False
        seen = TestSMTP.connections_of_name.setdefault(self.ehlo_name, [])
        if self.connection_id not in seen:
            seen.append(self.connection_id)
        return (seen.index(self.connection_id) + 1) % 3 != 0

    def log_event(self, event, details=""):
        self.log.write(self, event, details)

    async def push(self, status):
        if not self.words & {"splitreplies", "batchreplies", "slowdata"}:
            return await super().push(status)
        data = (status.encode("utf-8") if isinstance(status, str) else status) + b"\r\n"
        if "splitreplies" in self.words:
            for at in range(0, len(data), 3):
                self._writer.write(data[at:at + 3])
                await self._writer.drain()
                await asyncio.sleep(0.002)
            return
        if "batchreplies" in self.words:
            self.held = getattr(self, "held", b"") + data
            if self._waiting_lines() > 0:
                return
            data, self.held = self.held, b""
        self._writer.write(data)
        await self._writer.drain()
        if "slowdata" in self.words and data.startswith(b"354"):
            # The client's writes fill the connection and wait for it to drain.
            self.transport.pause_reading()
            asyncio.get_running_loop().call_later(0.5, self.transport.resume_reading)

    def connection_made(self, transport):
        first = self.transport is None
        super().connection_made(transport)
        if first:
            self.log_event("CONNECT", "tls" if self.implicit_tls else "")

    def _waiting_lines(self):
        # Lines that arrived together with this command: what a pipelining
        # client sent in the same write.
        return bytes(self._reader._buffer).count(b"\r\n")

    @staticmethod
    def _split_parameters(arg, names):
        kept, taken = [], []
        for part in (arg or "").split(" "):
            key = part.split("=", 1)[0].upper()
            if "=" in part and key in names:
                taken.append(part)
            else:
                kept.append(part)
        return " ".join(p for p in kept if p), taken

    async def smtp_MAIL(self, arg):
        waiting = self._waiting_lines()
        rest, taken = self._split_parameters(arg, self.MAIL_PARAMETERS)
        self.log_event("MAIL", f"{rest} params={' '.join(taken) or '-'} waiting={waiting}")
        refusal = {"authparam555": "555 5.5.4 Unsupported option: AUTH",
                   "authparam501": "501 5.5.4 Syntax error in parameters",
                   "authparam504": "504 5.5.4 Parameter not implemented"}
        for word, reply in refusal.items():
            if word in self.words and any(p.upper().startswith("AUTH=") for p in taken):
                return await self.push(reply)
        if "delaymail" in self.words:
            await asyncio.sleep(DELAY_SECONDS)
        for word, reply in SCRIPTED_MAIL_REPLIES.items():
            if word in self.words:
                return await self.push(reply)
        if "refusemail" in self.words:
            return await self.push("550 5.7.1 Sender refused")
        if "closemail" in self.words:
            await self.push("421 4.3.2 Shutting down")
            self.transport.close()
            return
        await super().smtp_MAIL(rest)

    async def smtp_RCPT(self, arg):
        rest, taken = self._split_parameters(arg, self.RCPT_PARAMETERS)
        address = rest.split(":", 1)[-1].strip().strip("<>")
        refused = address.lower().startswith("refuse")
        self.log_event("RCPT", f"{rest} params={' '.join(taken) or '-'}"
                       + (" refused" if refused else ""))
        if refused and self.envelope.mail_from:
            return await self.push("550 5.1.1 No such user here")
        await super().smtp_RCPT(rest)

    async def smtp_STARTTLS(self, arg):
        if "refusetls" in self.words:
            self.log_event("STARTTLS", "refused")
            return await self.push("454 4.7.0 TLS not available right now")
        if "stalltls" in self.words:
            self.log_event("STARTTLS", "stalled")
            await self.push("220 2.0.0 Ready to start TLS")
            self.transport.pause_reading()
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_DATA(self, arg):
        self.log_event("DATA-COMMAND")
        if "refusedata" in self.words:
            return await self.push("554 5.6.0 Message refused")
        if "dropdata" in self.words and self.envelope.rcpt_tos:
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.log_event("DROP")
            self.transport.close()
            return
        await super().smtp_DATA(arg)
        if "thirds" in self.words and self.message_count > 0:
            self.log_event("DROP")
            self.transport.close()

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{time.time_ns()}.{os.getpid()}@postrider.test>".encode()
        if "badchallenge" in self.words:
            answer = await self.challenge_auth(b"this is not base64!", encode_to_b64=False)
        else:
            answer = await self.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=True)
        user, _, digest = answer.partition(b" ")
        expected = hmac.new(PASSWORD, challenge, hashlib.md5).hexdigest().encode()
        ok = user == USER and hmac.compare_digest(digest, expected)
        self.log_event("AUTH-OK" if ok else "AUTH-FAILED", "CRAM-MD5")
        return AuthResult(success=ok, handled=False)


    async def auth_NTLM(self, server, args):
        if len(args) > 1:
            negotiate = base64.b64decode(args[1])
        else:
            negotiate = await self.challenge_auth(b"")
        if negotiate is MISSING or not negotiate.startswith(b"NTLMSSP\x00\x01"):
            self.log_event("AUTH-FAILED", "NTLM negotiate message")
            return AuthResult(success=False, handled=False)
        server_challenge = os.urandom(8)
        timestamp = (int(time.time()) + 11644473600) * 10000000
        answer = await self.challenge_auth(ntlm_challenge(server_challenge, timestamp))
        if answer is MISSING or not answer.startswith(b"NTLMSSP\x00\x03"):
            return AuthResult(success=False, handled=True)
        nt = ntlm_field(answer, 1)
        domain = ntlm_field(answer, 2).decode("utf-16-le")
        user = ntlm_field(answer, 3).decode("utf-16-le")
        key = hmac.new(md4(PASSWORD.decode().encode("utf-16-le")),
                       (user.upper() + domain).encode("utf-16-le"), hashlib.md5).digest()
        blob = nt[16:]
        proof = hmac.new(key, server_challenge + blob, hashlib.md5).digest()
        ok = (user.encode() == USER and domain == NTLM_DOMAIN
              and blob[8:16] == struct.pack("<Q", timestamp)
              and hmac.compare_digest(proof, nt[:16]))
        self.log_event("AUTH-OK" if ok else "AUTH-FAILED", f"NTLM user={user} domain={domain}")
        return AuthResult(success=ok, handled=False)


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


async def flood_line(reader, writer):
    chunk = b"x" * 65536
    try:
        for _ in range(1600):       # 100 MB at most
            writer.write(chunk)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    writer.close()


async def flood_reply(reader, writer):
    chunk = b"220-still greeting you\r\n" * 2048
    try:
        for _ in range(2000):
            writer.write(chunk)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    writer.close()


async def trickle(reader, writer):
    try:
        writer.write(b"220 trickle.test ESMTP\r\n")
        await writer.drain()
        await reader.readline()
        for n in range(600):
            writer.write(b"250-trickle line %d\r\n" % n)
            await writer.drain()
            await asyncio.sleep(1)
    except (ConnectionError, OSError):
        pass
    writer.close()


BUSY_GREETING = b"421 4.7.0 postrider.test Too many connections, try again later\r\n"


def busy_greeting(log):
    async def greet(reader, writer):
        TestSMTP.next_id += 1
        log.file.write(f"c{os.getpid()}-{TestSMTP.next_id} busy CONNECT\n")
        try:
            writer.write(BUSY_GREETING)
            await writer.drain()
        except (ConnectionError, OSError):
            pass
        writer.close()
    return greet


async def bad_greeting(reader, writer):
    writer.write(b"554 No SMTP service here\r\n")
    await writer.drain()
    writer.close()


async def serve(folder):
    # aiosmtpd's own warnings (deprecations it triggers itself) would bury the
    # tracebacks that matter in server.out.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    log = EventLog(os.path.join(folder, "events.log"))
    messages = os.path.join(folder, "messages")
    os.makedirs(messages, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    handler = Handler(log, messages)
    loop = asyncio.get_running_loop()

    def factory(tls_context, implicit_tls=False):
        return lambda: TestSMTP(handler, log, implicit_tls=implicit_tls,
                                hostname="postrider.test", tls_context=tls_context,
                                auth_require_tls=False, authenticator=authenticator, loop=loop)

    plain = await loop.create_server(factory(context), "127.0.0.1", 0)
    implicit = await loop.create_server(factory(None, True), "127.0.0.1", 0, ssl=context)
    greeting = await asyncio.start_server(bad_greeting, "127.0.0.1", 0)
    busy = await asyncio.start_server(busy_greeting(log), "127.0.0.1", 0)
    hostile = {name: await asyncio.start_server(handler, "127.0.0.1", 0)
               for name, handler in (("flood_line_port", flood_line),
                                     ("flood_reply_port", flood_reply),
                                     ("trickle_port", trickle))}
    info = {
        "pid": os.getpid(),
        "port": plain.sockets[0].getsockname()[1],
        "tls_port": implicit.sockets[0].getsockname()[1],
        "bad_greeting_port": greeting.sockets[0].getsockname()[1],
        "busy_port": busy.sockets[0].getsockname()[1],
        **{name: server.sockets[0].getsockname()[1] for name, server in hostile.items()},
        "certificate": cert,
        "events": os.path.join(folder, "events.log"),
        "messages": messages,
        "user": USER.decode(),
        "password": PASSWORD.decode(),
    }
    temporary = os.path.join(folder, "server.json.part")
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(info, out)
    os.replace(temporary, os.path.join(folder, "server.json"))

    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    loop.add_signal_handler(signal.SIGINT, stop.set)
    await stop.wait()
    for server in (plain, implicit, greeting, busy, *hostile.values()):
        server.close()


def start(folder, faults=""):
    stop(folder)
    os.makedirs(folder, exist_ok=True)
    for name in ("server.json", "events.log", "server.out"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    shutil.rmtree(os.path.join(folder, "messages"), ignore_errors=True)
    make_certificate(folder)
    with open(os.path.join(folder, "server.out"), "ab") as out:
        subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", "--dir", folder,
                          "--faults", faults],
                         stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                         start_new_session=True)
    deadline = time.monotonic() + 20
    info_path = os.path.join(folder, "server.json")
    while time.monotonic() < deadline:
        if os.path.exists(info_path):
            with open(info_path, encoding="utf-8") as f:
                info = json.load(f)
            print(f"SMTP test server on 127.0.0.1 port {info['port']} "
                  f"(implicit TLS {info['tls_port']}, bad greeting {info['bad_greeting_port']})")
            return 0
        time.sleep(0.05)
    print("the SMTP test server did not start; see server.out", file=sys.stderr)
    return 1


def is_our_server(pid):
    # The pid comes from a file that may have outlived its process: only a
    # running copy of this script is ours to stop (a zombie has no command line).
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return os.path.basename(__file__).encode() in f.read()
    except OSError:
        return False


def stop(folder):
    info_path = os.path.join(folder, "server.json")
    if not os.path.exists(info_path):
        return 0
    with open(info_path, encoding="utf-8") as f:
        pid = json.load(f)["pid"]
    if is_our_server(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 5
        while is_our_server(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
    os.remove(info_path)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["start", "stop", "serve"])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--faults", default="")
    args = parser.parse_args()
    folder = os.path.abspath(args.dir)
    TestSMTP.server_faults = {w for w in args.faults.lower().split(",") if w}
    if args.action == "start":
        return start(folder, args.faults)
    if args.action == "stop":
        return stop(folder)
    asyncio.run(serve(folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
