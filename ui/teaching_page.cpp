// TeachingPage: construction, set-up, signal wiring, file choice mode and selection.
#include "ui/teaching_page.h"

#include "common/app_log.h"
#include "ui/mainwindow.h"
#include "ui/teach_panel.h"
#include "ui/teach_panel_link.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace pendant {

namespace {

// Runs a handler; an error ends only that handler and is logged with its name.
template <class F>
auto guarded(const char* place, F handler) {
    // Qt does not support exceptions leaving a slot, so they are stopped here. `place` is kept as
    // a bare pointer and must outlive the connection, which the string literals passed below do.
    return [place, handler]() {
        try {
            handler();
        } catch (const std::exception& e) {
            LOG_WARNING("TeachingPage::{}: {}", place, e.what());
        }
    };
}

// These must match the object names in the form. connect_signals looks up each one as a QLineEdit,
// so a field renamed in the form has to be renamed here too.
constexpr const char* kTargetFields[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",  "Tch_Target_Rz",
                                         "Tch_Target_Ry", "Tch_Target_Rx", "Tch_Target_J1", "Tch_Target_J2",
                                         "Tch_Target_J3", "Tch_Target_J4", "Tch_Target_J5", "Tch_Target_J6"};

// The order matters: Teach_FileShowOpt_changed receives only the position in the list, so "Index"
// is 0 and "Date Time" is 3.
const char* const kShowOptions[] = {"Index", "Name", "Data Type", "Date Time"};

}  // namespace

// The window is the QObject parent and so deletes this page. The two root items belong to their
// trees, so they must not be deleted here or used after the trees are gone.
TeachingPage::TeachingPage(MainWindow& window, TeachPanel& panel, JogPanelLink& jog)
    : QObject(&window), window_(window), panel_(panel), jog_(jog) {
    table_ = window_.widget<QTableWidget>(QStringLiteral("tchFileTblWgt"));
    tree_ = window_.widget<QTreeWidget>(QStringLiteral("treeWidget"));
    tree2_ = window_.widget<QTreeWidget>(QStringLiteral("treeWidget_2"));
    Tch_item = tree_->invisibleRootItem();
    Tch_item_2 = tree2_->invisibleRootItem();
}

TeachingPage::~TeachingPage() = default;

// Puts the widgets into their starting state and connects the signals last, so that changes made
// here do not run the handlers. Call it once: a second run would double the connections and create
// another message box.
void TeachingPage::setup() {
    DispTchFileTblWgt();
    DispTchFileTblWgt_whitescreen();

    for (QTreeWidget* tree : {tree_, tree2_}) {
        tree->setColumnCount(2);
        tree->setHeaderLabels({QStringLiteral("No"), QStringLiteral("File_Name")});
        tree->setStyleSheet(QStringLiteral(
            "QTreeWidget { font-family: \"esamanru\"; font-size: 20px; border-radius: 5px; }"
            "QHeaderView::section { font-family: \"esamanru\"; font-weight: bold; font-size: 20px; }"));
    }

    table_->setDragEnabled(false);
    auto* show_opt = window_.widget<QComboBox>(QStringLiteral("tchFileShowOpt"));
    // A styled delegate lets style sheets reach the entries of the drop-down list. The combo box
    // does not take ownership of a delegate, so it is also given as the parent to get it deleted.
    show_opt->setItemDelegate(new QStyledItemDelegate(show_opt));
    // A list with fewer than four entries is rebuilt whole rather than topped up, which keeps the
    // positions in step with kShowOptions. A form that already brings four or more keeps its own.
    // Adding the first entry changes the current index, which is harmless only because the handler
    // is not connected yet.
    if (show_opt->count() < 4) {
        show_opt->clear();
        for (const char* option : kShowOptions) show_opt->addItem(QLatin1String(option));
    }

    // Comes after DispTchFileTblWgt_whitescreen() and replaces the page chosen there, so set-up
    // ends on "page" whatever the mode is.
    window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->setCurrentWidget(window_.widget<QWidget>(QStringLiteral("page")));
    window_.widget<QRadioButton>(QStringLiteral("tchReplaceCurrentCoord_2"))->setChecked(true);
    window_.widget<QRadioButton>(QStringLiteral("tchReplaceCurrentCoord_4"))->setChecked(true);
    window_.widget<QRadioButton>(QStringLiteral("tchPTPBtn"))->setChecked(true);
    window_.widget<QRadioButton>(QStringLiteral("tchPTPBtn_2"))->setChecked(true);
    // A disabled radio button takes no taps, so these two cannot be chosen until code enables
    // them.
    window_.widget<QRadioButton>(QStringLiteral("tchLnrBtn"))->setEnabled(false);
    window_.widget<QRadioButton>(QStringLiteral("tchLnrBtn_2"))->setEnabled(false);

    // Made once and owned by the window, so later uses can share it.
    msg_box_file_ = new QMessageBox(&window_);
    msg_box_file_->setObjectName(QStringLiteral("MsgBoxFile"));
    // Replaces the whole set of window flags. Without a frame there is no title bar to close the
    // box with, which leaves the OK button as the visible way out.
    msg_box_file_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    msg_box_file_->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    // QMessageBox creates its labels itself, so their alignment is set through the qproperty-
    // entry of the style sheet.
    msg_box_file_->setStyleSheet(QStringLiteral(
        "QMessageBox { background: #CCE1F1; }"
        "QLabel { font-family: \"esamanru\"; font-weight: bold; font-size: 24px; qproperty-alignment: AlignCenter; }"
        "QPushButton { background: #203864; color: #FFFFFF; border-radius: 20px; min-width: 160px; min-height: 48px; "
        "font-family: \"esamanru\"; font-weight: bold; font-size: 20px; }"));

    connect_signals();
}

// Ties each widget to its handler through guarded(). Passing `this` as the context makes Qt drop
// the connections when the page is destroyed, so the captured pointer is not used afterwards.
void TeachingPage::connect_signals() {
    // Looking widgets up as QAbstractButton lets the same helper serve push buttons and radio
    // buttons.
    const auto button = [this](const char* name) { return window_.widget<QAbstractButton>(QLatin1String(name)); };
    connect(button("tchFileSelectBtn"), &QAbstractButton::clicked, this, guarded("Teach_file_select", [this] { Teach_file_select(); }));
    connect(button("tchAdvanceModeBtn"), &QAbstractButton::clicked, this, guarded("tchAdvanceMode", [this] { tchAdvanceMode(); }));
    connect(button("tchNormalModeBtn"), &QAbstractButton::clicked, this, guarded("tchNormalMode", [this] { tchNormalMode(); }));
    connect(tree_, &QTreeWidget::clicked, this, guarded("Teach_FileNameSel", [this] { Teach_FileNameSel(); }));
    connect(tree2_, &QTreeWidget::clicked, this, guarded("Teach_FileNameSel_2", [this] { Teach_FileNameSel_2(); }));
    connect(button("tchNameEditBtn"), &QAbstractButton::clicked, this,
            guarded("Teach_FileNameClicked", [this] { Teach_FileNameClicked(); }));
    connect(button("tchNameEditBtn_2"), &QAbstractButton::clicked, this,
            guarded("Teach_FileNameClicked_2", [this] { Teach_FileNameClicked_2(); }));
    connect(button("tchPosSelectBtn"), &QAbstractButton::clicked, this,
            guarded("Teach_position_select", [this] { Teach_position_select(); }));
    auto* show_opt = window_.widget<QComboBox>(QStringLiteral("tchFileShowOpt"));
    // In Qt 5 this signal has an int and a QString overload, so the wanted one is named. The
    // callable from guarded() takes no arguments, so an outer lambda receives the index, wraps the
    // call and runs it at once. The cellClicked connection below does the same.
    connect(show_opt, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { guarded("Teach_FileShowOpt_changed", [this, index] { Teach_FileShowOpt_changed(index); })(); });
    connect(table_, &QTableWidget::cellClicked, this, [this](int r, int c) {
        guarded("Teach_PositionNameClicked", [this, r, c] { Teach_PositionNameClicked(r, c); })();
    });
    // A double click first sends cellClicked for its first tap, so Teach_PositionNameClicked has
    // already run when this handler starts. The edit button reaches the same handler without that
    // step.
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            guarded("Teach_PositionNameDoubleClicked", [this] { Teach_PositionNameDoubleClicked(); }));
    connect(button("tchPosEditBtn"), &QAbstractButton::clicked, this,
            guarded("Teach_PositionNameDoubleClicked", [this] { Teach_PositionNameDoubleClicked(); }));
    connect(button("tchPosReplaceBtn"), &QAbstractButton::clicked, this, guarded("Replace_select", [this] { Replace_select(); }));
    // Uses pressed, so the target is added when the finger goes down, not when it lifts.
    connect(button("tchAddTarget"), &QAbstractButton::pressed, this, guarded("Teach_add_target", [this] { Teach_add_target(); }));
    // clicked comes from a tap and not from setChecked, so the choices made in setup() or by other
    // code do not run these handlers. Tapping a button that is already checked does.
    for (const char* name : {"tchReplaceCurrentCoord_1", "tchReplaceCurrentCoord_2"}) {
        connect(button(name), &QAbstractButton::clicked, this,
                guarded("Teach_coordinate_changed", [this] { Teach_coordinate_changed(false); }));
    }
    for (const char* name : {"tchReplaceCurrentCoord_3", "tchReplaceCurrentCoord_4"}) {
        connect(button(name), &QAbstractButton::clicked, this,
                guarded("Teach_coordinate_changed_2", [this] { Teach_coordinate_changed_2(); }));
    }
    // Unlike clicked, currentChanged also fires when code switches the tab. The flag is true here
    // and false for the radio buttons, which lets the shared handler tell the two sources apart.
    connect(window_.widget<QTabWidget>(QStringLiteral("tabWidget_3")), &QTabWidget::currentChanged, this,
            guarded("Teach_coordinate_changed", [this] { Teach_coordinate_changed(true); }));
    // textEdited reports typing only. Filling a field with setText does not run
    // Teach_change_title.
    for (const char* name : kTargetFields) {
        connect(window_.widget<QLineEdit>(QLatin1String(name)), &QLineEdit::textEdited, this,
                guarded("Teach_change_title", [this] { Teach_change_title(); }));
    }
}

// Stores the mode in the window as well as switching the page, because other code, such as
// DispTchFileTblWgt_whitescreen(), reads it from there.
void TeachingPage::tchNormalMode() {
    window_.mode = QStringLiteral("normal");
    window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->setCurrentWidget(window_.widget<QWidget>(QStringLiteral("page")));
}

void TeachingPage::tchAdvanceMode() {
    window_.mode = QStringLiteral("advanced");
    window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))
        ->setCurrentWidget(window_.widget<QWidget>(QStringLiteral("tchPosPage")));
}

void TeachingPage::DispTchFileTblWgt_whitescreen() {
    const bool advanced = window_.mode == QLatin1String("advanced");
    window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))
        ->setCurrentWidget(window_.widget<QWidget>(advanced ? QStringLiteral("page") : QStringLiteral("tchPosPage")));
}

// A tap in the tree only enables the button; the chosen file is acted on when that button is
// clicked, in Teach_FileNameClicked.
void TeachingPage::Teach_FileNameSel() { window_.widget<QPushButton>(QStringLiteral("tchNameEditBtn"))->setEnabled(true); }

void TeachingPage::Teach_FileNameSel_2() {
    window_.widget<QPushButton>(QStringLiteral("tchNameEditBtn_2"))->setEnabled(true);
}

// The visible page decides where the new target comes from: page 0 opens a dialog, page 3 takes
// the entry fields, and other pages do nothing. Pages are told apart by position here, not by
// name, so reordering them in the form would change what the button does.
void TeachingPage::Teach_add_target() {
    const int place = window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->currentIndex();
    if (place == 0) {
        jog_.open_add_target_dialog();
    } else if (place == 3) {
        jog_.add_target_fields();
    }
}

}  // namespace pendant
