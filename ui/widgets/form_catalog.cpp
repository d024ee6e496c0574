/*
 * Builds a fixed table that gives, for each .ui form, a Qt class for the form and the names and
 * classes of the widgets required in it. build_catalog assembles it from one list per form, filled
 * through add and add_range; form_catalog builds it once and find_form_spec searches it by file
 * name. No form is opened here. The names are plain strings that the compiler cannot check against
 * the forms, so renaming a widget in a form needs the same change here.
 */
#include "ui/widgets/form_catalog.h"

#include <QStringList>
#include <initializer_list>

namespace pendant::ui {
namespace {

using Widgets = std::vector<RequiredWidget>;

// Qt class names used as the required kind. kPage is plain QWidget and serves for stack pages as
// well as containers such as centralwidget. Classes needed in few places, such as QSlider, are
// written out where they are used.
constexpr const char* kButton = "QPushButton";
constexpr const char* kLabel = "QLabel";
constexpr const char* kLine = "QLineEdit";
constexpr const char* kRadio = "QRadioButton";
constexpr const char* kCheck = "QCheckBox";
constexpr const char* kStack = "QStackedWidget";
constexpr const char* kPage = "QWidget";
constexpr const char* kTable = "QTableWidget";
constexpr const char* kTree = "QTreeWidget";
constexpr const char* kAction = "QAction";

// Appends in the given order and does not look for repeats, so a name listed twice stays in the
// list twice.
void add(Widgets& out, const char* kind, std::initializer_list<const char*> names) {
    for (const char* name : names) out.push_back({QString::fromLatin1(name), kind});
}

// `pattern` with %1 replaced by first..last, e.g. ("DI%1Btn", 1, 16).
void add_range(Widgets& out, const char* kind, const char* pattern, int first, int last) {
    // Both ends are included, and first > last adds nothing. Numbers are written without leading
    // zeros. A digit directly after %1 in the pattern would be read as part of the marker.
    for (int n = first; n <= last; ++n) out.push_back({QString::fromLatin1(pattern).arg(n), kind});
}

// The 42 keys that the three keyboard forms share: 10 digits, 26 letters and 6 others. Enter, ESC,
// OK and Cancel are left to the callers, because the forms differ in them.
void add_common_keys(Widgets& out) {
    add_range(out, kButton, "keyboard_pushButton_%1", 0, 9);
    // Letter keys are named in lower case only; no separate names exist for capitals.
    for (char c = 'a'; c <= 'z'; ++c) {
        out.push_back({QStringLiteral("keyboard_pushButton_") + QLatin1Char(c), kButton});
    }
    add(out, kButton,
        {"keyboard_pushButton_dot", "keyboard_pushButton_comma", "keyboard_pushButton_space", "keyboard_pushButton_bs",
         "keyboard_pushButton_caps", "keyboard_pushButton_symbols"});
}

// Gives 20 buttons: three for each of six joints, from J1_F, J1_0, J1_1 to J6_1, plus OK and
// Cancel. F, 0 and 1 are the same digits that multiturn_digits accepts.
void add_crossover_buttons(Widgets& out) {
    for (int j = 1; j <= 6; ++j) {
        for (const char* digit : {"F", "0", "1"}) {
            out.push_back({QStringLiteral("J%1_%2").arg(j).arg(QLatin1String(digit)), kButton});
        }
    }
    add(out, kButton, {"OKBtn", "CancelBtn"});
}

// Lists the widgets of all pages of the main window together. They belong to one form, so a name
// has to be unique across the pages, not just within its own page.
Widgets main_window() {
    Widgets w;
    add(w, kAction,
        {"actionHome", "actionTeaching", "actionSetting", "actionLogin", "actionHelp", "actionTch", "actionIO",
         "actionViewer"});
    add(w, "QToolBar", {"menu"});
    add(w, kPage,
        {"centralwidget", "mainPage", "teachingPage", "IOPage", "viewerPage", "settingPage", "loginPage", "errorPage",
         "loadingPage"});
    add(w, kStack, {"pageList"});
    // Main page: model display, login state, pendant state, memo.
    add(w, kStack, {"modelWidget"});
    // The pages that go with modelWidget, one per model display, with NonePage among them.
    add(w, kPage,
        {"VaroPage", "ScaraPage", "DeltaPage", "LinearPage", "TQWPage", "CorvanePage", "MVYPage", "NonePage"});
    // Names are copied letter for letter, uneven spellings and numbers included. Tidying one here
    // alone would make it stand for an object the form does not have.
    add(w, kLabel, {"varoModelName", "varoImage",         "scaraModelName", "scaraImage",    "deltaModelName",
                    "deltaImage",    "linearModelName_2", "linearImage",    "TQWModelName",  "TQWImage",
                    "CorvaneName",   "CorvaneImage",      "MVYName",        "MVYImage",      "linearModelName_4",
                    "axisNum",       "modeName",          "accountLabel2",  "versionNumber", "MCSVersion",
                    "HWVersion",     "serialNum",         "TempertureStat", "CPUStat",       "MemoryStat"});
    add(w, kButton, {"tempTeachModeBtn", "tempAutoModeBtn", "memoClearBtn", "historyClearBtn"});
    add(w, "QPlainTextEdit", {"memoEdit", "historyLine"});
    // Teaching page: teach file side.
    add(w, kTree, {"treeWidget", "treeWidget_2"});
    add(w, kButton,
        {"tchFileSelectBtn", "tchNameEditBtn", "tchNameEditBtn_2", "tchPosSelectBtn", "tchPosEditBtn",
         "tchPosReplaceBtn", "tchAddTarget"});
    add(w, kRadio,
        {"tchAdvanceModeBtn", "tchNormalModeBtn", "tchReplaceCurrentCoord_1", "tchReplaceCurrentCoord_2",
         "tchReplaceCurrentCoord_3", "tchReplaceCurrentCoord_4", "tchPchBtn", "tchSpdBtn", "tchPTPBtn", "tchLnrBtn",
         "tchPTPBtn_2", "tchLnrBtn_2"});
    // The coordinates run X, Y, Z, Rz, Ry, Rx, the order pose_of expects, with Rz before Rx.
    add(w, kLine,
        {"tchFileNameEdit", "tchFilePosName", "Tch_Target_X", "Tch_Target_Y", "Tch_Target_Z", "Tch_Target_Rz",
         "Tch_Target_Ry", "Tch_Target_Rx", "Tch_Target_Posture_1", "Tch_Target_Mt_1", "Tch_Select_Tool"});
    add_range(w, kLine, "Tch_Target_J%1", 1, 6);
    add(w, "QComboBox", {"tchFileShowOpt"});
    add(w, kTable, {"tchFileTblWgt", "tchRecordTable"});
    add(w, kLabel, {"label_27", "label_29", "tchPchValue", "tchSpdUnitLbl"});
    add(w, kButton, {"tchSpdMinusBtn", "tchSpdPlusBtn"});
    add(w, "QTabWidget", {"tabWidget_3"});
    add(w, kStack, {"tchPosBox", "tchCurPosBox", "tchTargetPosBox", "tchRightBox", "Tch_IO_Control"});
    add(w, kPage,
        {"tchFilePage", "page", "tchPosPage", "tchReplacePage", "tchCurXYPage", "tchCurJntPage", "tchTargetXYPage",
         "tchTargetJntPage", "tchRbMotionPage", "tchDOPage1", "tchDOPage2", "tchDOPage3", "tchDOPage4", "tchAOPage1"});
    add(w, "QSlider", {"tchPosSpd"});
    // Teaching page: current position, jog panel, motion, target record list, outputs.
    add(w, kLabel,
        {"Tch_Cur_X", "Tch_Cur_Y", "Tch_Cur_Z", "Tch_Cur_RZ", "Tch_Cur_RY", "Tch_Cur_RX", "Tch_Cur_Posture",
         "Tch_Cur_Mt"});
    // The current joints are labels, while the target joints Tch_Target_J1 to J6 above are line
    // edits. The kinds must not be swapped when one list is copied from the other.
    add_range(w, kLabel, "Tch_Cur_J%1", 1, 6);
    add(w, kButton,
        {"tchXHighBtn", "tchXLowBtn", "tchYHighBtn", "tchYLowBtn", "tchZHighBtn", "tchZLowBtn", "tchRzHighBtn",
         "tchRzLowBtn", "tchRyHighBtn", "tchRyLowBtn", "tchRxHighBtn", "tchRxLowBtn"});
    // With the twelve buttons above, each Cartesian axis and each joint has a High and a Low
    // button, 24 in all.
    add_range(w, kButton, "tchJ%1HighBtn", 1, 6);
    add_range(w, kButton, "tchJ%1LowBtn", 1, 6);
    add(w, kLabel,
        {"tchRzPicture", "tchRyPicture", "tchRxPicture", "tchJntPicture", "tchXYdisableLbl", "tchJntdisableLbl",
         "tchMoveTodisableLbl", "tchPathCheckdisableLbl"});
    add(w, kButton,
        {"tchMoveToHome", "tchMoveToHandAlign", "tchMoveToEncReset", "tchMoveToBtn", "tchMoveBackToBtn",
         "tchRunTarget_Cycle", "tchRunTarget_Step", "tchRemoveTarget", "tchUpTarget", "tchDownTarget",
         "tchRecordClrBtn", "tchGrprOutBtn_Up", "tchGrprOutBtn_Down"});
    add(w, kCheck, {"Tch_UseCC"});
    // Outputs on this page are check boxes, whereas the I/O page lists DO1Btn to DO32Btn and
    // AO1Btn to AO4Btn as push buttons. The counts, 32 and 4, agree, so a change in number
    // concerns both places.
    add_range(w, kCheck, "tchOutBtn_%1", 1, 32);
    add_range(w, kCheck, "tchAOutBtn_%1", 1, 4);
    // I/O page.
    add_range(w, kButton, "DI%1Btn", 1, 16);
    add_range(w, kButton, "AI%1Btn", 1, 8);
    add_range(w, kButton, "DO%1Btn", 1, 32);
    add_range(w, kButton, "AO%1Btn", 1, 4);
    add(w, kStack, {"DOStackedWidget"});
    // Two pages share the 32 DO buttons, as their names say; a larger DO range above would need a
    // look at this split too.
    add(w, kPage, {"DO1to16Widget", "DO17to32Widget"});
    add(w, kButton, {"DOExtendOutputPushBtn"});
    add(w, kLabel, {"DIOImgLbl"});
    add(w, kTable, {"DITable", "DOTable_1"});
    // Viewer page. The viewer shows the open file's name in its own field: one widget cannot
    // stand on two pages, and tchFileNameEdit stays on the teaching page.
    add(w, kTable, {"tchFileTblWgt_View"});
    add(w, kButton, {"viewerEditBtn"});
    add(w, kStack, {"viewBox"});
    add(w, kPage, {"view"});
    add(w, kLine, {"viewerFileNameEdit"});
    // Settings page.
    add(w, kButton,
        {"speakerBtn", "vibrationBtn", "ledRightBtn", "dateTimeEditBtn", "asInfoEditBtn", "updateDirBtn",
         "updateOKBtn"});
    // Beware of the endings: companyEdit and dateTimeEdit are labels, while companyEditor is a
    // line edit. The ending does not settle the kind, since yearEdit and its neighbours in the
    // next list are line edits as well.
    add(w, kLabel, {"dateTimeEdit", "companyEdit", "emailEdit", "phoneEdit", "siteEdit", "updatePathLabel"});
    add(w, kLine,
        {"yearEdit", "monthEdit", "dayEdit", "hourEdit", "minuteEdit", "secondEdit", "companyEditor", "emailEditor",
         "phoneEditor", "siteEditor"});
    add(w, "QFrame", {"settingFrame_2"});
    return w;
}

Widgets help() {
    Widgets w;
    add(w, kStack, {"helpPageList"});
    // Eighteen guide pages and the licence page make 19 pages for helpPageList.
    add_range(w, kPage, "userGuidePage%1", 1, 18);
    add(w, kPage, {"licensePage19"});
    add(w, kTree, {"userGuideTreeView"});
    add(w, kButton, {"helpBeforeBtn", "helpAfterBtn", "helpCloseBtn"});
    add(w, kLabel, {"helpNowPage", "helpAllPage", "helpLogo", "helpLabel1"});
    // Together with helpLabel1 above this requires labels 1 and 5 to 19; numbers 2 to 4 are not
    // asked for. The texts and steps below stop at 18, so number 19 has a label only.
    add_range(w, kLabel, "helpLabel%1", 5, 19);
    // The pictured pages' explanations beside and below their pictures.
    add_range(w, kLabel, "helpPageText%1", 5, 18);
    add_range(w, kLabel, "helpPageSteps%1", 5, 18);
    return w;
}

Widgets keypad() {
    Widgets w;
    add(w, kLine, {"q_lineEdit"});
    // show_field_caption looks for exactly this name and quietly does nothing when it is absent,
    // so listing it here makes the label a requirement of the form.
    add(w, kLabel, {"inputFieldCaption"});  // names the field the keys type into
    add_range(w, kButton, "num_pushButton_%1", 0, 9);
    add(w, kButton,
        {"dot_pushButton", "del_pushButton", "clear_pushButton", "pm_pushButton", "enter_pushButton",
         "cancel_pushButton"});
    return w;
}

// `own_line` is the form's own text widget, and null means it has none; `own_line_kind` is then
// not read and may be null too. The names in `extra` are all listed as push buttons.
Widgets keyboard(const char* own_line_kind, const char* own_line, std::initializer_list<const char*> extra) {
    Widgets w;
    if (own_line != nullptr) add(w, own_line_kind, {own_line});
    add_common_keys(w);
    add(w, kButton, extra);
    return w;
}

// Yields 20 entries, or 21 with the check box.
Widgets crossover(bool with_use_cc) {
    Widgets w;
    add_crossover_buttons(w);
    if (with_use_cc) add(w, kCheck, {"Tch_UseCC"});
    return w;
}

// The order of the forms is also the order in which find_form_spec searches. The inner blocks let
// each form use a fresh list named `w`, so entries cannot carry over from one form to the next.
std::vector<FormSpec> build_catalog() {
    std::vector<FormSpec> forms;
    forms.push_back({QStringLiteral("TP_9.ui"), "QMainWindow", main_window()});
    forms.push_back({QStringLiteral("init.ui"), "QDialog", {{QStringLiteral("textEdit"), "QTextEdit"}}});
    forms.push_back(
        {QStringLiteral("Terminate.ui"),
         "QWidget",
         {{QStringLiteral("exceptionMessageLbl"), kLabel}, {QStringLiteral("terminateCloseBtn"), kButton}}});
    {
        Widgets w;
        add(w, kRadio, {"User_check", "Engineer_check", "Expert_check"});
        add(w, kLine, {"ID_QLine", "PW_QLine"});
        add(w, kButton, {"Login_Button", "Login_Cancel"});
        add(w, kLabel, {"label"});
        forms.push_back({QStringLiteral("Login.ui"), "QDialog", w});
    }
    {
        Widgets w;
        add(w, kLabel, {"TchToolNoLbl"});
        add(w, kLine, {"TchToolX", "TchToolY", "TchToolZ", "TchToolRz", "TchToolRy", "TchToolRx"});
        add(w, kButton, {"TchToolSetOK", "TchToolSetCancel"});
        forms.push_back({QStringLiteral("Tool_Setting_Box.ui"), "QDialog", w});
    }
    {
        Widgets w;
        // Nine tool buttons, counted from 0 to 8; the posture form below has eight, from 0 to 7.
        add_range(w, kButton, "Sel_Tool_%1", 0, 8);
        add(w, kButton, {"CancelBtn"});
        forms.push_back({QStringLiteral("setTool.ui"), "QDialog", w});
    }
    {
        Widgets w;
        add_range(w, kButton, "Sel_Posture_%1", 0, 7);
        add(w, kButton, {"CancelBtn"});
        forms.push_back({QStringLiteral("setPosture.ui"), "QDialog", w});
    }
    // Both forms share the digit buttons and differ only in Tch_UseCC. That name also occurs in
    // TP_9.ui, which is no clash because each form has its own list.
    forms.push_back({QStringLiteral("setCrossoverCounter.ui"), "QDialog", crossover(true)});
    forms.push_back({QStringLiteral("setCrossoverCounter_View.ui"), "QDialog", crossover(false)});
    {
        Widgets w;
        add(w, kLabel,
            {"AT_PosName", "AT_Target_X", "AT_Target_Y", "AT_Target_Z", "AT_Target_Rz", "AT_Target_Ry",
             "AT_Target_Rx"});
        add_range(w, kLabel, "AT_Target_J%1", 1, 6);
        add(w, kRadio, {"AT_Radiobtn_Pos", "AT_Radiobtn_Jnt", "AT_Radiobtn_Linear", "AT_Radiobtn_PTP"});
        add(w, kButton, {"AT_Btn_OK", "AT_Btn_Cancel"});
        forms.push_back({QStringLiteral("Add_Target.ui"), "QDialog", w});
    }
    forms.push_back({QStringLiteral("Help.ui"), "QWidget", help()});
    forms.push_back({QStringLiteral("keypad.ui"), "QDialog", keypad()});
    {
        // The two keyboards that fill a field name it above their keys.
        Widgets typing = keyboard(nullptr, nullptr, {"keyboard_pushButton_enter", "keyboard_pushButton_ESC"});
        // Added here because keyboard() leaves the caption out: the memo keyboard also comes from
        // that function and does not require one.
        add(typing, kLabel, {"inputFieldCaption"});
        forms.push_back({QStringLiteral("keyboard.ui"), "QDialog", typing});
        Widgets line = keyboard(kLine, "keyboard_qline", {"keyboard_pushButton_enter", "keyboard_pushButton_ESC"});
        add(line, kLabel, {"inputFieldCaption"});
        forms.push_back({QStringLiteral("keyboard_qline.ui"), "QDialog", line});
    }
    // The memo keyboard closes with OK or Cancel in place of ESC and keeps its enter key. Its text
    // widget is a QPlainTextEdit, not the QLineEdit of keyboard_qline.ui.
    forms.push_back({QStringLiteral("keyboard_memo.ui"), "QDialog",
                     keyboard("QPlainTextEdit", "memoEdit",
                              {"keyboard_pushButton_enter", "keyboard_pushButton_OK", "keyboard_pushButton_Cancel"})});
    {
        Widgets w;
        add(w, "QFrame", {"frame"});
        // Eight joint buttons here, not the six used for joints in the other forms.
        add_range(w, kButton, "targetJ%1Btn", 1, 8);
        add(w, kButton, {"targetOKBtn", "adjustOKBtn", "encCloseBtn"});
        add(w, kLabel, {"svoffLbl", "svonLbl", "svoffLbl2", "resultLbl", "resultLbl2"});
        forms.push_back({QStringLiteral("encoder_resetter.ui"), "QDialog", w});
    }
    return forms;
}

}  // namespace

// The table is built on the first call, and C++ makes that initialisation safe when threads race
// for it. It is const and lives until the program ends, so references and pointers into it stay
// valid.
const std::vector<FormSpec>& form_catalog() {
    static const std::vector<FormSpec> catalog = build_catalog();
    return catalog;
}

// Compares the whole name, case included: "keypad.ui" is found, while "Keypad.ui" or a path ending
// in keypad.ui gives nullptr. Callers must handle nullptr for a form that is not listed. The
// pointer refers into the shared table and must not be deleted.
const FormSpec* find_form_spec(const QString& file) {
    for (const FormSpec& spec : form_catalog()) {
        if (spec.file == file) return &spec;
    }
    return nullptr;
}

}  // namespace pendant::ui
