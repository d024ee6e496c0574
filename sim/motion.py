"""Timed motion queue: motions run one after another at their commanded speed in real time
(monotonic clock); the current joint position is worked out from the clock whenever it is asked for."""
import math
import time

from .kinematics import Pose, slerp, angle_between

TEACH_SPEED_LIMIT = 0.250  # m/s: a controller in teach mode holds the tool centre point below this
MAX_RAMP = 2.0  # s: longest acceleration or deceleration time accepted


class PlanError(Exception):
    """A motion the controller refuses to plan: carries the error category and code."""

    def __init__(self, category, code, text):
        Exception.__init__(self, text)
        self.category = category
        self.code = code


def profile_fraction(t, duration, ramp_up, ramp_down):
    """Fraction 0..1 of the path covered after t seconds of a trapezoidal speed profile."""
    if t <= 0.0:
        return 0.0
    if t >= duration:
        return 1.0
    cruise_time = duration - (ramp_up + ramp_down) / 2.0
    if cruise_time <= 0.0:
        # A motion to where the robot already is: only its ramps take time, nothing moves.
        return t / duration
    v = 1.0 / cruise_time
    if t < ramp_up:
        return 0.5 * v * t * t / ramp_up
    covered_up = 0.5 * v * ramp_up
    if t <= duration - ramp_down:
        return covered_up + v * (t - ramp_up)
    left = duration - t
    return 1.0 - 0.5 * v * left * left / ramp_down


class Motion:
    """One queued motion: a path of joint positions sampled along a fraction 0..1, and a timing."""

    def __init__(self, name, samples, path_time, ramp_up, ramp_down, speed_capped):
        self.name = name
        self.samples = samples  # list of (fraction, joints)
        self.path_time = path_time  # time at full speed, without ramps
        self.ramp_up = ramp_up
        self.ramp_down = ramp_down
        self.speed_capped = speed_capped
        self.started = None

    @property
    def end_joints(self):
        return self.samples[-1][1]

    @property
    def duration(self):
        return self.path_time + (self.ramp_up + self.ramp_down) / 2.0

    def joints_at(self, fraction):
        samples = self.samples
        if fraction >= 1.0:
            return list(samples[-1][1])
        lo, hi = 0, len(samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if samples[mid][0] <= fraction:
                lo = mid
            else:
                hi = mid
        f0, j0 = samples[lo]
        f1, j1 = samples[hi]
        w = 0.0 if f1 <= f0 else (fraction - f0) / (f1 - f0)
        return [a + (b - a) * w for a, b in zip(j0, j1)]


def ramp(value):
    return max(0.0, min(MAX_RAMP, float(value)))


class MotionPlanner:
    """Turns motion requests into Motion objects, checking reach, limits and speeds."""

    def __init__(self, kinematics):
        self.kin = kinematics

    def joint_motion(self, name, start, target, speed, acct, dacct):
        if not self.kin.in_limits(target):
            raise PlanError(3, 11, "target joints outside the joint ranges")
        if speed <= 0:
            raise PlanError(3, 2, "speed must be above 0")
        model = self.kin.model
        path_time = 0.0
        for i in range(model.axes):
            delta = abs(target[i] - start[i])
            if i in model.linear_joints:
                # A linear joint's delta is millimetres: the ptp speed counts as m/s for it.
                limit = model.max_speed[i] / 1000.0
                wanted = min(speed, limit)
                path_time = max(path_time, delta / 1000.0 / wanted)
            else:
                limit = math.radians(model.max_speed[i])
                wanted = min(speed, limit)
                path_time = max(path_time, math.radians(delta) / wanted)
        samples = [(0.0, list(start)), (1.0, list(target))]
        return Motion(name, samples, path_time, ramp(acct), ramp(dacct), False)

    def cartesian_motion(self, name, start_joints, waypoint_fn, length, rotation, speed, pose_speed,
                         acct, dacct, teach_mode):
        """waypoint_fn(fraction) -> Pose of the tool; length in m, rotation in degrees."""
        if speed <= 0 and length > 1e-9:
            raise PlanError(3, 2, "speed must be above 0")
        capped = False
        if teach_mode and speed > TEACH_SPEED_LIMIT:
            speed, capped = TEACH_SPEED_LIMIT, True
        trans_time = length / speed if length > 1e-9 else 0.0
        rot_time = rotation / pose_speed if rotation > 1e-9 and pose_speed > 0 else 0.0
        path_time = max(trans_time, rot_time)
        posture = self.kin.posture(start_joints)
        steps = max(2, min(400, int(max(length / 0.002, rotation / 1.0)) + 1))
        samples = [(0.0, list(start_joints))]
        previous = start_joints
        for n in range(1, steps + 1):
            fraction = float(n) / steps
            pose = waypoint_fn(fraction)
            try:
                joints = self.kin.inverse(pose, posture, previous)
            except Exception:
                # The straight path leaves the work space or the configuration cannot be kept.
                if n == steps:
                    raise PlanError(3, 12, "target cannot be reached in posture %d" % posture)
                raise PlanError(3, 12, "the path leaves the robot's work space")
            if any(abs(a - b) > 90.0 for a, b in zip(joints, previous)):
                raise PlanError(3, 10, "the path passes through a singular point")
            if not self.kin.in_limits(joints):
                raise PlanError(3, 13, "the path exceeds a joint range")
            samples.append((fraction, joints))
            previous = joints
        # Joints must keep within their speeds; near a singularity that slows the motion down.
        model = self.kin.model
        if path_time > 0:
            for (f0, j0), (f1, j1) in zip(samples, samples[1:]):
                dt = (f1 - f0) * path_time
                for i in range(model.axes):
                    if dt > 0 and abs(j1[i] - j0[i]) / dt > model.max_speed[i]:
                        path_time = abs(j1[i] - j0[i]) / model.max_speed[i] / (f1 - f0)
                        dt = (f1 - f0) * path_time
                        capped = True
        return Motion(name, samples, path_time, ramp(acct), ramp(dacct), capped)


def linear_path(start, target):
    """Waypoints of a straight line with the orientation turned about one fixed axis."""
    def at(fraction):
        p = [a + (b - a) * fraction for a, b in zip(start.p, target.p)]
        return Pose(p, slerp(start.r, target.r, fraction))
    return at, start.distance(target), math.degrees(angle_between(start.r, target.r))


def arc_path(start, via, target, full_circle=False):
    """Waypoints of the circle through three points; orientation turned from start to target
    (kept at the start for a full circle)."""
    p0, p1, p2 = start.p, via.p, target.p
    a = [p1[i] - p0[i] for i in range(3)]
    b = [p2[i] - p0[i] for i in range(3)]
    n = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
    nn = sum(v * v for v in n)
    if nn < 1e-12:
        raise PlanError(3, 3, "the three points of the arc lie on one line")
    aa, bb = sum(v * v for v in a), sum(v * v for v in b)
    axb_x_a = [n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]]
    bxaxb = [b[1] * n[2] - b[2] * n[1], b[2] * n[0] - b[0] * n[2], b[0] * n[1] - b[1] * n[0]]
    centre = [p0[i] + (aa * bxaxb[i] + bb * axb_x_a[i]) / (2.0 * nn) for i in range(3)]
    radius = math.sqrt(sum((p0[i] - centre[i]) ** 2 for i in range(3)))
    unit_n = [v / math.sqrt(nn) for v in n]
    u = [(p0[i] - centre[i]) / radius for i in range(3)]
    v = [unit_n[1] * u[2] - unit_n[2] * u[1], unit_n[2] * u[0] - unit_n[0] * u[2], unit_n[0] * u[1] - unit_n[1] * u[0]]

    def angle_of(p):
        d = [p[i] - centre[i] for i in range(3)]
        ang = math.atan2(sum(d[i] * v[i] for i in range(3)), sum(d[i] * u[i] for i in range(3)))
        return ang if ang >= 0 else ang + 2 * math.pi

    sweep = 2 * math.pi if full_circle else angle_of(p2)
    end_r = start.r if full_circle else target.r

    def at(fraction):
        ang = sweep * fraction
        p = [centre[i] + radius * (math.cos(ang) * u[i] + math.sin(ang) * v[i]) for i in range(3)]
        return Pose(p, slerp(start.r, end_r, fraction))
    return at, radius * sweep, math.degrees(angle_between(start.r, end_r))


class MotionQueue:
    """Motions waiting and running; the robot stands at `idle_joints` when the queue is empty."""

    def __init__(self, joints, clock=time.monotonic):
        self._wall = clock
        self._suspended_at = None
        self._suspended_total = 0.0
        self.idle_joints = list(joints)
        self.queue = []

    def clock(self):
        """Motion time: the monotonic clock with every suspended stretch left out."""
        now = self._suspended_at if self._suspended_at is not None else self._wall()
        return now - self._suspended_total

    @property
    def suspended(self):
        return self._suspended_at is not None

    def suspend(self):
        if self._suspended_at is None:
            self._suspended_at = self._wall()

    def resume(self):
        if self._suspended_at is not None:
            self._suspended_total += self._wall() - self._suspended_at
            self._suspended_at = None

    def _advance(self):
        now = self.clock()
        while self.queue:
            head = self.queue[0]
            if head.started is None:
                head.started = now
            if now - head.started >= head.duration:
                self.idle_joints = list(head.end_joints)
                finished_at = head.started + head.duration
                self.queue.pop(0)
                if self.queue:
                    self.queue[0].started = finished_at
                continue
            break
        return now

    def joints(self):
        now = self._advance()
        if not self.queue:
            return list(self.idle_joints)
        head = self.queue[0]
        fraction = profile_fraction(now - head.started, head.duration, head.ramp_up, head.ramp_down)
        return head.joints_at(fraction)

    def depth(self):
        self._advance()
        return len(self.queue)

    def planned_end(self):
        """Joints where the robot stands once every queued motion has run."""
        self._advance()
        return list(self.queue[-1].end_joints) if self.queue else list(self.idle_joints)

    def moving_capped(self):
        self._advance()
        return bool(self.queue) and self.queue[0].speed_capped

    def push(self, motion, blend):
        self._advance()
        if blend and self.queue:
            # Pass mode: no stop between queued motions, so the waiting one neither slows
            # down at its end nor speeds up again at the start of the next.
            last = self.queue[-1]
            if last.started is None:
                last.ramp_down = 0.0
            motion.ramp_up = 0.0
        if not self.queue:
            motion.started = self.clock()
        self.queue.append(motion)
        return motion

    def finished(self, motion):
        self._advance()
        return motion not in self.queue

    def remaining_time(self, motion):
        now = self._advance()
        if motion not in self.queue:
            return 0.0
        total = 0.0
        for m in self.queue:
            if m.started is not None:
                total += max(0.0, m.started + m.duration - now)
            else:
                total += m.duration
            if m is motion:
                break
        return total

    def abort(self):
        """Stops at once where the robot is and forgets every queued motion."""
        here = self.joints()
        self.queue = []
        self.idle_joints = here
        self.resume()
        return here

    def place(self, joints):
        self.queue = []
        self.idle_joints = list(joints)
