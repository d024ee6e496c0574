# -*- coding: utf-8 -*-
"""Teach variable library: robot programs declare their teach variables through it
(home = tv.TPosition(), grid = tv.TPosition(5), pick = tv.TJoint()) and get the taught
values from the program's teach file; KovaTeachFile is the document view of that file.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments.
Files of the older layout (version below 100) are read through the same record lookup: their
variable entries are turned into teach records as the table reader does, and a single
variable (an entry with one element) is also found under array index -1."""
import copy
import json
import os
import re
import sys
import tempfile

LBL_VERSION = "version"
LBL_TEACH_DATA = "teach_data"
LBL_FRAME_OFFSET = "frame_offset"
LBL_TOOL_OFFSET = "tool_offset"
intVerOld = 100

_BASE = 1

DT_UNDEFINED, DT_POSITION, DT_JOINT, DT_PULSE, DT_INTEGER, DT_FLOAT = 0, 1, 2, 3, 4, 5

# Keys of a teach record in the order records are built, with their defaults.
TEACH_RECORD_DEFAULTS = [
    ("idx", 0), ("PositionName", ""), ("Array", -1), ("DataType", 0), ("Replace", 0), ("DateTime", ""),
    ("PosX", 0.0), ("PosY", 0.0), ("PosZ", 0.0), ("PosRz", 0.0), ("PosRy", 0.0), ("PosRx", 0.0),
    ("PosPosture", 0), ("PosMulti", 0),
    ("Jnt1", 0.0), ("Jnt2", 0.0), ("Jnt3", 0.0), ("Jnt4", 0.0), ("Jnt5", 0.0), ("Jnt6", 0.0),
    ("Pls1", 0), ("Pls2", 0), ("Pls3", 0), ("Pls4", 0), ("Pls5", 0), ("Pls6", 0),
    ("VarInt", 0), ("VarFloat", 0.0), ("FrameNo", 0), ("ToolNo", 0), ("RobotNo", 1), ("Description", ""),
]
OFFSET_RECORD_DEFAULTS = [
    ("idx", 0), ("OfsX", 0.0), ("OfsY", 0.0), ("OfsZ", 0.0), ("OfsRz", 0.0), ("OfsRy", 0.0), ("OfsRx", 0.0),
    ("RobotNo", 1), ("Description", ""),
]


def new_record(defaults):
    """A record (insertion-ordered on Python 3; key order carries no meaning for readers)."""
    record = {}
    for key, value in defaults:
        record[key] = value
    return record


def layout_version(value):
    """Integer part of the version value (number or numeric text): 99.9 gives 99."""
    return int(float(value))


class Position(object):
    """One Cartesian position: pos = x, y, z (mm), rz, ry, rx (degrees), parent frame, posture,
    multi-turn value."""

    def __init__(self, x=0.0, y=0.0, z=0.0, rz=0.0, ry=0.0, rx=0.0, parent=_BASE, posture=0, multiturn=0):
        self.pos = [x, y, z, rz, ry, rx, parent, posture, multiturn]

    def __eq__(self, other):
        return isinstance(other, Position) and self.pos == other.pos

    def __ne__(self, other):
        return not self.__eq__(other)

    def __repr__(self):
        return "Position(%s)" % ", ".join(repr(v) for v in self.pos)


class Joint(object):
    """One joint position: jnt = j1 ... j6 (degrees)."""

    def __init__(self, j1=0.0, j2=0.0, j3=0.0, j4=0.0, j5=0.0, j6=0.0):
        self.jnt = [j1, j2, j3, j4, j5, j6]

    def __eq__(self, other):
        return isinstance(other, Joint) and self.jnt == other.jnt

    def __ne__(self, other):
        return not self.__eq__(other)

    def __repr__(self):
        return "Joint(%s)" % ", ".join(repr(v) for v in self.jnt)


def _older_element_record(counter, name, place, element):
    record = new_record(TEACH_RECORD_DEFAULTS)
    record["idx"] = counter
    record["PositionName"] = name
    record["Array"] = place
    record["PosPosture"] = element["hand"]
    record["Description"] = element["comment"]
    coord = element["coord"]
    ax = element.get("ax")
    if coord == 1:
        record["DataType"] = DT_POSITION
        record["PosMulti"] = int(element["mt"], 16)
        record["FrameNo"] = element["base"]
        record["ToolNo"] = element["tool"]
        for i, key in enumerate(("PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx")):
            record[key] = float(ax[i])
    elif coord == -1:
        record["DataType"] = DT_JOINT
        for i in range(6):
            record["Jnt%d" % (i + 1)] = float(ax[i])
    elif coord == -2:
        record["DataType"] = DT_FLOAT
        record["VarFloat"] = float(ax[0])
        record["VarInt"] = int(float(ax[0]))
    return record


def teach_records(document):
    """The teach records of a document of either layout."""
    if layout_version(document[LBL_VERSION]) >= intVerOld:
        return document[LBL_TEACH_DATA]
    records = []
    counter = 1
    for entry in document["teachdata"]:
        for place, element in enumerate(entry["data"]):
            records.append(_older_element_record(counter, entry["name"], place, element))
            counter += 1
    return records


def dumps(document):
    """The file text: 4-space indent, ASCII with \\u escapes, NaN for empty cells, no final
    newline. The separators are given so Python 2.7 writes no blank before line ends."""
    return json.dumps(document, indent=4, separators=(",", ": "), ensure_ascii=True, allow_nan=True)


def write_text_atomically(path, text):
    """Replaces the file only once the new text is completely on disk: without the fsync a
    power cut soon after the rename can leave an empty or partly written teach file."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        if os.path.exists(path):
            os.chmod(tmp, os.stat(path).st_mode & 0o7777)
        else:
            os.chmod(tmp, 0o644)
        os.rename(tmp, path)
    except Exception:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise


class KovaTeachFile(object):
    """The teach file `inname` (written to `outname` when given), relative to the working folder."""

    def __init__(self, inname, outname=None):
        self.inname = inname
        self.outname = outname if outname else inname
        self.document = None
        self._records = None
        self._converted = None

    def readDict(self):
        with open(self.inname) as f:
            self.document = json.load(f)
        self._records = None
        self._converted = None
        return self.document

    def writeDict(self):
        # The records of an older-layout file are converted copies: a change made to one of
        # them is not in the document and would be lost without a word.
        if self._converted is not None and self._records != self._converted:
            raise ValueError("%s: a teach record of this older-layout file was changed; such changes cannot be "
                             "written back (convert the file to the current layout first)" % self.inname)
        write_text_atomically(self.outname, dumps(self.document))

    def _teach_records(self):
        if self._records is None:
            self._records = teach_records(self.document)
            if self._records is not self.document.get(LBL_TEACH_DATA):
                self._converted = copy.deepcopy(self._records)
        return self._records

    def get_dictPosRec(self, name, array):
        records = self._teach_records()
        for record in records:
            if record.get("PositionName") == name and record.get("Array") == array:
                return record
        if array == -1 and layout_version(self.document[LBL_VERSION]) < intVerOld:
            matches = [r for r in records if r.get("PositionName") == name]
            if len(matches) == 1:
                return matches[0]
        return None

    def getPosition(self, record):
        return Position(record["PosX"], record["PosY"], record["PosZ"], record["PosRz"], record["PosRy"],
                        record["PosRx"], _BASE, record["PosPosture"], record["PosMulti"])

    def getJoint(self, record):
        return Joint(*[record["Jnt%d" % i] for i in range(1, 7)])


_WORDS = re.compile(r" +")


class KovaTeach(object):
    """Opened by a robot program; its teach file is the program's file name without ".py"."""

    SUFFIX_JSON = ""

    def __init__(self):
        caller = sys._getframe(1)
        self.filepath = caller.f_code.co_filename
        self.filename = os.path.basename(self.filepath)
        self.tchFilename = os.path.splitext(self.filename)[0] + self.SUFFIX_JSON
        self.posName = None
        self.ztf = KovaTeachFile(self.tchFilename)
        self.teachData = self.ztf.readDict()

    def _getPosName(self, frame):
        filename = frame.f_code.co_filename
        lineno = frame.f_lineno
        source = filename if os.path.exists(filename) else os.path.basename(filename)
        with open(source) as f:
            lines = f.read().splitlines()
        line = lines[lineno - 1] if 0 < lineno <= len(lines) else ""
        words = _WORDS.split(line.strip())
        if len(words) < 2 or words[1] != "=":
            raise ValueError("%s line %d: declare a teach variable as: name = tv.TPosition(...)"
                             % (os.path.basename(filename), lineno))
        self.posName = words[0]
        return self.posName

    def _declare(self, frame, dim, value_of):
        name = self._getPosName(frame)
        index = -1 if dim <= 0 else dim - 1
        record = self.ztf.get_dictPosRec(name, index)
        if record is None:
            print("ERROR: Teach data not find !!  ... posName= %s dim= %s" % (name, dim))
            return None
        if dim <= 0:
            return copy.deepcopy(value_of(record))
        values = []
        for i in range(dim):
            element = self.ztf.get_dictPosRec(name, i)
            if element is None:
                raise KeyError("teach data %s has no element %d of %d" % (name, i, dim))
            values.append(copy.deepcopy(value_of(element)))
        return values

    def TPosition(self, dim=0):
        return self._declare(sys._getframe(1), dim, self.ztf.getPosition)

    def TJoint(self, dim=0):
        return self._declare(sys._getframe(1), dim, self.ztf.getJoint)
