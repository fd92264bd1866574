"""SMTP server for the tests, on loopback only (run by /usr/bin/python3: aiosmtpd is Debian's package).

Listeners, each on a free port of 127.0.0.1:
  plain        no TLS; AUTH optional (PLAIN, LOGIN, CRAM-MD5) accepted in the clear
  starttls     STARTTLS offered and required before anything else; AUTH after TLS
  smtps        TLS from the first byte (certificate for localhost / 127.0.0.1)
  smtps-other  TLS from the first byte with a certificate for another host name (host-name checks)

Every listener refuses recipients at the domain "refused.test" with 550. Accepted mail lands in the Maildir
STATE/Maildir exactly as it came (behind X-Test-* trace lines), and its decoded form, read with Python's own mail
parser, in STATE/decoded/<maildir key>.json, so tests can check the text without decoding it the same way it was
encoded.

Usage: smtp_server.py STATE   (STATE holds ca.pem, server.pem, server.key, other.pem, other.key, user, password;
                               the ports are written to STATE/ports when every listener is up)
"""

import asyncio
import email
import email.policy
import hmac
import json
import mailbox
import os
import secrets
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, auth_mechanism

REFUSED_DOMAIN = "@refused.test"


class Handler:
    def __init__(self, state, listener, user, password):
        self.maildir = mailbox.Maildir(os.path.join(state, "Maildir"), create=True)
        self.decoded = os.path.join(state, "decoded")
        self.listener = listener
        self.user = user.encode()
        self.password = password.encode()

    # --- AUTH -----------------------------------------------------------------------------------------------
    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and hmac.compare_digest(auth_data.login, self.user)
              and hmac.compare_digest(auth_data.password, self.password))
        if not ok:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data={"login": auth_data.login.decode(), "mechanism": mechanism})

    @auth_mechanism("CRAM-MD5")
    async def auth_CRAM_MD5(self, server, args):
        challenge = f"<{secrets.token_hex(8)}@localhost>".encode()
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):  # aborted or not Base64: challenge_auth has answered
            return AuthResult(success=False)
        if b" " not in answer:
            return AuthResult(success=False, handled=False)
        login, digest = answer.rsplit(b" ", 1)
        expected = hmac.new(self.password, challenge, "md5").hexdigest().encode()
        if hmac.compare_digest(login, self.user) and hmac.compare_digest(digest.lower(), expected):
            return AuthResult(success=True, auth_data={"login": login.decode(), "mechanism": "CRAM-MD5"})
        return AuthResult(success=False, handled=False)

    # --- envelope -------------------------------------------------------------------------------------------
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.strip("<>") == "":  # as a real MTA answers RCPT TO:<>
            return "501 5.1.3 Bad recipient address syntax"
        if address.lower().endswith(REFUSED_DOMAIN):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        tls = ssl_object.version() if ssl_object else "none"
        auth = session.auth_data if isinstance(session.auth_data, dict) else {}
        trace = [
            "X-Test-Listener: " + self.listener,
            "X-Test-TLS: " + tls,
            "X-Test-Auth: " + (auth.get("login", "") + " " + auth.get("mechanism", "")).strip(),
            "X-Test-Mail-From: <%s>" % envelope.mail_from,
            "X-Test-Rcpt-To: " + ", ".join("<%s>" % r for r in envelope.rcpt_tos),
        ]
        raw = envelope.original_content
        key = self.maildir.add(("\r\n".join(trace) + "\r\n").encode() + raw)

        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body, body_error = None, None
        try:
            body = msg.get_content() if not msg.is_multipart() else None
        except Exception as e:  # an undecodable body is reported, not fatal
            body_error = str(e)
        record = {
            "key": key,
            "path": os.path.join(self.maildir._path, "new", key),
            "listener": self.listener,
            "tls": tls,
            "auth_login": auth.get("login", ""),
            "auth_mechanism": auth.get("mechanism", ""),
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "subject": str(msg["subject"]) if msg["subject"] is not None else None,
            "from": str(msg["from"]) if msg["from"] is not None else None,
            "to": str(msg["to"]) if msg["to"] is not None else None,
            "date": str(msg["date"]) if msg["date"] is not None else None,
            "message_id": str(msg["message-id"]) if msg["message-id"] is not None else None,
            "content_type": msg.get_content_type(),
            "charset": msg.get_content_charset(),
            "transfer_encoding": str(msg.get("content-transfer-encoding", "")).lower(),
            "body": body,
            "body_error": body_error,
            "defects": [type(d).__name__ for d in msg.defects],
            "bare_line_feeds": raw.replace(b"\r\n", b"").count(b"\n") + raw.replace(b"\r\n", b"").count(b"\r"),
            "longest_line": max((len(line) for line in raw.split(b"\r\n")), default=0),
            "non_ascii_bytes": sum(1 for b in raw if b >= 0x80),
        }
        tmp = os.path.join(self.decoded, "." + key + ".tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(tmp, os.path.join(self.decoded, key + ".json"))
        return "250 Message accepted for delivery"


def server_context(state, name):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(state, name + ".pem"), os.path.join(state, name + ".key"))
    return ctx


async def main(state):
    def read(name):
        with open(os.path.join(state, name), encoding="utf-8") as f:
            return f.read().strip()

    user, password = read("user"), read("password")
    os.makedirs(os.path.join(state, "decoded"), exist_ok=True)
    loop = asyncio.get_running_loop()
    tls = server_context(state, "server")
    listeners = {
        # name: (SMTP keyword arguments, TLS context of the listening socket)
        "plain": ({"auth_require_tls": False}, None),
        "starttls": ({"tls_context": tls, "require_starttls": True}, None),
        # aiosmtpd counts only STARTTLS as TLS for AUTH; these listeners are TLS from the first byte.
        "smtps": ({"auth_require_tls": False}, tls),
        "smtps-other": ({"auth_require_tls": False}, server_context(state, "other")),
    }
    servers, ports = [], {}
    for name, (kwargs, listen_tls) in listeners.items():
        handler = Handler(state, name, user, password)

        def factory(handler=handler, kwargs=kwargs):
            return SMTP(handler, hostname="localhost", authenticator=handler.authenticate, **kwargs)

        server = await loop.create_server(factory, host="127.0.0.1", port=0, ssl=listen_tls)
        servers.append(server)
        ports[name] = server.sockets[0].getsockname()[1]

    tmp = os.path.join(state, "ports.tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(ports, f)
    os.replace(tmp, os.path.join(state, "ports"))

    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    await stop.wait()
    for server in servers:
        server.close()
        await server.wait_closed()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1]))
