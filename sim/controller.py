"""The simulated controller's state: robot model and motion queue, servo, emergency stop, key
switch, system status, alarms, I/O words, tools, permission, and the status snapshot that the
controller-side scripts read. Not thread-safe: only the simulator's event loop touches it."""
import copy
import math
import time

from .kinematics import Kinematics, Pose, IDENTITY, model_for, multiturn_of, euler_zyx_to_matrix
from .motion import MotionPlanner, MotionQueue

WORD_MASK = 0xFFFFFFFF
SERVO_WORD = 128
IO_WORDS = 256

# Input bits: the controller's inputs are wired, so ioctrl cannot write them (only the control port).
# The arm inputs (word 1 bits 0-7) share their addresses with outputs DO17-DO24 of the pendant's
# default address map, so they stay writable.
INPUT_BITS = {0: 0x0000FFFF, 16: 0x0000FFFF, SERVO_WORD: WORD_MASK}

STATUS_TEACH, STATUS_AUTO, STATUS_INC, STATUS_ERROR, STATUS_CRITICAL = 4, 2, 3, 10, 11
KEY_AUTO, KEY_TEACH = 0, 3


class Refusal(Exception):
    """A command the controller refuses, with its error category and code."""

    def __init__(self, category, code, text=""):
        Exception.__init__(self, text or "refused %d, %d" % (category, code))
        self.category = category
        self.code = code


class Options:
    """Identity of the simulated controller; every value is a command-line option."""

    def __init__(self, model_name="HXK0605P", serial="SIM-000001", version_text="V1.5.3-sim",
                 build_text="20240501", library_version=(0, 7), hardware_version=1):
        self.model_name = model_name
        self.serial = serial
        self.version_text = version_text
        self.build_text = build_text
        self.library_version = tuple(library_version)
        self.hardware_version = hardware_version


class Controller:
    def __init__(self, options=None):
        self.start_options = copy.deepcopy(options or Options())
        self.restart()

    def restart(self):
        """The start state: the identity given at start-up, servo on, teach mode and status, no
        alarms, robot at its start pose."""
        self.options = copy.deepcopy(self.start_options)
        self.servo = True
        self.estop = False
        self.key_mode = KEY_TEACH
        self.system_status = STATUS_TEACH
        self.error_code = 0
        self.forced_alarms = {"singular": None, "speed_limit": None, "angle_limit": None}
        self.async_mode = False
        self.pass_mode = False
        self.overlap = 0.0
        self.zone = 0
        self.pose_speed = 50.0  # degrees per second for orientation changes (slspeed)
        self.tools = {}
        self.tool_id = 0
        self.io = [0] * IO_WORDS
        self.permission_holder = None
        self.encoder_reset_bits = 0
        self.offsets_computed_bits = 0
        self.log_level = 0
        self.mdo = {}
        self.mdo_enabled = 0
        self.brakes_released = 0
        self.pmark = 0
        self.raw_status_line = None
        self.clock_offset = 0.0  # controller clock minus host clock, seconds (date -s)
        self.rtc_offset = None
        self.set_model(self.options.model_name)
        self._update_servo_word()

    # --- identity and model ------------------------------------------------------------------

    def set_model(self, name):
        self.options.model_name = name
        self.kin = Kinematics(model_for(name))
        self.planner = MotionPlanner(self.kin)
        self.queue = MotionQueue(self.kin.model.start_joints)
        self.tool_id = 0
        self.kin.tool = IDENTITY

    @property
    def linear_joint_support(self):
        major, minor = self.options.library_version
        return major >= 1 or minor >= 8

    # --- robot state -------------------------------------------------------------------------

    def joints(self):
        return self.queue.joints()

    def pose(self, joints=None):
        return self.kin.forward(self.joints() if joints is None else joints)

    def set_servo(self, on):
        if on and self.estop:
            raise Refusal(3, 15, "emergency stop is active")
        if not on:
            self.queue.abort()
        self.servo = bool(on)
        self._update_servo_word()

    def set_estop(self, active):
        self.estop = bool(active)
        if self.estop:
            # An emergency stop cuts the servo power and drops every planned motion.
            self.queue.abort()
            self.servo = False
            self._update_servo_word()

    def _update_servo_word(self):
        self.io[SERVO_WORD] = (self.io[SERVO_WORD] & ~1 & WORD_MASK) | (1 if self.servo else 0)

    def turn_key(self, mode):
        """The key switch. A controller at rest in teach or automatic changes its system status
        with it (TCH and AUTO); an error, an encoder reset or a running program keeps its own."""
        self.key_mode = mode
        if self.system_status in (STATUS_TEACH, STATUS_AUTO) and mode in (KEY_TEACH, KEY_AUTO):
            self.system_status = STATUS_TEACH if mode == KEY_TEACH else STATUS_AUTO

    def reset_error(self):
        """What the reset tool does: clears a program error; a critical error needs a restart."""
        if self.system_status == STATUS_CRITICAL:
            return False
        if self.system_status == STATUS_ERROR:
            self.system_status = STATUS_TEACH if self.key_mode == KEY_TEACH else STATUS_AUTO
            self.error_code = 0
        return True

    def alarms(self):
        joints = self.joints()
        computed = {
            "singular": self.kin.singular(joints),
            "speed_limit": self.queue.moving_capped(),
            "angle_limit": self.kin.near_limit(joints),
        }
        return {k: bool(self.forced_alarms[k]) if self.forced_alarms[k] is not None else v
                for k, v in computed.items()}

    # --- tools ---------------------------------------------------------------------------------

    def set_tool(self, tid, offset):
        if not 0 <= tid <= 15:
            raise Refusal(3, 2, "tool number %d is not 0 to 15" % tid)
        if tid == 0:
            raise Refusal(3, 4, "tool 0 is the flange and cannot be changed")
        x, y, z, rz, ry, rx = offset
        self.tools[tid] = Pose([x, y, z], euler_zyx_to_matrix(rz, ry, rx))
        if tid == self.tool_id:
            self.kin.tool = self.tools[tid]

    def change_tool(self, tid):
        if tid != 0 and tid not in self.tools:
            raise Refusal(3, 2, "tool %d has not been set" % tid)
        if self.queue.depth():
            raise Refusal(3, 4, "the tool cannot change while the robot moves")
        self.tool_id = tid
        self.kin.tool = self.tools.get(tid, IDENTITY)

    # --- I/O -----------------------------------------------------------------------------------

    def ioctrl(self, word, data_low, mask_low, data_high, mask_high):
        if not 0 <= word < IO_WORDS - 1:
            raise Refusal(3, 2, "I/O word %d is not 0 to %d" % (word, IO_WORDS - 2))
        for value in (data_low, mask_low, data_high, mask_high):
            if not 0 <= value <= WORD_MASK:
                raise Refusal(3, 2, "I/O data and masks are 32-bit unsigned values")
        for w, data, mask in ((word, data_low, mask_low), (word + 1, data_high, mask_high)):
            writable = ~mask & ~INPUT_BITS.get(w, 0) & WORD_MASK
            self.io[w] = (self.io[w] & ~writable | data & writable) & WORD_MASK
        return self.io[word], self.io[word + 1]

    def set_io_bits(self, word, value, mask=WORD_MASK):
        """Control-port write: any bit, inputs included (mask bit 1 = write)."""
        if not 0 <= word < IO_WORDS:
            raise ValueError("I/O word %d is not 0 to %d" % (word, IO_WORDS - 1))
        self.io[word] = (self.io[word] & ~mask | value & mask) & WORD_MASK

    # --- status snapshot -----------------------------------------------------------------------

    def controller_time(self):
        return time.time() + self.clock_offset

    def snapshot(self):
        """Everything the status script prints, in the controller's raw form."""
        joints = self.joints()
        pose = self.pose(joints)
        x, y, z, rz, ry, rx = pose.to_wire()
        alarms = self.alarms()
        hw = self.options.hardware_version
        mode = self.key_mode & 3
        enable = 1 if self.servo else 0
        in_rl = hw & 3
        in_rh = enable | (3 << 1 if self.servo else 0) | (3 << 3 if self.estop else 0) | (mode << 5)
        in_x1 = (hw >> 2) & 1
        in_x2 = ((hw >> 3) & 1) | ((1 if mode == KEY_TEACH else 0) << 3) | (3 << 4) | (mode << 6)
        ready = self.system_status not in (STATUS_ERROR, STATUS_CRITICAL)
        out_rl = (3 if enable else 0) | ((1 if self.servo else 0) << 2) | ((1 if ready else 0) << 3)
        return {
            "position": [x * 1000.0, y * 1000.0, z * 1000.0, math.degrees(rz), math.degrees(ry), math.degrees(rx)],
            "posture": self.kin.posture(joints),
            "multiturn": multiturn_of(joints),
            "joints": list(joints),
            "alarms": [int(alarms["singular"]), int(alarms["speed_limit"]), int(alarms["angle_limit"])],
            "servo": int(self.servo),
            "estop": int(self.estop),
            "system_status": self.system_status,
            "error_code": self.error_code,
            "arm_io": self.io[1],
            "model_name": self.options.model_name,
            "serial": self.options.serial,
            "version": self.options.version_text,
            "build": self.options.build_text,
            "in_rl": in_rl, "in_rh": in_rh, "in_x1": in_x1, "in_x2": in_x2, "out_rl": out_rl,
            "digital_io": self.io[0],
            "teach_mode_file": "",
            "external_in": self.io[16],
            "external_out": self.io[24],
            "raw_line": self.raw_status_line,
            "key_mode": self.key_mode,
            "queue_depth": self.queue.depth(),
        }
