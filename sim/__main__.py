"""Command line of the controller simulator:
/usr/bin/python3 -m sim --root DIR [--demo] [--credentials FILE] [ports...]

The account passwords never travel on the command line, where every user of the machine can
read them: they come from a credentials file (the pendant's own format) or from the
environment (SIM_USER_PASSWORD, SIM_ROOT_PASSWORD), else the simulator's defaults."""
import argparse
import asyncio
import logging
import os
import signal
import sys
import warnings

# asyncssh imports ciphers that the cryptography package marks deprecated; nothing here uses them.
warnings.filterwarnings("ignore", message=".*has been deprecated", module="asyncssh.*")

from .app import Simulator  # noqa: E402
from .controller import Options  # noqa: E402

DEFAULT_USER_PASSWORD = "k730"
DEFAULT_ROOT_PASSWORD = "k730root"
CREDENTIAL_KEYS = {"controller_user_password": "user_password", "controller_root_password": "root_password"}


def ini_value(text):
    """A value as the pendant's settings reader takes it: as written, blanks at both ends removed,
    a ';' after a blank starting a comment; in double quotes exactly (\\" and \\\\ escaped)."""
    text = text.strip(" \t")
    if text.startswith('"'):
        out, i = [], 1
        while i < len(text) and text[i] != '"':
            if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in '"\\':
                i += 1
            out.append(text[i])
            i += 1
        if i >= len(text):
            raise ValueError("a value in double quotes without its closing quote")
        return "".join(out)
    for i, c in enumerate(text):
        if c == ";" and i > 0 and text[i - 1] in " \t":
            return text[:i].rstrip(" \t")
    return text


def read_credentials(path):
    """The two passwords of a credentials file, read by the pendant's rule (key=value lines,
    ';' and '#' lines are comments)."""
    found = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            stripped = line.strip(" \t")
            if not stripped or stripped[0] in ";#[" or "=" not in line:
                continue
            key, value = line.split("=", 1)
            if key.strip(" \t") in CREDENTIAL_KEYS:
                found[CREDENTIAL_KEYS[key.strip(" \t")]] = ini_value(value)
    missing = [key for key, name in CREDENTIAL_KEYS.items() if not found.get(name)]
    if missing:
        raise ValueError("%s has no %s" % (path, " and no ".join(missing)))
    return found


def parse_args(argv):
    p = argparse.ArgumentParser(prog="python3 -m sim", description="Robot controller simulator")
    p.add_argument("--root", required=True, help="sandbox folder that plays the controller's /")
    p.add_argument("--demo", action="store_true", help="seed robot programs and teach files")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--credentials", metavar="FILE",
                   help="file with controller_user_password= and controller_root_password= lines "
                        "(default: $SIM_USER_PASSWORD and $SIM_ROOT_PASSWORD, else k730 and k730root)")
    p.add_argument("--host-key", help="SSH host key file (created when missing; default ROOT/etc/ssh/ssh_host_ed25519_key)")
    for name in ("command", "ssh", "ftp", "control"):
        p.add_argument("--%s-port" % name, type=int, default=0, help="TCP port (default: a free port)")
    p.add_argument("--model", default="HXK0605P", help="robot model name (HXM/HXR names give the SCARA)")
    p.add_argument("--serial", default="SIM-000001", help="manipulator serial number")
    p.add_argument("--controller-version", default="V1.5.3-sim", help="controller software version text")
    p.add_argument("--controller-build", default="20240501", help="controller software build text")
    p.add_argument("--library-version", default="0.7",
                   help="controller library version MAJOR.MINOR (1.x or 0.8 and above: joints in degrees)")
    p.add_argument("--hardware-version", type=int, default=1, help="hardware version 0-15")
    p.add_argument("--tools-version", default="1.0.4.0",
                   help="content of /opt/k730/tools/TP_version when missing ('' leaves it missing)")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args(argv)
    try:
        major, minor = (int(x) for x in args.library_version.split("."))
    except ValueError:
        p.error("--library-version must be MAJOR.MINOR, e.g. 0.7")
    args.library = (major, minor)
    if not 0 <= args.hardware_version <= 15:
        p.error("--hardware-version must be 0 to 15")
    args.user_password = os.environ.get("SIM_USER_PASSWORD") or DEFAULT_USER_PASSWORD
    args.root_password = os.environ.get("SIM_ROOT_PASSWORD") or DEFAULT_ROOT_PASSWORD
    if args.credentials:
        try:
            passwords = read_credentials(args.credentials)
        except (OSError, UnicodeError, ValueError) as e:
            p.error("--credentials: %s" % e)
        args.user_password, args.root_password = passwords["user_password"], passwords["root_password"]
    return args


async def run(args):
    root = os.path.abspath(args.root)
    os.makedirs(root, exist_ok=True)
    host_key = args.host_key or os.path.join(root, "etc", "ssh", "ssh_host_ed25519_key")
    options = Options(args.model, args.serial, args.controller_version, args.controller_build,
                      args.library, args.hardware_version)
    sim = Simulator(root, options, args.user_password, args.root_password, host_key, demo=args.demo,
                    tools_version=args.tools_version, host=args.host)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    try:
        ports = await sim.start(args.command_port, args.ssh_port, args.ftp_port, args.control_port)
        sys.stdout.write("ready command=%d ssh=%d ftp=%d control=%d\n"
                         % (ports["command"], ports["ssh"], ports["ftp"], ports["control"]))
        sys.stdout.flush()
        await stop.wait()
    finally:
        await sim.stop()


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    logging.basicConfig(level=logging.INFO if args.verbose else logging.WARNING, stream=sys.stderr,
                        format="sim %(levelname)s %(name)s: %(message)s")
    try:
        asyncio.run(run(args))
    except OSError as e:
        sys.stderr.write("sim: cannot start: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
