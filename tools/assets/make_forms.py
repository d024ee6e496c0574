#!/usr/bin/python3
"""Writes every form of the pendant into _uiFiles/ (Qt Designer .ui files, loaded at run time).

Usage: tools/assets/make_forms.py [OUTPUT_DIR]      (default: the repository's _uiFiles/)

The forms are described here compactly and written out as ordinary Designer XML, so they can be
opened and touched up in Designer; regenerate them by running this script again. Every object
name the program looks up is listed in ui/form_catalog.cpp, and a test checks the two agree.
Layout: absolute geometry on the 1280 x 800 screen; pages below the 89-pixel top menu are
1194 x 711 beside the 86-pixel side toolbar (the settings page has none: 1280 x 711).
"""
import os
import sys

from pendant_style import BASE, DIALOG, IMG, page_background
from uixml import W, Action, Enum, Set, Pixmap, Icon, Size, form

CENTER = Set("Qt::AlignCenter")
LEFT = Set("Qt::AlignLeft|Qt::AlignVCenter")
RIGHT = Set("Qt::AlignRight|Qt::AlignVCenter")


# ---- small builders -------------------------------------------------------------------------

def label(name, geom, text="", role=None, align=None, **props):
    dyn = {"role": role} if role else {}
    if align is not None:
        props["alignment"] = align
    return W("QLabel", name, geom, text=text, props=props, dyn=dyn)


def value(name, geom, text=""):
    """A read-only value in the status-label look (white, black border, centred)."""
    return label(name, geom, text, role="value", align=CENTER)


def picture(name, geom, path, scaled=True):
    return W("QLabel", name, geom, props={"pixmap": Pixmap(path), "scaledContents": scaled,
                                          "alignment": CENTER})


def button(name, geom, text="", checkable=False, enabled=True, dyn=None, **props):
    if checkable:
        props["checkable"] = True
    if not enabled:
        props["enabled"] = False
    return W("QPushButton", name, geom, text=text, props=props, dyn=dyn)


def edit(name, geom, text="", display=False, read_only=False, **props):
    if read_only:
        props["readOnly"] = True
    dyn = {"display": True} if display else {}
    return W("QLineEdit", name, geom, text=text, props=props, dyn=dyn)


def radio(name, geom, text, checked=False, enabled=True, **props):
    if checked:
        props["checked"] = True
    if not enabled:
        props["enabled"] = False
    return W("QRadioButton", name, geom, text=text, props=props)


def check(name, geom, text, checked=False, dyn=None):
    return W("QCheckBox", name, geom, text=text, props={"checked": checked}, dyn=dyn)


def panel(name, geom, children, kind=True):
    return W("QFrame", name, geom, dyn={"panel": kind}, children=children,
             props={"frameShape": Enum("QFrame::StyledPanel")})


def frame(name, geom, children):
    return W("QFrame", name, geom, children=children,
             props={"frameShape": Enum("QFrame::NoFrame")})


def page(name, children=(), **props):
    return W("QWidget", name, children=list(children), props=props)


def stack(name, geom, pages, current=0):
    return W("QStackedWidget", name, geom, props={"currentIndex": current}, children=pages)


def tabs(name, geom, pages, current=0):
    """pages: (page widget name, tab title, children)."""
    return W("QTabWidget", name, geom, props={"currentIndex": current},
             children=[W("QWidget", n, attrs={"title": t}, children=c) for n, t, c in pages])


def table(name, geom, columns=None, rows=None, cells=None, col_width=None, row_height=None,
          headers=True, editable=False, **props):
    attrs = {"horizontalHeaderVisible": headers, "verticalHeaderVisible": False}
    if col_width:
        attrs["horizontalHeaderDefaultSectionSize"] = col_width
    if row_height:
        attrs["verticalHeaderDefaultSectionSize"] = row_height
        attrs["verticalHeaderMinimumSectionSize"] = min(row_height, 20)
    if not editable:
        props["editTriggers"] = Set("QAbstractItemView::NoEditTriggers")
    return W("QTableWidget", name, geom, props=props, attrs=attrs, columns=columns, rows=rows,
             cells=cells)


def title(name, geom, text):
    return label(name, geom, text, role="title", align=LEFT)


def caption(name, geom, text, align=RIGHT):
    return label(name, geom, text, role="caption", align=align)


def write(out_dir, file_name, top, actions=()):
    path = os.path.join(out_dir, file_name)
    names = list(top.names()) + [a.name for a in actions]
    dupes = sorted({n for n in names if names.count(n) > 1})
    if dupes:
        raise SystemExit("%s: duplicate object names %s" % (file_name, ", ".join(dupes)))
    with open(path, "w", encoding="utf-8") as f:
        f.write(form(top, actions))


# A check box a gloved finger hits: a big box beside a readable text.
TOUCH_CHECK = (
    'QCheckBox[touch="true"] { font-size: 14pt; spacing: 10px; }\n'
    'QCheckBox[touch="true"]::indicator { width: 44px; height: 44px; }\n'
    'QCheckBox[touch="true"]::indicator:unchecked { image: none;'
    ' border-image: url(%s/Button_general/button_checkBox_off.png) 0 0 0 0 stretch stretch; }\n'
    'QCheckBox[touch="true"]::indicator:checked { image: none;'
    ' border-image: url(%s/Button_general/button_checkBox_on.png) 0 0 0 0 stretch stretch; }\n'
    % (IMG, IMG))


def dialog(name, w, h, title_text, children, style=""):
    return W("QDialog", name, (0, 0, w, h), children=children, props={
        "windowTitle": title_text, "minimumSize": Size((w, h)), "maximumSize": Size((w, h)),
        "styleSheet": BASE + DIALOG + style})


DISPLAY_COLUMNS = ["idx", "Position Name", "Description", "DataType", "DateTime", "PosX", "PosY",
                   "PosZ", "PosRz", "PosRy", "PosRx", "PosPosture", "PosMulti", "Jnt1", "Jnt2",
                   "Jnt3", "Jnt4", "Jnt5", "Jnt6"]
RECORD_COLUMNS = ["Name", "Type", "Path", "X/J1", "Y/J2", "Z/J3", "Rz/J4", "Ry/J5", "Rx/J6",
                  "Posture", "Multi-turn"]


# ---- main window: pages -----------------------------------------------------------------------

MODELS = [  # page, name label, picture label, image, shown name
    ("VaroPage", "varoModelName", "varoImage", "Varo.png", "HXK"),
    ("ScaraPage", "scaraModelName", "scaraImage", "Scara.png", "HXM"),
    ("DeltaPage", "deltaModelName", "deltaImage", "Delta.png", "HXN"),
    ("LinearPage", "linearModelName_2", "linearImage", "Cartesian.png", "HXP"),
    ("TQWPage", "TQWModelName", "TQWImage", "TQW.png", "TQW"),
    ("CorvanePage", "CorvaneName", "CorvaneImage", "img_Mirel.png", "HXR"),
    ("MVYPage", "MVYName", "MVYImage", "MVY.png", "MVY"),
]


def main_page():
    model_pages = [page(p, [label(n, (0, 0, 540, 44), shown, role="big", align=CENTER),
                            picture(i, (70, 50, 400, 300), "%s/Main/%s" % (IMG, img))])
                   for p, n, i, img, shown in MODELS]
    model_pages.append(page("NonePage", [
        label("linearModelName_4", (0, 0, 540, 44), "None", role="big", align=CENTER),
        label("noneModelHint", (40, 120, 460, 120),
              "No robot identified yet.\nThe model appears here once the controller reports it.",
              role="hint", align=CENTER, wordWrap=True)]))
    info_rows = [("axisNumCaption", "Axes", "axisNum", "0"),
                 ("serialNumCaption", "Serial number", "serialNum", ""),
                 ("MCSVersionCaption", "Controller software", "MCSVersion", ""),
                 ("HWVersionCaption", "Hardware version", "HWVersion", ""),
                 ("versionNumberCaption", "Pendant software", "versionNumber", "1.0.4.0")]
    info = []
    for k, (cap, cap_text, name, text) in enumerate(info_rows):
        y = 420 + k * 48
        info.append(caption(cap, (20, y, 220, 40), cap_text))
        info.append(value(name, (250, y, 290, 40), text))
    robot = panel("robotPanel", (16, 16, 560, 679), [
        title("robotTitle", (20, 10, 300, 36), "Robot"),
        stack("modelWidget", (10, 52, 540, 356), model_pages, current=len(model_pages) - 1),
    ] + info)
    operator = panel("operatorPanel", (592, 16, 586, 196), [
        title("operatorTitle", (20, 10, 300, 36), "Operator"),
        caption("modeNameCaption", (20, 56, 130, 44), "Authority"),
        value("modeName", (160, 56, 200, 44), "GUEST"),
        caption("accountCaption", (20, 110, 130, 44), "Account"),
        value("accountLabel2", (160, 110, 200, 44), "guest"),
        label("tempModeCaption", (380, 14, 190, 30), "Key switch (test)", role="hint",
              align=CENTER),
        button("tempTeachModeBtn", (386, 52, 180, 56), "Teach Mode"),
        button("tempAutoModeBtn", (386, 118, 180, 56), "Auto Mode"),
    ])
    stats = []
    for k, (cap, cap_text, name, text) in enumerate([
            ("TempertureCaption", "Temperature", "TempertureStat", "0℃"),
            ("CPUCaption", "CPU", "CPUStat", "0%"),
            ("MemoryCaption", "Memory", "MemoryStat", "0%")]):
        x = 20 + k * 186
        stats.append(label(cap, (x, 46, 170, 26), cap_text, role="caption", align=CENTER))
        stats.append(value(name, (x, 74, 170, 40), text))
    pendant = panel("pendantPanel", (592, 224, 586, 128),
                    [title("pendantTitle", (20, 8, 300, 34), "Pendant")] + stats)
    memo = panel("memoPanel", (592, 364, 586, 331), [
        title("memoTitle", (20, 10, 300, 36), "Memo"),
        button("memoClearBtn", (446, 8, 120, 48), "Clear"),
        W("QPlainTextEdit", "memoEdit", (20, 64, 546, 251), props={"readOnly": False}),
    ])
    return page("mainPage", [robot, operator, pendant, memo])


def cart_jog_tab():
    kids = []
    axes = [("X", "tchXLowBtn", "tchXHighBtn", "Xm", "Xp"),
            ("Y", "tchYLowBtn", "tchYHighBtn", "Ym", "Yp"),
            ("Z", "tchZLowBtn", "tchZHighBtn", "Zm", "Zp")]
    for k, (axis, low, high, _, _) in enumerate(axes):
        y = 14 + k * 104
        kids.append(button(low, (14, y, 92, 92)))
        kids.append(label("tchAxisLbl" + axis, (108, y, 50, 92), axis, role="big", align=CENTER))
        kids.append(button(high, (160, y, 92, 92)))
    rots = [("Rz", "tchRzLowBtn", "tchRzHighBtn", "tchRzPicture"),
            ("Ry", "tchRyLowBtn", "tchRyHighBtn", "tchRyPicture"),
            ("Rx", "tchRxLowBtn", "tchRxHighBtn", "tchRxPicture")]
    for k, (axis, low, high, pic) in enumerate(rots):
        y = 14 + k * 104
        kids.append(picture(pic, (276, y, 280, 92), "%s/XYZ/%sBackgrnd.png" % (IMG, axis)))
        kids.append(button(low, (276, y, 92, 92)))
        kids.append(button(high, (464, y, 92, 92)))
    kids.append(W("QLabel", "tchXYdisableLbl", (4, 4, 560, 312),
                  text="Servo OFF\nJog is not available", props={"alignment": CENTER},
                  dyn={"overlay": True}))
    return kids


def joint_jog_tab():
    kids = [picture("tchJntPicture", (10, 10, 190, 306), "%s/Joint/Joint_6AXIS.png" % IMG)]
    for j in range(1, 7):
        y = 6 + (j - 1) * 52
        kids.append(button("tchJ%dLowBtn" % j, (214, y, 136, 50), "J%d -" % j))
        kids.append(button("tchJ%dHighBtn" % j, (414, y, 136, 50), "J%d +" % j))
        kids.append(label("tchJntLbl%d" % j, (350, y, 64, 50), "J%d" % j, align=CENTER))
    kids.append(W("QLabel", "tchJntdisableLbl", (4, 4, 560, 312),
                  text="Servo OFF\nJog is not available", props={"alignment": CENTER},
                  dyn={"overlay": True}))
    return kids


def reference_tab():
    return [
        button("tchMoveToHome", (18, 20, 170, 150), "\n\n\nHome\nPosition", checkable=True),
        button("tchMoveToEncReset", (202, 20, 170, 150), "\n\n\nEncoder\nReset Position",
               checkable=True),
        button("tchMoveToHandAlign", (386, 20, 170, 150), "\n\n\nHand\nAlignment",
               checkable=True),
        label("tchReferenceHint", (18, 186, 538, 120),
              "Tap a button once to arm it, then press and hold it to move.\n"
              "Releasing the button stops the robot.", role="hint", align=CENTER,
              wordWrap=True),
    ]


def output_tab():
    pages = []
    for p in range(4):
        kids = [label("tchDOPageLbl%d" % (p + 1), (0, 0, 440, 30),
                      "Digital outputs %d - %d" % (p * 8 + 1, p * 8 + 8), role="caption",
                      align=LEFT)]
        for k in range(8):
            n = p * 8 + k + 1
            x, y = 6 + (k // 4) * 220, 40 + (k % 4) * 62
            kids.append(check("tchOutBtn_%d" % n, (x, y, 210, 54), "DO %d" % n,
                              dyn={"io": "tch"}))
        pages.append(page("tchDOPage%d" % (p + 1), kids))
    ao = [label("tchAOPageLbl", (0, 0, 440, 30), "Arm outputs 1 - 4", role="caption",
                align=LEFT)]
    for k in range(4):
        ao.append(check("tchAOutBtn_%d" % (k + 1), (6, 40 + k * 62, 210, 54), "AO %d" % (k + 1),
                        dyn={"io": "tch"}))
    pages.append(page("tchAOPage1", ao))
    return [
        stack("Tch_IO_Control", (14, 12, 440, 300), pages),
        button("tchGrprOutBtn_Up", (470, 40, 84, 110), dyn={"arrow": "up"}),
        button("tchGrprOutBtn_Down", (470, 180, 84, 110), dyn={"arrow": "down"}),
    ]


def target_fields():
    xy = [label("tchTargetXYCaption", (0, 0, 570, 30), "Cartesian target  (mm, deg)",
                role="caption", align=LEFT)]
    names = [("X", "Tch_Target_X"), ("Rz", "Tch_Target_Rz"), ("Y", "Tch_Target_Y"),
             ("Ry", "Tch_Target_Ry"), ("Z", "Tch_Target_Z"), ("Rx", "Tch_Target_Rx"),
             ("Posture", "Tch_Target_Posture_1"), ("Multi-turn", "Tch_Target_Mt_1")]
    for k, (cap, name) in enumerate(names):
        x, y = (k % 2) * 290, 34 + (k // 2) * 46
        xy.append(caption(name + "Caption", (x, y, 96, 40), cap))
        xy.append(edit(name, (x + 104, y, 176, 40),
                       {"Posture": "0", "Multi-turn": "0x000000"}.get(cap, "0.000")))
    jnt = [label("tchTargetJntCaption", (0, 0, 570, 30), "Joint target  (deg)", role="caption",
                 align=LEFT)]
    for j in range(1, 7):
        x, y = ((j - 1) // 3) * 290, 34 + ((j - 1) % 3) * 46
        jnt.append(caption("Tch_Target_J%dCaption" % j, (x, y, 96, 40), "J%d" % j))
        jnt.append(edit("Tch_Target_J%d" % j, (x + 104, y, 176, 40), "0.000"))
    return stack("tchTargetPosBox", (10, 56, 570, 220),
                 [page("tchTargetXYPage", xy), page("tchTargetJntPage", jnt)], current=1)


def replace_page():
    record = [
        title("tchRecordTitle", (10, 0, 130, 36), "Target list"),
        label("label_29", (140, 2, 170, 34), "", role="caption", align=LEFT),
        radio("tchPTPBtn_2", (330, 0, 100, 48), "PTP", checked=True),
        radio("tchLnrBtn_2", (440, 0, 140, 48), "Linear", enabled=False),
        table("tchRecordTable", (10, 50, 570, 166), columns=RECORD_COLUMNS, row_height=50,
              selectionBehavior=Enum("QAbstractItemView::SelectRows")),
        button("tchUpTarget", (10, 224, 64, 56), dyn={"arrow": "up"}),
        button("tchDownTarget", (80, 224, 64, 56), dyn={"arrow": "down"}),
        button("tchRemoveTarget", (152, 224, 110, 56), "Remove"),
        button("tchRecordClrBtn", (270, 224, 96, 56), "Clear"),
        button("tchRunTarget_Cycle", (376, 224, 100, 56), "Cycle", checkable=True,
               icon=Icon("%s/Button_icon/button_icon_small_cycle.png" % IMG), iconSize=Size((32, 32))),
        button("tchRunTarget_Step", (482, 224, 98, 56), "Step", checkable=True,
               icon=Icon("%s/Button_icon/button_icon_small_step.png" % IMG), iconSize=Size((32, 32))),
        W("QLabel", "tchPathCheckdisableLbl", (374, 222, 208, 60), text="Servo OFF",
          props={"alignment": CENTER}, dyn={"overlay": True}),
    ]
    return page("tchReplacePage", [
        edit("tchFilePosName", (10, 6, 340, 42), "Position Data Name*", display=True,
             read_only=True),
        radio("tchReplaceCurrentCoord_3", (360, 4, 110, 48), "Position"),
        radio("tchReplaceCurrentCoord_4", (476, 4, 100, 48), "Joint", checked=True),
        target_fields(),
        caption("Tch_Select_ToolCaption", (10, 284, 70, 48), "Tool", align=LEFT),
        edit("Tch_Select_Tool", (80, 284, 200, 48), "No Tool", read_only=True),
        button("tchPosReplaceBtn", (400, 280, 180, 56), "Replace"),
        frame("tchRecordFrame", (0, 346, 590, 290), record),
    ])


def teaching_page():
    header = [
        edit("tchFileNameEdit", (10, 8, 170, 46), "", display=True, read_only=True,
             placeholderText="No teach file"),
        button("tchFileSelectBtn", (186, 6, 130, 52), "Programs"),
        button("tchPosSelectBtn", (322, 6, 130, 52), "Positions", enabled=False),
        button("tchAddTarget", (458, 6, 132, 52), "Add Target"),
    ]
    file_page = page("tchFilePage", [
        title("tchFileTitle", (10, 0, 200, 48), "Positions"),
        W("QComboBox", "tchFileShowOpt", (210, 0, 230, 48),
          combo=["Index", "Name", "Data type", "Date / time"]),
        button("tchPosEditBtn", (450, 0, 130, 48), "Open", enabled=False),
        table("tchFileTblWgt", (10, 58, 570, 570), columns=DISPLAY_COLUMNS + ["i"],
              row_height=60, selectionBehavior=Enum("QAbstractItemView::SelectRows"),
              dragEnabled=False),
    ])
    program_page = page("page", [
        title("tchProgramTitle", (10, 0, 280, 48), "Robot programs"),
        radio("tchAdvanceModeBtn", (300, 4, 140, 48), "Advanced", checked=True),
        radio("tchNormalModeBtn", (450, 4, 130, 48), "Normal"),
        W("QTreeWidget", "treeWidget", (10, 58, 570, 500), columns=["No", "File_Name"]),
        button("tchNameEditBtn", (10, 566, 570, 60), "Open Teach File", enabled=False),
    ])
    default_page = page("tchPosPage", [
        title("tchDefaultTitle", (10, 0, 280, 48), "Default teach data"),
        W("QTreeWidget", "treeWidget_2", (10, 58, 570, 500), columns=["No", "File_Name"]),
        button("tchNameEditBtn_2", (10, 566, 570, 60), "Open Teach File", enabled=False),
    ])
    pos_box = stack("tchPosBox", (0, 66, 590, 640),
                    [file_page, program_page, default_page, replace_page()], current=1)

    cur_xy = []
    for k, (cap, name) in enumerate([("X", "Tch_Cur_X"), ("Y", "Tch_Cur_Y"), ("Z", "Tch_Cur_Z"),
                                     ("P", "Tch_Cur_Posture"), ("Rz", "Tch_Cur_RZ"),
                                     ("Ry", "Tch_Cur_RY"), ("Rx", "Tch_Cur_RX"),
                                     ("Mt", "Tch_Cur_Mt")]):
        x, y = (k % 4) * 142, (k // 4) * 38
        cur_xy.append(caption(name + "Caption", (x, y, 34, 34), cap))
        cur_xy.append(value(name, (x + 38, y, 100, 34),
                            {"Mt": "0x000000", "P": "0"}.get(cap, "0.000")))
    cur_jnt = []
    for j in range(1, 7):
        x, y = ((j - 1) % 3) * 190, ((j - 1) // 3) * 38
        cur_jnt.append(caption("Tch_Cur_J%dCaption" % j, (x, y, 40, 34), "J%d" % j))
        cur_jnt.append(value("Tch_Cur_J%d" % j, (x + 44, y, 140, 34), "0.000"))
    current = panel("tchCurPanel", (600, 4, 584, 124), [
        title("tchCurTitle", (12, 4, 260, 40), "Current position"),
        radio("tchReplaceCurrentCoord_1", (300, 1, 130, 48), "Position"),
        radio("tchReplaceCurrentCoord_2", (440, 1, 130, 48), "Joint", checked=True),
        stack("tchCurPosBox", (8, 50, 568, 72), [page("tchCurXYPage", cur_xy),
                                                 page("tchCurJntPage", cur_jnt)], current=1),
    ])
    jog = tabs("tabWidget_3", (600, 132, 584, 380), [
        ("tchXYTab", "XYZ", cart_jog_tab()),
        ("tchJntTab", "Joint", joint_jog_tab()),
        ("tchReferenceTab", "Reference", reference_tab()),
        ("tchOutputTab", "Output", output_tab()),
    ], current=1)
    speed = panel("tchSpeedPanel", (600, 516, 584, 84), [
        radio("tchSpdBtn", (8, 18, 112, 48), "", checked=True),
        radio("tchPchBtn", (122, 18, 112, 48), ""),
        # One step down and up beside the slider, so a gloved finger sets the exact value.
        button("tchSpdMinusBtn", (238, 18, 48, 48), "-"),
        W("QSlider", "tchPosSpd", (290, 3, 186, 78), props={
            "orientation": Enum("Qt::Horizontal"), "minimum": 1, "maximum": 100, "value": 10}),
        button("tchSpdPlusBtn", (480, 18, 48, 48), "+"),
        value("tchPchValue", (532, 4, 48, 40), "10"),
        label("tchSpdUnitLbl", (532, 46, 48, 32), "%", role="caption", align=CENTER),
    ])
    motion = page("tchRbMotionPage", [
        label("label_27", (10, 0, 326, 26), "", role="caption", align=LEFT),
        button("tchMoveToBtn", (8, 28, 170, 68), "Move To",
               icon=Icon("%s/Button_icon/button_icon_small_moveToTarget.png" % IMG),
               iconSize=Size((32, 32))),
        button("tchMoveBackToBtn", (186, 28, 150, 68), "Back",
               icon=Icon("%s/Button_icon/button_icon_small_back.png" % IMG), iconSize=Size((32, 32))),
        radio("tchPTPBtn", (346, 0, 100, 48), "PTP", checked=True),
        radio("tchLnrBtn", (454, 0, 120, 48), "Linear", enabled=False),
        check("Tch_UseCC", (346, 50, 230, 48), "Use multi-turn", dyn={"touch": True}),
        W("QLabel", "tchMoveTodisableLbl", (4, 0, 336, 96), text="Servo OFF",
          props={"alignment": CENTER}, dyn={"overlay": True}),
    ])
    hint = page("tchRbHintPage", [label("tchRbHint", (10, 4, 560, 88),
                                        "Open a position (double tap) to move the robot to it.",
                                        role="hint", align=CENTER, wordWrap=True)])
    right = panel("tchRightPanel", (600, 604, 584, 104),
                  [stack("tchRightBox", (2, 2, 580, 100), [hint, motion])])
    return page("teachingPage", header + [pos_box, current, jog, speed, right])


def io_grid(prefix, count, first, table_name, title_text, kind, cols=8, col_width=70):
    """A label table with an indicator or toggle button over each cell pair."""
    rows = 3 * ((count + cols - 1) // cols)
    cells = {}
    buttons = []
    for k in range(count):
        n = first + k
        r, c = 3 * (k // cols), k % cols
        cells[(r, c)] = "%s %d" % (title_text, n)
        x = 20 + c * col_width + (col_width - 60) // 2
        y = 50 + r * 36 + 36 + 6
        buttons.append(button("%s%dBtn" % (prefix, n), (x, y, 60, 60), checkable=True,
                              enabled=(kind == "toggle"), dyn={"io": kind}))
    grid = table(table_name, (20, 50, cols * col_width + 4, rows * 36 + 4), cells=cells,
                 col_width=col_width, row_height=36, headers=False,
                 columnCount=cols, rowCount=rows,
                 verticalScrollBarPolicy=Enum("Qt::ScrollBarAlwaysOff"),
                 horizontalScrollBarPolicy=Enum("Qt::ScrollBarAlwaysOff"),
                 selectionMode=Enum("QAbstractItemView::NoSelection"),
                 showGrid=False)
    return [grid] + buttons


def io_page():
    di = panel("DIPanel", (12, 12, 604, 290),
               [title("DITitle", (20, 8, 300, 36), "Digital Input")]
               + io_grid("DI", 16, 1, "DITable", "DI", "lamp"), kind="io")
    do_pages = [page("DO1to16Widget", io_grid("DO", 16, 1, "DOTable_1", "DO", "toggle")),
                page("DO17to32Widget", io_grid("DO", 16, 17, "DOTable_2", "DO", "toggle"))]
    for p in do_pages:  # the grids sit in the stack, so they start at its top
        for child in p.children:
            child.geom = (child.geom[0], child.geom[1] - 50, child.geom[2], child.geom[3])
    do = panel("DOPanel", (12, 314, 604, 300), [
        title("DOTitle", (20, 8, 290, 36), "Digital Output"),
        button("DOExtendOutputPushBtn", (314, 4, 276, 50), "Extended Output 1~16",
               enabled=False),
        stack("DOStackedWidget", (0, 56, 604, 240), do_pages),
    ], kind="io")
    picture_panel = panel("DIOImgPanel", (628, 12, 520, 602), [
        picture("DIOImgLbl", (10, 10, 500, 582), "%s/IO/DIO_img.png" % IMG)])
    ai = panel("AIPanel", (12, 12, 604, 180),
               [title("AITitle", (20, 8, 300, 36), "Arm Input")]
               + io_grid("AI", 8, 1, "AITable", "AI", "lamp"), kind="io")
    ao = panel("AOPanel", (12, 204, 604, 180),
               [title("AOTitle", (20, 8, 300, 36), "Arm Output")]
               + io_grid("AO", 4, 1, "AOTable", "AO", "toggle", cols=4, col_width=140),
               kind="io")
    arm_picture = panel("AIOImgPanel", (628, 12, 520, 602), [
        picture("AIOImgLbl", (10, 10, 500, 582), "%s/IO/AIO_img.png" % IMG)])
    return page("IOPage", [tabs("IOTabWidget", (16, 8, 1162, 695), [
        ("IODigitalTab", "Digital I/O", [di, do, picture_panel]),
        ("IOArmTab", "Arm I/O", [ai, ao, arm_picture]),
    ])])


def viewer_page():
    return page("viewerPage", [
        title("viewerTitle", (16, 10, 150, 48), "Viewer"),
        caption("viewerFileCaption", (170, 10, 60, 48), "File", align=LEFT),
        edit("viewerFileNameEdit", (230, 10, 600, 48), "", display=True, read_only=True),
        button("viewerEditBtn", (1018, 6, 160, 56), "Edit", enabled=False),
        stack("viewBox", (16, 70, 1162, 630), [page("view", [
            table("tchFileTblWgt_View", (0, 0, 1162, 630), columns=DISPLAY_COLUMNS,
                  row_height=40, dragEnabled=False,
                  selectionMode=Enum("QAbstractItemView::SingleSelection"))])]),
    ])


def setting_page():
    devices = panel("devicePanel", (16, 16, 600, 170), [
        title("deviceTitle", (20, 8, 270, 36), "Device Test"),
        label("deviceHint", (300, 12, 280, 30), "Press and hold to test", role="hint",
              align=RIGHT),
    ])
    for k, (name, text) in enumerate([("speakerBtn", "Buzzer"), ("vibrationBtn", "Vibration"),
                                      ("ledRightBtn", "Servo Lamp")]):
        x = 40 + k * 190
        devices.add(button(name, (x + 40, 48, 76, 76), checkable=True, dyn={"io": "lamp"}))
        devices.add(label(name + "Caption", (x, 126, 156, 34), text, role="caption",
                          align=CENTER))
    fields = []
    for k, (cap, name, width) in enumerate([("Year", "yearEdit", 100), ("Month", "monthEdit", 70),
                                            ("Day", "dayEdit", 70), ("Hour", "hourEdit", 70),
                                            ("Minute", "minuteEdit", 70),
                                            ("Second", "secondEdit", 70)]):
        row, col = k // 3, k % 3
        x, y = 20 + col * 150, 50 + row * 54
        fields.append(caption(name + "Caption", (x, y, 64, 44), cap))
        fields.append(edit(name, (x + 70, y, 74, 44), "", alignment=CENTER))
    maintenance = frame("settingFrame_2", (16, 198, 600, 281), [
        panel("timePanel", (0, 0, 600, 166), [
            title("timeTitle", (20, 6, 300, 36), "Set Date and Time")] + fields + [
            button("dateTimeEditBtn", (480, 50, 104, 98), "Set")]),
        panel("updatePanel", (0, 176, 600, 104), [
            title("updateTitle", (20, 4, 300, 36), "Software Update (Expert)"),
            button("updateDirBtn", (20, 44, 150, 52), "Select File"),
            label("updatePathLabel", (180, 44, 280, 52), "No file selected", role="value",
                  align=CENTER, wordWrap=True),
            button("updateOKBtn", (470, 44, 114, 52), "Update"),
        ]),
    ])
    clock = panel("clockPanel", (16, 491, 600, 204), [
        title("clockTitle", (20, 8, 300, 36), "Pendant Clock"),
        value("dateTimeEdit", (20, 56, 560, 64), "----.--.--   --:--:--"),
        picture("settingLogo", (200, 132, 200, 54), "%s/Main/logo.png" % IMG),
    ])
    as_rows = []
    for k, (cap, shown, editor) in enumerate([("Company", "companyEdit", "companyEditor"),
                                              ("E-mail", "emailEdit", "emailEditor"),
                                              ("Phone", "phoneEdit", "phoneEditor"),
                                              ("Web site", "siteEdit", "siteEditor")]):
        y = 76 + k * 48
        as_rows.append(caption(shown + "Caption", (6, y, 100, 42), cap))
        as_rows.append(label(shown, (112, y, 280, 42), "", role="value", align=CENTER,
                             styleSheet="font-size: 11pt;"))
        as_rows.append(edit(editor, (400, y, 212, 42)))
    after_sales = panel("asPanel", (632, 16, 632, 330), [
        title("asTitle", (20, 8, 300, 36), "After-Sales Service"),
        label("asStoredCaption", (112, 44, 280, 30), "Stored", role="caption", align=CENTER),
        label("asNewCaption", (400, 44, 212, 30), "New (tap to type)", role="caption",
              align=CENTER),
    ] + as_rows + [button("asInfoEditBtn", (452, 270, 160, 50), "Save")])
    history = panel("historyPanel", (632, 358, 632, 337), [
        title("historyTitle", (20, 8, 300, 36), "History"),
        button("historyClearBtn", (492, 6, 120, 48), "Clear"),
        W("QPlainTextEdit", "historyLine", (20, 62, 592, 259), props={"readOnly": True}),
    ])
    return page("settingPage", [devices, maintenance, clock, after_sales, history])


def status_pages():
    login = page("loginPage", [panel("loginInfoPanel", (600, 110, 560, 420), [
        picture("loginLogo", (180, 40, 200, 54), "%s/Main/logo.png" % IMG),
        label("loginInfoTitle", (20, 130, 520, 60), "Please log in", role="big", align=CENTER),
        label("loginInfoText", (40, 200, 480, 180),
              "Choose your level, enter your ID and password on the left, then press Login.\n\n"
              "Logging in is possible while the key switch is in teach mode.",
              role="hint", align=CENTER, wordWrap=True)])])
    error = page("errorPage", [W("QFrame", "errorPanel", (220, 150, 760, 380), dyn={
        "panel": True}, props={"styleSheet": "QFrame#errorPanel { border: 4px solid #C62828; }"},
        children=[
            label("errorTitleLbl", (20, 30, 720, 60), "Critical Controller Error", role="big",
                  align=CENTER, styleSheet="color: #C62828;"),
            label("errorTextLbl", (60, 110, 640, 220),
                  "The controller reported a critical error and the robot cannot be operated.\n\n"
                  "Read the error in the controller status box above, remove its cause and "
                  "restart the controller and the pendant.",
                  role="hint", align=CENTER, wordWrap=True, styleSheet="font-size: 15pt;")])])
    loading = page("loadingPage", [panel("loadingPanel", (347, 250, 500, 180), [
        label("loadingLbl", (20, 30, 460, 60), "Loading...", role="big", align=CENTER),
        label("loadingHint", (20, 100, 460, 50), "Please wait", role="hint", align=CENTER)])])
    return [login, error, loading]


def teaching_style():
    """Images of the jog panel and the teaching page's distinctive controls."""
    rules = []
    for axis in "XYZ":
        for side, suffix in (("High", "p"), ("Low", "m")):
            name, img = "tch%s%sBtn" % (axis, side), "%s/XYZ/%s%s" % (IMG, axis, suffix)
            rules.append("QPushButton#%s { background: transparent; border: none; image: url(%s.png); }"
                         % (name, img))
            rules.append("QPushButton#%s:pressed { image: url(%sClick.png); }" % (name, img))
            rules.append("QPushButton#%s:disabled { image: url(%sDisable.png); }" % (name, img))
    for axis in ("Rz", "Ry", "Rx"):
        for side, suffix, grey in (("High", "p", "GrayPlusBtn"), ("Low", "m", "GrayMinusBtn")):
            name, img = "tch%s%sBtn" % (axis, side), "%s/XYZ/%s%sBtn" % (IMG, axis, suffix)
            rules.append("QPushButton#%s { background: transparent; border: none; image: url(%s.png); }"
                         % (name, img))
            rules.append("QPushButton#%s:pressed { image: url(%sClick.png); }" % (name, img))
            rules.append("QPushButton#%s:disabled { image: url(%s/XYZ/%s.png); }" % (name, IMG, grey))
    joints = ", ".join("QPushButton#tchJ%d%sBtn" % (j, s) for j in range(1, 7) for s in ("High", "Low"))
    rules.append(joints + " { font-size: 22pt; }")
    for name, icon in (("tchMoveToHome", "homePostion"), ("tchMoveToEncReset", "encoderReset"),
                       ("tchMoveToHandAlign", "handAlignment")):
        img = "%s/Button_icon/button_icon_big_%s" % (IMG, icon)
        rules.append("QPushButton#%s { background-image: url(%s.png); background-repeat: no-repeat;"
                     " background-position: center top; padding-top: 6px; }" % (name, img))
        rules.append("QPushButton#%s:pressed { background-image: url(%s_click.png); }" % (name, img))
    for name, tab in (("tchSpdBtn", "speed"), ("tchPchBtn", "pitch")):
        img = "%s/Button_icon/button_tab_vertical_%s" % (IMG, tab)
        rules.append("QRadioButton#%s { spacing: 0; }" % name)
        rules.append("QRadioButton#%s::indicator { width: 112px; height: 48px; }" % name)
        rules.append("QRadioButton#%s::indicator:checked { image: url(%s_on.png); }" % (name, img))
        rules.append("QRadioButton#%s::indicator:unchecked { image: url(%s_off.png); }" % (name, img))
    rules += [
        "QPushButton#tchSpdMinusBtn, QPushButton#tchSpdPlusBtn { font-size: 24pt; padding: 0; }",
        "QSlider#tchPosSpd { min-height: 75px; max-height: 150px; background: #FFFFFF; }",
        "QSlider#tchPosSpd::groove:horizontal { height: 35px; background: #D6D6D6;"
        " border-radius: 6px; }",
        "QSlider#tchPosSpd::sub-page:horizontal { background: #78C3FF; border-radius: 6px; }",
        "QSlider#tchPosSpd::handle:horizontal { border-image: url(%s/Button_general/button_slider.png);"
        " width: 100px; height: 40px; margin: -3px 0; }" % IMG,
        "QSlider#tchPosSpd::handle:horizontal:pressed {"
        " border-image: url(%s/Button_general/button_slider_click.png); }" % IMG,
        "#tabWidget_3 QTabBar::tab { min-width: 116px; height: 48px; font-size: 14pt; }",
        "#IOTabWidget QTabBar::tab { width: 276px; height: 50px; font-size: 18pt; }",
        "QTreeWidget#treeWidget, QTreeWidget#treeWidget_2 { font-size: 15pt; border-radius: 5px; }",
        "QTreeWidget#treeWidget::item, QTreeWidget#treeWidget_2::item { height: 48px; }",
        "QTreeWidget#treeWidget QHeaderView::section, QTreeWidget#treeWidget_2 QHeaderView::section"
        " { font-size: 15pt; }",
        "QComboBox#tchFileShowOpt QAbstractItemView::item { min-height: 48px; }",
        "QLineEdit#tchFileNameEdit, QLineEdit#tchFilePosName { font-size: 15pt; }",
        "QPlainTextEdit#historyLine { background: #000000; color: #FFFFFF; font-size: 14pt; }",
    ]
    return "\n".join(rules) + "\n" + TOUCH_CHECK


MENU_STYLE = """
QToolBar#menu { background: #FFFFFF; border: none; spacing: 0; min-height: 89px; max-height: 89px; }
QToolBar#menu QToolButton { min-width: 86px; max-width: 86px; font-size: 14px; font-weight: bold;
    color: #000000; border: none; padding: 2px 0; }
QToolBar#menu QToolButton:checked { background: #3672D9; color: #FFFFFF; }
QToolBar#menu QToolButton:disabled { color: #B3B3B3; }
"""


def main_form(out_dir):
    pages = [main_page(), teaching_page(), io_page(), viewer_page(), setting_page()]
    pages += status_pages()
    names = [p.name for p in pages]
    page_list = stack("pageList", None, pages, current=0)
    central = W("QWidget", "centralwidget", children=[page_list], layout_fill=True)
    toolbar = W("QToolBar", "menu", props={"movable": False, "floatable": False,
                                           "iconSize": Size((48, 48)),
                                           "toolButtonStyle": Enum("Qt::ToolButtonTextUnderIcon")},
                attrs={"toolBarArea": Enum("TopToolBarArea"), "toolBarBreak": False},
                actions=["actionHome", "actionTeaching", "actionSetting"])
    icon = "%s/Button_icon/button_icon_menu_%%s.png" % IMG
    actions = [Action("actionHome", "Home", icon % "home"),
               Action("actionTeaching", "Teaching", icon % "teaching"),
               Action("actionSetting", "Setting", icon % "setting"),
               Action("actionLogin", "Login", icon % "home_login"),
               Action("actionHelp", "Help", icon % "home_help"),
               Action("actionTch", "Jog", icon % "teaching_jog"),
               Action("actionIO", "I/O", icon % "teaching_IO"),
               Action("actionViewer", "Viewer", icon % "teaching_viewer")]
    style = BASE + MENU_STYLE + teaching_style() + page_background(*names)
    top = W("QMainWindow", "MainWindow", (0, 0, 1280, 800), children=[central, toolbar], props={
        "windowTitle": "Teaching Pendant", "styleSheet": style})
    write(out_dir, "TP_9.ui", top, actions)


# ---- start-up, terminate, login ---------------------------------------------------------------

def init_form(out_dir):
    style = BASE + ("QDialog#initWindow { border-image: url(%s/Main/home_loading.png); }\n"
                    "QTextEdit#textEdit { background: transparent; border: none; color: #FFFFFF;"
                    " font-size: 16pt; font-weight: bold; padding: 10px; }\n" % IMG)
    top = W("QDialog", "initWindow", (0, 0, 1280, 800), props={
        "windowTitle": "VARO Wizard", "styleSheet": style}, children=[
        W("QTextEdit", "textEdit", (780, 100, 480, 260), props={"readOnly": True}),
    ])
    write(out_dir, "init.ui", top)


def terminate_form(out_dir):
    style = BASE + page_background("Terminate")
    top = W("QWidget", "Terminate", (0, 0, 1280, 800), props={
        "windowTitle": "Teaching Pendant", "styleSheet": style}, children=[
        panel("terminatePanel", (240, 180, 800, 400), [
            picture("terminateLogo", (300, 30, 200, 54), "%s/Main/logo.png" % IMG),
            label("terminateTitle", (20, 100, 760, 60), "The pendant program has ended",
                  role="big", align=CENTER),
            label("exceptionMessageLbl", (40, 170, 720, 120), "", align=CENTER, wordWrap=True,
                  styleSheet="font-size: 15pt; color: #C62828;"),
            label("terminateHint", (40, 290, 720, 40),
                  "Switch the pendant off and on again to restart it.", role="hint",
                  align=CENTER),
            button("terminateCloseBtn", (300, 334, 200, 54), "Close"),
        ]),
    ])
    write(out_dir, "Terminate.ui", top)


def login_form(out_dir):
    # Low enough to end above the keyboard that types into its fields, Login and Cancel included.
    top = dialog("Login", 446, 294, "Login", [
        picture("label", (133, 8, 180, 48), "%s/Main/logo.png" % IMG),
        radio("User_check", (24, 62, 130, 48), "User", checked=True),
        radio("Engineer_check", (154, 62, 150, 48), "Engineer"),
        radio("Expert_check", (312, 62, 120, 48), "Expert"),
        caption("IDCaption", (16, 118, 70, 50), "ID"),
        edit("ID_QLine", (96, 118, 330, 50)),
        caption("PWCaption", (16, 176, 70, 50), "PW"),
        edit("PW_QLine", (96, 176, 330, 50), echoMode=Enum("QLineEdit::Password")),
        button("Login_Button", (30, 234, 180, 54), "Login"),
        button("Login_Cancel", (236, 234, 180, 54), "Cancel"),
    ])
    write(out_dir, "Login.ui", top)


# ---- teaching dialogs -------------------------------------------------------------------------

def tool_setting_form(out_dir):
    kids = [label("TchToolNoLbl", (10, 6, 240, 34), "Tool 1 Offset", role="title",
                  align=CENTER)]
    for k, (cap, name) in enumerate([("X", "TchToolX"), ("Y", "TchToolY"), ("Z", "TchToolZ"),
                                     ("Rz", "TchToolRz"), ("Ry", "TchToolRy"),
                                     ("Rx", "TchToolRx")]):
        y = 42 + k * 37
        kids.append(caption(name + "Caption", (10, y, 50, 35), cap))
        kids.append(edit(name, (68, y, 180, 35), "0.0"))
    kids += [button("TchToolSetOK", (10, 264, 114, 50), "OK"),
             button("TchToolSetCancel", (136, 264, 114, 50), "Cancel")]
    top = dialog("Tool_Setting_Box", 260, 320, "Tool Offset", kids,
                 style="QLineEdit { font-size: 13pt; }")
    write(out_dir, "Tool_Setting_Box.ui", top)


def set_tool_form(out_dir):
    kids = [label("setToolTitle", (10, 4, 232, 30), "Choose Tool", role="title", align=CENTER)]
    for n in range(9):
        x, y = 8 + (n % 3) * 80, 38 + (n // 3) * 62
        kids.append(button("Sel_Tool_%d" % n, (x, y, 76, 56), "None" if n == 0 else str(n)))
    kids.append(button("CancelBtn", (8, 224, 236, 50), "Cancel"))
    write(out_dir, "setTool.ui", dialog("setTool", 252, 278, "Tool", kids))


def set_posture_form(out_dir):
    kids = [label("setPostureTitle", (10, 4, 229, 30), "Choose Posture", role="title",
                  align=CENTER)]
    for n in range(8):
        x, y = 8 + (n % 4) * 59, 38 + (n // 4) * 56
        kids.append(button("Sel_Posture_%d" % n, (x, y, 55, 50), str(n)))
    kids.append(button("CancelBtn", (8, 158, 233, 50), "Cancel"))
    write(out_dir, "setPosture.ui", dialog("setPosture", 249, 217, "Posture", kids))


def crossover_form(out_dir, file_name, with_use_cc):
    kids = [label("ccTitle", (16, 8, 489, 34), "Multi-turn (crossover counter)", role="title",
                  align=CENTER)]
    for j in range(1, 7):
        y = 46 + (j - 1) * 52
        kids.append(label("ccJointLbl%d" % j, (16, y, 70, 48), "J%d" % j, align=CENTER))
        for k, digit in enumerate(["F", "0", "1"]):
            kids.append(button("J%d_%s" % (j, digit), (96 + k * 110, y, 100, 48), digit,
                               checkable=True))
    side = []
    if with_use_cc:
        side.append(check("Tch_UseCC", (16, 364, 250, 56), "Use multi-turn", dyn={"touch": True}))
    kids += side + [button("OKBtn", (276, 364, 110, 56), "OK"),
                    button("CancelBtn", (396, 364, 110, 56), "Cancel")]
    name = os.path.splitext(file_name)[0]
    write(out_dir, file_name, dialog(name, 521, 430, "Multi-turn", kids,
                                     style="QPushButton { font-size: 16pt; }\n" + TOUCH_CHECK))


def add_target_form(out_dir):
    kids = [title("AT_Title", (20, 10, 374, 34), "Add Target"),
            label("AT_PosName", (20, 48, 374, 40), "", role="value", align=CENTER)]
    for k, (cap, name) in enumerate([("X", "AT_Target_X"), ("Y", "AT_Target_Y"),
                                     ("Z", "AT_Target_Z"), ("Rz", "AT_Target_Rz"),
                                     ("Ry", "AT_Target_Ry"), ("Rx", "AT_Target_Rx")]):
        y = 98 + k * 38
        kids.append(caption(name + "Caption", (16, y, 40, 34), cap))
        kids.append(value(name, (62, y, 130, 34), "0.000"))
    for j in range(1, 7):
        y = 98 + (j - 1) * 38
        kids.append(caption("AT_Target_J%dCaption" % j, (210, y, 40, 34), "J%d" % j))
        kids.append(value("AT_Target_J%d" % j, (256, y, 140, 34), "0.000"))
    type_box = frame("AT_TypeBox", (16, 336, 382, 96), [
        caption("AT_TypeCaption", (0, 0, 382, 30), "Target type", align=LEFT),
        radio("AT_Radiobtn_Pos", (0, 36, 180, 48), "Position", checked=True),
        radio("AT_Radiobtn_Jnt", (190, 36, 180, 48), "Joint")])
    path_box = frame("AT_PathBox", (16, 436, 382, 96), [
        caption("AT_PathCaption", (0, 0, 382, 30), "Path", align=LEFT),
        radio("AT_Radiobtn_Linear", (0, 36, 180, 48), "Linear"),
        radio("AT_Radiobtn_PTP", (190, 36, 180, 48), "PTP", checked=True)])
    kids += [type_box, path_box,
             button("AT_Btn_OK", (16, 548, 182, 56), "OK"),
             button("AT_Btn_Cancel", (216, 548, 182, 56), "Cancel")]
    style = ("QPushButton#AT_Btn_OK, QPushButton#AT_Btn_Cancel { background: #203864;"
             " color: #FFFFFF; font-size: 20pt; border-radius: 5px; }\n"
             "QPushButton#AT_Btn_OK:pressed, QPushButton#AT_Btn_Cancel:pressed {"
             " background: #4472C4; }\n"
             "QRadioButton { min-height: 48px; }\n"
             "QRadioButton::indicator { width: 25px; height: 25px; }\n"
             "QRadioButton:hover { background: #4472C4; color: #FFFFFF; }\n"
             "QLabel[role=\"value\"] { font-size: 12pt; }\n")
    write(out_dir, "Add_Target.ui", dialog("Add_Target", 414, 620, "Add Target", kids, style))


# ---- input pads -------------------------------------------------------------------------------

def keypad_form(out_dir):
    # The caption names the field the keys type into (the keypad never covers that field).
    kids = [label("inputFieldCaption", (16, 4, 448, 32), "", role="caption", align=LEFT),
            edit("q_lineEdit", (16, 36, 448, 48), "", alignment=RIGHT, readOnly=True)]
    grid = [["7", "8", "9"], ["4", "5", "6"], ["1", "2", "3"], ["pm", "0", "dot"]]
    for r, row in enumerate(grid):
        for c, key in enumerate(row):
            name = {"pm": "pm_pushButton", "dot": "dot_pushButton"}.get(key,
                                                                        "num_pushButton_" + key)
            text = {"pm": "+/-", "dot": "."}.get(key, key)
            kids.append(button(name, (16 + c * 100, 90 + r * 86, 92, 78), text))
    kids += [button("del_pushButton", (332, 90, 132, 78), "Back"),
             button("clear_pushButton", (332, 176, 132, 78), "Clear"),
             button("cancel_pushButton", (332, 262, 132, 78), "Cancel"),
             button("enter_pushButton", (332, 348, 132, 78), "Enter")]
    style = ("QPushButton { font-size: 22pt; }\n"
             "QPushButton#del_pushButton, QPushButton#clear_pushButton,"
             " QPushButton#cancel_pushButton, QPushButton#enter_pushButton { font-size: 16pt; }\n"
             "QPushButton#enter_pushButton { background: #203864; }\n"
             "QLineEdit#q_lineEdit { font-size: 24pt; }\n")
    write(out_dir, "keypad.ui", dialog("KeyPad", 480, 440, "Keypad", kids, style))


ROWS = ["1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"]


def keyboard_keys(top, left=15, key=90, gap=8, enter=True, esc=True, ok_cancel=False, high=68):
    """The common keys of the three keyboards, their rows starting at y = top."""
    pitch = key + gap
    kids = []
    for r, row in enumerate(ROWS):
        indent = left + [0, 0, pitch // 2, pitch][r]
        y = top + r * (high + gap)
        for c, ch in enumerate(row):
            kids.append(button("keyboard_pushButton_" + ch, (indent + c * pitch, y, key, high), ch))
    y_bs = top
    kids.append(button("keyboard_pushButton_bs", (left + 10 * pitch, y_bs, key + 10, high),
                       "Back"))
    y3 = top + 3 * (high + gap)
    kids.append(button("keyboard_pushButton_dot", (left + 8 * pitch, y3, key, high), "."))
    kids.append(button("keyboard_pushButton_comma", (left + 9 * pitch, y3, key, high), ","))
    y4 = top + 4 * (high + gap)
    kids.append(button("keyboard_pushButton_caps", (left, y4, 150, high), "Caps",
                       checkable=True))
    kids.append(button("keyboard_pushButton_symbols", (left + 158, y4, 150, high), "!?@#$",
                       checkable=True))
    kids.append(button("keyboard_pushButton_space", (left + 316, y4, 390, high), "Space"))
    if enter:
        kids.append(button("keyboard_pushButton_enter", (left + 714, y4, 180, high), "Enter"))
    if esc:
        kids.append(button("keyboard_pushButton_ESC", (left + 902, y4, 178, high), "ESC"))
    return kids


KEYBOARD_STYLE = ("QPushButton { font-size: 20pt; }\n"
                  "QPushButton#keyboard_pushButton_caps, QPushButton#keyboard_pushButton_caps:checked"
                  " { background: #3672DF; color: #FFFFFF; border: 3px solid #2E5599;"
                  " font-size: 23pt; }\n"
                  "QPushButton#keyboard_pushButton_caps:checked { background: #203864; }\n"
                  "QPushButton#keyboard_pushButton_symbols:checked { background: #203864;"
                  " color: #FFFFFF; }\n")


def keyboard_forms(out_dir):
    # The main window places this keyboard at (35, 390); 410 pixels high it ends at the
    # screen's bottom edge. Both keyboards name the field they type into above their keys.
    kids = [label("inputFieldCaption", (15, 6, 1080, 32), "", role="caption", align=LEFT)]
    kids += keyboard_keys(42, high=64)
    write(out_dir, "keyboard.ui", dialog("Keyboard", 1110, 410, "Keyboard", kids,
                                         KEYBOARD_STYLE))
    kids = [label("inputFieldCaption", (20, 4, 1080, 30), "", role="caption", align=LEFT),
            edit("keyboard_qline", (20, 36, 1080, 50), "", readOnly=True)]
    kids += keyboard_keys(94, left=20, high=64)
    write(out_dir, "keyboard_qline.ui", dialog("Keyboard_qline", 1120, 450, "Keyboard",
                                               kids, KEYBOARD_STYLE))
    kids = [title("memoKeyboardTitle", (20, 6, 400, 36), "Memo"),
            W("QPlainTextEdit", "memoEdit", (20, 44, 970, 180), props={"readOnly": True})]
    keys = keyboard_keys(236, left=20, key=80, gap=8, esc=False)
    for k in keys:  # the memo keyboard is narrower: no ESC, OK and Cancel on their own row
        if k.name == "keyboard_pushButton_enter":
            k.geom = (20 + 696, k.geom[1], 274, 68)
        if k.name == "keyboard_pushButton_space":
            k.geom = (k.geom[0], k.geom[1], 370, 68)
        if k.name == "keyboard_pushButton_bs":
            k.geom = (20 + 10 * 88, k.geom[1], 90, 68)
    keys += [button("keyboard_pushButton_OK", (550, 624, 210, 76), "OK"),
             button("keyboard_pushButton_Cancel", (780, 624, 210, 76), "Cancel")]
    write(out_dir, "keyboard_memo.ui", dialog("Memo_Keyboard", 1010, 720, "Keyboard - Memo",
                                              kids + keys, KEYBOARD_STYLE))


# ---- help, encoder reset ----------------------------------------------------------------------

HELP_GROUPS = [
    ("Getting started", ["Welcome", "Screen layout", "Safety"]),
    ("Home", ["Main page", "Memo and status", "Login"]),
    ("Teaching", ["Teaching page", "Jog panel", "Teach files", "Jog tabs", "Tool offset",
                  "I/O: digital", "I/O: arm", "Viewer"]),
    ("Settings", ["Settings page"]),
    ("Records", ["Events page", "Changes dialog"]),
    ("License", ["Licenses"]),
]

# The last page: the licences.
HELP_ALL_PAGES = 19

HELP_TEXT = {
    2: ("Welcome", "This pendant moves the robot by hand, teaches positions into the teach data "
        "of robot programs, and shows the controller's state.\n\nUse the table of contents on "
        "the left, or the arrows below, to read this guide. Every page of the pendant is "
        "described with a picture.\n\nThe ? button at the top right of every page opens this "
        "guide at that page."),
    3: ("Screen layout", "Top menu: Home, Teaching and Setting, then the status label, the "
        "controller status box and its reset button.\n\nLeft toolbar: the entries of the "
        "current menu (Login, Help and Events at Home; Jog, I/O and Viewer in Teaching).\n\n"
        "The rest of the screen shows the page you chose."),
    4: ("Safety", "Keep the enabling switch released unless you intend to move the robot.\n\n"
        "Jog and move buttons act only while you hold them: releasing a button stops the "
        "robot. Motion buttons are covered while the servo is off.\n\nIn an emergency press "
        "the emergency stop button."),
}

# Pages with a picture of the pendant: (picture, title, what the picture shows, how to use it).
HELP_PAGES = {
    5: ("mainPage1.png", "Main page",
        "Robot: the model the controller reports, its axes, serial number and software "
        "versions.\n\nOperator: who is logged in and at which level.\n\nPendant: the board's "
        "temperature, CPU and memory (not measured on a desktop).",
        "Open it with Home. The robot panel fills in once the controller answers; an empty "
        "panel means the pendant has no status from the controller yet: look at the "
        "controller status box at the top.\n\nThe Logout entry on the left ends your session; "
        "motion then needs a new login."),
    6: ("mainPage2.png", "Memo and status",
        "The robot panel shows a picture of the model family (here a SCARA).\n\nMemo: a note "
        "kept on the pendant for the next shift.\n\nStatus label (top): the last message of "
        "the pendant; the box beside it the controller's status code.",
        "Tap the memo to write in it with the on-screen keyboard; Clear empties it.\n\nWhen "
        "the controller status box shows an error code, read its text, remove the cause and "
        "press RST beside it to reset the controller."),
    7: ("login.png", "Login",
        "The login page: the level (User, Engineer, Expert) and the password field.\n\nThe "
        "key switch on the controller must be in TEACH to log in.",
        "Choose your level, tap the password field, type the password on the keyboard and "
        "press Login.\n\nTurning the key switch to AUTO logs you out: the pendant says so and "
        "motion stops being offered until you log in again in TEACH."),
    8: ("tchPage1.png", "Teaching page",
        "Left: the open teach file, the chosen variable and its target (X, Y, Z in mm; Rz, "
        "Ry, Rx in degrees; posture and multi-turn), the tool, and the target list.\n\nRight: "
        "the current position, the jog tabs, speed and the move buttons.",
        "Pick a variable, jog or move the robot to the place it should hold, then press "
        "Replace: the current position goes into the variable and the file is saved to the "
        "controller.\n\nAdd Target puts the variable into the target list for a path check."),
    9: ("tchPage2.png", "Jog panel",
        "XYZ tab: +/- buttons move the tool along X, Y and Z and turn it about Rz, Ry and "
        "Rx.\n\nSpeed or Step below: continuous jog at the chosen speed in %, or one step of "
        "the chosen pitch per press.",
        "Hold a jog button to move; release it to stop. Start slowly: set a low speed before "
        "you jog near parts or people.\n\nNear a singular point or a limit the robot slows "
        "down and the pendant sounds an alert: jog away from it."),
    10: ("tchFile.png", "Teach files",
         "Programs lists the robot programs on the controller; Positions the variables of the "
         "open teach file with their type, time of the last change and coordinates.",
         "Choose a program and press Open Teach File: the pendant copies its teach file from "
         "the controller.\n\nIn Positions, tap a variable to choose it; double tap to open it "
         "as the target. Type in the search field to find a variable by name."),
    11: ("tchTab.png", "Jog tabs",
         "Joint tab: J1 to J6 one by one.\n\nReference tab: the home position, the encoder "
         "reset position and the hand alignment pose.\n\nOutput tab: switches the outputs "
         "while you teach.",
         "Reference moves are held like jogs: tap a button once to arm it, then press and hold "
         "it; the robot moves until it arrives or you release the button.\n\nUse the Joint tab "
         "to leave a singular point or a joint limit."),
    12: ("toolOffset.png", "Tool offset",
         "The offset of the chosen tool from the robot's flange: X, Y, Z in mm and Rz, Ry, "
         "Rx in degrees.",
         "Open it from the Tool field of the teaching page. Tap a field to type its value on "
         "the keypad, then press OK: the controller takes the new offset. Cancel keeps the old "
         "one.\n\nPositions are taught with the tool in use: changing an offset moves every "
         "taught target of that tool."),
    13: ("IOPage1.png", "I/O: digital",
         "Digital inputs DI 1 to 16 (a lit lamp is an input that is on) and outputs DO 1 to "
         "16, with the connector's pins on the right.",
         "Tap an output's switch to turn it on or off; the lamp follows once the controller "
         "has switched it. Extended Output shows the outputs 17 to 32 where the controller has "
         "them.\n\nOutputs can move grippers and tools: check the cell before you switch."),
    14: ("IOPage2.png", "I/O: arm",
         "The inputs and outputs at the robot arm's connector (the tool flange), as lamps and "
         "switches.",
         "Use them to test a gripper or a sensor on the arm. The inputs refresh every second; "
         "an output switched here stays on until it is switched off or the program changes "
         "it."),
    15: ("viewerPage.png", "Viewer",
         "Every variable of the open teach file as a table: name, description, type, time of "
         "the last change, coordinates, posture and multi-turn.",
         "Scroll with the finger. Edit opens the chosen variable on the teaching page. Changes "
         "shows the kept versions of the file (see the Changes dialog page)."),
    16: ("settingPage.png", "Settings page",
         "Device test (buzzer, vibration, servo lamp), the pendant's date and time, the "
         "software update, the pendant clock, the after-sales contact and the history of "
         "operations.",
         "Hold a device button to test it. Type the date and time and press Set to set the "
         "pendant's and the controller's clocks.\n\nSoftware update (Expert): Select File on "
         "the USB stick, then Update; the pendant restarts with the new version."),
    17: ("eventsPage.png", "Events page",
         "The active alarms on top (red while one lasts), the events newest first with their "
         "duration, the count per code, and the chosen event's details and help.",
         "Open it with Events on the Home toolbar. The page follows the controller while it is "
         "shown. Filter by kind and time range; tap an event to see when, where and who, and "
         "what to do. Details shows a refused motion's request. Export to USB writes the range "
         "to a stick."),
    18: ("changesDialog.png", "Changes dialog",
         "Every kept version of a teach file, newest first: when, who, what (Replace, Restore, "
         "changed outside), and for the chosen one each changed field as Old and New.",
         "Open it with Changes on the teaching page or the viewer. Choose a version and press "
         "Restore to put its Old values back (after a Yes); the file is saved to the "
         "controller again. A copy changed behind the pendant's back is shown when the file "
         "opens."),
}

HELP_PICTURES = {1: "help_home.png"}
HELP_PICTURES.update({n: v[0] for n, v in HELP_PAGES.items()})
HELP_PICTURES[HELP_ALL_PAGES] = "license.png"

HELP_TEXT_STYLE = "font-size: 13pt; font-weight: normal; color: #202020;"


def help_picture(n, geom):
    return W("QLabel", "helpLabel%d" % n, geom, props={
        "scaledContents": True, "alignment": CENTER,
        "pixmap": Pixmap("%s/Help/%s" % (IMG, HELP_PICTURES[n]))})


def help_form(out_dir):
    pages = []
    for n in range(1, HELP_ALL_PAGES):
        if n in HELP_TEXT:
            head, body = HELP_TEXT[n]
            kids = [label("helpPageTitle%d" % n, (40, 30, 860, 60), head, role="big", align=LEFT),
                    label("helpPageText%d" % n, (40, 110, 860, 500), body, wordWrap=True,
                          alignment=Set("Qt::AlignLeft|Qt::AlignTop"),
                          styleSheet="font-size: 16pt; font-weight: normal;")]
        elif n in HELP_PAGES:
            # The picture with what it shows beside it and how to use it below.
            _, head, seen, use = HELP_PAGES[n]
            kids = [help_picture(n, (10, 10, 560, 350)),
                    label("helpPageTitle%d" % n, (585, 10, 325, 44), head, role="title",
                          align=LEFT),
                    label("helpPageText%d" % n, (585, 60, 325, 300), seen, wordWrap=True,
                          alignment=Set("Qt::AlignLeft|Qt::AlignTop"), styleSheet=HELP_TEXT_STYLE),
                    label("helpPageSteps%d" % n, (10, 372, 900, 228), use, wordWrap=True,
                          alignment=Set("Qt::AlignLeft|Qt::AlignTop"), styleSheet=HELP_TEXT_STYLE)]
        else:
            kids = [help_picture(n, (0, 0, 920, 610))]
        pages.append(page("userGuidePage%d" % n, kids))
    pages.append(page("licensePage%d" % HELP_ALL_PAGES, [help_picture(HELP_ALL_PAGES, (0, 0, 920, 610))]))
    style = BASE + page_background("Help") + (
        "QWidget#helpPagePanel { background: #FFFFFF; border: 2px solid #2E5599; }\n"
        "QTreeWidget#userGuideTreeView { font-size: 15pt; background: #FFFFFF; }\n"
        "QTreeWidget#userGuideTreeView::item { height: 40px; }\n"
        "QTreeWidget#userGuideTreeView QHeaderView::section { font-size: 15pt; background: #FFFFFF;"
        " color: #2E5599; border: none; border-bottom: 2px solid #2E5599; }\n"
        "QLabel#helpNowPage, QLabel#helpAllPage, QLabel#helpSlash { font-size: 20pt; }\n")
    top = W("QWidget", "Help", (0, 0, 1280, 800), props={
        "windowTitle": "Help", "styleSheet": style}, children=[
        picture("helpLogo", (20, 14, 200, 54), "%s/Main/logo.png" % IMG),
        label("helpTitle", (240, 14, 400, 54), "User Guide", role="big", align=LEFT),
        button("helpCloseBtn", (1100, 12, 160, 60), "Close"),
        W("QTreeWidget", "userGuideTreeView", (20, 86, 300, 694), columns=["Contents"],
          tree=HELP_GROUPS),
        W("QFrame", "helpPagePanel", (336, 86, 924, 614), children=[
            stack("helpPageList", (2, 2, 920, 610), pages)]),
        button("helpBeforeBtn", (336, 712, 200, 68), "<  Previous"),
        label("helpNowPage", (640, 712, 80, 68), "1", align=RIGHT),
        label("helpSlash", (720, 712, 40, 68), "/", align=CENTER),
        label("helpAllPage", (760, 712, 80, 68), str(HELP_ALL_PAGES), align=LEFT),
        button("helpAfterBtn", (1060, 712, 200, 68), "Next  >"),
    ])
    write(out_dir, "Help.ui", top)


def encoder_resetter_form(out_dir):
    steps = [
        label("encStep1Lbl", (20, 8, 900, 36), "1. Choose the joints whose encoders to reset",
              role="title", align=LEFT),
    ]
    for j in range(1, 9):
        steps.append(button("targetJ%dBtn" % j, (20 + (j - 1) * 104, 52, 96, 64), "J%d" % j,
                            checkable=True))
    steps += [
        button("targetOKBtn", (880, 52, 180, 64), "Start", enabled=False),
        label("encStep1Hint", (20, 124, 1040, 50),
              "The servo is switched off and the encoders of the chosen joints are reset.",
              role="hint", align=LEFT),
        label("svoffLbl", (20, 184, 600, 34), "", align=LEFT),
        label("encStep3Lbl", (20, 228, 1040, 36),
              "2. Encoders reset. Switch the servo ON at the pendant now.", role="title",
              align=LEFT),
        label("encStep3Hint", (20, 268, 1040, 90),
              "The wizard waits until the controller reports the servo on, checks it and "
              "switches the servo off again.", role="hint", align=LEFT, wordWrap=True),
        label("svonLbl", (20, 374, 600, 34), "", align=LEFT),
        label("svoffLbl2", (20, 414, 600, 34), "", align=LEFT),
        label("encStep5Lbl", (20, 458, 1040, 36),
              "3. Move each chosen joint to its alignment label, then confirm.", role="title",
              align=LEFT),
        button("adjustOKBtn", (20, 502, 260, 60), "Adjusted"),
        label("resultLbl", (20, 580, 1040, 40), "", align=LEFT),
        label("resultLbl2", (20, 624, 1040, 40), "", align=LEFT),
    ]
    style = BASE + DIALOG + (
        "QDialog#encoder_resetter { border-image: url(%s/Main/TP_GUI_BG.png); }\n"
        "QFrame#frame { background: rgba(255, 255, 255, 235); border: 2px solid #2E5599;"
        " border-radius: 10px; }\n" % IMG)
    top = W("QDialog", "encoder_resetter", (0, 0, 1280, 800), props={
        "windowTitle": "Encoder Resetter", "styleSheet": style}, children=[
        picture("encLogo", (40, 24, 200, 54), "%s/Main/logo.png" % IMG),
        label("encTitle", (260, 24, 800, 54), "Encoder Reset Wizard", role="big", align=LEFT),
        W("QFrame", "frame", (100, 96, 1080, 181), children=steps),
    ])
    write(out_dir, "encoder_resetter.ui", top)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "_uiFiles")
    os.makedirs(out_dir, exist_ok=True)
    main_form(out_dir)
    init_form(out_dir)
    terminate_form(out_dir)
    login_form(out_dir)
    tool_setting_form(out_dir)
    set_tool_form(out_dir)
    set_posture_form(out_dir)
    crossover_form(out_dir, "setCrossoverCounter.ui", True)
    crossover_form(out_dir, "setCrossoverCounter_View.ui", False)
    add_target_form(out_dir)
    help_form(out_dir)
    keypad_form(out_dir)
    keyboard_forms(out_dir)
    encoder_resetter_form(out_dir)
    print("make_forms: wrote the forms into %s" % os.path.normpath(out_dir))


if __name__ == "__main__":
    main()
