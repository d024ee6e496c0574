"""The controller's SSH service (asyncssh): password login for k730usr and root, exec of the
controller's shell commands through the simulator's interpreter, and SFTP and SCP on the
sandbox tree (file times kept). Every exec line and file transfer goes into the received log."""
import hmac
import logging
import os
import posixpath

import asyncssh

from .shell import Shell, USER_WRITABLE, ROOT_ONLY, _under
from .sandbox import OutsideSandbox

log = logging.getLogger("sim.ssh")

WRITE_FLAGS = asyncssh.FXF_WRITE | asyncssh.FXF_CREAT | asyncssh.FXF_TRUNC | asyncssh.FXF_APPEND


def load_host_key(path):
    """The host key stays the same across restarts: the known-hosts entries keep matching."""
    if os.path.exists(path):
        key = asyncssh.read_private_key(path)
    else:
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        key = asyncssh.generate_private_key("ssh-ed25519")
        key.write_private_key(path)
        os.chmod(path, 0o600)
    if not os.path.exists(path + ".pub"):
        key.write_public_key(path + ".pub")
    return key


class Access:
    """Who may log in, and whether the service currently refuses (control-port fault)."""

    def __init__(self, passwords):
        self.passwords = dict(passwords)  # user -> password
        self.connections = set()  # open SSH connections (the control port may drop them)
        self.refuse = "off"  # off | login | connect | sftp (no sftp subsystem, as a stock OpenSSH without one)

    def check(self, user, password):
        if self.refuse == "login":
            return False
        expected = self.passwords.get(user)
        if expected is None:
            return False
        return hmac.compare_digest(expected.encode("utf-8"), password.encode("utf-8"))


class _Server(asyncssh.SSHServer):
    def __init__(self, access):
        self.access = access
        self.conn = None

    def connection_made(self, conn):
        self.conn = conn
        self.access.connections.add(conn)
        if self.access.refuse == "connect":
            conn.close()

    def connection_lost(self, exc):
        self.access.connections.discard(self.conn)

    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        return self.access.check(username, password)


class SandboxSFTP(asyncssh.SFTPServer):
    """SFTP (and SCP, which asyncssh runs through it) confined to the sandbox with the
    account's rights: k730usr writes only its home and /tmp."""

    def __init__(self, chan, sandbox, received_log):
        self.sandbox = sandbox
        self.received_log = received_log
        self.user = chan.get_extra_info("username")
        self.kind = "scp" if chan.get_command() else "sftp"
        asyncssh.SFTPServer.__init__(self, chan, chroot=sandbox.root.encode())

    def _controller_path(self, path):
        return posixpath.normpath(posixpath.join("/", path.decode("utf-8", "surrogateescape")))

    def _check(self, path, write):
        cpath = self._controller_path(path)
        if self.user != "root":
            if _under(cpath, ROOT_ONLY) or (write and not _under(cpath, USER_WRITABLE)):
                raise asyncssh.SFTPPermissionDenied("Permission denied: %s" % cpath)
        return cpath

    def map_path(self, path):
        try:
            return self.sandbox.host_path(self._controller_path(path)).encode("utf-8", "surrogateescape")
        except OutsideSandbox as e:
            raise asyncssh.SFTPPermissionDenied(str(e))

    def open(self, path, pflags, attrs):
        write = bool(pflags & WRITE_FLAGS)
        cpath = self._check(path, write)
        self.received_log.add(self.kind, user=self.user, op="put" if write else "get", path=cpath)
        return asyncssh.SFTPServer.open(self, path, pflags, attrs)

    def remove(self, path):
        self.received_log.add(self.kind, user=self.user, op="remove", path=self._check(path, True))
        return asyncssh.SFTPServer.remove(self, path)

    def rename(self, oldpath, newpath):
        self._check(oldpath, True)
        self.received_log.add(self.kind, user=self.user, op="rename", path=self._check(newpath, True))
        return asyncssh.SFTPServer.rename(self, oldpath, newpath)

    def posix_rename(self, oldpath, newpath):
        self._check(oldpath, True)
        self._check(newpath, True)
        return asyncssh.SFTPServer.posix_rename(self, oldpath, newpath)

    def mkdir(self, path, attrs):
        self._check(path, True)
        return asyncssh.SFTPServer.mkdir(self, path, attrs)

    def rmdir(self, path):
        self._check(path, True)
        return asyncssh.SFTPServer.rmdir(self, path)

    def setstat(self, path, attrs):
        self._check(path, True)
        return asyncssh.SFTPServer.setstat(self, path, attrs)

    def symlink(self, oldpath, newpath):
        raise asyncssh.SFTPOpUnsupported("links are not offered by this controller")

    def link(self, oldpath, newpath):
        raise asyncssh.SFTPOpUnsupported("links are not offered by this controller")


def _refuse_sftp_subsystem_when(access):
    """Lets the "sftp" fault refuse the sftp subsystem request itself, as a stock OpenSSH
    without a Subsystem line does ("subsystem request failed"); SCP, an exec request, stays.
    asyncssh decides this in its session class, one per process like this simulator."""
    session_class = asyncssh.stream.SSHServerStreamSession
    offer = getattr(session_class, "_sim_offer_subsystem", session_class.subsystem_requested)
    session_class._sim_offer_subsystem = offer

    def subsystem_requested(session, subsystem):
        if subsystem == "sftp" and access.refuse == "sftp":
            return False
        return offer(session, subsystem)

    session_class.subsystem_requested = subsystem_requested


class SSHService:
    def __init__(self, sandbox, received_log, passwords, host_key_path, hooks, silence):
        self.sandbox = sandbox
        self.silence = silence
        self.received_log = received_log
        self.access = Access(passwords)
        self.host_key = load_host_key(host_key_path)
        self.hooks = hooks
        self.server = None

    def public_key_line(self):
        return self.host_key.export_public_key("openssh").decode().split()[:2]

    async def start(self, host, port):
        _refuse_sftp_subsystem_when(self.access)
        self.server = await asyncssh.create_server(
            lambda: _Server(self.access), host, port,
            server_host_keys=[self.host_key],
            process_factory=self._process,
            sftp_factory=lambda chan: SandboxSFTP(chan, self.sandbox, self.received_log),
            allow_scp=True,
            encoding=None,
            keepalive_interval=0,
            login_timeout=30)
        return self.server.sockets[0].getsockname()[1]

    async def stop(self):
        if self.server:
            self.server.close()
            await self.server.wait_closed()

    async def _process(self, process):
        user = process.get_extra_info("username")
        line = process.command
        try:
            if line is None:
                process.stderr.write(b"this controller offers command execution only\n")
                process.exit(1)
                return
            text = line if isinstance(line, str) else line.decode("utf-8", "replace")
            self.received_log.add("ssh", user=user, command=text)
            await self.silence.wait_until_answering()
            result = await Shell(self.sandbox, user, self.hooks).run(text)
            if result.out:
                process.stdout.write(result.out.encode("utf-8"))
            if result.err:
                process.stderr.write(result.err.encode("utf-8"))
            process.exit(result.status)
        except Exception as e:
            log.exception("ssh exec %r", line)
            try:
                process.stderr.write(("controller shell error: %s\n" % e).encode())
                process.exit(255)
            except Exception:
                log.exception("closing ssh exec")
