"""The controller's file tree under the simulator's --root: folder layout, installation of the
controller tools, demo content, and the one path check every service uses to stay inside it."""
import json
import os
import shutil
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTROLLER_DIR = os.path.join(REPO, "controller")
# The simulator's stand-ins of the controller maker's files; they reach only this sandbox.
STAND_IN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_ins")
DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo")

HOME = "/home/k730usr"
TOOLS = "/opt/k730/tools"
SITE_PACKAGES = "/usr/lib/python2.7/site-packages"
STATE_FILE = "/var/run/k730/state.json"
TEACH_MARKER = "/tmp/kova_teach"
VERSION_FILE = TOOLS + "/TP_version"

FOLDERS = [HOME, TOOLS, "/opt/k730/lib", SITE_PACKAGES, "/etc/init.d", "/tmp", "/sbin", "/root",
           "/var/run/k730"]

# (file in controller/ or, for the maker's files, in stand_ins/; place on the controller; mode)
TOOL_FILES = [
    ("read_position.py", TOOLS + "/read_position.py", 0o755),
    ("preprocessor.py", TOOLS + "/preprocessor.py", 0o755),
    ("socket_checker.sh", TOOLS + "/socket_checker.sh", 0o644),
    ("socket_checker.py", TOOLS + "/socket_checker.py", 0o755),
    ("mode_checker.py", TOOLS + "/mode_checker.py", 0o755),
    ("S99-mode_checker", "/etc/init.d/S99-mode_checker", 0o755),
    ("k730sys.py", SITE_PACKAGES + "/k730sys.py", 0o755),
    ("kovateach_KVP.py", SITE_PACKAGES + "/kovateach_KVP.py", 0o644),
    ("kovateach_KVP.py", SITE_PACKAGES + "/kovateach.py", 0o755),
]


class OutsideSandbox(Exception):
    pass


class Sandbox:
    def __init__(self, root):
        self.root = os.path.realpath(root)

    def host_path(self, controller_path, cwd="/"):
        """Host path of a controller path; refuses anything that would leave the root."""
        if not isinstance(controller_path, str) or "\0" in controller_path:
            raise OutsideSandbox("invalid path")
        joined = controller_path if controller_path.startswith("/") else cwd.rstrip("/") + "/" + controller_path
        normal = os.path.normpath("/" + joined.lstrip("/"))
        candidate = os.path.join(self.root, normal.lstrip("/"))
        real = os.path.realpath(candidate)
        if real != self.root and not real.startswith(self.root + os.sep):
            raise OutsideSandbox("%s leads outside the controller's file tree" % controller_path)
        return candidate

    def controller_path(self, host_path):
        rel = os.path.relpath(os.path.realpath(host_path), self.root)
        return "/" if rel == "." else "/" + rel

    def prepare(self, demo=False, tools_version="1.0.4.0"):
        for folder in FOLDERS:
            os.makedirs(self.host_path(folder), exist_ok=True)
        os.chmod(self.host_path("/tmp"), 0o777)
        self.install_tools()
        if tools_version and not os.path.exists(self.host_path(VERSION_FILE)):
            with open(self.host_path(VERSION_FILE), "w") as f:
                f.write(tools_version)
        if demo:
            self.install_demo()

    def install_tools(self):
        for name, target, mode in TOOL_FILES:
            destination = self.host_path(target)
            source = os.path.join(CONTROLLER_DIR, name)
            if not os.path.exists(source):
                source = os.path.join(STAND_IN_DIR, name)
            shutil.copyfile(source, destination)
            os.chmod(destination, mode)
        reset = self.host_path(TOOLS + "/reset")
        with open(reset, "w") as f:
            f.write("#!/bin/sh\n# Clears the controller's program error. In the simulator the shell runs\n"
                    "# this tool itself, because the error state lives in the simulator process.\n")
        os.chmod(reset, 0o755)

    def install_demo(self):
        home = self.host_path(HOME)
        for name in sorted(os.listdir(DEMO_DIR)):
            source = os.path.join(DEMO_DIR, name)
            if os.path.isfile(source) and not os.path.exists(os.path.join(home, name)):
                shutil.copy2(source, os.path.join(home, name))

    def write_state(self, snapshot):
        """Publishes the controller state for the status script (write then rename: a reader
        never sees half a file)."""
        path = self.host_path(STATE_FILE)
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".state")
        with os.fdopen(fd, "w") as f:
            json.dump(snapshot, f)
        os.replace(tmp, path)
