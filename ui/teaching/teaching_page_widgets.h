// The main form's widgets the teaching page and the teach panel work with, each looked up once
// by name and kind when they are wired, so a missing one fails there naming it. GUI thread only.
#pragma once

#include <array>
#include <type_traits>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;

// Sets `widgets.member` to the widget of the window's form whose object name is the member's
// name and whose kind is the member's; throws ui::FormError naming it when there is none.
#define PENDANT_LOOK_UP_WIDGET(window, widgets, member) \
    ((widgets).member = (window).widget<std::remove_pointer_t<decltype((widgets).member)>>(QStringLiteral(#member)))

namespace pendant {

class WindowFrame;

// The teaching page's widgets; members carry the form's object names.
struct TeachingPageWidgets {
    // Throws ui::FormError naming the first widget that is missing or of another kind.
    [[nodiscard]] static TeachingPageWidgets look_up(const WindowFrame& window);

    // The program lists and the position table.
    QTreeWidget* treeWidget = nullptr;
    QTreeWidget* treeWidget_2 = nullptr;
    QTableWidget* tchFileTblWgt = nullptr;
    QComboBox* tchFileShowOpt = nullptr;

    // The window's page stack and the pages the opening passes through.
    QStackedWidget* pageList = nullptr;
    QWidget* loadingPage = nullptr;
    QWidget* teachingPage = nullptr;
    QAction* actionViewer = nullptr;

    // The page's stacks and their pages.
    QStackedWidget* tchPosBox = nullptr;
    QWidget* page = nullptr;
    QWidget* tchPosPage = nullptr;
    QWidget* tchFilePage = nullptr;
    QWidget* tchReplacePage = nullptr;
    QStackedWidget* tchRightBox = nullptr;
    QWidget* tchRbMotionPage = nullptr;
    QStackedWidget* tchTargetPosBox = nullptr;
    QWidget* tchTargetXYPage = nullptr;
    QWidget* tchTargetJntPage = nullptr;
    QStackedWidget* tchCurPosBox = nullptr;
    QWidget* tchCurXYPage = nullptr;
    QWidget* tchCurJntPage = nullptr;
    QTabWidget* tabWidget_3 = nullptr;

    // Buttons.
    QAbstractButton* tchFileSelectBtn = nullptr;
    QRadioButton* tchAdvanceModeBtn = nullptr;
    QAbstractButton* tchNormalModeBtn = nullptr;
    QPushButton* tchNameEditBtn = nullptr;
    QPushButton* tchNameEditBtn_2 = nullptr;
    QPushButton* tchPosSelectBtn = nullptr;
    QPushButton* tchPosEditBtn = nullptr;
    QAbstractButton* tchPosReplaceBtn = nullptr;
    QAbstractButton* tchAddTarget = nullptr;
    QRadioButton* tchReplaceCurrentCoord_1 = nullptr;
    QRadioButton* tchReplaceCurrentCoord_2 = nullptr;
    QRadioButton* tchReplaceCurrentCoord_3 = nullptr;
    QRadioButton* tchReplaceCurrentCoord_4 = nullptr;
    QRadioButton* tchPTPBtn = nullptr;
    QRadioButton* tchPTPBtn_2 = nullptr;
    QRadioButton* tchLnrBtn = nullptr;
    QRadioButton* tchLnrBtn_2 = nullptr;
    QRadioButton* tchPchBtn = nullptr;
    QRadioButton* tchSpdBtn = nullptr;

    // Speed/pitch.
    QSlider* tchPosSpd = nullptr;
    QLabel* tchPchValue = nullptr;

    // The record's name, the file's name and the tool.
    QLineEdit* tchFilePosName = nullptr;
    QLineEdit* tchFileNameEdit = nullptr;
    QLabel* label_27 = nullptr;
    QLabel* label_29 = nullptr;
    QLineEdit* Tch_Select_Tool = nullptr;

    // Target fields: X, Y, Z (mm), Rz, Ry, Rx (degrees), posture, multi-turn; J1 to J6 (degrees).
    QLineEdit* Tch_Target_X = nullptr;
    QLineEdit* Tch_Target_Y = nullptr;
    QLineEdit* Tch_Target_Z = nullptr;
    QLineEdit* Tch_Target_Rz = nullptr;
    QLineEdit* Tch_Target_Ry = nullptr;
    QLineEdit* Tch_Target_Rx = nullptr;
    QLineEdit* Tch_Target_Posture_1 = nullptr;
    QLineEdit* Tch_Target_Mt_1 = nullptr;
    QLineEdit* Tch_Target_J1 = nullptr;
    QLineEdit* Tch_Target_J2 = nullptr;
    QLineEdit* Tch_Target_J3 = nullptr;
    QLineEdit* Tch_Target_J4 = nullptr;
    QLineEdit* Tch_Target_J5 = nullptr;
    QLineEdit* Tch_Target_J6 = nullptr;

    [[nodiscard]] std::array<QLineEdit*, 6> cartesian_target_fields() const {
        return {Tch_Target_X, Tch_Target_Y, Tch_Target_Z, Tch_Target_Rz, Tch_Target_Ry, Tch_Target_Rx};
    }
    [[nodiscard]] std::array<QLineEdit*, 6> joint_target_fields() const {
        return {Tch_Target_J1, Tch_Target_J2, Tch_Target_J3, Tch_Target_J4, Tch_Target_J5, Tch_Target_J6};
    }
};

// The teach panel's widgets of the main form; members carry the form's object names.
struct TeachPanelWidgets {
    // Throws ui::FormError naming the first widget that is missing or of another kind.
    [[nodiscard]] static TeachPanelWidgets look_up(const WindowFrame& window);

    QPushButton* tchMoveToHome = nullptr;
    QPushButton* tchMoveToEncReset = nullptr;
    QPushButton* tchMoveToHandAlign = nullptr;
    QTableWidget* tchRecordTable = nullptr;
    QTabWidget* tabWidget_3 = nullptr;
    QStackedWidget* Tch_IO_Control = nullptr;
    QStackedWidget* tchPosBox = nullptr;
    QLabel* tchPchValue = nullptr;
    QRadioButton* tchLnrBtn = nullptr;
    QRadioButton* tchLnrBtn_2 = nullptr;
    QRadioButton* tchPTPBtn = nullptr;
    QRadioButton* tchPTPBtn_2 = nullptr;
    QLineEdit* tchFilePosName = nullptr;
    QLineEdit* tchFileNameEdit = nullptr;
    QLineEdit* Tch_Select_Tool = nullptr;
};

}  // namespace pendant
