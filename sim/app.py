"""The simulator process: builds the sandbox, the controller and its four services, and runs
them on one asyncio loop (FTP in its own thread) until stopped."""
import asyncio
import logging

from .command_server import CommandServer
from .control_port import ControlPort
from .controller import Controller
from .ftp_server import FTPService, FTP_USER
from .received_log import ReceivedLog
from .sandbox import Sandbox
from .silence import Silence
from .ssh_server import SSHService, Access

log = logging.getLogger("sim")


class ShellHooks:
    """What the shell may do to the simulated controller."""

    def __init__(self, sim):
        self.sim = sim

    @property
    def clock(self):
        return self.sim.controller

    def publish_state(self):
        self.sim.sandbox.write_state(self.sim.controller.snapshot())

    def reset_error(self):
        return self.sim.controller.reset_error()


class Simulator:
    def __init__(self, root, options, user_password, root_password, host_key_path, demo=False,
                 tools_version="1.0.4.0", host="127.0.0.1"):
        self.host = host
        self.sandbox = Sandbox(root)
        self.sandbox.prepare(demo=demo, tools_version=tools_version)
        self.controller = Controller(options)
        self.received_log = ReceivedLog()
        self.silence = Silence()
        self.command_server = CommandServer(self.controller, self.received_log, self.silence)
        self.ssh_access = Access({"k730usr": user_password, "root": root_password})
        self.ftp_access = Access({FTP_USER: user_password})
        self.hooks = ShellHooks(self)
        self.ssh = SSHService(self.sandbox, self.received_log, {}, host_key_path, self.hooks, self.silence)
        self.ssh.access = self.ssh_access
        self.ftp = FTPService(self.sandbox, self.received_log, self.ftp_access, self.silence)
        self.control = ControlPort(self)
        self.ports = {}

    async def start(self, command_port=0, ssh_port=0, ftp_port=0, control_port=0):
        self.hooks.publish_state()
        self.ports["command"] = await self.command_server.start(self.host, command_port)
        self.ports["ssh"] = await self.ssh.start(self.host, ssh_port)
        self.ports["ftp"] = self.ftp.start(self.host, ftp_port)
        self.ports["control"] = await self.control.start(self.host, control_port)
        return self.ports

    async def stop(self):
        for step in (self.control.stop, self.command_server.stop, self.ssh.stop):
            try:
                await step()
            except Exception:
                log.exception("stopping %s", step)
        self.ftp.stop()
