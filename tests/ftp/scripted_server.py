"""A small FTP/FTPS server for the transfer tests, scriptable for the odd
behaviours real servers show: refused or unanswered commands, canned
listings, a foreign passive address, multi-line replies and implicit TLS.

Every command line it receives is appended to --log (the password masked),
and "<closed>" when a control connection ends, so a test can tell what was
sent and whether QUIT came. The port it listens on is written to
--port-file once it accepts connections. The password comes from the
environment variable QUELL_FTP_PASSWORD, never from the command line.
"""
import argparse
import errno
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--tls", choices=["none", "explicit", "implicit"], default="none")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--refuse", action="append", default=[], help="answer this command with 550")
    ap.add_argument("--stall", action="append", default=[], help="never answer this command")
    ap.add_argument("--listing", help="file whose bytes are sent for every LIST")
    ap.add_argument("--stall-list-data", action="store_true",
                    help="answer LIST with 150 and never send the data")
    ap.add_argument("--pasv-address", help="address named in PASV replies")
    ap.add_argument("--multiline", action="store_true", help="multi-line greeting and login replies")
    ap.add_argument("--silent-greeting", action="store_true", help="accept and never greet")
    ap.add_argument("--refuse-once", action="append", default=[],
                    help="answer the first use of this command with 550")
    ap.add_argument("--drop-stor-after", action="append", type=int, default=[],
                    help="keep this many bytes of the next STOR, then drop its data connection (426); "
                         "each value serves one STOR, in order")
    ap.add_argument("--logins", type=int, help="accept only this many logins; later ones get 530")
    ap.add_argument("--echo-refusals", action="store_true",
                    help="refusals repeat the whole command line, the password included")
    ap.add_argument("--hang-up", action="append", default=[],
                    help='"CMD N": the Nth use of CMD (counted over all sessions) closes the control '
                         "connection unanswered, as a lost link would")
    args = ap.parse_args()

    password = os.environ["QUELL_FTP_PASSWORD"]
    log = open(args.log, "a", buffering=1, encoding="utf-8", errors="replace")

    base = FTPHandler if args.tls == "none" else TLS_FTPHandler
    # Shared by every session of the server (one process, one event loop).
    faults = {"refuse_once": list(args.refuse_once), "drops": list(args.drop_stor_after), "logins": 0,
              "hang_up": {(c.split()[0], int(c.split()[1])) for c in args.hang_up}, "uses": {}}

    class DroppingFile:
        """The file of a STOR that stops after `keep` bytes: the write that
        crosses the mark stores its head and fails, and the server answers
        426 and drops the data connection, as a broken link would."""

        def __init__(self, f, keep, handler):
            self._f = f
            self._left = keep
            self._handler = handler

        def write(self, chunk):
            if len(chunk) >= self._left:
                self._f.write(chunk[:self._left])
                self._left = 0
                channel = self._handler.data_channel
                if channel is not None:
                    # Cut the connection under TLS too, without a close alert.
                    s = socket.fromfd(channel.socket.fileno(), socket.AF_INET, socket.SOCK_STREAM)
                    s.shutdown(socket.SHUT_RDWR)
                    s.close()
                    channel._error = True  # closes at once, no TLS shutdown
                    # The TLS handler's error path closes without a reply.
                    channel._resp = ("426 Data connection dropped by the test server; transfer aborted.",
                                     lambda *a, **k: None)
                raise OSError(errno.ECONNABORTED, "data connection dropped by the test server")
            self._left -= len(chunk)
            return self._f.write(chunk)

        def __getattr__(self, name):
            return getattr(self._f, name)

    class Handler(base):
        greeted = False

        def handle(self):
            if args.silent_greeting:
                return
            if args.tls == "implicit":
                # Nothing in clear: the greeting follows the handshake.
                self.on_connect()
                self.secure_connection(self.ssl_context)
                return
            super().handle()

        def handle_ssl_established(self):
            if args.tls == "implicit" and not self.greeted:
                self.greeted = True
                self.respond("220 implicit TLS ready")

        def respond(self, resp, *a, **kw):
            if args.multiline and resp.startswith("230 "):
                # Inner lines that look like replies must not end the reply.
                self.push("230-Welcome to the test server\r\n")
                self.push(" 230 indented, so not the end\r\n")
                self.push("150 neither is this\r\n")
            super().respond(resp, *a, **kw)

        def pre_process_command(self, line, cmd, arg):
            shown = "PASS ******" if cmd == "PASS" else line
            log.write(shown + "\n")
            if cmd in args.stall:
                return
            faults["uses"][cmd] = faults["uses"].get(cmd, 0) + 1
            if (cmd, faults["uses"][cmd]) in faults["hang_up"]:
                self.close()
                return
            if cmd in args.refuse:
                self.respond("550 %s refused by the test server." % (line if args.echo_refusals else cmd))
                return
            if cmd in faults["refuse_once"]:
                faults["refuse_once"].remove(cmd)
                self.respond("550 %s refused once by the test server." % cmd)
                return
            if cmd == "PASS" and args.logins is not None:
                faults["logins"] += 1
                if faults["logins"] > args.logins:
                    self.respond("530 Login incorrect: %s" % line if args.echo_refusals
                                 else "530 Login refused by the test server.")
                    return
            super().pre_process_command(line, cmd, arg)

        def ftp_STOR(self, file, mode="w"):
            stored = super().ftp_STOR(file, mode)
            if stored is not None and faults["drops"]:
                keep = faults["drops"].pop(0)
                if self.data_channel is not None and self.data_channel.file_obj is not None:
                    self.data_channel.file_obj = DroppingFile(self.data_channel.file_obj, keep, self)
                elif self._in_dtp_queue is not None:
                    fd, cmd = self._in_dtp_queue
                    self._in_dtp_queue = (DroppingFile(fd, keep, self), cmd)
            return stored

        def ftp_LIST(self, path):
            if args.stall_list_data:
                self.respond("150 Here it comes (not).")
                return
            if args.listing:
                with open(args.listing, "rb") as f:
                    data = f.read()
                self.push_dtp_data(data, isproducer=False, cmd="LIST")
                return path
            return super().ftp_LIST(path)

        def on_disconnect(self):
            log.write("<closed>\n")

    Handler.auth_failed_timeout = 0.05
    if args.multiline:
        Handler.banner = "multi-line greeting of the test server, long enough to span two lines " * 2
    if args.tls != "none":
        Handler.certfile = args.cert
        Handler.keyfile = args.key
    if args.pasv_address:
        Handler.masquerade_address = args.pasv_address

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer

    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
