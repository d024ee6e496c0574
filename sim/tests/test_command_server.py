"""The command server through a plain socket: stream decoding, the motion queue in real time,
permission and refusal rules, the I/O window, kinematics and multi-turn handling."""
import json
import math
import time

import pytest

from conftest import wait_until
from sim.commands import COMMANDS

MARK, JMARK, SYSSTS, ABORTM, ACQ, REL = 13, 14, 19, 21, 24, 25
CPMOVE, JNTMOVE, TRMOVE, PTPMOVE_MT, MARK_MT, R2J_MT, J2R = 7, 5, 20, 43, 44, 46, 17


def ready(client, asynchronous=True):
    assert client.call(ACQ) == [True]
    assert client.call(10, 1 if asynchronous else 0) == [True]
    return client


def depth(client):
    result = client.call(SYSSTS, 5)
    assert len(result) == 2 and result[0] is True
    return result[1]


def test_two_requests_in_one_segment_and_one_split_across_reads(sim):
    c = sim.command()
    c.sock.sendall(b'{"cmd": 19, "params": [5]}{"cmd": 30, "params": []}')
    assert c.reply() == {"cmd": 19, "results": [True, 0]}
    assert c.reply() == {"cmd": 30, "results": [True, 0, 7]}
    c.sock.sendall(b'{"cmd": 13, "par')
    time.sleep(0.05)
    c.sock.sendall(b'ams": []}')
    assert c.reply()["cmd"] == 13


def _valid(layout):
    """Well-formed parameters for a layout (integers 1, reals 0.01)."""
    return [_valid(item) if isinstance(item, list) else (1 if item == "i" else 0.01) for item in layout]


def test_every_command_is_recognised_with_its_own_id(sim):
    c = ready(sim.command())
    for ident, (name, layout, _) in sorted(COMMANDS.items()):
        c.send(ident, _valid(layout))
        reply = c.reply()
        assert reply["cmd"] == ident, name
        results = reply["results"]
        assert isinstance(results[0], bool), name
        assert results[:2] != [False, 2], (name, results)
        c.call(ABORTM)


@pytest.mark.parametrize("request_text, expected", [
    ('{"params": []}', [False, 2, 2]),
    ('{"cmd": 99, "params": []}', [False, 2, 2]),
    ('{"cmd": "13", "params": []}', [False, 2, 3]),
    ('{"cmd": 13}', [False, 2, 5]),
    ('{"cmd": 19, "params": [[5]]}', [False, 2, 8]),
    ('{"cmd": 19, "params": [5, 1]}', [False, 2, 8]),
    ('{"cmd": 19, "params": [5.5]}', [False, 2, 6]),
    ('{"cmd": 19, "params": [true]}', [False, 2, 6]),
    ('[1, 2]', [False, 2, 7]),
])
def test_malformed_requests_are_refused_with_request_format_codes(sim, request_text, expected):
    c = sim.command()
    c.sock.sendall(request_text.encode())
    assert c.reply()["results"] == expected


def test_queue_depth_runs_down_in_real_time_and_abort_stops_at_once(sim):
    c = ready(sim.command())
    start = c.call(JMARK)[1:]
    step = math.radians(30.0)
    # 30 degrees at 30 degrees/s without ramps: one second per motion.
    for n in (1, 2, 3):
        target = list(start)
        target[0] = start[0] + n * step
        assert c.call(JNTMOVE, target, math.radians(30.0), 0.0, 0.0) == [True]
    assert depth(c) == 3
    t0 = time.monotonic()
    assert wait_until(lambda: depth(c) == 2, timeout=3)
    assert 0.8 < time.monotonic() - t0 < 1.3
    assert c.call(ABORTM) == [True]
    assert depth(c) == 0
    here = c.call(JMARK)[1:]
    time.sleep(0.2)
    assert c.call(JMARK)[1:] == here
    assert start[0] + step < here[0] < start[0] + 2 * step


def test_synchronous_mode_answers_when_the_motion_has_run(sim):
    c = ready(sim.command(), asynchronous=False)
    target = c.call(JMARK)[1:]
    target[5] += math.radians(20.0)
    t0 = time.monotonic()
    assert c.call(JNTMOVE, target, math.radians(40.0), 0.0, 0.0) == [True]
    assert 0.4 < time.monotonic() - t0 < 0.8
    assert depth(c) == 0


def test_a_motion_to_the_present_position_with_ramps_can_be_watched_while_it_runs(sim):
    c = ready(sim.command())
    here = c.call(JMARK)[1:]
    assert c.call(JNTMOVE, here, 1.0, 0.4, 0.4) == [True]
    assert c.call(JMARK)[1:] == pytest.approx(here, abs=1e-12)
    assert wait_until(lambda: depth(c) == 0)


def test_cpmove_moves_the_tool_and_mark_returns_the_new_pose(sim):
    c = ready(sim.command())
    pose = c.call(MARK)
    target = [pose[1] - 0.05, pose[2] + 0.03, pose[3] + 0.02] + pose[4:7] + [pose[7], 1]
    assert c.call(CPMOVE, target, 0.1, 0.1, 0.1) == [True]
    assert depth(c) == 1
    assert wait_until(lambda: depth(c) == 0)
    reached = c.call(MARK)
    assert reached[1:4] == pytest.approx(target[:3], abs=1e-9)
    assert reached[7] == pose[7]


def test_passm_blends_queued_jog_steps(sim):
    c = ready(sim.command())
    assert c.call(11, 1) == [True]
    t0 = time.monotonic()
    for _ in range(4):
        # 2 mm steps at 20 mm/s with 0.1 s ramps: 0.1 s each when blended, 0.2 s each when not.
        assert c.call(TRMOVE, [0.002, 0, 0, 0, 0, 0], 0.02, 0.1, 0.1) == [True]
    assert wait_until(lambda: depth(c) == 0, timeout=3)
    assert time.monotonic() - t0 < 0.65


def test_permission_has_one_holder_and_frees_when_the_holder_leaves(sim):
    first, second = sim.command(), sim.command()
    assert second.call(JNTMOVE, [0.0] * 6, 1.0, 0.4, 0.4) == [False, 3, 1]
    assert first.call(ACQ) == [True]
    assert second.call(ACQ) == [False, 3, 18]
    assert second.call(REL) == [True]  # releasing what it does not hold changes nothing
    assert second.call(ACQ) == [False, 3, 18]
    first.close()
    assert wait_until(lambda: second.call(ACQ) == [True])


def test_refusals_carry_the_controllers_category_and_code(sim):
    c = ready(sim.command())
    pose = c.call(MARK)
    far = [2.0, 0.0, 0.5] + pose[4:7] + [pose[7], 1]
    assert c.call(CPMOVE, far, 0.1, 0.4, 0.4) == [False, 3, 12]
    other_posture = pose[1:7] + [pose[7] ^ 2, 1]
    assert c.call(CPMOVE, other_posture, 0.1, 0.4, 0.4) == [False, 3, 10]
    out_of_range = c.call(JMARK)[1:]
    out_of_range[0] = math.radians(175.0)
    assert c.call(JNTMOVE, out_of_range, 1.0, 0.4, 0.4) == [False, 3, 11]
    sim.control("set", servo=False)
    assert c.call(JNTMOVE, c.call(JMARK)[1:], 1.0, 0.4, 0.4) == [False, 3, 1]
    sim.control("set", estop=True)
    assert c.call(CPMOVE, pose[1:7] + [pose[7], 1], 0.1, 0.4, 0.4) == [False, 3, 15]
    assert c.call(2, 1) == [False, 3, 15]
    sim.control("set", estop=False)
    assert c.call(2, 1) == [True]
    assert c.call(2, 2) == [True]
    assert sim.control.state()["servo"] == 0


def test_estop_during_a_motion_stops_it_and_drops_the_servo(sim):
    c = ready(sim.command())
    target = c.call(JMARK)[1:]
    target[0] += math.radians(40)
    c.call(JNTMOVE, target, math.radians(20), 0.0, 0.0)
    sim.control("set", estop=True)
    assert depth(c) == 0
    state = sim.control.state()
    assert (state["servo"], state["estop"]) == (0, 1)
    assert c.call(15, 128, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF)[1] & 1 == 0


def test_ioctrl_writes_a_64_bit_window_and_keeps_inputs(sim):
    c = sim.command()
    everything = 0xFFFFFFFF
    # Bit 31 of word 0 and bit 0 of word 1 in one command (an output pattern "11" at address 31).
    assert c.call(15, 0, 0x80000000, 0x7FFFFFFF, 0x1, 0xFFFFFFFE) == [True, 0x80000000, 0x1]
    # Clearing bit 31 leaves bit 0 of word 1 alone.
    assert c.call(15, 0, 0, 0x7FFFFFFF, 0, everything) == [True, 0, 0x1]
    # Digital inputs (word 0 bits 0-15) are wired: a write does not reach them.
    assert c.call(15, 0, 0xFFFF, 0xFFFF0000, 0, everything) == [True, 0, 0x1]
    sim.control("set_io", word=0, value=0x5, mask=0xFFFF)
    assert c.call(15, 0, everything, everything, everything, everything) == [True, 0x5, 0x1]
    assert c.call(15, 128, 0, everything, 0, everything)[1] & 1 == 1
    assert c.call(15, 255, 0, everything, 0, everything) == [False, 3, 2]


def test_joint_and_cartesian_views_agree_and_follow_multiturn_digits(sim):
    c = ready(sim.command())
    joints = c.call(JMARK)[1:]
    joints[5] = math.radians(270.0)
    c.call(JNTMOVE, joints, 6.0, 0.0, 0.0)
    assert wait_until(lambda: depth(c) == 0)
    pose = c.call(MARK_MT)
    assert pose[9] == 0x100000  # J6 beyond +180 degrees: digit 1 in the sixth place
    assert c.call(J2R, *(joints + [1]))[1:7] == pytest.approx(pose[1:7], abs=1e-9)
    request = pose[1:7] + [pose[7], 1]
    with_digits = c.call(R2J_MT, *(request + [pose[9], 0x11111111]))
    assert math.degrees(with_digits[6]) == pytest.approx(270.0, abs=1e-6)
    free = c.call(R2J_MT, *(request + [0xFF000000, 0x11111111]))
    assert math.degrees(free[6]) == pytest.approx(270.0, abs=1e-6)  # nearest to where J6 stands
    named_zero = c.call(R2J_MT, *(request + [0, 0x11111111]))
    assert math.degrees(named_zero[6]) == pytest.approx(-90.0, abs=1e-6)
    assert c.call(PTPMOVE_MT, request + [0, 0x11111111], 6.0, 0.0, 0.0) == [True]
    assert wait_until(lambda: depth(c) == 0)
    assert c.call(MARK_MT)[9] == 0


def test_library_version_decides_the_joint_units(sim):
    c = ready(sim.command())
    radians = c.call(JMARK)[1:]
    sim.control("set", library_version=[1, 0])
    assert c.call(30) == [True, 1, 0]
    assert c.call(JMARK)[1:] == pytest.approx([math.degrees(v) for v in radians])


def test_scara_model_has_four_axes_and_a_vertical_tool(sim):
    sim.control("set", model_name="HXM0400A", library_version=[1, 0])
    c = ready(sim.command())
    joints = c.call(JMARK)[1:]
    assert joints[4:] == [0.0, 0.0]
    pose = c.call(MARK)
    assert pose[5:7] == pytest.approx([0.0, 0.0], abs=1e-12)
    down = pose[1:3] + [pose[3] - 0.02] + pose[4:7] + [pose[7], 1]
    assert c.call(CPMOVE, down, 0.1, 0.0, 0.0) == [True]
    assert wait_until(lambda: depth(c) == 0)
    assert c.call(JMARK)[3] == pytest.approx(joints[2] + 20.0)
    tilted = pose[1:5] + [0.3, 0.0, pose[7], 1]
    assert c.call(CPMOVE, tilted, 0.1, 0.0, 0.0) == [False, 3, 12]


def test_alarm_flags_follow_the_pose(sim):
    c = ready(sim.command())
    assert sim.control.state()["alarms"] == [0, 0, 0]
    joints = c.call(JMARK)[1:]
    joints[4] = math.radians(1.0)  # J5 near 0: wrist singularity
    c.call(JNTMOVE, joints, 6.0, 0.0, 0.0)
    assert wait_until(lambda: depth(c) == 0)
    assert sim.control.state()["alarms"][0] == 1
    joints[4] = math.radians(124.5)  # within a degree of the J5 limit
    c.call(JNTMOVE, joints, 6.0, 0.0, 0.0)
    assert wait_until(lambda: depth(c) == 0)
    assert sim.control.state()["alarms"] == [0, 0, 1]


def test_encoder_reset_sequence(sim):
    sim.control("set", system_status=3)
    c = sim.command()
    assert c.call(ACQ) == [True]
    assert c.call(31, 5) == [False, 3, 4]  # servo still on
    assert c.call(2, 2) == [True]
    assert c.call(33, 3, 5) == [False, 3, 22]  # no encoder reset yet
    assert c.call(31, 5) == [True]
    assert c.call(33, 3, 5) == [True]
    assert c.call(32) == [True]
    assert sim.control.state()["system_status"] == 4


def test_tool_offsets_move_the_reported_point(sim):
    c = ready(sim.command())
    flange = c.call(MARK)
    assert c.call(8, 1, 0.0, 0.0, 0.1, 0.0, 0.0, 0.0) == [True]
    assert c.call(9, 1) == [True]
    tool = c.call(MARK)
    # The tool points down: 100 mm along it lowers the reported point by about 100 mm.
    assert math.dist(flange[1:4], tool[1:4]) == pytest.approx(0.1)
    assert c.call(9, 7) == [False, 3, 2]


def test_json_reply_has_no_delimiter_and_is_ascii(sim):
    c = sim.command()
    c.send(30)
    raw = c.sock.recv(1024)
    assert raw == b'{"cmd": 30, "results": [true, 0, 7]}'
    assert json.loads(raw)["cmd"] == 30
