"""The simulator's passwords come from a credentials file or the environment, never from its
command line (which every user of the machine can read)."""
import pytest

from sim.__main__ import DEFAULT_ROOT_PASSWORD, DEFAULT_USER_PASSWORD, parse_args


def _credentials(tmp_path, text):
    path = tmp_path / "credentials.ini"
    path.write_text(text)
    path.chmod(0o600)
    return str(path)


def test_passwords_come_from_the_credentials_file(tmp_path, monkeypatch):
    monkeypatch.setenv("SIM_USER_PASSWORD", "envu")
    path = _credentials(tmp_path, "; the pendant's file\ncontroller_user_password = ab12\n"
                                  "controller_root_password=rootpw99\n")
    args = parse_args(["--root", str(tmp_path), "--credentials", path])
    assert (args.user_password, args.root_password) == ("ab12", "rootpw99")


@pytest.mark.parametrize("line, password", [
    ("controller_user_password=a;b,c", "a;b,c"),
    ("controller_user_password=ab12   ; account k730usr", "ab12"),
    ('controller_user_password=" a ;b"  ; quoted', " a ;b"),
    ('controller_user_password="say \\"hi\\" \\\\"', 'say "hi" \\'),
])
def test_passwords_are_read_by_the_pendants_rule(tmp_path, line, password):
    path = _credentials(tmp_path, line + "\ncontroller_root_password=rootpw99\n")
    assert parse_args(["--root", str(tmp_path), "--credentials", path]).user_password == password


@pytest.mark.parametrize("env, expected", [
    ({}, (DEFAULT_USER_PASSWORD, DEFAULT_ROOT_PASSWORD)),
    ({"SIM_USER_PASSWORD": "u123", "SIM_ROOT_PASSWORD": "r1234567"}, ("u123", "r1234567")),
])
def test_passwords_from_the_environment_or_the_defaults(tmp_path, monkeypatch, env, expected):
    for name in ("SIM_USER_PASSWORD", "SIM_ROOT_PASSWORD"):
        monkeypatch.delenv(name, raising=False)
    for name, value in env.items():
        monkeypatch.setenv(name, value)
    args = parse_args(["--root", str(tmp_path)])
    assert (args.user_password, args.root_password) == expected


@pytest.mark.parametrize("argv_tail, message", [
    (["--user-password", "k730"], "unrecognized arguments"),
    (["--credentials", "/nonexistent/credentials.ini"], "--credentials"),
    (["--credentials", "ONLY_USER"], "has no controller_root_password"),
])
def test_refusals(tmp_path, capsys, argv_tail, message):
    argv_tail = [_credentials(tmp_path, "controller_user_password=ab12\n") if a == "ONLY_USER" else a
                 for a in argv_tail]
    with pytest.raises(SystemExit) as ended:
        parse_args(["--root", str(tmp_path)] + argv_tail)
    assert ended.value.code == 2
    assert message in capsys.readouterr().err
