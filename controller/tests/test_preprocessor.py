"""The teach preprocessor's result codes and its creation and extension of teach files."""
import json

import pytest

from conftest import run_python, CONTROLLER


def preprocess(folder, name):
    result = run_python(folder, [CONTROLLER + "/preprocessor.py", name])
    assert result.returncode == 0, result.stderr
    line = result.stdout.splitlines()[0]
    return int(line.split(",")[0]), line


@pytest.mark.parametrize("source, code", [
    ("a = tv.TPosition()\nb = tv.TPosition(10)\nc = tv.TJoint()\n", 3001),
    ("a = tv.TPosition(11)\n", 3002),
    ("".join("v%d = tv.TPosition(10)\n" % i for i in range(10)) + "w = tv.TJoint()\n", 3003),
    ("a = tv.TPosition()\nb = tv.TJoint()\na = tv.TJoint(2)\n", 3004),
    ("# a = tv.TPosition(11)\nx=1\n", 3001),
])
def test_result_codes(tmp_path, source, code):
    (tmp_path / "prog.py").write_text("from kovateach import KovaTeach\ntv = KovaTeach()\n" + source)
    assert preprocess(tmp_path, "prog")[0] == code
    assert (tmp_path / "prog").exists() == (code == 3001)


@pytest.mark.parametrize("name, code", [("missing", 3005), ("../prog", 3009)])
def test_other_problems_give_other_codes_with_a_message(tmp_path, name, code):
    found, line = preprocess(tmp_path, name)
    assert found == code and len(line.split(",", 1)[1]) > 0


def test_creates_then_extends_keeping_existing_values(tmp_path):
    program = tmp_path / "prog.py"
    program.write_text("home = tv.TPosition()\ngrid = tv.TPosition(2)\n")
    assert preprocess(tmp_path, "prog")[0] == 3001
    created = json.loads((tmp_path / "prog").read_text())
    assert [(r["PositionName"], r["Array"], r["DataType"]) for r in created["teach_data"]] == [
        ("home", -1, 1), ("grid", 0, 1), ("grid", 1, 1)]
    assert len(created["tool_offset"]) == 8 and created["version"] == 100
    created["teach_data"][1]["PosX"] = 123.25
    created["teach_data"][1]["Replace"] = 1
    (tmp_path / "prog").write_text(json.dumps(created, indent=4))

    program.write_text("home = tv.TPosition()\ngrid = tv.TPosition(4)\npark = tv.TJoint()\n")
    assert preprocess(tmp_path, "prog")[0] == 3001
    text = (tmp_path / "prog").read_text()
    extended = json.loads(text)
    assert [(r["PositionName"], r["Array"]) for r in extended["teach_data"]] == [
        ("home", -1), ("grid", 0), ("grid", 1), ("grid", 2), ("grid", 3), ("park", -1)]
    assert extended["teach_data"][1]["PosX"] == 123.25 and extended["teach_data"][1]["Replace"] == 1
    assert [r["idx"] for r in extended["teach_data"]] == [1, 2, 3, 4, 5, 6]
    assert extended["teach_data"][5]["DataType"] == 2
    assert not text.endswith("\n") and text.startswith('{\n    "version": 100,')
