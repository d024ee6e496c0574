#!/usr/bin/python3
"""CTest fixture of stock servers standing in for a real controller's: Debian's OpenSSH server
(twice: with and without the sftp subsystem), Dropbear (with and without an SFTP server, and with
each setting that refuses password logins) and vsftpd, on free loopback ports.

  real_servers_fixture.py start --dir DIR   start them and write DIR/pendant.ini (SSH with SFTP),
                                            DIR/pendant_scp.ini (SSH without SFTP),
                                            DIR/pendant_<dropbear server>.ini, credentials.ini,
                                            known_hosts, ports.json
  real_servers_fixture.py stop --dir DIR    stop every process they started and remove the secrets
  real_servers_fixture.py signal --dir DIR --port P --client-port C --signal STOP|CONT|KILL
                                            signal the server processes serving the client
                                            connection from loopback port C to server port P

The servers run in a mount namespace of their own, so the host is left as it was: the accounts
root and k730usr get passwords generated for this run in a private copy of /etc/passwd, shadow and
group, and the controller's folders (/opt/k730, /home/k730usr, the Python 2.7 package folder,
/etc) are scratch file systems that vanish with the last server process. The servers see DIR as
/run/real-servers-fixture (bound there before anything covers DIR's own path), so DIR may lie
anywhere, also under /root or /home. When the servers
cannot run on this machine, DIR/unavailable.txt says why and the tests skip naming it."""
import argparse
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import time

SSHD = "/usr/sbin/sshd"
VSFTPD = "/usr/sbin/vsftpd"
SFTP_SERVER = "/usr/lib/openssh/sftp-server"
USER = "k730usr"
PASSIVE_PORTS = 8
START_TIMEOUT = 20.0
STOP_TIMEOUT = 10.0
# Where the servers see the fixture folder: its own path may lie below a folder covered in their
# namespace (/root, /home, /opt, /run).
INSIDE_FOLDER = "/run/real-servers-fixture"

# Run inside the new mount namespace: everything mounted here is seen only by the servers.
NAMESPACE_SCRIPT = r"""
set -eu
d="$1"; uid="$2"; inside="$3"
# The working folder stays the fixture folder whatever is mounted over its path later; the bind
# below is made through it, without resolving the path again.
cd "$d"
mount -t tmpfs -o mode=755 fixture "$d/ns"
mkdir -p "$d/ns/usr_lib/up" "$d/ns/usr_lib/work" "$d/ns/etc/up" "$d/ns/etc/work"
mount -t overlay overlay -o "lowerdir=/usr/lib,upperdir=$d/ns/usr_lib/up,workdir=$d/ns/usr_lib/work" /usr/lib
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$d/ns/etc/up,workdir=$d/ns/etc/work" /etc
mkdir -p /usr/lib/python2.7/site-packages /etc/init.d
for f in passwd shadow group; do cp "$d/etc/$f" "/etc/$f"; done
chmod 640 /etc/shadow
mount -t tmpfs -o mode=755 run /run
mkdir -p /run/sshd /run/vsftpd/empty "$inside"
mount --no-canonicalize --bind . "$inside"
d="$inside"
mount -t tmpfs -o mode=755 opt /opt
mkdir -p /opt/k730/tools /opt/k730/lib
mount -t tmpfs -o mode=700 root_home /root
mount -t tmpfs -o mode=755 home /home
mkdir -m 755 /home/k730usr
chown "$uid:$uid" /home/k730usr
"$SSHD" -D -e -f "$d/sshd_sftp.conf" 2>>"$d/sshd_sftp.log" &
"$SSHD" -D -e -f "$d/sshd_scp.conf" 2>>"$d/sshd_scp.log" &
"$VSFTPD" "$d/vsftpd.conf" 2>>"$d/vsftpd_errors.log" &
[ ! -f "$d/dropbear.sh" ] || . "$d/dropbear.sh"
if [ -f "$d/more_servers.sh" ]; then . "$d/more_servers.sh"; fi
wait
"""


# --- Dropbear -------------------------------------------------------------------------------
DROPBEAR = "/usr/sbin/dropbear"
DROPBEARKEY = "/usr/bin/dropbearkey"
DROPBEAR_SFTP_PATH = "/usr/lib/sftp-server"  # where Debian's Dropbear runs its SFTP server from
# name -> (options, with an SFTP server): without one, and each setting refusing password logins.
DROPBEAR_SERVERS = {
    "dropbear": ([], False),
    "dropbear_sftp": ([], True),
    "dropbear_nopass": (["-s"], False),  # no password logins
    "dropbear_norootpass": (["-g"], False),  # no password login for root
    "dropbear_noroot": (["-w"], False),  # no root login
}


def _dropbear_unavailable():
    for program in (DROPBEAR, DROPBEARKEY):
        if not os.access(program, os.X_OK):
            return "%s is not installed: run scripts/setup" % program
    return None


def _dropbear_script(folder, ports):
    """Lines the servers' launcher sources: one Dropbear per entry of DROPBEAR_SERVERS. Dropbear's SFTP
    server path is removed from the servers' view; the one with an SFTP server runs in a mount namespace of its own in which openssh's sftp-server is
    reachable at Dropbear's path; its namespace is noted for stop()."""
    # The servers read the key through the folder's path inside their namespace.
    key = os.path.join(INSIDE_FOLDER, "dropbear_host_key")
    # Hidden in the servers' namespace only (a whiteout in its /usr/lib overlay).
    lines = ['rm -f "%s"' % DROPBEAR_SFTP_PATH]
    for name, (options, with_sftp) in DROPBEAR_SERVERS.items():
        command = '"%s" -F -E -r "%s" -p 127.0.0.1:%d -P "$d/ns/%s.pid" %s 2>>"$d/%s.log"' % (
            DROPBEAR, key, ports[name], name, " ".join(options), name)
        if with_sftp:
            lower = os.path.dirname(DROPBEAR_SFTP_PATH)
            lines.append(
                "unshare --mount --propagation private /bin/sh -c '\n"
                "set -eu; d=\"$1\"\n"
                "readlink /proc/$$/ns/mnt >>\"$d/nested_namespaces\"\n"
                "mkdir -p \"$d/ns/%(name)s/up\" \"$d/ns/%(name)s/work\"\n"
                "ln -s /usr/lib/openssh/sftp-server \"$d/ns/%(name)s/up/%(base)s\"\n"
                "mount -t overlay overlay -o \"lowerdir=%(lower)s,upperdir=$d/ns/%(name)s/up,workdir=$d/ns/%(name)s/work\" %(lower)s\n"
                "exec %(command)s' sh \"$d\" &" % {
                    "name": name, "base": os.path.basename(DROPBEAR_SFTP_PATH), "lower": lower,
                    "command": command.replace("'", "")})
        else:
            lines.append(command + " &")
    return "\n".join(lines) + "\n"


def _start_dropbear(folder, ports):
    """Prepares the Dropbear servers (host key, launcher lines) and returns their known-hosts
    lines; when Dropbear cannot run here, DIR/dropbear_unavailable.txt says why."""
    for name in ("dropbear.sh", "dropbear_unavailable.txt", "nested_namespaces"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    reason = _dropbear_unavailable()
    if reason:
        _write(os.path.join(folder, "dropbear_unavailable.txt"), reason + "\n")
        return ""
    key = os.path.join(folder, "dropbear_host_key")
    if os.path.exists(key):
        os.remove(key)
    subprocess.run([DROPBEARKEY, "-t", "ed25519", "-f", key], check=True, capture_output=True)
    public = subprocess.run([DROPBEARKEY, "-y", "-f", key], check=True, capture_output=True, text=True).stdout
    key_type, key_text = next(line for line in public.splitlines() if line.startswith("ssh-")).split()[:2]
    for name in DROPBEAR_SERVERS:
        ports[name] = _free_port()
    _write(os.path.join(folder, "dropbear.sh"), _dropbear_script(folder, ports))
    return "".join("[127.0.0.1]:%d %s %s\n" % (ports[name], key_type, key_text) for name in DROPBEAR_SERVERS)


def _nested_namespaces(folder):
    try:
        with open(os.path.join(folder, "nested_namespaces")) as f:
            return {line.strip() for line in f if line.strip()}
    except OSError:
        return set()


# --- Faults on one connection ----------------------------------------------------------------
def _socket_inodes(server_port, client_port):
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            local, remote, inode = fields[1], fields[2], fields[9]
            if int(local.split(":")[1], 16) == server_port and int(remote.split(":")[1], 16) == client_port:
                inodes.add("socket:[%s]" % inode)
    return inodes


def _children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid:
            found.append(int(entry))
    return found


def signal_connection(folder, server_port, client_port, name):
    """Sends SIG`name` to the server processes holding the connection's socket and to all their
    descendants (a session's shell, scp or sftp-server); prints their ids."""
    inodes = _socket_inodes(server_port, client_port)
    holders = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            fds = os.listdir("/proc/%s/fd" % entry)
            if any(os.readlink("/proc/%s/fd/%s" % (entry, fd)) in inodes for fd in fds):
                holders.append(int(entry))
        except OSError:
            continue
    if not holders:
        sys.stderr.write("real servers fixture: no server process holds 127.0.0.1:%d <- %d\n" %
                         (server_port, client_port))
        return 1
    targets = []
    waiting = list(holders)
    while waiting:
        pid = waiting.pop()
        if pid not in targets:
            targets.append(pid)
            waiting.extend(_children(pid))
    for pid in targets:
        try:
            os.kill(pid, getattr(signal, "SIG" + name))
        except ProcessLookupError:
            pass
    print(" ".join(str(pid) for pid in targets))
    return 0


def _write(path, text, mode=0o644):
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    with os.fdopen(fd, "w") as f:
        f.write(text)
    os.chmod(tmp, mode)
    os.replace(tmp, path)


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _free_port_range(count):
    """The first of `count` consecutive free loopback ports."""
    for _ in range(50):
        base = _free_port()
        if base + count > 65535:
            continue
        try:
            held = []
            for port in range(base, base + count):
                s = socket.socket()
                held.append(s)
                s.bind(("127.0.0.1", port))
            return base
        except OSError:
            continue
        finally:
            for s in held:
                s.close()
    raise RuntimeError("no %d consecutive free ports for passive FTP" % count)


def _password_hash(password):
    out = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password, capture_output=True, text=True,
                         check=True)
    return out.stdout.strip()


def _unused_id(taken):
    uid = 61730
    while uid in taken:
        uid += 1
    return uid


def _account_files(folder, root_password, user_password):
    """Private copies of passwd, shadow and group: root with a password of this run, k730usr
    added (or replaced) with another."""
    with open("/etc/passwd") as f:
        passwd = [line for line in f.read().splitlines() if line and not line.startswith(USER + ":")]
    with open("/etc/shadow") as f:
        shadow = [line for line in f.read().splitlines() if line and not line.startswith((USER + ":", "root:"))]
    with open("/etc/group") as f:
        group = [line for line in f.read().splitlines() if line and not line.startswith(USER + ":")]
    uid = _unused_id({int(line.split(":")[2]) for line in passwd} | {int(line.split(":")[2]) for line in group})
    passwd.append("%s:x:%d:%d::/home/%s:/bin/bash" % (USER, uid, uid, USER))
    group.append("%s:x:%d:" % (USER, uid))
    shadow.append("root:%s:19000:0:99999:7:::" % _password_hash(root_password))
    shadow.append("%s:%s:19000:0:99999:7:::" % (USER, _password_hash(user_password)))
    etc = os.path.join(folder, "etc")
    os.makedirs(etc, exist_ok=True)
    _write(os.path.join(etc, "passwd"), "\n".join(passwd) + "\n")
    _write(os.path.join(etc, "group"), "\n".join(group) + "\n")
    _write(os.path.join(etc, "shadow"), "\n".join(shadow) + "\n", 0o600)
    return uid


def _sshd_config(folder, port, with_sftp):
    """The server with SFTP takes passwords; the one without asks through PAM's
    keyboard-interactive dialogue, the other login a stock server may offer."""
    lines = [
        "Port %d" % port,
        "ListenAddress 127.0.0.1",
        "HostKey %s" % os.path.join(folder, "ssh_host_ed25519_key"),
        "PidFile none",
        "UsePAM %s" % ("no" if with_sftp else "yes"),
        "PasswordAuthentication %s" % ("yes" if with_sftp else "no"),
        "KbdInteractiveAuthentication %s" % ("no" if with_sftp else "yes"),
        "PubkeyAuthentication no",
        "AuthorizedKeysFile none",
        "PermitRootLogin yes",
        "AllowUsers root %s" % USER,
        "PrintMotd no",
        "PrintLastLog no",
        "UseDNS no",
        "LogLevel VERBOSE",
    ]
    if with_sftp:
        lines.append("Subsystem sftp %s" % SFTP_SERVER)
    return "\n".join(lines) + "\n"


def _vsftpd_config(folder, port, passive_base):
    return "\n".join([
        "listen=YES",
        "listen_ipv6=NO",
        "listen_address=127.0.0.1",
        "listen_port=%d" % port,
        "background=NO",
        "anonymous_enable=NO",
        "local_enable=YES",
        "write_enable=YES",
        "local_umask=022",
        "userlist_enable=NO",
        "chroot_local_user=NO",
        "pasv_enable=YES",
        "pasv_address=127.0.0.1",
        "pasv_min_port=%d" % passive_base,
        "pasv_max_port=%d" % (passive_base + PASSIVE_PORTS - 1),
        "port_enable=NO",
        "ssl_enable=NO",
        "pam_service_name=vsftpd",
        "secure_chroot_dir=/run/vsftpd/empty",
        "xferlog_enable=YES",
        "xferlog_std_format=NO",
        "log_ftp_protocol=YES",
        "vsftpd_log_file=%s" % os.path.join(folder, "vsftpd.log"),
        "seccomp_sandbox=NO",
    ]) + "\n"


def _why_unavailable():
    for program in (SSHD, VSFTPD, SFTP_SERVER, "/usr/bin/scp", "/usr/bin/unshare", "/usr/bin/openssl"):
        if not os.access(program, os.X_OK):
            return "%s is not installed: run scripts/setup" % program
    more = _why_more_unavailable()
    if more:
        return more
    if os.geteuid() != 0:
        return "the stock servers need root to run in a mount namespace of their own (running as uid %d)" % os.geteuid()
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        return "this machine allows no mount namespace: %s" % probe.stderr.strip()
    return None


def _namespace_processes(ns):
    """The processes in mount namespace `ns` (or any of the set `ns`)."""
    namespaces = ns if isinstance(ns, set) else {ns}
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            if os.readlink("/proc/%s/ns/mnt" % entry) in namespaces:
                pids.append(int(entry))
        except OSError:
            pass
    return pids


def _launcher_pid(folder):
    try:
        with open(os.path.join(folder, "launcher.pid")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def _stop_processes(ns, pids):
    """Ends `pids` (all in namespace `ns`): SIGTERM, then SIGKILL for those still there after
    the stop time-out; returns the ones killed."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
            os.kill(pid, signal.SIGCONT)  # a session a test froze and could not thaw takes it too
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + STOP_TIMEOUT
    while time.monotonic() < deadline and set(pids) & set(_namespace_processes(ns)):
        time.sleep(0.05)
    left = sorted(set(pids) & set(_namespace_processes(ns)))
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return left


def stop(folder):
    ns_file = os.path.join(folder, "namespace")
    try:
        with open(ns_file) as f:
            ns = f.read().strip()
    except OSError:
        ns = None
    status = 0
    if ns:
        ns = {ns} | _nested_namespaces(folder)
        # Every process in the servers' namespace is one of theirs (the launcher, the servers,
        # their session processes); when the last one ends, the namespace and its mounts go.
        # The servers go first, so that the launcher collects them before it ends itself.
        pids = _namespace_processes(ns)
        left = []
        for wave in ([pid for pid in pids if pid != _launcher_pid(folder)], pids):
            left = _stop_processes(ns, wave)
        if left:
            print("real servers fixture: killed %s, which did not stop on SIGTERM" % left)
            status = 1
        else:
            print("real servers fixture: servers stopped (%d processes)" % len(pids))
        os.remove(ns_file)
    for secret in ("etc", "credentials.ini", "ns", "ssh_host_ed25519_key", "launcher.pid", "dropbear_host_key",
                   "nested_namespaces"):
        path = os.path.join(folder, secret)
        if os.path.isdir(path):
            shutil.rmtree(path, ignore_errors=True)
        elif os.path.exists(path):
            os.remove(path)
    return status


def _wait_listening(proc, ports):
    deadline = time.monotonic() + START_TIMEOUT
    waiting = list(ports)
    while waiting and time.monotonic() < deadline:
        if proc.poll() is not None:
            raise RuntimeError("the servers' launcher exited with status %d" % proc.returncode)
        try:
            with socket.create_connection(("127.0.0.1", waiting[0]), timeout=1.0):
                waiting.pop(0)
        except OSError:
            time.sleep(0.05)
    if waiting:
        raise RuntimeError("nothing listens on port %d after %d s" % (waiting[0], START_TIMEOUT))


def start(folder):
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    for name in ("unavailable.txt", "ports.json", "pendant.ini", "pendant_scp.ini"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    reason = _why_unavailable()
    if reason:
        _write(os.path.join(folder, "unavailable.txt"), reason + "\n")
        print("real servers fixture: not started: %s" % reason)
        return 0

    user_password = secrets.token_urlsafe(18)
    root_password = secrets.token_urlsafe(18)
    uid = _account_files(folder, root_password, user_password)
    _write(os.path.join(folder, "credentials.ini"),
           "controller_user_password=%s\ncontroller_root_password=%s\n" % (user_password, root_password), 0o600)

    key = os.path.join(folder, "ssh_host_ed25519_key")
    for path in (key, key + ".pub"):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "real-servers-fixture", "-f", key],
                   check=True, stdin=subprocess.DEVNULL)

    ports = {"ssh": _free_port(), "ssh_scp": _free_port(), "ftp": _free_port()}
    passive = _free_port_range(PASSIVE_PORTS)
    _write(os.path.join(folder, "sshd_sftp.conf"), _sshd_config(INSIDE_FOLDER, ports["ssh"], True))
    _write(os.path.join(folder, "sshd_scp.conf"), _sshd_config(INSIDE_FOLDER, ports["ssh_scp"], False))
    _write(os.path.join(folder, "vsftpd.conf"), _vsftpd_config(INSIDE_FOLDER, ports["ftp"], passive))
    ports.update(_prepare_more_servers(folder))
    os.makedirs(os.path.join(folder, "ns"), exist_ok=True)
    dropbear_known_hosts = _start_dropbear(folder, ports)

    env = dict(os.environ, SSHD=SSHD, VSFTPD=VSFTPD)
    with open(os.path.join(folder, "launcher.log"), "w") as log:
        proc = subprocess.Popen(NO_CLOCK_SETTING + ["unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", NAMESPACE_SCRIPT,
                                 "launcher", folder, str(uid), INSIDE_FOLDER],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True, env=env)
    # The launcher is the namespace's first process; stop() finds the rest through it.
    deadline = time.monotonic() + START_TIMEOUT
    ns = None
    while time.monotonic() < deadline and proc.poll() is None:
        ns = os.readlink("/proc/%d/ns/mnt" % proc.pid)
        if ns != os.readlink("/proc/self/ns/mnt"):
            break
        time.sleep(0.01)
    if proc.poll() is not None:
        raise RuntimeError("the servers' launcher exited with status %d: see %s" %
                           (proc.returncode, os.path.join(folder, "launcher.log")))
    _write(os.path.join(folder, "namespace"), ns + "\n")
    _write(os.path.join(folder, "launcher.pid"), "%d\n" % proc.pid)
    try:
        _wait_listening(proc, list(ports.values()))
    except RuntimeError:
        stop(folder)
        raise

    with open(key + ".pub") as f:
        key_type, key_text = f.read().split()[:2]
    _write(os.path.join(folder, "known_hosts"),
           "".join("[127.0.0.1]:%d %s %s\n" % (ports[name], key_type, key_text) for name in ("ssh", "ssh_scp", "ssh_busybox")) +
           dropbear_known_hosts)
    _write(os.path.join(folder, "ports.json"), json.dumps(ports) + "\n")
    settings = [("pendant.ini", ports["ssh"]), ("pendant_scp.ini", ports["ssh_scp"])]
    settings += [("pendant_%s.ini" % name, ports[name]) for name in DROPBEAR_SERVERS if name in ports]
    for name, ssh_port in settings:
        _write(os.path.join(folder, name),
               "[controller]\nhost=127.0.0.1\nssh_port=%d\nftp_port=%d\n"
               "known_hosts=known_hosts\ncredentials_file=credentials.ini\n\n"
               "[pendant]\nplatform=desktop\n" % (ssh_port, ports["ftp"]))
    _write_more_settings(folder, ports)
    print("real servers fixture: ready in %s: %s" % (folder, json.dumps(ports)))
    return 0

# ---------------------------------------------------------------------------------------------
# More stock servers: Pure-FTPd and ProFTPD, each with its default settings and a strict one,
# and a BusyBox userland behind an SSH server of its own. Private instances of any FTP server
# ("serve") let a test kill or freeze its own server without touching anyone else's.

EXTRACTED = "/usr/local/lib/pendant-test-servers"  # not under /opt, which the namespace replaces
PURE_FTPD = EXTRACTED + "/pure-ftpd/usr/sbin/pure-ftpd"
PROFTPD = EXTRACTED + "/proftpd-core/usr/sbin/proftpd"
BUSYBOX = "/usr/bin/busybox"
# Root in the servers' namespace is still root: a clock set there would set this machine's
# clock. Every server process runs without the right to (a `date -s` then fails as on a
# controller that refuses it).
NO_CLOCK_SETTING = ["setpriv", "--bounding-set=-sys_time", "--inh-caps=-sys_time"]

# name -> (program, strict setting)
FTP_KINDS = {
    "vsftpd": VSFTPD,
    "pure-ftpd": PURE_FTPD,
    "pure-ftpd-autorename": PURE_FTPD,
    "pure-ftpd-nodotfiles": PURE_FTPD,
    "proftpd": PROFTPD,
    "proftpd-no-overwrite": PROFTPD,
}
# The shared instances the fixture starts (vsftpd is started above as "ftp").
SHARED_FTP = ("pure-ftpd", "pure-ftpd-autorename", "proftpd", "proftpd-no-overwrite")


def _why_more_unavailable():
    for program in (PURE_FTPD, PROFTPD, BUSYBOX, "/usr/bin/setpriv", "/usr/bin/nsenter"):
        if not os.access(program, os.X_OK):
            return "%s is not installed: run scripts/setup" % program
    return None


def _proftpd_config(inside, tag, port, passive_base, allow_overwrite, rate_kb):
    lines = [
        "ServerType standalone",
        "DefaultServer on",
        "ServerName \"proftpd %s\"" % tag,
        "Port %d" % port,
        "DefaultAddress 127.0.0.1",
        "SocketBindTight on",
        "UseIPv6 off",
        "User nobody",
        "Group nogroup",
        "Umask 022",
        "PidFile %s" % os.path.join(inside, "proftpd_%s.pid" % tag),
        "ScoreboardFile %s" % os.path.join(inside, "proftpd_%s.scoreboard" % tag),
        "SystemLog %s" % os.path.join(inside, "proftpd_%s.log" % tag),
        "TransferLog %s" % os.path.join(inside, "proftpd_%s.xferlog" % tag),
        "DelayTable none",
        "WtmpLog off",
        "UseReverseDNS off",
        "RequireValidShell off",
        "AuthPAM off",
        "AuthOrder mod_auth_unix.c",
        "PassivePorts %d %d" % (passive_base, passive_base + PASSIVE_PORTS - 1),
        "AllowOverwrite %s" % ("on" if allow_overwrite else "off"),
        "<IfModule mod_ctrls.c>",
        "  ControlsEngine off",
        "</IfModule>",
    ]
    if rate_kb:
        lines.append("TransferRate RETR,STOR %d" % rate_kb)
    return "\n".join(lines) + "\n"


def _ftp_command(host, inside, kind, tag, port, passive_base, rate_kb=0):
    """The command line that runs FTP server `kind` in the foreground on `port`; its files are
    written into `host`, which the servers see as `inside`."""
    if kind == "vsftpd":
        text = _vsftpd_config(inside, port, passive_base).replace(
            os.path.join(inside, "vsftpd.log"), os.path.join(inside, "vsftpd_%s.log" % tag))
        if rate_kb:
            text += "local_max_rate=%d\n" % (rate_kb * 1024)
        _write(os.path.join(host, "vsftpd_%s.conf" % tag), text)
        return [VSFTPD, os.path.join(inside, "vsftpd_%s.conf" % tag)]
    if kind.startswith("pure-ftpd"):
        command = [PURE_FTPD, "-S", "127.0.0.1,%d" % port, "-p", "%d:%d" % (passive_base, passive_base + PASSIVE_PORTS - 1),
                   "-P", "127.0.0.1", "-E", "-H", "-l", "unix", "-u", "1",
                   "-g", os.path.join(inside, "pure-ftpd_%s.pid" % tag)]
        if kind == "pure-ftpd-autorename":
            command.append("-r")
        if kind == "pure-ftpd-nodotfiles":
            command.append("-x")
        if rate_kb:
            command += ["-T", "%d:%d" % (rate_kb, rate_kb)]
        return command
    _write(os.path.join(host, "proftpd_%s.conf" % tag),
           _proftpd_config(inside, tag, port, passive_base, kind != "proftpd-no-overwrite", rate_kb))
    return [PROFTPD, "-n", "-c", os.path.join(inside, "proftpd_%s.conf" % tag)]


def _busybox_userland(host, inside):
    """A folder of BusyBox applets and the shell every command of the BusyBox SSH server runs
    in: BusyBox first on PATH (its date, touch, dos2unix, ls, ...), then the system for the
    rest (scp). Returns the shell's path as the servers see it."""
    applets = os.path.join(host, "busybox_bin")
    shutil.rmtree(applets, ignore_errors=True)
    os.makedirs(applets)
    listed = subprocess.run([BUSYBOX, "--list"], capture_output=True, text=True, check=True).stdout.split()
    for applet in listed:
        os.symlink(BUSYBOX, os.path.join(applets, applet))
    _write(os.path.join(host, "busybox_shell"),
           "#!/bin/sh\nPATH=%s:/usr/bin:/bin\nexport PATH\ncd \"$HOME\" 2>/dev/null\n"
           "if [ -n \"$SSH_ORIGINAL_COMMAND\" ]; then exec %s sh -c \"$SSH_ORIGINAL_COMMAND\"; fi\n"
           "exec %s sh\n" % (os.path.join(inside, "busybox_bin"), BUSYBOX, BUSYBOX), 0o755)
    return os.path.join(inside, "busybox_shell")


def _prepare_more_servers(folder):
    """Writes the configurations and more_servers.sh (run by the launcher inside the namespace,
    where the fixture folder is INSIDE_FOLDER); returns their ports."""
    ports = {}
    lines = []
    shutil.rmtree(os.path.join(folder, "private"), ignore_errors=True)  # an earlier run's instances
    for kind in SHARED_FTP:
        port = _free_port()
        passive = _free_port_range(PASSIVE_PORTS)
        ports["ftp_" + kind] = port
        command = _ftp_command(folder, INSIDE_FOLDER, kind, "shared_" + kind, port, passive)
        for log in ("%s_errors.log" % kind, "proftpd_shared_%s.log" % kind):
            if os.path.exists(os.path.join(folder, log)):
                os.remove(os.path.join(folder, log))
        lines.append("%s 2>>%s &" % (" ".join(shell_word(w) for w in command),
                                      shell_word(os.path.join(INSIDE_FOLDER, "%s_errors.log" % kind))))
    ports["ssh_busybox"] = _free_port()
    shell = _busybox_userland(folder, INSIDE_FOLDER)
    conf = _sshd_config(INSIDE_FOLDER, ports["ssh_busybox"], False)
    conf = conf.replace("UsePAM yes", "UsePAM no").replace("PasswordAuthentication no", "PasswordAuthentication yes")
    conf = conf.replace("KbdInteractiveAuthentication yes", "KbdInteractiveAuthentication no")
    conf += "ForceCommand %s\n" % shell
    _write(os.path.join(folder, "sshd_busybox.conf"), conf)
    lines.append('"$SSHD" -D -e -f %s 2>>%s &' % (shell_word(os.path.join(INSIDE_FOLDER, "sshd_busybox.conf")),
                                                  shell_word(os.path.join(INSIDE_FOLDER, "sshd_busybox.log"))))
    _write(os.path.join(folder, "more_servers.sh"), "\n".join(lines) + "\n")
    return ports


def _write_more_settings(folder, ports):
    """pendant_<ftp server>.ini for each FTP server (SSH: the OpenSSH server with SFTP) and
    pendant_busybox.ini (SSH: the BusyBox userland, FTP: vsftpd)."""
    def settings(ssh_port, ftp_port, ftp_timeout_ms=None):
        text = ("[controller]\nhost=127.0.0.1\nssh_port=%d\nftp_port=%d\n" % (ssh_port, ftp_port))
        if ftp_timeout_ms:
            text += "ftp_timeout_ms=%d\n" % ftp_timeout_ms
        return text + "known_hosts=known_hosts\ncredentials_file=credentials.ini\n\n[pendant]\nplatform=desktop\n"
    for kind in SHARED_FTP:
        _write(os.path.join(folder, "pendant_%s.ini" % kind), settings(ports["ssh"], ports["ftp_" + kind]))
    _write(os.path.join(folder, "pendant_vsftpd.ini"), settings(ports["ssh"], ports["ftp"]))
    _write(os.path.join(folder, "pendant_busybox.ini"), settings(ports["ssh_busybox"], ports["ftp"]))


def shell_word(text):
    return "'" + text.replace("'", "'\\''") + "'"


# Private SSH servers (for a test that freezes the whole server, its listener included).
SSH_KINDS = ("openssh", "dropbear")


def _ssh_command(host, inside, kind, tag, port):
    if kind == "dropbear":
        return [DROPBEAR, "-F", "-E", "-r", os.path.join(INSIDE_FOLDER, "dropbear_host_key"), "-p", "127.0.0.1:%d" % port]
    _write(os.path.join(host, "sshd_%s.conf" % tag), _sshd_config(INSIDE_FOLDER, port, True))
    return [SSHD, "-D", "-e", "-f", os.path.join(inside, "sshd_%s.conf" % tag)]


def serve(folder, kind, rate_kb):
    """Starts a private instance of FTP or SSH server `kind` in the fixture's namespace; prints
    {"port": ..., "pid": ...} once it listens. The instance runs until signal_tree() kills it
    or the fixture stops."""
    pid = _launcher_pid(folder)
    if pid is None:
        raise RuntimeError("the fixture is not running in %s" % folder)
    private = os.path.join(folder, "private")
    os.makedirs(private, exist_ok=True)
    port = _free_port()
    passive = _free_port_range(PASSIVE_PORTS)
    tag = "%s_%d" % (kind, port)
    inside = os.path.join(INSIDE_FOLDER, "private")
    if kind in SSH_KINDS:
        command = _ssh_command(private, inside, kind, tag, port)
    else:
        command = _ftp_command(private, inside, kind, tag, port, passive, rate_kb)
    with open(os.path.join(private, "%s.errors" % tag), "w") as log:
        proc = subprocess.Popen(NO_CLOCK_SETTING + ["nsenter", "--mount=/proc/%d/ns/mnt" % pid, "--"] + command,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    _wait_listening(proc, [port])
    print(json.dumps({"port": port, "pid": proc.pid}))
    return 0


def signal_tree(pid, name):
    """Sends SIG`name` to `pid` (a server started by serve) and every process below it (its
    sessions)."""
    pids = []
    todo = [pid]
    while todo:
        p = todo.pop()
        if p not in pids:
            pids.append(p)
            todo.extend(_children(p))
    for p in pids:
        try:
            os.kill(p, getattr(signal, "SIG" + name))
        except ProcessLookupError:
            pass
    print(json.dumps({"signalled": pids}))
    return 0


def main(argv):
    p = argparse.ArgumentParser(description="Start or stop stock SSH and FTP servers for CTest")
    p.add_argument("action", choices=("start", "stop", "serve", "signal"))
    p.add_argument("--dir", required=True, help="fixture folder (settings files, logs, namespace)")
    p.add_argument("--server", choices=sorted(FTP_KINDS) + list(SSH_KINDS), help="serve: which FTP or SSH server")
    p.add_argument("--rate-kb", type=int, default=0, help="serve: transfer rate limit in KB/s (0: none)")
    p.add_argument("--pid", type=int, help="signal: a server started by serve (it and its sessions)")
    p.add_argument("--port", type=int, help="signal: the server's port")
    p.add_argument("--client-port", type=int, help="signal: the client's loopback port")
    p.add_argument("--signal", choices=("STOP", "CONT", "KILL"), help="signal: the signal to send")
    args = p.parse_args(argv)
    try:
        if args.action == "serve":
            return serve(os.path.abspath(args.dir), args.server, args.rate_kb)
        if args.action == "signal" and args.pid is not None:
            return signal_tree(args.pid, args.signal)
        if args.action == "signal":
            return signal_connection(os.path.abspath(args.dir), args.port, args.client_port, args.signal)
        return start(args.dir) if args.action == "start" else stop(os.path.abspath(args.dir))
    except Exception as e:  # the fixture's failure is reported, never a traceback alone
        sys.stderr.write("real servers fixture: %s\n" % e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
