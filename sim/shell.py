"""The controller's shell as the simulator offers it over SSH exec: a small command interpreter
over the sandbox tree. Lines are split with POSIX quoting (shlex) and never handed to a host
shell; only Python tools inside the sandbox are run, as separate processes with an argument list."""
import asyncio
import datetime
import os
import re
import shlex
import stat
import time

from .sandbox import HOME, TOOLS, SITE_PACKAGES, OutsideSandbox

PYTHON = "/usr/bin/python3"
WATCHDOG = TOOLS + "/socket_checker.py"
TOOL_TIMEOUT = 60.0
PYTHON_NAMES = ("python", "python2", "python2.7", "python3")
# Where the unprivileged account may write; it may read everything but root's own folders.
USER_WRITABLE = (HOME, "/tmp")
ROOT_ONLY = ("/root", "/etc/ssh")
DATE_SET = re.compile(r"^(\d{4})[.-](\d{1,2})[.-](\d{1,2})[- T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$")


class Result:
    def __init__(self, status=0, out="", err=""):
        self.status = status
        self.out = out
        self.err = err

    def add(self, other):
        self.out += other.out
        self.err += other.err
        self.status = other.status


def _under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


class Shell:
    """One exec: `run(line)` returns a Result. `hooks` reach the simulated controller:
    publish_state() before a tool runs, reset_error() for the reset tool, and the controller
    clock (clock_offset / rtc_offset attributes of `clock`)."""

    def __init__(self, sandbox, user, hooks):
        self.sandbox = sandbox
        self.user = user
        self.hooks = hooks
        self.cwd = HOME if user != "root" else "/root"

    # --- paths and rights --------------------------------------------------------------------

    def _controller_path(self, path):
        joined = path if path.startswith("/") else self.cwd.rstrip("/") + "/" + path
        return os.path.normpath("/" + joined.lstrip("/")).replace("//", "/")

    def _host(self, path, write=False):
        cpath = self._controller_path(path)
        if self.user != "root":
            if _under(cpath, ROOT_ONLY):
                raise PermissionError("Permission denied")
            if write and not _under(cpath, USER_WRITABLE):
                raise PermissionError("Permission denied")
        return self.sandbox.host_path(cpath)

    # --- entry -------------------------------------------------------------------------------

    async def run(self, line, args=None):
        try:
            words = shlex.split(line, posix=True)
        except ValueError as e:
            return Result(2, "", "sh: 1: Syntax error: %s\n" % e)
        if args is not None:
            words = [self._positional(w, args) for w in words]
            words = [w for item in words for w in (item if isinstance(item, list) else [item])]
        if not words:
            return Result(0)
        return await self.run_words(words)

    @staticmethod
    def _positional(word, args):
        if word == "$@":
            return list(args)
        m = re.match(r"^\$\{?(\d)\}?$", word)
        if m:
            n = int(m.group(1))
            return args[n - 1] if 0 < n <= len(args) else ""
        return word

    async def run_words(self, words):
        name, args = words[0], words[1:]
        try:
            if name == "sudo":
                if self.user != "root":
                    return Result(1, "", "sudo: %s is not in the sudoers file.\n" % self.user)
                return await self.run_words(args) if args else Result(1, "", "usage: sudo command\n")
            builtin = BUILTINS.get(name)
            if builtin is not None:
                return await builtin(self, args)
            if name in PYTHON_NAMES:
                return await self.python(args)
            if "/" in name:
                return await self.program(name, args)
            return Result(127, "", "sh: 1: %s: not found\n" % name)
        except OutsideSandbox as e:
            return Result(1, "", "%s: %s\n" % (name, e))
        except PermissionError as e:
            return Result(1, "", "%s: %s\n" % (name, e.strerror or e))

    # --- programs ----------------------------------------------------------------------------

    async def program(self, path, args):
        cpath = self._controller_path(path)
        if cpath == TOOLS + "/reset":
            return self.reset_tool()
        if cpath in ("/sbin/hwclock", "/bin/date", "/usr/bin/dos2unix", "/bin/ls", "/bin/chmod"):
            return await BUILTINS[os.path.basename(cpath)](self, args)
        host = self._host(path)
        if not os.path.isfile(host):
            return Result(127, "", "sh: 1: %s: not found\n" % path)
        if not os.stat(host).st_mode & stat.S_IXUSR:
            return Result(126, "", "sh: 1: %s: Permission denied\n" % path)
        with open(host, "rb") as f:
            first = f.readline().decode("utf-8", "replace")
        if "python" in first or (not first.startswith("#!") and cpath.endswith(".py")):
            return await self.python([path] + list(args))
        if first.startswith("#!") and first.rstrip().endswith("sh") or cpath.endswith(".sh"):
            return await self.script(host, args)
        return Result(126, "", "sh: 1: %s: cannot execute: not a script this controller runs\n" % path)

    async def script(self, host, args):
        """A shell script of the controller tools: each line runs through this interpreter."""
        result = Result(0)
        with open(host, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for raw in lines:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("exec "):
                line = line[5:]
            step = await self.run(line, args)
            result.add(step)
        return result

    async def python(self, args):
        if not args:
            return Result(2, "", "python: interactive sessions are not offered by this controller\n")
        script = self._host(args[0])
        if not os.path.isfile(script):
            return Result(2, "", "python: can't open file '%s': [Errno 2] No such file or directory\n" % args[0])
        if self._controller_path(args[0]) == WATCHDOG:
            return self.watchdog_tool(args[1:])
        self.hooks.publish_state()
        env = {
            "PATH": "/usr/bin:/bin",
            "PYTHONPATH": self.sandbox.host_path(SITE_PACKAGES),
            "PYTHONDONTWRITEBYTECODE": "1",
            "PYTHONIOENCODING": "utf-8",
            "LANG": "C.UTF-8",
            "HOME": self.sandbox.host_path(HOME if self.user != "root" else "/root"),
            "K730_ROOT": self.sandbox.root,
            "K730_USER": self.user,
        }
        proc = await asyncio.create_subprocess_exec(
            PYTHON, script, *args[1:], cwd=self.sandbox.host_path(self.cwd), env=env,
            stdin=asyncio.subprocess.DEVNULL, stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE)
        try:
            out, err = await asyncio.wait_for(proc.communicate(), TOOL_TIMEOUT)
        except asyncio.TimeoutError:
            proc.kill()
            await proc.wait()
            return Result(124, "", "%s: killed after %d s\n" % (args[0], TOOL_TIMEOUT))
        except asyncio.CancelledError:
            proc.kill()
            raise
        return Result(proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"))

    def watchdog_tool(self, args):
        """The link watchdog as this simulated controller runs it: it has no cable to lose and
        no robot to stop for real, so it records the address it would watch and says so. The
        installed watchdog (which pings and runs on in the background) is never started here."""
        if len(args) != 1:
            return Result(2, "", "usage: socket_checker.py PENDANT_ADDRESS\n")
        with open(self._host("/tmp/socket_checker.addr", write=True), "w") as f:
            f.write(args[0] + "\n")
        return Result(0, "socket_checker: watching %s\n" % args[0])

    def reset_tool(self):
        if self.hooks.reset_error():
            return Result(0)
        return Result(1, "", "reset: a critical error cannot be cleared; restart the controller\n")

    # --- builtins ----------------------------------------------------------------------------

    async def ls(self, args):
        flags = [a for a in args if a.startswith("-")]
        paths = [a for a in args if not a.startswith("-")] or ["."]
        show_all = any("a" in f for f in flags)
        result = Result(0)
        listings = []
        for path in paths:
            host = self._host(path)
            if not os.path.exists(host):
                result.err += "ls: cannot access '%s': No such file or directory\n" % path
                result.status = 2
            elif os.path.isdir(host):
                names = sorted(n for n in os.listdir(host) if show_all or not n.startswith("."))
                listings.append((path, names))
            else:
                result.out += path + "\n"
        for path, names in listings:
            if len(paths) > 1:
                result.out += "%s:\n" % path
            result.out += "".join(n + "\n" for n in names)
        return result

    async def cat(self, args):
        result = Result(0)
        for path in args:
            host = self._host(path)
            if not os.path.isfile(host):
                result.err += "cat: %s: No such file or directory\n" % path
                result.status = 1
                continue
            with open(host, encoding="utf-8", errors="replace") as f:
                result.out += f.read()
        return result

    async def echo(self, args):
        return Result(0, " ".join(args) + "\n")

    async def pwd(self, args):
        return Result(0, self.cwd + "\n")

    async def true(self, args):
        return Result(0)

    async def touch(self, args):
        if not args:
            return Result(1, "", "touch: missing file operand\n")
        stamp = None
        if args[0] == "-d":
            if len(args) < 3 or not re.match(r"^@[0-9]+$", args[1]):
                return Result(1, "", "touch: this controller takes -d @SECONDS\n")
            stamp = int(args[1][1:])
            args = args[2:]
        for path in args:
            host = self._host(path, write=True)
            with open(host, "a"):
                pass
            os.utime(host, None if stamp is None else (stamp, stamp))
        return Result(0)

    async def rm(self, args):
        force = any(a.startswith("-") and "f" in a for a in args)
        result = Result(0)
        for path in [a for a in args if not a.startswith("-")]:
            host = self._host(path, write=True)
            if os.path.isdir(host):
                result.err += "rm: cannot remove '%s': Is a directory\n" % path
                result.status = 1
            elif os.path.lexists(host):
                os.remove(host)
            elif not force:
                result.err += "rm: cannot remove '%s': No such file or directory\n" % path
                result.status = 1
        return result

    async def mv(self, args):
        paths = [a for a in args if not a.startswith("-")]
        if len(paths) != 2:
            return Result(1, "", "mv: missing destination file operand\n")
        source, target = (self._host(path, write=True) for path in paths)
        if not os.path.lexists(source):
            return Result(1, "", "mv: cannot stat '%s': No such file or directory\n" % paths[0])
        if os.path.isdir(target):
            target = os.path.join(target, os.path.basename(source))
        os.replace(source, target)
        return Result(0)

    async def mkdir(self, args):
        parents = "-p" in args
        for path in [a for a in args if not a.startswith("-")]:
            host = self._host(path, write=True)
            if parents:
                os.makedirs(host, exist_ok=True)
            elif os.path.exists(host):
                return Result(1, "", "mkdir: cannot create directory '%s': File exists\n" % path)
            else:
                os.mkdir(host)
        return Result(0)

    async def chmod(self, args):
        if len(args) < 2:
            return Result(1, "", "chmod: missing operand\n")
        mode_text, paths = args[0], args[1:]
        if not re.match(r"^[0-7]{3,4}$", mode_text):
            return Result(1, "", "chmod: invalid mode: '%s'\n" % mode_text)
        result = Result(0)
        for path in paths:
            host = self._host(path, write=True)
            if not os.path.exists(host):
                result.err += "chmod: cannot access '%s': No such file or directory\n" % path
                result.status = 1
                continue
            os.chmod(host, int(mode_text, 8))
        return result

    async def dos2unix(self, args):
        result = Result(0)
        for path in [a for a in args if not a.startswith("-")]:
            host = self._host(path, write=True)
            if not os.path.isfile(host):
                result.err += "dos2unix: %s: No such file or directory\n" % path
                result.status = 2
                continue
            with open(host, "rb") as f:
                data = f.read()
            # Like the stock dos2unix: a new file, with the time of its writing.
            with open(host, "wb") as f:
                f.write(data.replace(b"\r\n", b"\n"))
            os.utime(host, None)
            result.err += "dos2unix: converting file %s to Unix format...\n" % path
        return result

    async def date(self, args):
        clock = self.hooks.clock
        now = datetime.datetime.fromtimestamp(time.time() + clock.clock_offset)
        if args and args[0].startswith("-s"):
            text = args[0][2:] or (" ".join(args[1:]))
            if self.user != "root":
                return Result(1, "", "date: cannot set date: Operation not permitted\n")
            m = DATE_SET.match(text.strip())
            if not m:
                return Result(1, "", "date: invalid date '%s'\n" % text)
            parts = [int(g) if g else 0 for g in m.groups()]
            try:
                wanted = datetime.datetime(*parts)
            except ValueError:
                return Result(1, "", "date: invalid date '%s'\n" % text)
            clock.clock_offset = wanted.timestamp() - time.time()
            return Result(0, wanted.strftime("%a %b %d %H:%M:%S %Z %Y").replace("  ", " ") + "\n")
        if args and args[0].startswith("+"):
            return Result(0, now.strftime(args[0][1:]) + "\n")
        if args:
            return Result(1, "", "date: invalid option '%s'\n" % args[0])
        return Result(0, now.strftime("%a %b %d %H:%M:%S %Y") + "\n")

    async def hwclock(self, args):
        clock = self.hooks.clock
        if self.user != "root":
            return Result(1, "", "hwclock: Cannot access the Hardware Clock via any known method.\n")
        if "-w" in args or "--systohc" in args:
            clock.rtc_offset = clock.clock_offset
            return Result(0)
        if "-s" in args or "--hctosys" in args:
            if clock.rtc_offset is not None:
                clock.clock_offset = clock.rtc_offset
            return Result(0)
        offset = clock.rtc_offset if clock.rtc_offset is not None else 0.0
        return Result(0, datetime.datetime.fromtimestamp(time.time() + offset).strftime("%Y-%m-%d %H:%M:%S") + "\n")

    async def cd(self, args):
        target = self._controller_path(args[0]) if args else (HOME if self.user != "root" else "/root")
        if not os.path.isdir(self._host(target)):
            return Result(2, "", "sh: 1: cd: can't cd to %s\n" % (args[0] if args else target))
        self.cwd = target
        return Result(0)


BUILTINS = {
    "ls": Shell.ls, "cat": Shell.cat, "echo": Shell.echo, "pwd": Shell.pwd, "true": Shell.true,
    "touch": Shell.touch, "rm": Shell.rm, "mv": Shell.mv, "mkdir": Shell.mkdir, "chmod": Shell.chmod,
    "dos2unix": Shell.dos2unix, "date": Shell.date, "hwclock": Shell.hwclock, "cd": Shell.cd,
    "sync": Shell.true,
}
