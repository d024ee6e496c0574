# -*- coding: utf-8 -*-
"""The controller's teach variable library seen from the pendant's tests: reads teach files
with it, rewrites them with it, and writes new files through it, printing what the library
made of them as JSON on standard output.

  read FILE                    {"version": ..., "records": [teach records as the library sees them]}
  rewrite IN OUT               readDict of IN, writeDict to OUT
  write-current OUT SEED ROWS  a current-layout file of ROWS records with random reals, one of
                               them then changed in place through get_dictPosRec and writeDict
  write-old OUT                an older-layout file with every element kind
"""
import random
import struct
import sys

import kovateach_KVP as kt

REAL_KEYS = ["PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx", "Jnt1", "Jnt2", "Jnt3", "Jnt4", "Jnt5", "Jnt6",
             "VarFloat"]


def random_real(rng):
    """Any finite double (every exponent, subnormals included), or one with few digits."""
    if rng.random() < 0.5:
        return round(rng.uniform(-2000.0, 2000.0), rng.randint(0, 6))
    while True:
        value = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if value == value and abs(value) != float("inf"):
            return value


def write_document(path, document):
    teach_file = kt.KovaTeachFile(path)
    teach_file.document = document
    teach_file.writeDict()


def write_current(path, seed, rows):
    rng = random.Random(seed)
    records = []
    for i in range(rows):
        record = kt.new_record(kt.TEACH_RECORD_DEFAULTS)
        record.update({"idx": i + 1, "PositionName": "p%d" % (i // 4), "Array": i % 4, "DataType": 1 + i % 2,
                       "Replace": i % 2, "DateTime": "2024-03-05 09:07:%02d" % (i % 60),
                       "PosPosture": i % 8, "PosMulti": rng.choice([0, 0x1F0, 0xFF00000000, 2 ** 40 + 1]),
                       "Pls1": rng.randint(-2 ** 31, 2 ** 31), "VarInt": rng.randint(-2 ** 62, 2 ** 62),
                       "Description": rng.choice(["", "caf\u00e9 \u2192 A", "robot \U0001F916", "tab\t\"q\"\\"])})
        for key in REAL_KEYS:
            record[key] = random_real(rng)
        records.append(record)
    records.append(dict(kt.new_record(kt.TEACH_RECORD_DEFAULTS), idx=rows + 1, PositionName="home",
                        PosX=float("nan"), Jnt1=float("inf"), Jnt2=float("-inf")))
    offset = kt.new_record(kt.OFFSET_RECORD_DEFAULTS)
    offset.update({"idx": 1, "OfsZ": 150.25, "Description": "gripper"})
    write_document(path, {"version": 100, "teach_data": records, "frame_offset": [offset], "tool_offset": []})

    # A robot program's tool changes a record in place and saves the document.
    teach_file = kt.KovaTeachFile(path)
    teach_file.readDict()
    record = teach_file.get_dictPosRec("p0", 1)
    record["PosX"] = 0.1 + 0.2
    record["Description"] = "changed \u00e9"
    teach_file.writeDict()


def old_element(comment, coord, hand, ax, tool=None, mt=None, base=None):
    element = {"comment": comment}
    if coord == 1:
        element["tool"] = tool
    element["coord"] = coord
    element["hand"] = hand
    if coord == 1:
        element["mt"] = mt
        element["base"] = base
    element["ax"] = list(ax) + ["0.0"] * (8 - len(ax))
    return element


def write_old(path):
    def fixed(values, decimals):
        return ["%.*f" % (decimals, v) for v in values]

    entries = [
        ("home", [old_element("caf\u00e9 \u2192 A", 1, 3, fixed([12.35, -250, 300.1, 180, 0, -90.5], 2), 1,
                              "00000000FF", 2)]),
        ("grid", [old_element("", 1, 0, fixed([1, 2, 3, 4, 5, 6], 2), 0, "FF00000000", 0),
                  old_element("", 1, 5, fixed([-1.25, -2, -3, -4, -5, -6], 2), 0, "00000001F0", 0),
                  old_element("third", 1, 7, fixed([0.5, 0, 0, 0, 0, 0.01], 2), 4, "00FF00000000", 3)]),
        ("park", [old_element("ready", -1, 0, fixed([10, 20, -30.5, 0, 90, 0.125], 3))]),
        ("count", [old_element("count", -2, 0, fixed([-3.7], 3))]),
        ("spare", [old_element("", 0, 0, ["0.0"] * 8)]),
        ("grid", [old_element("again", 1, 1, fixed([7, 8, 9, 0, 0, 0], 2), 2, "00000F0010", 1)]),
    ]
    document = {"version": 99.9, "teachdata": [], "baseoffset": [], "tooloffset": []}
    for index, (name, elements) in enumerate(entries):
        document["teachdata"].append({"index": index + 1, "data": elements, "name": name})
    for index, values in enumerate([[100, 0, -5.25, 0, 0, 90], [0, 0, 150, 0, 45, 0]]):
        member = "baseoffset" if index == 0 else "tooloffset"
        document[member].append({"index": index + 1, "data": fixed(values, 2) + ["0.0", "0.0"]})
    write_document(path, document)


def main(argv):
    command = argv[1]
    if command == "read":
        teach_file = kt.KovaTeachFile(argv[2])
        document = teach_file.readDict()
        sys.stdout.write(kt.dumps({"version": document[kt.LBL_VERSION], "records": kt.teach_records(document)}))
    elif command == "rewrite":
        teach_file = kt.KovaTeachFile(argv[2], argv[3])
        teach_file.readDict()
        teach_file.writeDict()
    elif command == "write-current":
        write_current(argv[2], int(argv[3]), int(argv[4]))
    elif command == "write-old":
        write_old(argv[2])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
