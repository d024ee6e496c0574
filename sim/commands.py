"""The controller's 61 commands: parameter layouts, checks and what each one does to the
simulated controller. `execute` turns one request into its "results" list."""
import math

from .controller import Refusal, KEY_TEACH, STATUS_INC, STATUS_ERROR, STATUS_CRITICAL
from .kinematics import Pose, Unreachable, OutOfRange, multiturn_of
from .motion import PlanError, linear_path, arc_path

# Parameter layout codes: "i" integer, "r" real (integer or float), lists nest.
POSE = ["r", "r", "r", "r", "r", "r", "i", "i"]
POSE_MT = POSE + ["i", "i"]
SIX = ["r"] * 6
SPEED = ["r", "r", "r"]

# Commands that move the robot or change how it moves need the motion permission.
NEEDS_PERMISSION = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 20, 22, 23, 26, 27, 28, 29, 31, 32, 33, 35,
                    40, 41, 43, 49, 50, 51, 55, 57, 58, 59, 60}
MOTIONS = {3, 4, 5, 6, 7, 20, 41, 43, 49, 50, 51, 59, 60}


class Session:
    """One command connection: its id decides who holds the motion permission."""

    def __init__(self, ident):
        self.ident = ident


def _kind_ok(code, value):
    if isinstance(value, bool):
        return False
    if code == "i":
        return isinstance(value, int)
    if code == "r":
        return isinstance(value, (int, float)) and math.isfinite(value)
    return False


def check_params(layout, params):
    """Raises Refusal (2, 8) for a wrong array shape and (2, 6) for a wrong element type."""
    if not isinstance(params, list) or len(params) != len(layout):
        raise Refusal(2, 8, "parameter array does not have the command's layout")
    for code, value in zip(layout, params):
        if isinstance(code, list):
            check_params(code, value)
        elif isinstance(value, list):
            raise Refusal(2, 8, "a nested array where a number belongs")
        elif not _kind_ok(code, value):
            raise Refusal(2, 6, "parameter %r is not of the expected kind" % (value,))


# --- conversions between wire values and the simulator's units ------------------------------

def joints_from_wire(ctl, values):
    if ctl.linear_joint_support:
        return [float(v) for v in values]
    # Without linear joint support the client sends every joint converted as if it were degrees.
    return [math.degrees(v) for v in values]


def joints_to_wire(ctl, joints):
    if ctl.linear_joint_support:
        return list(joints)
    return [math.radians(v) for v in joints]


def pose_from_wire(values):
    x, y, z, rz, ry, rx, posture, coord = values[:8]
    if coord not in (0, 1):
        raise Refusal(3, 2, "coordinate %d is not 0 or 1" % coord)
    if not 0 <= posture <= 7:
        raise Refusal(3, 2, "posture %d is not 0 to 7" % posture)
    return Pose.from_wire(x, y, z, rz, ry, rx), posture


def cartesian_reply(ctl, joints, with_turns):
    pose = ctl.kin.forward(joints)
    result = pose.to_wire() + [ctl.kin.posture(joints), 1]
    if with_turns:
        result.append(multiturn_of(joints))
    return result


def solve(ctl, pose, posture, reference, multiturn=None, option=None):
    try:
        return ctl.kin.inverse(pose, posture, reference, multiturn, option)
    except Unreachable as e:
        raise Refusal(3, 12, str(e))
    except OutOfRange as e:
        raise Refusal(3, 11, str(e))


def _planned(fn, *args):
    try:
        return fn(*args)
    except PlanError as e:
        raise Refusal(e.category, e.code, str(e))


# --- motion ----------------------------------------------------------------------------------

def check_can_move(ctl):
    if ctl.estop:
        raise Refusal(3, 15, "emergency stop is active")
    if not ctl.servo:
        raise Refusal(3, 1, "the servo is off")
    if ctl.system_status in (STATUS_ERROR, STATUS_CRITICAL, STATUS_INC):
        raise Refusal(3, 1, "the controller is in system status %d" % ctl.system_status)


def enqueue(ctl, motion):
    if ctl.queue.depth() >= MAX_QUEUE:
        raise Refusal(3, 23, "motion queue is full")
    ctl.queue.push(motion, ctl.pass_mode)
    return motion


MAX_QUEUE = 32


def move_joints(ctl, name, target, speed):
    start = ctl.queue.planned_end()
    return enqueue(ctl, _planned(ctl.planner.joint_motion, name, start, target, speed[0], speed[1], speed[2]))


def move_linear(ctl, name, target_pose, posture, speed, path=None):
    start_joints = ctl.queue.planned_end()
    if ctl.kin.posture(start_joints) != posture:
        raise Refusal(3, 10, "a linear motion cannot change the posture from %d to %d"
                      % (ctl.kin.posture(start_joints), posture))
    start_pose = ctl.kin.forward(start_joints)
    solve(ctl, target_pose, posture, start_joints)  # unreachable or out-of-range target first
    waypoints, length, rotation = path(start_pose) if path else linear_path(start_pose, target_pose)
    motion = _planned(ctl.planner.cartesian_motion, name, start_joints, waypoints, length, rotation,
                      speed[0], ctl.pose_speed, speed[1], speed[2], ctl.key_mode == KEY_TEACH)
    return enqueue(ctl, motion)


def _motion_reply(motion):
    return ("motion", motion)


def cmd_jntmove(ctl, s, p):
    return _motion_reply(move_joints(ctl, "jntmove", joints_from_wire(ctl, p[0]), p[1:4]))


def cmd_mtrmove(ctl, s, p):
    return _motion_reply(move_joints(ctl, "mtrmove", [math.degrees(v) for v in p[0]], p[1:4]))


PULSES_PER_DEGREE = 1000.0


def cmd_plsmove(ctl, s, p):
    return _motion_reply(move_joints(ctl, "plsmove", [v / PULSES_PER_DEGREE for v in p[0]], p[1:4]))


def cmd_jntrmove(ctl, s, p):
    start = ctl.queue.planned_end()
    delta = joints_from_wire(ctl, p[0])
    return _motion_reply(move_joints(ctl, "jntrmove", [a + b for a, b in zip(start, delta)], p[1:4]))


def cmd_ptpmove(ctl, s, p):
    pose, posture = pose_from_wire(p[0])
    target = solve(ctl, pose, posture, ctl.queue.planned_end())
    return _motion_reply(move_joints(ctl, "ptpmove", target, p[1:4]))


def cmd_ptpmove_mt(ctl, s, p):
    pose, posture = pose_from_wire(p[0])
    target = solve(ctl, pose, posture, ctl.queue.planned_end(), p[0][8], p[0][9])
    return _motion_reply(move_joints(ctl, "ptpmove_mt", target, p[1:4]))


def cmd_cpmove(ctl, s, p):
    pose, posture = pose_from_wire(p[0])
    return _motion_reply(move_linear(ctl, "cpmove", pose, posture, p[1:4]))


def cmd_optcpmove(ctl, s, p):
    pose, posture = pose_from_wire(p[0])
    # The speed of this command arrives undivided (mm/s).
    return _motion_reply(move_linear(ctl, "optcpmove", pose, posture, [p[1] / 1000.0, p[2], p[3]]))


def _relative_target(ctl, delta, tool_frame):
    start = ctl.kin.forward(ctl.queue.planned_end())
    step = Pose.from_wire(*delta)
    if tool_frame:
        return start.compose(step)
    # Base frame: translation along the base axes, rotation applied about the tool point.
    return Pose([a + b for a, b in zip(start.p, step.p)], _matmul(step.r, start.r))


def _matmul(a, b):
    from .kinematics import matmul
    return matmul(a, b)


def cmd_trmove(ctl, s, p):
    target = _relative_target(ctl, p[0], True)
    posture = ctl.kin.posture(ctl.queue.planned_end())
    return _motion_reply(move_linear(ctl, "trmove", target, posture, p[1:4]))


def cmd_cprmove(ctl, s, p):
    target = _relative_target(ctl, p[0], False)
    posture = ctl.kin.posture(ctl.queue.planned_end())
    return _motion_reply(move_linear(ctl, "cprmove", target, posture, p[1:4]))


def _arc(ctl, p, full):
    via, posture = pose_from_wire(p[0])
    end, posture_end = pose_from_wire(p[1])
    speed = p[2:5]
    return _motion_reply(move_linear(ctl, "cirmove" if full else "arcmove", end, posture_end, speed,
                                     path=lambda start: _planned(arc_path, start, via, end, full)))


def cmd_arcmove(ctl, s, p):
    return _arc(ctl, p, False)


def cmd_cirmove(ctl, s, p):
    # A full circle through the start and the two given points, ending where it started.
    via, posture = pose_from_wire(p[0])
    second, _ = pose_from_wire(p[1])
    start_joints = ctl.queue.planned_end()
    start = ctl.kin.forward(start_joints)
    return _motion_reply(move_linear(ctl, "cirmove", start, ctl.kin.posture(start_joints), p[2:5],
                                     path=lambda st: _planned(arc_path, st, via, second, True)))


# --- planning (no motion, returns the time the motion would take) ----------------------------

def _plan_from(ctl, start_joints, fn):
    saved = ctl.queue
    from .motion import MotionQueue
    ctl.queue = MotionQueue(start_joints)
    try:
        motion = fn()
    finally:
        ctl.queue = saved
    return [motion.duration]


def _start_joints(ctl, wire_pose, mt=None, option=None):
    pose, posture = pose_from_wire(wire_pose)
    return solve(ctl, pose, posture, ctl.queue.planned_end(), mt, option)


def cmd_ptpplan(ctl, s, p):
    return _plan_from(ctl, ctl.queue.planned_end(), lambda: cmd_ptpmove(ctl, s, p)[1])


def cmd_cpplan(ctl, s, p):
    return _plan_from(ctl, ctl.queue.planned_end(), lambda: cmd_cpmove(ctl, s, p)[1])


def cmd_optcpplan(ctl, s, p):
    return _plan_from(ctl, ctl.queue.planned_end(), lambda: cmd_optcpmove(ctl, s, p)[1])


def cmd_ptpplan_w_sp(ctl, s, p):
    start = _start_joints(ctl, p[0])
    return _plan_from(ctl, start, lambda: cmd_ptpmove(ctl, s, [p[1]] + p[2:5])[1])


def cmd_cpplan_w_sp(ctl, s, p):
    start = _start_joints(ctl, p[0])
    return _plan_from(ctl, start, lambda: cmd_cpmove(ctl, s, [p[1]] + p[2:5])[1])


def cmd_ptpplan_mt(ctl, s, p):
    return _plan_from(ctl, ctl.queue.planned_end(), lambda: cmd_ptpmove_mt(ctl, s, p)[1])


def cmd_ptpplan_w_sp_mt(ctl, s, p):
    start = _start_joints(ctl, p[0], p[0][8], p[0][9])
    return _plan_from(ctl, start, lambda: cmd_ptpmove_mt(ctl, s, [p[1]] + p[2:5])[1])


def cmd_cprplan(ctl, s, p):
    return _plan_from(ctl, ctl.queue.planned_end(), lambda: cmd_cprmove(ctl, s, p)[1])


def cmd_cprplan_w_sp(ctl, s, p):
    start = _start_joints(ctl, p[0])
    return _plan_from(ctl, start, lambda: cmd_cprmove(ctl, s, [p[1]] + p[2:5])[1])


# --- state and settings ----------------------------------------------------------------------

def cmd_nop(ctl, s, p):
    return []


def cmd_svctrl(ctl, s, p):
    if p[0] == 1:
        ctl.set_servo(True)
    elif p[0] == 2:
        ctl.set_servo(False)
    else:
        raise Refusal(3, 2, "servo switch %d is not 1 (on) or 2 (off)" % p[0])
    return []


def cmd_settool(ctl, s, p):
    ctl.set_tool(p[0], p[1:7])
    return []


def cmd_changetool(ctl, s, p):
    ctl.change_tool(p[0])
    return []


def _switch(value):
    if value not in (0, 1):
        raise Refusal(3, 2, "switch %d is not 0 or 1" % value)
    return value == 1


def cmd_asyncm(ctl, s, p):
    ctl.async_mode = _switch(p[0])
    return []


def cmd_passm(ctl, s, p):
    ctl.pass_mode = _switch(p[0])
    return []


def cmd_overlap(ctl, s, p):
    if p[0] < 0:
        raise Refusal(3, 2, "overlap distance must not be negative")
    ctl.overlap = p[0]
    return []


def cmd_zone(ctl, s, p):
    if p[0] < 0:
        raise Refusal(3, 2, "zone must not be negative")
    ctl.zone = p[0]
    return []


def cmd_mark(ctl, s, p):
    return cartesian_reply(ctl, ctl.joints(), False)


def cmd_mark_mt(ctl, s, p):
    return cartesian_reply(ctl, ctl.joints(), True)


def cmd_jmark(ctl, s, p):
    return joints_to_wire(ctl, ctl.joints())


def cmd_mmark(ctl, s, p):
    return joints_to_wire(ctl, ctl.joints())


def cmd_pmark(ctl, s, p):
    ctl.pmark = _switch(p[0])
    return []


def cmd_ioctrl(ctl, s, p):
    low, high = ctl.ioctrl(*p)
    return [low, high]


def cmd_j2r(ctl, s, p):
    joints = joints_from_wire(ctl, p[:6])
    if not ctl.kin.in_limits(joints):
        raise Refusal(3, 11, "joints outside the joint ranges")
    return cartesian_reply(ctl, joints, False)


def cmd_j2r_mt(ctl, s, p):
    joints = joints_from_wire(ctl, p[:6])
    if not ctl.kin.in_limits(joints):
        raise Refusal(3, 11, "joints outside the joint ranges")
    return cartesian_reply(ctl, joints, True)


def cmd_r2j(ctl, s, p):
    pose, posture = pose_from_wire(p)
    return joints_to_wire(ctl, solve(ctl, pose, posture, ctl.joints()))


def cmd_r2j_mt(ctl, s, p):
    pose, posture = pose_from_wire(p)
    return joints_to_wire(ctl, solve(ctl, pose, posture, ctl.joints(), p[8], p[9]))


def cmd_syssts(ctl, s, p):
    kind = p[0]
    if kind == 5:
        return [ctl.queue.depth()]
    if kind == 1:
        return [ctl.system_status, ctl.error_code]
    if kind == 2:
        return [int(ctl.servo), int(ctl.estop)]
    if kind == 3:
        a = ctl.alarms()
        return [int(a["singular"]), int(a["speed_limit"]), int(a["angle_limit"])]
    if kind == 4:
        return [ctl.key_mode]
    raise Refusal(3, 2, "status kind %d is not 1 to 5" % kind)


def cmd_abortm(ctl, s, p):
    ctl.queue.abort()
    return []


def cmd_joinm(ctl, s, p):
    # Waits until every queued motion has run (the reply comes when the queue is empty).
    return ("join", None)


def cmd_slspeed(ctl, s, p):
    if p[0] <= 0:
        raise Refusal(3, 2, "pose speed must be above 0")
    ctl.pose_speed = float(p[0])
    return []


def cmd_acq_permission(ctl, s, p):
    if ctl.permission_holder not in (None, s.ident):
        raise Refusal(3, 18, "another client holds the motion permission")
    ctl.permission_holder = s.ident
    return []


def cmd_rel_permission(ctl, s, p):
    if ctl.permission_holder == s.ident:
        ctl.permission_holder = None
    return []


def cmd_set_mdo(ctl, s, p):
    mdoid, port, value, kind, distance = p
    if not 0 <= mdoid <= 15 or kind not in (0, 1, 2):
        raise Refusal(3, 2, "motion output %d / kind %d out of range" % (mdoid, kind))
    ctl.mdo[mdoid] = (port, value, kind, distance)
    return []


def cmd_enable_mdo(ctl, s, p):
    ctl.mdo_enabled |= p[0] & 0xFFFF
    return []


def cmd_disable_mdo(ctl, s, p):
    ctl.mdo_enabled &= ~p[0] & 0xFFFF
    return []


def cmd_version(ctl, s, p):
    major, minor = ctl.options.library_version
    return [major, minor]


def _joint_bits(ctl, bits):
    if bits <= 0 or bits >= (1 << 8):
        raise Refusal(3, 2, "joint bit field %d is not 1 to 255" % bits)
    return bits


def cmd_encrst(ctl, s, p):
    bits = _joint_bits(ctl, p[0])
    if ctl.servo:
        raise Refusal(3, 4, "encoders can only be reset with the servo off")
    ctl.encoder_reset_bits |= bits
    ctl.offsets_computed_bits &= ~bits
    return []


def cmd_calcplsoffset(ctl, s, p):
    typ, bits = p
    if typ not in (1, 2, 3):
        raise Refusal(3, 2, "offset kind %d is not 1 to 3" % typ)
    bits = _joint_bits(ctl, bits)
    if bits & ~ctl.encoder_reset_bits:
        raise Refusal(3, 22, "no encoder reset for joints 0x%X" % (bits & ~ctl.encoder_reset_bits))
    ctl.offsets_computed_bits |= bits
    return []


def cmd_saveparams(ctl, s, p):
    if ctl.encoder_reset_bits and ctl.encoder_reset_bits & ~ctl.offsets_computed_bits:
        raise Refusal(3, 20, "pulse offsets of reset joints are not computed yet")
    if ctl.encoder_reset_bits and ctl.system_status == STATUS_INC:
        ctl.system_status = 4 if ctl.key_mode == KEY_TEACH else 2
    ctl.encoder_reset_bits = 0
    ctl.offsets_computed_bits = 0
    return []


def cmd_set_log_level(ctl, s, p):
    if not 0 <= p[0] <= 5:
        raise Refusal(3, 2, "log level %d is not 0 to 5" % p[0])
    ctl.log_level = p[0]
    return []


def cmd_fsctrl(ctl, s, p):
    raise Refusal(3, 24, "this controller has no force sensor")


def cmd_sysctrl(ctl, s, p):
    raise Refusal(3, 4, "system control %d is not offered by the simulator" % p[0])


def cmd_suspendm(ctl, s, p):
    if p[0] < 0:
        raise Refusal(3, 2, "time-out must not be negative")
    ctl.queue.suspend()
    return []


def cmd_resumem(ctl, s, p):
    check_can_move(ctl)
    ctl.queue.resume()
    return []


def cmd_getmt(ctl, s, p):
    pose, posture = pose_from_wire(p[0][:8])
    joints = solve(ctl, pose, posture, ctl.joints(), p[0][8], 0x11111111)
    return [multiturn_of(joints)]


def _brakes(ctl, bits, release):
    bits = _joint_bits(ctl, bits)
    if ctl.servo:
        raise Refusal(3, 4, "brakes can only be handled with the servo off")
    if release:
        ctl.brakes_released |= bits
    else:
        ctl.brakes_released &= ~bits
    return []


def cmd_relbrk(ctl, s, p):
    return _brakes(ctl, p[0], True)


def cmd_clpbrk(ctl, s, p):
    return _brakes(ctl, p[0], False)


# id: (name, parameter layout, handler)
COMMANDS = {
    1: ("nop", [], cmd_nop),
    2: ("svctrl", ["i"], cmd_svctrl),
    3: ("plsmove", [["i"] * 6] + SPEED, cmd_plsmove),
    4: ("mtrmove", [SIX] + SPEED, cmd_mtrmove),
    5: ("jntmove", [SIX] + SPEED, cmd_jntmove),
    6: ("ptpmove", [POSE] + SPEED, cmd_ptpmove),
    7: ("cpmove", [POSE] + SPEED, cmd_cpmove),
    8: ("settool", ["i"] + SIX, cmd_settool),
    9: ("changetool", ["i"], cmd_changetool),
    10: ("asyncm", ["i"], cmd_asyncm),
    11: ("passm", ["i"], cmd_passm),
    12: ("overlap", ["r"], cmd_overlap),
    13: ("mark", [], cmd_mark),
    14: ("jmark", [], cmd_jmark),
    15: ("ioctrl", ["i"] * 5, cmd_ioctrl),
    16: ("zone", ["r"], cmd_zone),
    17: ("j2r", SIX + ["i"], cmd_j2r),
    18: ("r2j", POSE, cmd_r2j),
    19: ("syssts", ["i"], cmd_syssts),
    20: ("trmove", [SIX] + SPEED, cmd_trmove),
    21: ("abortm", [], cmd_abortm),
    22: ("joinm", [], cmd_joinm),
    23: ("slspeed", ["r"], cmd_slspeed),
    24: ("acq_permission", [], cmd_acq_permission),
    25: ("rel_permission", [], cmd_rel_permission),
    26: ("set_mdo", ["i", "i", "i", "i", "r"], cmd_set_mdo),
    27: ("enable_mdo", ["i"], cmd_enable_mdo),
    28: ("disable_mdo", ["i"], cmd_disable_mdo),
    29: ("pmark", ["i"], cmd_pmark),
    30: ("version", [], cmd_version),
    31: ("encrst", ["i"], cmd_encrst),
    32: ("saveparams", [], cmd_saveparams),
    33: ("calcplsoffset", ["i", "i"], cmd_calcplsoffset),
    34: ("set_log_level", ["i"], cmd_set_log_level),
    35: ("fsctrl", ["i"], cmd_fsctrl),
    36: ("ptpplan", [POSE] + SPEED, cmd_ptpplan),
    37: ("cpplan", [POSE] + SPEED, cmd_cpplan),
    38: ("ptpplan_w_sp", [POSE, POSE] + SPEED, cmd_ptpplan_w_sp),
    39: ("cpplan_w_sp", [POSE, POSE] + SPEED, cmd_cpplan_w_sp),
    40: ("sysctrl", ["i", "i"], cmd_sysctrl),
    41: ("optcpmove", [POSE] + SPEED, cmd_optcpmove),
    42: ("optcpplan", [POSE] + SPEED, cmd_optcpplan),
    43: ("ptpmove_mt", [POSE_MT] + SPEED, cmd_ptpmove_mt),
    44: ("mark_mt", [], cmd_mark_mt),
    45: ("j2r_mt", SIX + ["i"], cmd_j2r_mt),
    46: ("r2j_mt", POSE_MT, cmd_r2j_mt),
    47: ("ptpplan_mt", [POSE_MT] + SPEED, cmd_ptpplan_mt),
    48: ("ptpplan_w_sp_mt", [POSE_MT, POSE_MT] + SPEED, cmd_ptpplan_w_sp_mt),
    49: ("jntrmove", [SIX] + SPEED, cmd_jntrmove),
    50: ("jntrmove_wo_chk", [SIX] + SPEED, cmd_jntrmove),
    51: ("cprmove", [SIX] + SPEED, cmd_cprmove),
    52: ("cprplan", [SIX] + SPEED, cmd_cprplan),
    53: ("cprplan_w_sp", [POSE, SIX] + SPEED, cmd_cprplan_w_sp),
    54: ("suspendm", ["r"], cmd_suspendm),
    55: ("resumem", [], cmd_resumem),
    56: ("getmt", [POSE + ["i"], SIX], cmd_getmt),
    57: ("relbrk", ["i"], cmd_relbrk),
    58: ("clpbrk", ["i"], cmd_clpbrk),
    59: ("arcmove", [POSE, POSE] + SPEED + ["i"], cmd_arcmove),
    60: ("cirmove", [POSE, POSE] + SPEED + ["i"], cmd_cirmove),
    61: ("mmark", [], cmd_mmark),
}

COMMAND_IDS = {name: ident for ident, (name, _, _) in COMMANDS.items()}


def request_id(request):
    """The id to answer with: the request's "cmd" when it is an integer, else 0."""
    if isinstance(request, dict):
        cmd = request.get("cmd")
        if isinstance(cmd, int) and not isinstance(cmd, bool):
            return cmd
    return 0


def execute(ctl, session, request):
    """Runs one request. Returns ("done", results) or ("motion"/"join", waitable, results)."""
    try:
        if not isinstance(request, dict):
            raise Refusal(2, 7, "a request is a JSON object")
        if "cmd" not in request:
            raise Refusal(2, 2, "request has no \"cmd\" member")
        cmd = request["cmd"]
        if isinstance(cmd, bool) or not isinstance(cmd, int):
            raise Refusal(2, 3, "\"cmd\" is not an integer")
        if cmd not in COMMANDS:
            raise Refusal(2, 2, "command %d does not exist" % cmd)
        if "params" not in request:
            raise Refusal(2, 5, "request has no \"params\" member")
        name, layout, handler = COMMANDS[cmd]
        check_params(layout, request["params"])
        if cmd in NEEDS_PERMISSION and ctl.permission_holder != session.ident:
            raise Refusal(3, 1, "%s needs the motion permission" % name)
        if cmd in MOTIONS or cmd == 55:
            check_can_move(ctl)
        outcome = handler(ctl, session, request["params"])
        if isinstance(outcome, tuple):
            kind, waitable = outcome
            return kind, waitable, [True]
        return "done", None, [True] + list(outcome)
    except Refusal as e:
        return "done", None, [False, e.category, e.code]
