"""The control port for tests: JSON lines over TCP, one request object per line and one reply
line each. Reads the simulated controller's state, sets it, injects named faults and reads the
log of what the simulator received."""
import asyncio
import json
import logging

log = logging.getLogger("sim.control")

REFUSE_MODES = ("off", "login", "connect", "sftp")


class ControlError(Exception):
    pass


def _int(request, key, lo=None, hi=None, optional=False):
    value = request.get(key)
    if value is None and optional:
        return None
    if isinstance(value, bool) or not isinstance(value, int):
        raise ControlError("%s must be an integer" % key)
    if (lo is not None and value < lo) or (hi is not None and value > hi):
        raise ControlError("%s must be %s to %s" % (key, lo, hi))
    return value


class ControlPort:
    def __init__(self, sim):
        self.sim = sim
        self.server = None
        self.handlers = {
            "ping": self.op_ping,
            "state": self.op_state,
            "set": self.op_set,
            "set_io": self.op_set_io,
            "fail": self.op_fail,
            "stale_reply": self.op_stale_reply,
            "empty_reply": self.op_empty_reply,
            "delay": self.op_delay,
            "close_command": self.op_close_command,
            "silent": self.op_silent,
            "drop_ssh": self.op_drop_ssh,
            "refuse": self.op_refuse,
            "clear_faults": self.op_clear_faults,
            "reset": self.op_reset,
            "log": self.op_log,
            "clear_log": self.op_clear_log,
        }

    async def start(self, host, port):
        self.server = await asyncio.start_server(self._serve, host, port)
        return self.server.sockets[0].getsockname()[1]

    async def stop(self):
        if self.server:
            self.server.close()
            await self.server.wait_closed()

    async def _serve(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                if not line.strip():
                    continue
                reply = await self.handle_line(line)
                writer.write((json.dumps(reply) + "\n").encode())
                await writer.drain()
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        except Exception:
            log.exception("control connection")
        finally:
            writer.close()

    async def handle_line(self, line):
        try:
            request = json.loads(line)
            if not isinstance(request, dict) or "op" not in request:
                raise ControlError("a request is a JSON object with an \"op\" member")
            handler = self.handlers.get(request["op"])
            if handler is None:
                raise ControlError("unknown op %r; known: %s" % (request["op"], ", ".join(sorted(self.handlers))))
            result = handler(request)
            if asyncio.iscoroutine(result):
                result = await result
            reply = {"ok": True}
            reply.update(result or {})
            return reply
        except (ControlError, ValueError) as e:
            return {"ok": False, "error": str(e)}

    # --- operations --------------------------------------------------------------------------

    def op_ping(self, request):
        return {}

    def op_state(self, request):
        ctl = self.sim.controller
        state = ctl.snapshot()
        state.update({
            "async_mode": ctl.async_mode,
            "pass_mode": ctl.pass_mode,
            "permission_held": ctl.permission_holder is not None,
            "tool_id": ctl.tool_id,
            "tools": {str(t): pose.to_wire() for t, pose in ctl.tools.items()},
            "pose_speed": ctl.pose_speed,
            "library_version": list(ctl.options.library_version),
            "linear_joint_support": ctl.linear_joint_support,
            "hardware_version": ctl.options.hardware_version,
            "forced_alarms": dict(ctl.forced_alarms),
            "io_words": {str(w): v for w, v in enumerate(ctl.io) if v},
            "encoder_reset_bits": ctl.encoder_reset_bits,
            "controller_time": ctl.controller_time(),
            "faults": self.sim.command_server.faults.describe(),
            "refuse": {"ssh": self.sim.ssh_access.refuse, "ftp": self.sim.ftp_access.refuse},
            "command_connections": len(self.sim.command_server.writers),
            "silent": self.sim.silence.on,
        })
        return {"state": state}

    def op_set(self, request):
        ctl = self.sim.controller
        known = {"servo", "estop", "key_mode", "system_status", "error_code", "alarms", "model_name", "serial",
                 "version_text", "build_text", "library_version", "hardware_version", "joints", "status_line", "op"}
        unknown = set(request) - known
        if unknown:
            raise ControlError("unknown keys %s" % ", ".join(sorted(unknown)))
        if "model_name" in request:
            if not isinstance(request["model_name"], str) or len(request["model_name"]) < 3:
                raise ControlError("model_name must be text of at least 3 characters")
            ctl.set_model(request["model_name"])
        for key, attr in (("serial", "serial"), ("version_text", "version_text"), ("build_text", "build_text")):
            if key in request:
                if not isinstance(request[key], str):
                    raise ControlError("%s must be text" % key)
                setattr(ctl.options, attr, request[key])
        if "library_version" in request:
            v = request["library_version"]
            if not (isinstance(v, list) and len(v) == 2 and all(isinstance(x, int) for x in v)):
                raise ControlError("library_version must be [major, minor]")
            ctl.options.library_version = tuple(v)
        if "hardware_version" in request:
            ctl.options.hardware_version = _int(request, "hardware_version", 0, 15)
        if "estop" in request:
            ctl.set_estop(bool(request["estop"]))
        if "servo" in request:
            if request["servo"] and ctl.estop:
                raise ControlError("the servo cannot come on during an emergency stop")
            ctl.set_servo(bool(request["servo"]))
        if "key_mode" in request:
            mode = _int(request, "key_mode", 0, 3)
            ctl.turn_key(mode)
        if "system_status" in request:
            ctl.system_status = _int(request, "system_status", 0, 15)
        if "error_code" in request:
            ctl.error_code = _int(request, "error_code", 0, 255)
        if "alarms" in request:
            alarms = request["alarms"]
            if not isinstance(alarms, dict) or set(alarms) - set(ctl.forced_alarms):
                raise ControlError("alarms takes singular, speed_limit, angle_limit: 0, 1 or null")
            for name, value in alarms.items():
                ctl.forced_alarms[name] = None if value is None else bool(value)
        if "joints" in request:
            joints = request["joints"]
            if not (isinstance(joints, list) and len(joints) == 6
                    and all(isinstance(j, (int, float)) and not isinstance(j, bool) for j in joints)):
                raise ControlError("joints must be six numbers (degrees; the SCARA's J3 in mm)")
            if not ctl.kin.in_limits(joints):
                raise ControlError("joints outside the joint ranges")
            ctl.queue.place([float(j) for j in joints])
        if "status_line" in request:
            line = request["status_line"]
            if line is not None and not isinstance(line, str):
                raise ControlError("status_line must be text or null")
            ctl.raw_status_line = line
        return {}

    def op_set_io(self, request):
        word = _int(request, "word", 0, 255)
        value = _int(request, "value", 0, 0xFFFFFFFF)
        mask = _int(request, "mask", 0, 0xFFFFFFFF, optional=True)
        self.sim.controller.set_io_bits(word, value, 0xFFFFFFFF if mask is None else mask)
        return {"value": self.sim.controller.io[word]}

    def op_fail(self, request):
        entry = {"count": _int(request, "count", 1), "cmd": _int(request, "cmd", 1, 61, optional=True),
                 "category": _int(request, "category", 0), "code": _int(request, "code", 0)}
        self.sim.command_server.faults.failures.append(entry)
        return {}

    def op_empty_reply(self, request):
        entry = {"count": _int(request, "count", 1), "cmd": _int(request, "cmd", 1, 61, optional=True)}
        self.sim.command_server.faults.empty_replies.append(entry)
        return {}

    def op_stale_reply(self, request):
        count = _int(request, "count", 1, 10, optional=True)
        self.sim.command_server.faults.stale_replies += 1 if count is None else count
        return {}

    def op_delay(self, request):
        ms = _int(request, "ms", 0, 600000)
        entry = {"seconds": ms / 1000.0, "count": _int(request, "count", 1, optional=True),
                 "cmd": _int(request, "cmd", 1, 61, optional=True)}
        self.sim.command_server.faults.delays.append(entry)
        return {}

    async def op_close_command(self, request):
        when = request.get("when", "now")
        if when == "now":
            await self.sim.command_server.close_connections()
        elif when == "next_request":
            self.sim.command_server.faults.close_on_next_request = True
        else:
            raise ControlError("when must be \"now\" or \"next_request\"")
        return {}

    def op_silent(self, request):
        on = request.get("on", True)
        if not isinstance(on, bool):
            raise ControlError("on must be true or false")
        self.sim.silence.set(on)
        return {}

    def op_drop_ssh(self, request):
        """Every open SSH connection is closed, as a restarted SSH server does."""
        connections = list(self.sim.ssh_access.connections)
        for conn in connections:
            conn.close()
        return {"dropped": len(connections)}

    def op_refuse(self, request):
        service, mode = request.get("service"), request.get("mode", "connect")
        if mode not in REFUSE_MODES:
            raise ControlError("mode must be one of %s" % ", ".join(REFUSE_MODES))
        if mode == "sftp" and service != "ssh":
            raise ControlError("mode sftp is for service ssh")
        if service == "ssh":
            self.sim.ssh_access.refuse = mode
        elif service == "ftp":
            self.sim.ftp_access.refuse = mode
        else:
            raise ControlError("service must be \"ssh\" or \"ftp\"")
        return {}

    def op_clear_faults(self, request):
        faults = self.sim.command_server.faults
        faults.failures.clear()
        faults.empty_replies.clear()
        faults.delays.clear()
        faults.stale_replies = 0
        faults.close_on_next_request = False
        self.sim.silence.set(False)
        self.sim.ssh_access.refuse = "off"
        self.sim.ftp_access.refuse = "off"
        self.sim.controller.raw_status_line = None
        for name in self.sim.controller.forced_alarms:
            self.sim.controller.forced_alarms[name] = None
        return {}

    async def op_reset(self, request):
        """Back to the start state: faults cleared, command connections closed, robot at its
        start pose with the servo on, teach mode, no alarms, I/O words 0, log emptied."""
        self.op_clear_faults(request)
        await self.sim.command_server.close_connections()
        self.sim.controller.restart()
        self.sim.received_log.clear()
        return {}

    def op_log(self, request):
        entries = self.sim.received_log.read(clear=bool(request.get("clear")))
        channel = request.get("channel")
        if channel is not None:
            entries = [e for e in entries if e["channel"] == channel]
        return {"entries": entries}

    def op_clear_log(self, request):
        self.sim.received_log.clear()
        return {}

