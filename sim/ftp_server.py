"""The controller's FTP service (pyftpdlib) for k730usr: the whole sandbox tree readable, its
home and /tmp writable, binary RETR and STOR. Runs its own I/O loop in a thread."""
import logging
import os
import threading

from pyftpdlib.authorizers import DummyAuthorizer, AuthenticationFailed
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

from .sandbox import HOME

log = logging.getLogger("sim.ftp")
FTP_USER = "k730usr"


class _Authorizer(DummyAuthorizer):
    def __init__(self, access):
        DummyAuthorizer.__init__(self)
        self.access = access

    def validate_authentication(self, username, password, handler):
        if not self.has_user(username) or not self.access.check(username, password):
            raise AuthenticationFailed("Authentication failed.")


def _handler_class(access, received_log, sandbox):
    class Handler(FTPHandler):
        banner = "k730 controller FTP service ready."
        passive_ports = None
        permit_foreign_addresses = False

        def handle(self):
            if access.refuse == "connect":
                self.respond("421 Service not available, closing control connection.")
                self.close_when_done()
                return
            FTPHandler.handle(self)

        def _log(self, op, path):
            received_log.add("ftp", user=self.username, op=op, path=sandbox.controller_path(path))

        def ftp_RETR(self, file):
            self._log("get", file)
            return FTPHandler.ftp_RETR(self, file)

        def ftp_STOR(self, file, mode="w"):
            self._log("put", file)
            return FTPHandler.ftp_STOR(self, file, mode)

        def ftp_DELE(self, path):
            self._log("remove", path)
            return FTPHandler.ftp_DELE(self, path)

    return Handler


class FTPService:
    def __init__(self, sandbox, received_log, access, silence):
        self.sandbox = sandbox
        self.silence = silence
        self.received_log = received_log
        self.access = access
        self.server = None
        self.thread = None
        self._stop = threading.Event()

    def start(self, host, port):
        authorizer = _Authorizer(self.access)
        authorizer.add_user(FTP_USER, "", self.sandbox.root, perm="elr")
        for writable in (HOME, "/tmp"):
            authorizer.override_perm(FTP_USER, self.sandbox.host_path(writable), "elradfmwMT", recursive=True)
        for private in ("/root", "/etc/ssh"):
            # root's folders (and a host key kept in the tree) stay out of the user's reach.
            if os.path.isdir(self.sandbox.host_path(private)):
                authorizer.override_perm(FTP_USER, self.sandbox.host_path(private), "", recursive=True)
        handler = _handler_class(self.access, self.received_log, self.sandbox)
        handler.authorizer = authorizer
        self.server = FTPServer((host, port), handler)
        self.server.max_cons = 32
        self.thread = threading.Thread(target=self._loop, name="ftp", daemon=True)
        self.thread.start()
        return self.server.socket.getsockname()[1]

    def _loop(self):
        try:
            while not self._stop.is_set():
                # Silent: connections wait in the kernel's queues, unanswered.
                self.silence.hold_thread(self._stop)
                self.server.serve_forever(timeout=0.1, blocking=False, handle_exit=False)
        except Exception:
            log.exception("ftp service loop")
        finally:
            self.server.close_all()

    def stop(self):
        self._stop.set()
        if self.thread:
            self.thread.join(5)
