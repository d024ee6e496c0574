// The teach panel's small state changes (which move mode may be chosen, how the position- and
// file-name fields look, the speed/pitch value's look), its distinctive looks, and the tool
// setting: the tool chooser and the tool offset dialog, which send the tool to the controller
// and store its offsets in the teach file. GUI thread only.
#pragma once

#include "ui/widgets/form_loader.h"
#include "ui/teaching/teach_panel_link.h"
#include "ui/teaching/teaching_page_widgets.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QLineEdit;
class QLabel;

namespace pendant {

class WindowFrame;

class TeachPanel : public QObject {
    Q_OBJECT

public:
    static constexpr QPoint kToolChooserPos{514, 280};
    static constexpr int kTools = 8;  // the tool selector offers tools 1 to kTools
    static constexpr QPoint kToolDialogPos{510, 270};

    // Loads the tool offset dialog and the tool chooser; `teach_file_name` gives the name of
    // the teach file open on the teaching page ("" before one is opened).
    TeachPanel(WindowFrame& window, JogPanelLink& jog, std::function<std::string()> teach_file_name);
    ~TeachPanel() override;

    // Move mode chosen last in Cartesian view: 0 linear, 1 point-to-point.
    int last_radiobtn = 1;
    // The tool number being edited.
    int idx = 0;

    // The teaching page's and the I/O page's distinctive looks, the reference-move captions,
    // the record table's column widths and the initial indexes of the panel's stacks.
    void apply_looks();

    void Teach_Activate_Spd_RadioBtn();
    void Teach_Activate_Pch_RadioBtn();
    void Teach_Activate_Moveto_RadioBtn();
    void Teach_Deactivate_RadioBtn();
    void Teach_Deactivate_RadioBtn_2();
    void Teach_enable_tchfile_pos();
    void Teach_disable_tchfile_pos();
    void Teach_enable_tchfile_file();

    // Opens the tool chooser (a press on Tch_Select_Tool) and waits until it closes.
    void open_tool_chooser();
    // Chooses tool n (0 to 8); for 1 to 8 edits its offsets in the dialog (modal).
    void Teach_Tool_Set_Open(int n);
    void TchToolSetOK_clicked();
    void TchToolSetCancel_clicked();
    // Sends tool n (1 to 8) with the teach file's offsets to the controller. False, and nothing
    // sent, when the open teach file holds no offsets for tool n.
    bool Teach_Tool_Set_Load(int n);
    // Acquire permission, change to tool 0, release.
    void set_no_tool();
    // The tool the controller has, as its answers to the tool changes told (0: no tool; the
    // jog engine's start-up sets tool 0). The tool field shows it once each change is answered;
    // a refused change is shown as such and leaves it as the controller has it.
    [[nodiscard]] int controller_tool() const { return controller_tool_; }
    // "No Tool" or "Tool n".
    [[nodiscard]] static QString tool_field_text(int n);

    [[nodiscard]] QDialog* tool_chooser() const { return chooser_; }
    [[nodiscard]] QDialog* toolw() const { return toolw_; }

private:
    void copy_tool_table_to_offsets();
    // Tool n's offsets in the open teach file; nothing when the file does not hold tool n.
    [[nodiscard]] std::optional<std::array<double, 6>> tool_offsets(int n) const;
    void send_tool(int n);
    [[nodiscard]] std::optional<std::array<double, 6>> read_offset_fields() const;

    WindowFrame& window_;
    JogPanelLink& jog_;
    TeachPanelWidgets ui_;
    std::function<std::string()> teach_file_name_;
    ui::Form chooser_form_;
    ui::Form tool_form_;
    QDialog* chooser_ = nullptr;
    QDialog* toolw_ = nullptr;
    std::array<QLineEdit*, 6> offset_fields_{};
    QLabel* tool_label_ = nullptr;
    int controller_tool_ = 0;
};

}  // namespace pendant
