"""Robot models of the simulator: a 6-axis arm with a spherical wrist and a 4-axis SCARA, each
with forward and closed-form inverse kinematics, posture numbers, multi-turn digits and joint
limits. Lengths are metres, joint angles degrees (the SCARA's J3 is a length in millimetres)."""
import math

MT_FREE_MASK = 0xFF000000
EPS = 1e-9


class Unreachable(Exception):
    """The pose lies outside the robot's work space (or needs an orientation it cannot take)."""


class OutOfRange(Exception):
    """The pose is reachable but only with a joint outside its limits."""


# --- small rotation-matrix helpers (3x3 as nested lists) -------------------------------------

def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return [[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]]


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]]


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def transpose(a):
    return [[a[j][i] for j in range(3)] for i in range(3)]


def matvec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def euler_zyx_to_matrix(rz, ry, rx):
    """Orientation angles in radians: R = Rz(rz) * Ry(ry) * Rx(rx)."""
    return matmul(matmul(rot_z(rz), rot_y(ry)), rot_x(rx))


def matrix_to_euler_zyx(r):
    ry = math.atan2(-r[2][0], math.hypot(r[0][0], r[1][0]))
    if math.hypot(r[0][0], r[1][0]) < 1e-9:
        # Gimbal lock: put the whole rotation about the vertical into rz.
        return math.atan2(-r[0][1], r[1][1]), ry, 0.0
    return math.atan2(r[1][0], r[0][0]), ry, math.atan2(r[2][1], r[2][2])


def angle_between(r0, r1):
    """Rotation angle (radians) that takes orientation r0 to r1."""
    d = matmul(transpose(r0), r1)
    c = (d[0][0] + d[1][1] + d[2][2] - 1.0) / 2.0
    return math.acos(max(-1.0, min(1.0, c)))


def slerp(r0, r1, s):
    """Orientation a fraction s of the way from r0 to r1, about the fixed axis between them."""
    d = matmul(transpose(r0), r1)
    angle = angle_between(r0, r1)
    if angle < 1e-12:
        return [row[:] for row in r0]
    if abs(math.pi - angle) < 1e-6:
        # Half-turn: the axis is the eigenvector of d for eigenvalue 1.
        k = max(range(3), key=lambda i: d[i][i])
        axis = [(d[k][i] + (1.0 if i == k else 0.0)) for i in range(3)]
    else:
        axis = [d[2][1] - d[1][2], d[0][2] - d[2][0], d[1][0] - d[0][1]]
    n = math.sqrt(sum(a * a for a in axis))
    x, y, z = (a / n for a in axis)
    a = angle * s
    c, si, t = math.cos(a), math.sin(a), 1.0 - math.cos(a)
    step = [[t * x * x + c, t * x * y - si * z, t * x * z + si * y],
            [t * x * y + si * z, t * y * y + c, t * y * z - si * x],
            [t * x * z - si * y, t * y * z + si * x, t * z * z + c]]
    return matmul(r0, step)


class Pose:
    """Cartesian pose: position in metres and a rotation matrix."""

    def __init__(self, position, rotation):
        self.p = list(position)
        self.r = rotation

    @classmethod
    def from_wire(cls, x, y, z, rz, ry, rx):
        return cls([x, y, z], euler_zyx_to_matrix(rz, ry, rx))

    def to_wire(self):
        rz, ry, rx = matrix_to_euler_zyx(self.r)
        return [self.p[0], self.p[1], self.p[2], rz, ry, rx]

    def compose(self, other):
        return Pose([a + b for a, b in zip(self.p, matvec(self.r, other.p))], matmul(self.r, other.r))

    def inverse(self):
        rt = transpose(self.r)
        return Pose([-v for v in matvec(rt, self.p)], rt)

    def distance(self, other):
        return math.sqrt(sum((a - b) ** 2 for a, b in zip(self.p, other.p)))


IDENTITY = Pose([0.0, 0.0, 0.0], [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]])


def wrap180(deg):
    """Angle in (-180, 180]."""
    a = math.fmod(deg, 360.0)
    if a <= -180.0:
        a += 360.0
    elif a > 180.0:
        a -= 360.0
    return a


def turn_digit(deg):
    """Multi-turn digit of one joint: 0xF below -180 degrees, 1 above 180, else 0."""
    if deg <= -180.0 - 1e-9:
        return 0xF
    if deg > 180.0 + 1e-9:
        return 1
    return 0


def multiturn_of(joints):
    value = 0
    for i, q in enumerate(joints[:6]):
        value |= turn_digit(q) << (4 * i)
    return value


def choose_turns(base, limits, reference, multiturn, solver_option, turning):
    """Picks for each joint the whole-turn variant of its base angle.

    A joint whose nibble in solver_option is 1 takes the turn its multi-turn digit names
    (unless the multi-turn value is marked free with all of bits 24-31 set); every other joint
    takes the variant within its limits nearest the reference joint angle.
    Raises OutOfRange when no allowed variant lies within the limits."""
    use_digits = multiturn is not None and (multiturn & MT_FREE_MASK) != MT_FREE_MASK
    result = []
    for i, b in enumerate(base):
        lo, hi = limits[i]
        if not turning[i]:
            if b < lo - 1e-6 or b > hi + 1e-6:
                raise OutOfRange("J%d %.3f outside %.1f..%.1f" % (i + 1, b, lo, hi))
            result.append(b)
            continue
        candidates = [b + 360.0 * k for k in (-1, 0, 1)]
        nibble = (solver_option >> (4 * i)) & 0xF if solver_option is not None else 0
        if use_digits and nibble == 1:
            digit = (multiturn >> (4 * i)) & 0xF
            wanted = {0xF: -1, 0: 0, 1: 1}.get(digit)
            if wanted is None:
                raise OutOfRange("J%d multi-turn digit %X is not F, 0 or 1" % (i + 1, digit))
            q = b + 360.0 * wanted
            if q < lo - 1e-6 or q > hi + 1e-6:
                raise OutOfRange("J%d %.3f (multi-turn digit %X) outside %.1f..%.1f" % (i + 1, q, digit, lo, hi))
            result.append(q)
            continue
        allowed = [c for c in candidates if lo - 1e-6 <= c <= hi + 1e-6]
        if not allowed:
            raise OutOfRange("J%d %.3f outside %.1f..%.1f" % (i + 1, b, lo, hi))
        ref = reference[i] if reference is not None else 0.0
        result.append(min(allowed, key=lambda c: abs(c - ref)))
    return result


class ArticulatedArm:
    """Six revolute joints: J1 about the base's vertical axis, J2 and J3 pitch the upper arm and
    forearm, J4-J5-J6 form a spherical wrist (Z-Y-Z). J2 = 0 holds the upper arm upright, J3 = 0
    holds the forearm at right angles to it (J3 is the elbow's inner angle less 90: 90 =
    stretched), so all joints 0, the controller's home, is a pose the arm can take. J5 = 0 lines
    up J4 and J6 (wrist singularity).

    Posture bits: bit 0 wrist centre behind the J1 axis, bit 1 elbow on the far side of the
    stretched pose (J3 above 90), bit 2 wrist flipped (J5 negative)."""

    axes = 6
    D1, A1, A2, D4, D6 = 0.400, 0.050, 0.440, 0.420, 0.080
    # J3 from a 15 to a 340 degree inner angle.
    limits = [(-170.0, 170.0), (-100.0, 135.0), (-75.0, 250.0), (-190.0, 190.0), (-125.0, 125.0), (-360.0, 360.0)]
    turning = [True, True, True, True, True, True]
    max_speed = [180.0, 180.0, 200.0, 360.0, 360.0, 500.0]  # degrees per second
    start_joints = [0.0, 10.0, 5.0, 0.0, 75.0, 0.0]
    J3_ZERO = 90.0  # the elbow's inner angle at J3 = 0
    linear_joints = ()

    def _inner(self, j):
        return j[2] + self.J3_ZERO

    def _forearm(self, j):
        return j[1] + 180.0 - self._inner(j)

    def wrist_centre(self, j):
        q1, q2 = math.radians(j[0]), math.radians(j[1])
        qf = math.radians(self._forearm(j))
        r = self.A1 + self.A2 * math.sin(q2) + self.D4 * math.sin(qf)
        z = self.D1 + self.A2 * math.cos(q2) + self.D4 * math.cos(qf)
        return [r * math.cos(q1), r * math.sin(q1), z]

    def flange(self, j):
        r3 = matmul(rot_z(math.radians(j[0])), rot_y(math.radians(self._forearm(j))))
        r6 = matmul(matmul(matmul(r3, rot_z(math.radians(j[3]))), rot_y(math.radians(j[4]))), rot_z(math.radians(j[5])))
        w = self.wrist_centre(j)
        return Pose([w[i] + self.D6 * r6[i][2] for i in range(3)], r6)

    def posture_of(self, j):
        w = self.wrist_centre(j)
        q1 = math.radians(j[0])
        behind = (w[0] * math.cos(q1) + w[1] * math.sin(q1)) < 0.0
        elbow = (self._inner(j) % 360.0) > 180.0
        flip = wrap180(j[4]) < 0.0
        return (1 if behind else 0) | (2 if elbow else 0) | (4 if flip else 0)

    def inverse(self, flange, posture, reference):
        """Base angles (each in -180..180) for the posture; raises Unreachable."""
        r = flange.r
        w = [flange.p[i] - self.D6 * r[i][2] for i in range(3)]
        behind, elbow_far, flip = posture & 1, posture & 2, posture & 4
        horizontal = math.hypot(w[0], w[1])
        if horizontal < 1e-9:
            q1 = math.radians(reference[0]) if reference is not None else 0.0
        else:
            q1 = math.atan2(w[1], w[0])
        radial = horizontal
        if behind:
            q1 += math.pi
            radial = -horizontal
        dr, dz = radial - self.A1, w[2] - self.D1
        dist = math.hypot(dr, dz)
        if dist > self.A2 + self.D4 + 1e-9 or dist < abs(self.A2 - self.D4) - 1e-9:
            raise Unreachable("wrist centre %.1f mm from the shoulder, arm reaches %.1f to %.1f mm"
                              % (dist * 1000, abs(self.A2 - self.D4) * 1000, (self.A2 + self.D4) * 1000))
        cos_g = (self.A2 ** 2 + self.D4 ** 2 - dist ** 2) / (2 * self.A2 * self.D4)
        gamma = math.acos(max(-1.0, min(1.0, cos_g)))
        beta = math.atan2(dr, dz)
        alpha = math.atan2(self.D4 * math.sin(gamma), self.A2 - self.D4 * math.cos(gamma))
        if elbow_far:
            q3, q2 = -gamma, beta + alpha
        else:
            q3, q2 = gamma, beta - alpha
        qf = q2 + math.pi - q3
        r3 = matmul(rot_z(q1), rot_y(qf))
        m = matmul(transpose(r3), r)
        s5 = math.hypot(m[0][2], m[1][2])
        q5 = math.atan2(s5, m[2][2])
        if s5 < 1e-9:
            q4 = math.radians(reference[3]) if reference is not None else 0.0
            q6 = math.atan2(m[1][0], m[0][0]) - q4 if m[2][2] > 0 else -(math.atan2(m[1][0], -m[0][0]) - q4)
        else:
            q4 = math.atan2(m[1][2], m[0][2])
            q6 = math.atan2(m[2][1], -m[2][0])
        if flip:
            q4, q5, q6 = q4 + math.pi, -q5, q6 + math.pi
        q3 -= math.radians(self.J3_ZERO)
        return [wrap180(math.degrees(q)) for q in (q1, q2, q3, q4, q5, q6)]

    def singular(self, j):
        w = self.wrist_centre(j)
        wrist = abs(math.sin(math.radians(j[4]))) < math.sin(math.radians(5.0))
        shoulder = math.hypot(w[0], w[1]) < 0.05
        elbow = abs(wrap180(self._inner(j) - 180.0)) < 3.0
        return wrist or shoulder or elbow


class Scara:
    """Four axes: J1 and J2 rotate the two arm links about vertical axes, J3 lowers the quill
    (millimetres, down is positive), J4 turns the tool. Ry and Rx are always 0.
    Posture bit 0: left-handed arm (J2 negative). J5 and J6 do not exist and stay 0."""

    axes = 4
    A1, A2, Z0 = 0.325, 0.275, 0.250
    limits = [(-132.0, 132.0), (-150.0, 150.0), (0.0, 200.0), (-360.0, 360.0), (0.0, 0.0), (0.0, 0.0)]
    turning = [False, False, False, True, False, False]
    max_speed = [300.0, 400.0, 1100.0, 1500.0, 1.0, 1.0]
    start_joints = [10.0, 60.0, 50.0, 0.0, 0.0, 0.0]
    linear_joints = (2,)

    def flange(self, j):
        q1, q12 = math.radians(j[0]), math.radians(j[0] + j[1])
        x = self.A1 * math.cos(q1) + self.A2 * math.cos(q12)
        y = self.A1 * math.sin(q1) + self.A2 * math.sin(q12)
        return Pose([x, y, self.Z0 - j[2] / 1000.0], rot_z(math.radians(j[0] + j[1] + j[3])))

    def posture_of(self, j):
        return 1 if j[1] < 0.0 else 0

    def inverse(self, flange, posture, reference):
        rz, ry, rx = matrix_to_euler_zyx(flange.r)
        if abs(ry) > 1e-4 or abs(rx) > 1e-4:
            raise Unreachable("a SCARA keeps its tool vertical: Ry and Rx must be 0")
        x, y = flange.p[0], flange.p[1]
        dist = math.hypot(x, y)
        if dist > self.A1 + self.A2 + 1e-9 or dist < abs(self.A1 - self.A2) - 1e-9:
            raise Unreachable("point %.1f mm from the base axis, arm reaches %.1f to %.1f mm"
                              % (dist * 1000, abs(self.A1 - self.A2) * 1000, (self.A1 + self.A2) * 1000))
        c2 = (dist ** 2 - self.A1 ** 2 - self.A2 ** 2) / (2 * self.A1 * self.A2)
        q2 = math.acos(max(-1.0, min(1.0, c2)))
        if posture & 1:
            q2 = -q2
        q1 = math.atan2(y, x) - math.atan2(self.A2 * math.sin(q2), self.A1 + self.A2 * math.cos(q2))
        q3 = (self.Z0 - flange.p[2]) * 1000.0
        q4 = rz - q1 - q2
        return [wrap180(math.degrees(q1)), math.degrees(q2), q3, wrap180(math.degrees(q4)), 0.0, 0.0]

    def singular(self, j):
        return abs(j[1]) < 3.0


class Kinematics:
    """A robot model with its current tool: poses are those of the tool centre point."""

    def __init__(self, model):
        self.model = model
        self.tool = IDENTITY

    def forward(self, joints):
        return self.model.flange(joints).compose(self.tool)

    def posture(self, joints):
        return self.model.posture_of(joints)

    def inverse(self, pose, posture, reference, multiturn=None, solver_option=None):
        """Joint angles for the tool pose; raises Unreachable or OutOfRange."""
        if not 0 <= posture <= 7:
            raise Unreachable("posture %d is not 0 to 7" % posture)
        flange = pose.compose(self.tool.inverse())
        base = self.model.inverse(flange, posture, reference)
        joints = choose_turns(base, self.model.limits, reference, multiturn, solver_option, self.model.turning)
        # The closed form is checked by running it forward: a pose it cannot really reach
        # (numerical edge of the work space) is refused instead of reported wrongly.
        back = self.model.flange(joints)
        if back.distance(flange) > 1e-6 or angle_between(back.r, flange.r) > 1e-6:
            raise Unreachable("no joint solution reaches the pose in posture %d" % posture)
        return joints

    def in_limits(self, joints):
        for i, (lo, hi) in enumerate(self.model.limits):
            if joints[i] < lo - 1e-6 or joints[i] > hi + 1e-6:
                return False
        return True

    def near_limit(self, joints, margin=1.0):
        for i in range(self.model.axes):
            lo, hi = self.model.limits[i]
            if joints[i] - lo < margin or hi - joints[i] < margin:
                return True
        return False

    def singular(self, joints):
        return self.model.singular(joints)


def model_for(name):
    """SCARA-family model codes get the SCARA; every other model the articulated arm."""
    return Scara() if name[:3] in ("HXM", "HXR") else ArticulatedArm()
