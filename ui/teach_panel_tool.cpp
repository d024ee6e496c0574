// TeachPanel: the tool chooser and the tool offset dialog.
#include "ui/teach_panel.h"

#include "common/python_float.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "link/err.h"
#include "link/rblib3.h"
#include "teach/temp_teach_data.h"
#include "ui/dialog_window.h"
#include "ui/mainwindow.h"
#include "ui/teaching_page_store.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pendant {

namespace {

// One order for the whole file: index k picks the table column, the dialog field and the place in
// a tool's offset row. Rotations run Rz, Ry, Rx, so k = 3 pairs OfsRz with TchToolRz; reordering
// one list alone would swap axes.
constexpr const char* kOffsetColumns[] = {"OfsX", "OfsY", "OfsZ", "OfsRz", "OfsRy", "OfsRx"};
constexpr const char* kOffsetFields[] = {"TchToolX", "TchToolY", "TchToolZ", "TchToolRz", "TchToolRy", "TchToolRx"};

}  // namespace

// The window is the QObject parent and so deletes this panel. Both dialogs are loaded once here
// and reused each time they are opened.
TeachPanel::TeachPanel(MainWindow& window, JogPanelLink& jog, std::function<std::string()> teach_file_name)
    : QObject(&window),
      window_(window),
      jog_(jog),
      ui_(TeachPanelWidgets::look_up(window)),
      teach_file_name_(std::move(teach_file_name)),
      chooser_form_(ui::Form::load(QStringLiteral("setTool.ui"), &window)),
      tool_form_(ui::Form::load(QStringLiteral("Tool_Setting_Box.ui"), &window)) {
    chooser_ = qobject_cast<QDialog*>(chooser_form_.root());
    toolw_ = qobject_cast<QDialog*>(tool_form_.root());
    chooser_->setObjectName(QStringLiteral("toolChooser"));
    toolw_->setObjectName(QStringLiteral("toolOffsetDialog"));
    ui::make_pendant_dialog(*chooser_, kToolChooserPos);
    ui::make_pendant_dialog(*toolw_, kToolDialogPos);

    // Runs from 0 to kTools inclusive, because button 0 stands for no tool.
    for (int n = 0; n <= kTools; ++n) {
        auto* button = chooser_form_.get<QPushButton>(QStringLiteral("Sel_Tool_%1").arg(n));
        connect(button, &QPushButton::clicked, this, guarded("Teach_Tool_Set_Open", [this, n] {
                    // For a real tool this call blocks while the offset dialog is open, so the
                    // chooser closes only after that dialog has.
                    Teach_Tool_Set_Open(n);
                    chooser_->close();
                }));
    }
    connect(chooser_form_.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, chooser_,
            &QDialog::close);

    tool_label_ = tool_form_.get<QLabel>(QStringLiteral("TchToolNoLbl"));
    for (std::size_t k = 0; k < offset_fields_.size(); ++k) {
        offset_fields_[k] = tool_form_.get<QLineEdit>(QLatin1String(kOffsetFields[k]));
        window_.route_input(offset_fields_[k]);
    }
    connect(tool_form_.get<QPushButton>(QStringLiteral("TchToolSetOK")), &QPushButton::clicked, this,
            guarded("TchToolSetOK_clicked", [this] { TchToolSetOK_clicked(); }));
    connect(tool_form_.get<QPushButton>(QStringLiteral("TchToolSetCancel")), &QPushButton::clicked, this,
            guarded("TchToolSetCancel_clicked", [this] { TchToolSetCancel_clicked(); }));
}

TeachPanel::~TeachPanel() = default;

void TeachPanel::open_tool_chooser() { chooser_->exec(); }

// Refills the jog engine's offsets from the open teach file, so window_.td must be set. Table row
// r belongs to tool r + 1, as entry 0 is kept at zero for no tool: row 0 fills offsets[1]. Tools
// beyond the table's last row keep the offsets they had.
void TeachPanel::copy_tool_table_to_offsets() {
    ToolOffsets& offsets = jog_.tool_offset();
    offsets[0] = {};
    const teach::TeachTable& table = window_.td->get_dfTool();
    for (std::size_t row = 0; row < kTools && row < table.row_count(); ++row) {
        for (std::size_t k = 0; k < 6; ++k) {
            // A missing column or a cell that holds no number counts as 0.0.
            const auto value =
                table.has_column(kOffsetColumns[k]) ? table.at(row, kOffsetColumns[k]).number() : std::nullopt;
            offsets[row + 1][k] = value.value_or(0.0);
        }
    }
}

namespace {

// The tool commands under the motion permission. A refused or unanswered command leaves the
// controller's tool as it is; the rest still runs so the permission is given back, and the
// first failure is what the operator is told. Without the permission nothing else is sent.
void change_tool(Robot& robot,
                 const std::function<void(const std::function<void(const char*, const CommandResult&)>&)>& commands) {
    const CommandResult permission = robot.acq_permission();
    if (!permission.ok()) throw std::runtime_error("acq_permission: " + command_error_text(permission));
    std::string first_failure;
    // Later failures do not replace the first: if settool and the second changetool both fail, the
    // message names settool.
    commands([&first_failure](const char* what, const CommandResult& result) {
        if (!result.ok() && first_failure.empty())
            first_failure = std::string(what) + ": " + command_error_text(result);
    });
    // Released before the throw below, so a refused command does not leave the permission held.
    robot.rel_permission();
    if (!first_failure.empty()) throw std::runtime_error(first_failure);
}

}  // namespace

// Hands `work` to the controller link and deals only with a bad outcome; `name` starts the
// message, as in "Tool 2 not set: ...". A cancelled request is not reported as a failure.
void TeachPanel::tool_request(std::string name, std::function<void(Robot&)> work) {
    window_.link().run_commands(this, name, std::move(work), [this, name](const RequestReply<bool>& reply) {
        if (reply.done() || reply.outcome == RequestOutcome::Cancelled) return;
        LOG_WARNING("{} not set: {}", name, reply.error);
        // The operator chose a tool the controller may not use: said where the choice was made.
        if (window_.statusLbl != nullptr)
            window_.statusLbl->setText(QString::fromStdString(name + " not set: " + reply.error));
    });
}

// Sends the offsets held in the jog engine, so these must be up to date before the call. An n
// outside the array makes at() throw.
void TeachPanel::send_tool(int n) {
    // A copy, not a reference: the request keeps the values chosen now even if the offsets are
    // refilled before it runs.
    const auto row = jog_.tool_offset().at(static_cast<std::size_t>(n));
    tool_request("Tool " + std::to_string(n), [n, row](Robot& robot) {
        change_tool(robot, [&robot, n, &row](const auto& note) {
            // Tool 0 is selected first so that tool n is not the active one while its offsets are
            // rewritten; only then is n selected.
            note("changetool", robot.changetool(0));
            note("settool", robot.settool(n, Delta{row[0], row[1], row[2], row[3], row[4], row[5]}));
            note("changetool", robot.changetool(n));
        });
    });
}

void TeachPanel::set_no_tool() {
    tool_request("No tool", [](Robot& robot) {
        change_tool(robot, [&robot](const auto& note) { note("changetool", robot.changetool(0)); });
    });
}

// Starts from the teach file's offsets each time. Tool 0 is sent at once, while for a real tool
// nothing is sent until the dialog is confirmed.
void TeachPanel::Teach_Tool_Set_Open(int n) {
    copy_tool_table_to_offsets();
    // Kept for TchToolSetOK_clicked, which learns from it which tool the dialog was opened for and
    // checks its range again.
    idx = n;
    if (n == 0) {
        set_no_tool();
        ui_.Tch_Select_Tool->setText(QStringLiteral("No Tool"));
        return;
    }
    if (n < 0 || n > kTools) return;
    tool_label_->setText(QStringLiteral("Tool %1 Offset").arg(n));
    const auto& row = jog_.tool_offset().at(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < 6; ++k) offset_fields_[k]->setText(QString::fromStdString(python_float_repr(row[k])));
    toolw_->exec();
}

// All or nothing: " 12.5 " is read as 12.5, but one empty or non-numeric field rejects the whole
// set, so a tool never gets partly entered offsets.
std::optional<std::array<double, 6>> TeachPanel::read_offset_fields() const {
    std::array<double, 6> values{};
    for (std::size_t k = 0; k < 6; ++k) {
        bool ok = false;
        values[k] = offset_fields_[k]->text().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return values;
}

// Applies the dialog in order: the jog engine's offsets, the controller, then the teach file. On a
// bad number it returns early with the dialog still open, so the entry can be corrected.
void TeachPanel::TchToolSetOK_clicked() {
    const auto values = read_offset_fields();
    if (!values) {
        LOG_INFO("TchToolSetOK_clicked: an offset is not a number; nothing changed");
        return;
    }
    const int n = idx;
    if (n < 1 || n > kTools) return;
    ui_.Tch_Select_Tool->setText(QStringLiteral("Tool %1").arg(n));
    jog_.tool_offset()[static_cast<std::size_t>(n)] = *values;
    // Must follow the assignment above, which is where send_tool reads its values. The saving
    // below does not look at whether the controller accepted them.
    send_tool(n);
    jog_.history(QStringLiteral("tool"), QStringLiteral("Changed to"), QString::number(n));

    const std::string file = teach_file_name_ ? teach_file_name_() : std::string();
    // Called before the table is changed, and its result goes to save_and_upload with the new
    // data.
    const KeptVersion kept = keep_previous_version(window_, file, "Tool offset");
    teach::TeachTable& table = window_.td->get_dfTool();
    QStringList logged;
    // Writes every tool's row, not just the edited one. A short table is extended as it goes: with
    // two rows present, reaching row index 2 appends one. Tool n is row n - 1, the reverse of
    // copy_tool_table_to_offsets.
    for (std::size_t row = 0; row < kTools; ++row) {
        while (table.row_count() <= row) table.append_row();
        QStringList cells;
        for (std::size_t k = 0; k < 6; ++k) {
            const double value = jog_.tool_offset()[row + 1][k];
            table.set(row, kOffsetColumns[k], teach::TeachCell(value));
            cells << QString::fromStdString(python_float_repr(value));
        }
        logged << QStringLiteral("%1: %2").arg(row + 1).arg(cells.join(QStringLiteral(", ")));
    }
    LOG_INFO("tool offsets: {}", logged.join(QStringLiteral("; ")).toStdString());
    save_and_upload(window_, file, true, "TchToolSetOK_clicked", &kept);
    toolw_->close();
}

void TeachPanel::TchToolSetCancel_clicked() { toolw_->close(); }

// Sends tool n with the teach file's offsets, without a dialog. For 0 or a number out of range the
// offsets are still refreshed but nothing is sent.
void TeachPanel::Teach_Tool_Set_Load(int n) {
    copy_tool_table_to_offsets();
    if (n < 1 || n > kTools) return;
    send_tool(n);
}

}  // namespace pendant
