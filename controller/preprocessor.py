#!/usr/bin/python
# -*- coding: utf-8 -*-
"""Teach preprocessor: `preprocessor.py NAME` checks the teach declarations of the robot program
NAME.py in the working folder and prints one line "CODE,message":
  3001 accepted (the teach file NAME is created, or extended with records for newly declared
       variables and array elements; existing records keep their values)
  3002 one declared size exceeds 10     3003 the total size exceeds 100
  3004 two declarations share a name    3005 the program is missing
  3006 the program cannot be read       3007 the teach file cannot be read or is malformed
  3008 the teach file cannot be written 3009 NAME is not a plain program name

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import io
import os
import re
import sys

try:
    import kovateach_KVP as teachlib
except ImportError:
    # The controller's site-packages holds the library under the name kovateach.
    import kovateach as teachlib

KovaTeachFile = teachlib.KovaTeachFile
TEACH_RECORD_DEFAULTS, OFFSET_RECORD_DEFAULTS = teachlib.TEACH_RECORD_DEFAULTS, teachlib.OFFSET_RECORD_DEFAULTS
LBL_VERSION, LBL_TEACH_DATA = teachlib.LBL_VERSION, teachlib.LBL_TEACH_DATA
LBL_FRAME_OFFSET, LBL_TOOL_OFFSET = teachlib.LBL_FRAME_OFFSET, teachlib.LBL_TOOL_OFFSET
DT_POSITION, DT_JOINT = teachlib.DT_POSITION, teachlib.DT_JOINT
intVerOld, layout_version, new_record = teachlib.intVerOld, teachlib.layout_version, teachlib.new_record

OK, SIZE_OVER, TOTAL_OVER, SAME_NAME = 3001, 3002, 3003, 3004
NO_PROGRAM, BAD_PROGRAM, BAD_TEACH_FILE, WRITE_FAILED, BAD_NAME = 3005, 3006, 3007, 3008, 3009
MAX_SIZE, MAX_TOTAL = 10, 100
NEW_FILE_VERSION = 100
OFFSET_ROWS = 8  # frames and tools 1 to 8

DECLARATION = re.compile(r"^\s*([A-Za-z_]\w*) +=\s+[A-Za-z_][\w.]*\.(TPosition|TJoint)\(\s*(?:dim\s*=\s*)?(-?\d*)\s*\)")


class Declaration(object):
    def __init__(self, name, kind, dim, line):
        self.name = name
        self.data_type = DT_POSITION if kind == "TPosition" else DT_JOINT
        self.dim = dim
        self.line = line

    @property
    def size(self):
        return 1 if self.dim <= 0 else self.dim

    def indexes(self):
        return [-1] if self.dim <= 0 else list(range(self.dim))


def find_declarations(text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue
        m = DECLARATION.match(line)
        if m:
            found.append(Declaration(m.group(1), m.group(2), int(m.group(3) or "0"), number))
    return found


def check(declarations):
    """(code, message) of the declaration rules, in the order the pendant explains them."""
    for d in declarations:
        if d.size > MAX_SIZE:
            return SIZE_OVER, "%s (line %d) has size %d, more than %d" % (d.name, d.line, d.size, MAX_SIZE)
    total = sum(d.size for d in declarations)
    if total > MAX_TOTAL:
        return TOTAL_OVER, "total teach data size %d exceeds %d" % (total, MAX_TOTAL)
    seen = {}
    for d in declarations:
        if d.name in seen:
            return SAME_NAME, "%s declared on lines %d and %d" % (d.name, seen[d.name], d.line)
        seen[d.name] = d.line
    return OK, "%d teach variables, total size %d" % (len(declarations), total)


def _offsets():
    rows = []
    for n in range(1, OFFSET_ROWS + 1):
        row = new_record(OFFSET_RECORD_DEFAULTS)
        row["idx"] = n
        rows.append(row)
    return rows


def new_document():
    document = {}
    document[LBL_VERSION] = NEW_FILE_VERSION
    document[LBL_TEACH_DATA] = []
    document[LBL_FRAME_OFFSET] = _offsets()
    document[LBL_TOOL_OFFSET] = _offsets()
    return document


def add_missing_records(document, declarations):
    """Adds a record for each declared variable or element the file lacks; returns how many."""
    records = document[LBL_TEACH_DATA]
    have = set((r.get("PositionName"), r.get("Array")) for r in records)
    next_idx = max([r.get("idx", 0) for r in records] + [0]) + 1
    added = 0
    for d in declarations:
        for index in d.indexes():
            if (d.name, index) in have:
                continue
            record = new_record(TEACH_RECORD_DEFAULTS)
            record["idx"] = next_idx
            record["PositionName"] = d.name
            record["Array"] = index
            record["DataType"] = d.data_type
            records.append(record)
            next_idx += 1
            added += 1
    return added


def run(name):
    if not name or "/" in name or name in (".", ".."):
        return BAD_NAME, "invalid program name %r" % name
    program = name + ".py"
    if not os.path.isfile(program):
        return NO_PROGRAM, "robot program %s not found" % program
    try:
        with io.open(program, encoding="utf-8") as f:
            text = f.read()
    except (IOError, OSError, UnicodeError) as e:
        return BAD_PROGRAM, "cannot read %s: %s" % (program, e)
    declarations = find_declarations(text)
    code, message = check(declarations)
    if code != OK:
        return code, message
    teach_file = KovaTeachFile(name)
    if os.path.exists(name):
        try:
            document = teach_file.readDict()
            if layout_version(document[LBL_VERSION]) < intVerOld:
                return OK, message + "; %s has the older layout and is left unchanged" % name
            document[LBL_TEACH_DATA]
        except (IOError, OSError, ValueError, KeyError, TypeError) as e:
            return BAD_TEACH_FILE, "teach file %s cannot be used: %s" % (name, e)
    else:
        teach_file.document = new_document()
    added = add_missing_records(teach_file.document, declarations)
    if added or not os.path.exists(name):
        try:
            teach_file.writeDict()
        except (IOError, OSError, ValueError, TypeError) as e:
            return WRITE_FAILED, "cannot write teach file %s: %s" % (name, e)
    return OK, message + "; %d records added" % added


def main(argv):
    if len(argv) != 2:
        code, message = BAD_NAME, "usage: preprocessor.py NAME"
    else:
        code, message = run(argv[1])
    sys.stdout.write("%d,%s\n" % (code, message.replace("\n", " ")))
    # The verdict is the code in the line; the exit status only says whether a line was printed.
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
