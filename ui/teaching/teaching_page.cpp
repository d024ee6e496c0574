// TeachingPage: construction, set-up, signal wiring, file choice mode and selection.
#include "ui/teaching/teaching_page.h"

#include "ui/teaching/teach_restore.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teach_panel.h"
#include "ui/widgets/message_box.h"
#include "ui/teaching/teach_panel_link.h"
#include "ui/teaching/speed_steps.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace pendant {

namespace {

// The order matters: the combo box reports a choice by its position, so 0 is Index and 3 is Date
// Time when Teach_FileShowOpt_changed receives it.
const char* const kShowOptions[] = {"Index", "Name", "Data Type", "Date Time"};

}  // namespace

TeachingPageWidgets TeachingPageWidgets::look_up(const WindowFrame& window) {
    TeachingPageWidgets w;
// Shortens each line below to the member alone, with window and w filled in. It is undefined after
// the last use so the name does not reach the rest of the file.
#define PENDANT_LOOK_UP(member) PENDANT_LOOK_UP_WIDGET(window, w, member)
    PENDANT_LOOK_UP(treeWidget);
    PENDANT_LOOK_UP(treeWidget_2);
    PENDANT_LOOK_UP(tchFileTblWgt);
    PENDANT_LOOK_UP(tchFileShowOpt);
    PENDANT_LOOK_UP(pageList);
    PENDANT_LOOK_UP(loadingPage);
    PENDANT_LOOK_UP(teachingPage);
    PENDANT_LOOK_UP(actionViewer);
    PENDANT_LOOK_UP(tchPosBox);
    PENDANT_LOOK_UP(page);
    PENDANT_LOOK_UP(tchPosPage);
    PENDANT_LOOK_UP(tchFilePage);
    PENDANT_LOOK_UP(tchReplacePage);
    PENDANT_LOOK_UP(tchRightBox);
    PENDANT_LOOK_UP(tchRbMotionPage);
    PENDANT_LOOK_UP(tchTargetPosBox);
    PENDANT_LOOK_UP(tchTargetXYPage);
    PENDANT_LOOK_UP(tchTargetJntPage);
    PENDANT_LOOK_UP(tchCurPosBox);
    PENDANT_LOOK_UP(tchCurXYPage);
    PENDANT_LOOK_UP(tchCurJntPage);
    PENDANT_LOOK_UP(tabWidget_3);
    PENDANT_LOOK_UP(tchFileSelectBtn);
    PENDANT_LOOK_UP(tchAdvanceModeBtn);
    PENDANT_LOOK_UP(tchNormalModeBtn);
    PENDANT_LOOK_UP(tchNameEditBtn);
    PENDANT_LOOK_UP(tchNameEditBtn_2);
    PENDANT_LOOK_UP(tchPosSelectBtn);
    PENDANT_LOOK_UP(tchPosEditBtn);
    PENDANT_LOOK_UP(tchPosReplaceBtn);
    PENDANT_LOOK_UP(tchAddTarget);
    PENDANT_LOOK_UP(tchReplaceCurrentCoord_1);
    PENDANT_LOOK_UP(tchReplaceCurrentCoord_2);
    PENDANT_LOOK_UP(tchReplaceCurrentCoord_3);
    PENDANT_LOOK_UP(tchReplaceCurrentCoord_4);
    PENDANT_LOOK_UP(tchPTPBtn);
    PENDANT_LOOK_UP(tchPTPBtn_2);
    PENDANT_LOOK_UP(tchLnrBtn);
    PENDANT_LOOK_UP(tchLnrBtn_2);
    PENDANT_LOOK_UP(tchPchBtn);
    PENDANT_LOOK_UP(tchSpdBtn);
    PENDANT_LOOK_UP(tchPosSpd);
    PENDANT_LOOK_UP(tchPchValue);
    PENDANT_LOOK_UP(tchFilePosName);
    PENDANT_LOOK_UP(tchFileNameEdit);
    PENDANT_LOOK_UP(label_27);
    PENDANT_LOOK_UP(label_29);
    PENDANT_LOOK_UP(Tch_Select_Tool);
    PENDANT_LOOK_UP(Tch_Target_X);
    PENDANT_LOOK_UP(Tch_Target_Y);
    PENDANT_LOOK_UP(Tch_Target_Z);
    PENDANT_LOOK_UP(Tch_Target_Rz);
    PENDANT_LOOK_UP(Tch_Target_Ry);
    PENDANT_LOOK_UP(Tch_Target_Rx);
    PENDANT_LOOK_UP(Tch_Target_Posture_1);
    PENDANT_LOOK_UP(Tch_Target_Mt_1);
    PENDANT_LOOK_UP(Tch_Target_J1);
    PENDANT_LOOK_UP(Tch_Target_J2);
    PENDANT_LOOK_UP(Tch_Target_J3);
    PENDANT_LOOK_UP(Tch_Target_J4);
    PENDANT_LOOK_UP(Tch_Target_J5);
    PENDANT_LOOK_UP(Tch_Target_J6);
#undef PENDANT_LOOK_UP
    return w;
}

// Only finds the widgets and root items; signals stay unconnected until setup() runs. The window
// is the QObject parent and deletes the page, while panel and jog are held by reference and must
// outlive it.
TeachingPage::TeachingPage(WindowFrame& window, TeachPanel& panel, JogPanelLink& jog)
    : QObject(&window), window_(window), panel_(panel), jog_(jog), ui_(TeachingPageWidgets::look_up(window)) {
    // Top-level rows of a tree are children of its invisible root item. The tree owns that item,
    // so these pointers are valid only as long as the tree.
    Tch_item = ui_.treeWidget->invisibleRootItem();
    Tch_item_2 = ui_.treeWidget_2->invisibleRootItem();
}

TeachingPage::~TeachingPage() = default;

// Meant to run once after construction: a second call would add another box and another Changes
// button, and connect the signals again, so one click would run its handler twice.
void TeachingPage::setup() {
    DispTchFileTblWgt();
    DispTchFileTblWgt_whitescreen();

    for (QTreeWidget* tree : {ui_.treeWidget, ui_.treeWidget_2}) {
        tree->setColumnCount(2);
        tree->setHeaderLabels({QStringLiteral("No"), QStringLiteral("File_Name")});
        tree->setStyleSheet(
            QStringLiteral("QTreeWidget { font-family: \"esamanru\"; font-size: 20px; border-radius: 5px; }"
                           "QHeaderView::section { font-family: \"esamanru\"; font-weight: bold; font-size: 20px; }"));
    }

    ui_.tchFileTblWgt->setDragEnabled(false);
    // The list is matched by position, so its order must follow what wire_speed_steps expects. The
    // minus and plus buttons and the unit label are not in ui_ and are looked up by name here.
    wire_speed_steps({ui_.tchPosSpd, window_.widget<QPushButton>(QStringLiteral("tchSpdMinusBtn")),
                      window_.widget<QPushButton>(QStringLiteral("tchSpdPlusBtn")),
                      window_.widget<QLabel>(QStringLiteral("tchSpdUnitLbl")), ui_.tchPchBtn,
                      ui_.tchReplaceCurrentCoord_2});
    QComboBox* show_opt = ui_.tchFileShowOpt;
    // With this delegate the drop-down list follows item rules from style sheets, which the
    // default combo box delegate does not. The combo box is its parent and deletes it.
    show_opt->setItemDelegate(new QStyledItemDelegate(show_opt));
    // A list with fewer than four entries is emptied and filled anew: two entries from the form
    // become these four, not six. A list of four or more stays as it is.
    if (show_opt->count() < 4) {
        show_opt->clear();
        for (const char* option : kShowOptions) show_opt->addItem(QLatin1String(option));
    }

    ui_.tchPosBox->setCurrentWidget(ui_.page);
    // setChecked does not emit clicked, so these starting choices do not run the coordinate
    // handlers.
    ui_.tchReplaceCurrentCoord_2->setChecked(true);
    ui_.tchReplaceCurrentCoord_4->setChecked(true);
    ui_.tchPTPBtn->setChecked(true);
    ui_.tchPTPBtn_2->setChecked(true);
    ui_.tchLnrBtn->setEnabled(false);
    ui_.tchLnrBtn_2->setEnabled(false);

    msg_box_file_ = new ui::PendantBox(ui::BoxLook::File, &window_);
    msg_box_file_->setObjectName(QStringLiteral("MsgBoxFile"));
    msg_box_file_->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);

    // Beside Replace, in the gap the form leaves between the tool field and the button: the
    // operator who just taught a position finds the way back next to it.
    add_changes_button(window_, ui_.tchReplacePage, QRect(288, 280, 104, 56), "tchChangesBtn",
                       [this] { return getfname; });

    // Comes last so that the page change and the filling of the combo box above do not run
    // handlers during set-up.
    connect_signals();
}

void TeachingPage::connect_signals() {
    connect(ui_.tchFileSelectBtn, &QAbstractButton::clicked, this,
            guarded("Teach_file_select", [this] { Teach_file_select(); }));
    connect(ui_.tchAdvanceModeBtn, &QAbstractButton::clicked, this,
            guarded("tchAdvanceMode", [this] { tchAdvanceMode(); }));
    connect(ui_.tchNormalModeBtn, &QAbstractButton::clicked, this,
            guarded("tchNormalMode", [this] { tchNormalMode(); }));
    // Listens to the page change itself, not to the two mode buttons, so the buttons also follow
    // when other code switches the page.
    connect(ui_.tchPosBox, &QStackedWidget::currentChanged, this,
            guarded("place_mode_buttons", [this] { place_mode_buttons(); }));
    connect(ui_.treeWidget, &QTreeWidget::clicked, this, guarded("Teach_FileNameSel", [this] { Teach_FileNameSel(); }));
    connect(ui_.treeWidget_2, &QTreeWidget::clicked, this,
            guarded("Teach_FileNameSel_2", [this] { Teach_FileNameSel_2(); }));
    connect(ui_.tchNameEditBtn, &QAbstractButton::clicked, this,
            guarded("Teach_FileNameClicked", [this] { Teach_FileNameClicked(); }));
    connect(ui_.tchNameEditBtn_2, &QAbstractButton::clicked, this,
            guarded("Teach_FileNameClicked_2", [this] { Teach_FileNameClicked_2(); }));
    connect(ui_.tchPosSelectBtn, &QAbstractButton::clicked, this,
            guarded("Teach_position_select", [this] { Teach_position_select(); }));
    // The index is needed by the handler, so the guard is built inside the lambda at each signal.
    // The handlers without arguments can be wrapped once, as Qt drops signal arguments a slot does
    // not take.
    connect(ui_.tchFileShowOpt, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        guarded("Teach_FileShowOpt_changed", [this, index] { Teach_FileShowOpt_changed(index); })();
    });
    connect(ui_.tchFileTblWgt, &QTableWidget::cellClicked, this, [this](int r, int c) {
        guarded("Teach_PositionNameClicked", [this, r, c] { Teach_PositionNameClicked(r, c); })();
    });
    // The first click of a double click also emits cellClicked, so Teach_PositionNameClicked has
    // already run for that cell. The edit button below leads to the same handler.
    connect(ui_.tchFileTblWgt, &QTableWidget::cellDoubleClicked, this,
            guarded("Teach_PositionNameDoubleClicked", [this] { Teach_PositionNameDoubleClicked(); }));
    connect(ui_.tchPosEditBtn, &QAbstractButton::clicked, this,
            guarded("Teach_PositionNameDoubleClicked", [this] { Teach_PositionNameDoubleClicked(); }));
    connect(ui_.tchPosReplaceBtn, &QAbstractButton::clicked, this,
            guarded("Replace_select", [this] { Replace_select(); }));
    // Uses pressed, not clicked: the target is added when the button goes down, without waiting
    // for the release.
    connect(ui_.tchAddTarget, &QAbstractButton::pressed, this,
            guarded("Teach_add_target", [this] { Teach_add_target(); }));
    // Both buttons pass false, while the tab change below passes true to the same handler, which
    // lets it tell the two sources apart.
    for (QAbstractButton* button : {ui_.tchReplaceCurrentCoord_1, ui_.tchReplaceCurrentCoord_2}) {
        connect(button, &QAbstractButton::clicked, this,
                guarded("Teach_coordinate_changed", [this] { Teach_coordinate_changed(false); }));
    }
    for (QAbstractButton* button : {ui_.tchReplaceCurrentCoord_3, ui_.tchReplaceCurrentCoord_4}) {
        connect(button, &QAbstractButton::clicked, this,
                guarded("Teach_coordinate_changed_2", [this] { Teach_coordinate_changed_2(); }));
    }
    connect(ui_.tabWidget_3, &QTabWidget::currentChanged, this,
            guarded("Teach_coordinate_changed", [this] { Teach_coordinate_changed(true); }));
    // textEdited fires only for the operator's typing. Values the program writes with setText do
    // not run Teach_change_title.
    for (const auto& fields : {ui_.cartesian_target_fields(), ui_.joint_target_fields()}) {
        for (QLineEdit* field : fields) {
            connect(field, &QLineEdit::textEdited, this,
                    guarded("Teach_change_title", [this] { Teach_change_title(); }));
        }
    }
}

void TeachingPage::place_mode_buttons() {
    // Both pages of the program list offer the two mode buttons (the form puts them on one):
    // they move to the page shown, at the same place, so the operator can always switch back.
    QWidget* shown = ui_.tchPosBox->currentWidget();
    // On other pages the buttons stay with the parent they had, and move once one of these two
    // pages is shown again.
    if (shown != ui_.page && shown != ui_.tchPosPage) return;
    for (QWidget* button :
         {static_cast<QWidget*>(ui_.tchAdvanceModeBtn), static_cast<QWidget*>(ui_.tchNormalModeBtn)}) {
        if (button->parentWidget() == shown) continue;
        // Read before setParent, which moves a widget to the top left corner of its new parent.
        const QRect place = button->geometry();
        button->setParent(shown);
        button->setGeometry(place);
        // setParent also hides the widget, so it must be shown again; raise puts it above the
        // widgets already on that page.
        button->show();
        button->raise();
    }
}

void TeachingPage::tchNormalMode() {
    // The mode outlives the page change: DispTchFileTblWgt_whitescreen reads it later to choose
    // the page to return to.
    window_.mode = QStringLiteral("normal");
    ui_.tchPosBox->setCurrentWidget(ui_.page);
}

void TeachingPage::tchAdvanceMode() {
    window_.mode = QStringLiteral("advanced");
    ui_.tchPosBox->setCurrentWidget(ui_.tchPosPage);
}

void TeachingPage::DispTchFileTblWgt_whitescreen() {
    // Only the exact text "advanced" selects tchPosPage; an empty or other mode gives the normal
    // page.
    const bool advanced = window_.mode == QLatin1String("advanced");
    ui_.tchPosBox->setCurrentWidget(advanced ? ui_.tchPosPage : ui_.page);
}

// A click in the tree unlocks the button whose own click runs Teach_FileNameClicked, so the name
// is taken only when the button is pressed.
void TeachingPage::Teach_FileNameSel() { ui_.tchNameEditBtn->setEnabled(true); }

void TeachingPage::Teach_FileNameSel_2() { ui_.tchNameEditBtn_2->setEnabled(true); }

void TeachingPage::Teach_add_target() {
    // 0 and 3 are positions in tchPosBox, so reordering its pages in the form changes what this
    // button does. At 1, 2 or -1 (no page) the press does nothing.
    const int place = ui_.tchPosBox->currentIndex();
    if (place == 0) {
        jog_.open_add_target_dialog();
    } else if (place == 3) {
        jog_.add_target_fields();
    }
}

}  // namespace pendant
