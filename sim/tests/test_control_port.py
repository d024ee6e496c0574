"""The control port's fault injection and received log, seen from the clients they affect."""
import asyncio
import ftplib
import time

import asyncssh
import pytest

from conftest import USER_PASSWORD


def test_next_failures_hit_only_the_named_command_and_only_n_times(sim):
    c = sim.command()
    sim.control("fail", count=2, cmd=24, category=3, code=18)
    assert c.call(19, 5) == [True, 0]
    assert c.call(24) == [False, 3, 18]
    assert c.call(24) == [False, 3, 18]
    assert c.call(24) == [True]
    sim.control("fail", count=1, category=4, code=99)
    assert c.call(30) == [False, 4, 99]


def test_empty_reply_answers_without_carrying_the_command_out(sim):
    c = sim.command()
    assert c.call(24) == [True]
    before = sim.control.state()["joints"]
    sim.control("empty_reply", count=1, cmd=49)
    assert c.call(19, 5) == [True, 0]  # another command is not touched
    assert c.call(49, [0.1, 0, 0, 0, 0, 0], 0.5, 0.1, 0.1) == []
    assert sim.control.state()["joints"] == before
    assert sim.control.state()["queue_depth"] == 0
    assert c.call(10, 1) == [True]
    assert c.call(49, [0.1, 0, 0, 0, 0, 0], 0.5, 0.1, 0.1) == [True]
    assert sim.control.state()["queue_depth"] == 1


def test_stale_reply_comes_first_with_another_id(sim):
    c = sim.command()
    sim.control("stale_reply", count=1)
    c.send(13)
    stale = c.reply()
    assert stale["cmd"] != 13
    assert c.reply()["cmd"] == 13


def test_delay_holds_the_reply(sim):
    c = sim.command()
    sim.control("delay", ms=300, count=1, cmd=30)
    t0 = time.monotonic()
    c.call(30)
    assert time.monotonic() - t0 >= 0.3
    t0 = time.monotonic()
    c.call(30)
    assert time.monotonic() - t0 < 0.2


@pytest.mark.parametrize("when", ["now", "next_request"])
def test_close_command_connection(sim, when):
    c = sim.command()
    assert c.call(1) == [True]
    sim.control("close_command", when=when)
    if when == "next_request":
        c.send(1)
    assert c.sock.recv(1024) == b""


def test_raw_status_line_replaces_the_record(sim, ssh_run):
    sim.control("set", status_line="1,2,3")
    assert ssh_run("python /opt/k730/tools/read_position.py").stdout == "1,2,3\n"
    sim.control("set", status_line=None)
    assert len(ssh_run("python /opt/k730/tools/read_position.py").stdout.split(",")) == 33


def _ssh_login(sim, password):
    async def attempt():
        async with asyncssh.connect("127.0.0.1", sim.ports["ssh"], username="k730usr", password=password,
                                    known_hosts=None) as conn:
            return (await conn.run("true")).exit_status
    return asyncio.run(attempt())


def _ftp_login(sim):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", sim.ports["ftp"], timeout=5)
    try:
        ftp.login("k730usr", USER_PASSWORD)
    finally:
        ftp.close()


@pytest.mark.parametrize("mode", ["login", "connect"])
def test_ssh_and_ftp_can_be_made_to_refuse(sim, mode):
    assert _ssh_login(sim, USER_PASSWORD) == 0
    _ftp_login(sim)
    sim.control("refuse", service="ssh", mode=mode)
    sim.control("refuse", service="ftp", mode=mode)
    with pytest.raises((asyncssh.Error, OSError)):
        _ssh_login(sim, USER_PASSWORD)
    with pytest.raises((ftplib.Error, OSError, EOFError)):
        _ftp_login(sim)
    sim.control("refuse", service="ssh", mode="off")
    assert _ssh_login(sim, USER_PASSWORD) == 0


def test_wrong_password_is_refused(sim):
    with pytest.raises(asyncssh.PermissionDenied):
        _ssh_login(sim, "k731")


def test_log_records_requests_and_exec_lines_in_time_order_and_clears(sim, ssh_run):
    c = sim.command()
    c.call(30)
    ssh_run("ls")
    c.call(13)
    entries = sim.control("log", clear=True)["entries"]
    assert [(e["channel"], e.get("request", {}).get("cmd"), e.get("command")) for e in entries] == [
        ("command", 30, None), ("ssh", None, "ls"), ("command", 13, None)]
    assert entries[0]["t"] <= entries[1]["t"] <= entries[2]["t"]
    assert entries[1]["user"] == "k730usr"
    assert sim.control("log")["entries"] == []


def test_state_reports_what_was_set(sim):
    sim.control("set", servo=False, key_mode=0, system_status=10, error_code=5,
                alarms={"speed_limit": 1}, serial="X-1", version_text="V1.3.1-x")
    state = sim.control.state()
    assert (state["servo"], state["key_mode"], state["system_status"], state["error_code"]) == (0, 0, 10, 5)
    assert state["alarms"] == [0, 1, 0]
    assert (state["serial"], state["version"]) == ("X-1", "V1.3.1-x")


def test_bad_control_requests_say_what_is_wrong(sim):
    sim.control.file.write(b'{"op": "set", "key_mode": 9}\n{"op": "nope"}\nnot json\n')
    sim.control.file.flush()
    replies = [sim.control.file.readline() for _ in range(3)]
    assert all(b'"ok": false' in r for r in replies)
    assert b"key_mode" in replies[0] and b"unknown op" in replies[1]


def test_silent_controller_keeps_connections_and_answers_after_release(sim, ssh_run):
    c = sim.command()
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", sim.ports["ftp"], timeout=5)
    ftp.login("k730usr", USER_PASSWORD)
    sim.control("silent")
    assert sim.control("state")["state"]["silent"] is True
    c.sock.settimeout(0.5)
    c.send(30)
    with pytest.raises(TimeoutError):
        c.sock.recv(1024)
    ftp.sock.settimeout(0.5)
    with pytest.raises(TimeoutError):
        ftp.voidcmd("NOOP")

    async def ssh_unanswered():
        async with asyncssh.connect("127.0.0.1", sim.ports["ssh"], username="k730usr", password=USER_PASSWORD,
                                    known_hosts=None) as conn:
            with pytest.raises(asyncio.TimeoutError):
                await asyncio.wait_for(conn.run("true"), 0.5)
    asyncio.run(ssh_unanswered())
    assert sim.control("state")["state"]["command_connections"] == 1

    sim.control("silent", on=False)
    c.sock.settimeout(5)
    assert c.reply()["cmd"] == 30
    assert ssh_run("true").exit_status == 0
    ftp.close()  # a timed-out ftplib connection cannot be read again
    _ftp_login(sim)


def test_drop_ssh_closes_open_connections_and_accepts_new_ones(sim, ssh_run):
    async def dropped():
        from conftest import ssh_connect
        async with ssh_connect(sim) as conn:
            assert (await conn.run("true")).exit_status == 0
            assert sim.control("drop_ssh")["dropped"] >= 1
            with pytest.raises((asyncssh.Error, OSError)):
                await asyncio.wait_for(conn.run("true"), 5)
    asyncio.run(dropped())
    assert ssh_run("true").exit_status == 0


@pytest.mark.parametrize("start,key,expected", [
    (4, 0, 2),     # teach status, key to automatic: the controller is ready in automatic
    (2, 3, 4),     # and back to teach
    (10, 0, 10),   # an error stays until it is reset
    (11, 0, 11),
    (3, 0, 3),     # an encoder reset still needed stays too
])
def test_the_system_status_follows_the_key_switch_between_teach_and_automatic(sim, start, key, expected):
    sim.control("set", system_status=start)
    sim.control("set", key_mode=key)
    assert sim.control.state()["system_status"] == expected


def test_a_status_set_with_the_key_switch_is_kept(sim):
    sim.control("set", key_mode=0, system_status=4)
    assert (sim.control.state()["key_mode"], sim.control.state()["system_status"]) == (0, 4)
