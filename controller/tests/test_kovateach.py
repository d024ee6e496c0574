"""The teach variable library against real robot programs and teach files of both layouts."""
import json
import math
import os
import sys

import pytest

from conftest import CONTROLLER

sys.path.insert(0, CONTROLLER)
import kovateach_KVP as kt  # noqa: E402
import preprocessor  # noqa: E402

HEADER = "import json\nfrom kovateach_KVP import KovaTeach\ntv = KovaTeach()\n"
SHOW = "\ndef show(v):\n    return None if v is None else (v.pos if hasattr(v, 'pos') else v.jnt)\n"


def teach_file(folder, name, declarations, values=None):
    """A current-layout teach file with a record per declared element; values by (name, array)."""
    document = preprocessor.new_document()
    preprocessor.add_missing_records(document, declarations)
    for record in document["teach_data"]:
        record.update((values or {}).get((record["PositionName"], record["Array"]), {}))
    (folder / name).write_text(kt.dumps(document))
    return document


def decl(name, kind, dim):
    return preprocessor.Declaration(name, kind, dim, 1)


def test_single_array_size_one_and_joint_values(tmp_path, program):
    teach_file(tmp_path, "pick", [decl("home", "TPosition", 0), decl("grid", "TPosition", 3),
                                  decl("probe", "TPosition", 1), decl("park", "TJoint", 0)], {
        ("home", -1): {"PosX": 500.0, "PosZ": 300.5, "PosRz": 90.0, "PosPosture": 5, "PosMulti": 0x100000,
                       "FrameNo": 7},
        ("grid", 2): {"PosX": 12.5},
        ("probe", 0): {"PosY": -1.0},
        ("park", -1): {"Jnt1": 10.0, "Jnt6": -270.0},
    })
    run = program("pick", HEADER + SHOW + (
        "home = tv.TPosition()\n"
        "grid = tv.TPosition(3)\n"
        "probe  =  tv.TPosition(1)\n"
        "park = tv.TJoint()\n"
        "print(json.dumps([show(home), [show(g) for g in grid], [show(p) for p in probe], show(park)]))\n"))
    result = run()
    assert result.returncode == 0, result.stderr
    home, grid, probe, park = json.loads(result.stdout)
    # The parent frame is always the robot base, whatever the record's frame number.
    assert home == [500.0, 0.0, 300.5, 90.0, 0.0, 0.0, 1, 5, 0x100000]
    assert [g[0] for g in grid] == [0.0, 0.0, 12.5]
    assert len(probe) == 1 and probe[0][1] == -1.0
    assert park == [10.0, 0.0, 0.0, 0.0, 0.0, -270.0]


def test_missing_record_prints_an_error_and_gives_nothing(tmp_path, program):
    teach_file(tmp_path, "prog", [decl("grid", "TPosition", 4)])
    run = program("prog", HEADER + "other = tv.TPosition()\ngrid = tv.TPosition(5)\nprint(other, grid)\n")
    result = run()
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "ERROR: Teach data not find !!  ... posName= other dim= 0"
    assert lines[1] == "ERROR: Teach data not find !!  ... posName= grid dim= 5"
    assert lines[2] == "None None"


def test_missing_earlier_element_fails_and_so_does_a_line_without_blanks(tmp_path, program):
    document = teach_file(tmp_path, "prog", [decl("grid", "TPosition", 3)])
    document["teach_data"] = [r for r in document["teach_data"] if r["Array"] != 1]
    (tmp_path / "prog").write_text(kt.dumps(document))
    assert "no element 1" in program("prog", HEADER + "grid = tv.TPosition(3)\n")().stderr
    assert "declare a teach variable" in program("prog", HEADER + "grid=tv.TPosition(3)\n")().stderr


def test_values_are_independent_copies(tmp_path, program):
    teach_file(tmp_path, "prog", [decl("home", "TPosition", 0)], {("home", -1): {"PosX": 1.0}})
    run = program("prog", HEADER + "for n in range(2):\n    home = tv.TPosition()\n"
                  "    print(home.pos[0])\n    home.pos[0] = 99.0\n")
    assert run().stdout.split() == ["1.0", "1.0"]


def test_older_layout_is_read_by_key(tmp_path, program):
    older = {"version": "99", "teachdata": [
        {"index": 1, "data": [{"comment": "c", "tool": 2, "coord": 1, "hand": 3, "mt": "00000000FF", "base": 4,
                               "ax": ["1.50", "2.00", "3.00", "4.00", "5.00", "6.00", "0.0", "0.0"]}], "name": "home"},
        {"index": 2, "data": [{"comment": "", "coord": -1, "hand": 0, "ax": ["%d.000" % i for i in range(6)] + ["0.0", "0.0"]},
                              {"comment": "", "coord": -1, "hand": 0, "ax": ["9.000"] * 6 + ["0.0", "0.0"]}],
         "name": "path"}],
        "baseoffset": [], "tooloffset": []}
    (tmp_path / "prog").write_text(json.dumps(older))
    run = program("prog", HEADER + SHOW + "home = tv.TPosition()\npath = tv.TJoint(2)\n"
                  "print(json.dumps([show(home), [show(p) for p in path]]))\n")
    result = run()
    assert result.returncode == 0, result.stderr
    home, path = json.loads(result.stdout)
    assert home == [1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 1, 3, 255]
    assert path[1] == [9.0] * 6
    records = kt.teach_records(older)
    assert (records[0]["Array"], records[0]["DataType"], records[0]["ToolNo"]) == (0, 1, 2)


def test_written_text_has_the_teach_file_form(tmp_path):
    document = {"version": 100, "teach_data": [{"a": 1e-05, "b": 100000.0, "c": 2.0, "d": float("nan"),
                                                  "e": "\u00e9t\u00e9", "f": -3, "g": []}],
                "frame_offset": [], "tool_offset": []}
    path = tmp_path / "out"
    f = kt.KovaTeachFile(str(path))
    f.document = document
    f.writeDict()
    text = path.read_text()
    assert text == (
        '{\n    "version": 100,\n    "teach_data": [\n        {\n            "a": 1e-05,\n'
        '            "b": 100000.0,\n            "c": 2.0,\n            "d": NaN,\n'
        '            "e": "\\u00e9t\\u00e9",\n            "f": -3,\n            "g": []\n        }\n'
        '    ],\n    "frame_offset": [],\n    "tool_offset": []\n}')
    back = kt.KovaTeachFile(str(path)).readDict()
    assert back["teach_data"][0]["e"] == "\u00e9t\u00e9" and math.isnan(back["teach_data"][0]["d"])


def test_get_dictPosRec_works_on_the_kept_document(tmp_path):
    teach_file(tmp_path, "f", [decl("p", "TPosition", 2)])
    f = kt.KovaTeachFile(str(tmp_path / "f"), str(tmp_path / "g"))
    f.readDict()
    assert f.get_dictPosRec("p", 5) is None and f.get_dictPosRec("q", -1) is None
    f.get_dictPosRec("p", 1)["PosX"] = 42.0
    f.writeDict()
    again = kt.KovaTeachFile(str(tmp_path / "g"))
    again.readDict()
    assert again.getPosition(again.get_dictPosRec("p", 1)).pos[0] == 42.0
    assert not os.path.exists(str(tmp_path / "f") + ".tmp")


def test_saved_text_is_on_disk_before_it_replaces_the_file(tmp_path, monkeypatch):
    events = []
    real_fsync, real_rename = os.fsync, os.rename
    monkeypatch.setattr(os, "fsync", lambda fd: (events.append("fsync"), real_fsync(fd))[1])
    monkeypatch.setattr(os, "rename", lambda a, b: (events.append("rename"), real_rename(a, b))[1])
    teach_file(tmp_path, "f", [decl("p", "TPosition", 0)])
    f = kt.KovaTeachFile(str(tmp_path / "f"))
    f.readDict()
    f.writeDict()
    assert events == ["fsync", "rename"]


def test_changes_to_converted_older_layout_records_are_refused_not_lost(tmp_path):
    older = {"version": 1, "teachdata": [{"index": 1, "name": "home", "data": [
        {"comment": "", "coord": -1, "hand": 0, "ax": ["1.000"] * 6 + ["0.0", "0.0"]}]}],
        "baseoffset": [], "tooloffset": []}
    path = tmp_path / "old"
    path.write_text(kt.dumps(older))
    f = kt.KovaTeachFile(str(path))
    f.readDict()
    f.get_dictPosRec("home", -1)
    f.writeDict()  # reading alone changes nothing
    assert path.read_text() == kt.dumps(older)
    f.get_dictPosRec("home", -1)["Jnt1"] = 5.0
    with pytest.raises(ValueError, match="older-layout"):
        f.writeDict()
    assert path.read_text() == kt.dumps(older)
