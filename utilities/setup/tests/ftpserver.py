#!/usr/bin/python3
"""An FTP peer for the installer's tests: pyftpdlib on 127.0.0.1 with the host's
remote-command verb RCMD.

Every command line is appended to --log as the bytes received (PASS excepted).
RCMD answers 250, or 550 with a second line when the command contains one of the
--fail texts. "crtlib lib(X)" makes the folder X (550 when it exists) and
"crtsavf file(X/Y)" the empty file X/Y (550 when it exists), so uploads have a place.
The port is printed on the first line of standard output.
"""

import argparse
import os
import re
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--fail", action="append", default=[])
    args = parser.parse_args()
    log = open(args.log, "ab", buffering=0)

    class Handler(FTPHandler):
        proto_cmds = dict(FTPHandler.proto_cmds)
        proto_cmds["RCMD"] = dict(perm=None, auth=True, arg=True, help="Syntax: RCMD <SP> command.")
        auth_failed_timeout = 0.1

        def found_terminator(self):
            raw = b"".join(self._in_buffer)
            log.write((b"PASS ****" if raw[:5].upper() == b"PASS " else raw) + b"\n")
            super().found_terminator()

        def fail(self, line, reason):
            self.respond("550-Erreur sur la commande %s." % line.split(" ")[0].upper())
            self.respond("550 %s" % reason)

        def ftp_RCMD(self, line):
            lower = line.lower()
            for text in args.fail:
                if text.lower() in lower:
                    return self.fail(line, "Echec demandé par le test.")
            made = re.match(r"crtlib\s+lib\((\w+)\)", lower)
            if made:
                path = os.path.join(args.root, made.group(1).upper())
                if os.path.isdir(path):
                    return self.fail(line, "La bibliothèque %s existe déjà." % made.group(1).upper())
                os.mkdir(path)
            made = re.match(r"crtsavf\s+file\((\w+)/(\w+)\)", lower)
            if made:
                path = os.path.join(args.root, made.group(1).upper(), made.group(2))
                if os.path.exists(path):
                    return self.fail(line, "L'objet %s existe déjà." % made.group(2).upper())
                open(path, "wb").close()
            self.respond("250 Commande exécutée.")

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
