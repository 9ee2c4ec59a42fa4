#!/usr/bin/python3
"""A local SMTP server for the mail tests.

Listens on 127.0.0.1 at a free port, prints "PORT <n>" on its first line of output, and keeps
every mail it accepts in the output folder: mail-<n>.eml holds the message as received, and
mail-<n>.txt its envelope, the authentication of the session and the decoded text:

    FROM <sender>
    RCPT <recipient>            (one line per recipient)
    AUTH <mechanism> <login>    (or "AUTH none")
    TLS yes|no                  (whether the mail came over TLS)
    BODY
    <the decoded text, lines as sent>

With --user and --password it offers AUTH LOGIN and PLAIN and accepts only that login; with
--require-auth a mail without login is refused (530). With --tls starttls and a certificate
(--cert, --key) it offers STARTTLS, refuses every command but EHLO, STARTTLS and QUIT before it,
and offers AUTH only after it; with --tls implicit the connection is TLS from the first byte;
with --tls refuse it lists STARTTLS and AUTH but answers STARTTLS with 454, the way a server
with a broken TLS set-up does. Without --tls, AUTH is offered on the plain connection. A login
that arrives in plain text on a server with --tls is refused, and noted in the file
plain-logins of the output folder.
"""
import argparse
import email
import email.policy
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class RefusingStartTls(SMTP):
    async def smtp_STARTTLS(self, arg):
        await self.push("454 4.7.0 TLS not available due to temporary reason")


class RefusingController(Controller):
    def factory(self):
        return RefusingStartTls(self.handler, **self.SMTP_kwargs)


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, "mail-%d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        message = email.message_from_bytes(envelope.original_content or envelope.content,
                                           policy=email.policy.default)
        text = message.get_payload(decode=True).decode("utf-8").replace("\r\n", "\n")
        auth = getattr(session, "auth_data", None)
        tls = server.transport.get_extra_info("ssl_object") is not None
        lines = ["FROM " + envelope.mail_from]
        lines += ["RCPT " + r for r in envelope.rcpt_tos]
        lines.append("AUTH " + (auth if session.authenticated and auth else "none"))
        lines.append("TLS " + ("yes" if tls else "no"))
        lines.append("BODY")
        with open(base + ".tmp", "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(lines) + "\n" + text)
        os.replace(base + ".tmp", base + ".txt")
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--require-auth", action="store_true")
    parser.add_argument("--tls", choices=["starttls", "implicit", "refuse"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    # Plain AUTH is what the tests want; the server's warnings about it are noise.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    def authenticator(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8")
        password = auth_data.password.decode("utf-8")
        if server.transport.get_extra_info("ssl_object") is None and args.tls:
            # Credentials in plain text on a server that offers TLS: the test must see it.
            with open(os.path.join(args.folder, "plain-logins"), "a", encoding="utf-8") as f:
                f.write(login + "\n")
            return AuthResult(success=False, handled=False)
        if login == args.user and password == args.password:
            return AuthResult(success=True, auth_data="%s %s" % (mechanism, login))
        return AuthResult(success=False, handled=False)

    port = args.port
    if port == 0:
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
    options = dict(hostname="127.0.0.1", port=port, auth_require_tls=False,
                   auth_required=args.require_auth)
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        if args.tls == "starttls":
            options.update(tls_context=context, require_starttls=True)
        elif args.tls == "refuse":
            options.update(tls_context=context)
        else:
            options.update(ssl_context=context)
    if args.user is not None:
        options["authenticator"] = authenticator
    else:
        options["auth_exclude_mechanism"] = ["LOGIN", "PLAIN"]
    kind = RefusingController if args.tls == "refuse" else Controller
    controller = kind(Keeper(args.folder), **options)
    controller.start()
    print("PORT %d" % port, flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    # The test's end closes our input: a server never outlives its test.
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait()
    controller.stop()


if __name__ == "__main__":
    main()
