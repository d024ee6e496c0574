// TeachPanel: the tool chooser and the tool offset dialog.
#include "ui/teaching/teach_panel.h"

#include "common/python_float.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "device/event_help.h"
#include "device/event_record.h"
#include "link/err.h"
#include "link/rblib3.h"
#include "teach/temp_teach_data.h"
#include "teach/tool_offset_rows.h"
#include "ui/widgets/dialog_window.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teaching_page_store.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>
#include <string>

namespace pendant {

namespace {

constexpr const char* kOffsetFields[] = {"TchToolX", "TchToolY", "TchToolZ", "TchToolRz", "TchToolRy", "TchToolRx"};

}  // namespace

TeachPanel::TeachPanel(WindowFrame& window, JogPanelLink& jog, std::function<std::string()> teach_file_name)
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

    for (int n = 0; n <= kTools; ++n) {
        auto* button = chooser_form_.get<QPushButton>(QStringLiteral("Sel_Tool_%1").arg(n));
        connect(button, &QPushButton::clicked, this, guarded("Teach_Tool_Set_Open", [this, n] {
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

void TeachPanel::copy_tool_table_to_offsets() {
    // Every row from the open file: a tool it does not hold is zero here, never left over from
    // the file opened before (and never sent, see tool_offsets).
    ToolOffsets& offsets = jog_.tool_offset();
    offsets = {};
    for (int n = 1; n <= kTools; ++n) {
        if (const auto values = tool_offsets(n)) offsets[static_cast<std::size_t>(n)] = *values;
    }
}

std::optional<std::array<double, 6>> TeachPanel::tool_offsets(int n) const {
    return teach::tool_offsets_of(window_.td->get_dfTool(), n);
}

namespace {

// What a tool change left on the controller: the tool it has now (empty: the one it had), and
// the refusal that ended the change early, if one did.
struct ToolChange {
    std::optional<int> tool_now;
    std::string refused_by;  // the command the controller refused; empty when all went through
    CommandResult refusal = CommandResult::not_sent();
};

// Acquire permission, change to tool 0, for a tool (n > 0) set its offsets and change to it,
// release permission: each step only after the one before went through, so the robot never
// changes to a tool whose offsets it did not take.
ToolChange change_tool(Robot& robot, int n, const std::array<double, 6>& offsets) {
    ToolChange change;
    const auto refused = [&change](const char* command, const CommandResult& result) {
        if (result.ok()) return false;
        change.refused_by = command;
        change.refusal = result;
        return true;
    };
    if (refused("acq_permission", robot.acq_permission())) return change;
    if (!refused("changetool", robot.changetool(0))) {
        change.tool_now = 0;
        if (n > 0 &&
            !refused("settool",
                     robot.settool(n, Delta{offsets[0], offsets[1], offsets[2], offsets[3], offsets[4], offsets[5]})) &&
            !refused("changetool", robot.changetool(n))) {
            change.tool_now = n;
        }
    }
    robot.rel_permission();
    return change;
}

}  // namespace

QString TeachPanel::tool_field_text(int n) {
    return n == 0 ? QStringLiteral("No Tool") : QStringLiteral("Tool %1").arg(n);
}

void TeachPanel::send_tool(int n) {
    const auto offsets = jog_.tool_offset().at(static_cast<std::size_t>(n));
    auto change = std::make_shared<ToolChange>();
    window_.link().run_commands(
        this, n == 0 ? std::string("No tool") : "Tool " + std::to_string(n),
        [n, offsets, change](Robot& robot) { *change = change_tool(robot, n, offsets); },
        [this, n, change](const RequestReply<bool>& reply) {
            // The field and the tool a Replace stores follow what the controller has, never the
            // choice alone. A request cancelled at shutdown tells nobody anything.
            if (reply.outcome == RequestOutcome::Cancelled) return;
            QString why;
            if (!reply.done()) {
                why = QString::fromStdString(reply.error);
            } else {
                if (change->tool_now) controller_tool_ = *change->tool_now;
                if (!change->refused_by.empty()) why = QString::fromStdString(command_error_text(change->refusal));
            }
            ui_.Tch_Select_Tool->setText(tool_field_text(controller_tool_));
            if (why.isEmpty()) return;
            const QString chosen = tool_field_text(n);
            LOG_WARNING("{} not set ({} {}): {}; the robot has {}", chosen.toStdString(), change->refused_by,
                        change->refusal.to_json(), why.toStdString(), tool_field_text(controller_tool_).toStdString());
            QString notice = QStringLiteral("%1 was not set: %2\nThe robot has %3.")
                                 .arg(chosen, why, tool_field_text(controller_tool_));
            if (const auto key = change->refusal.error_key(); key && !change->refused_by.empty())
                notice = events::with_what_to_do(notice, events::command_error_code(key->first, key->second));
            window_.show_error_notice(notice);
        });
}

void TeachPanel::set_no_tool() { send_tool(0); }

void TeachPanel::Teach_Tool_Set_Open(int n) {
    copy_tool_table_to_offsets();
    idx = n;
    if (n == 0) {
        // The field follows once the controller has taken the change.
        set_no_tool();
        return;
    }
    if (n < 0 || n > kTools) return;
    tool_label_->setText(QStringLiteral("Tool %1 Offset").arg(n));
    // A tool the open file does not hold shows no offsets: the operator types them.
    const auto values = tool_offsets(n);
    for (std::size_t k = 0; k < 6; ++k) {
        offset_fields_[k]->setText(values ? QString::fromStdString(python_float_repr((*values)[k])) : QString());
        offset_fields_[k]->setPlaceholderText(values ? QString() : QStringLiteral("not set"));
    }
    toolw_->exec();
}

std::optional<std::array<double, 6>> TeachPanel::read_offset_fields() const {
    std::array<double, 6> values{};
    for (std::size_t k = 0; k < 6; ++k) {
        bool ok = false;
        values[k] = offset_fields_[k]->text().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return values;
}

void TeachPanel::TchToolSetOK_clicked() {
    const auto values = read_offset_fields();
    if (!values) {
        LOG_INFO("TchToolSetOK_clicked: an offset is not a number; nothing changed");
        return;
    }
    const int n = idx;
    if (n < 1 || n > kTools) return;
    // The field shows the tool once the controller has taken it.
    jog_.tool_offset()[static_cast<std::size_t>(n)] = *values;
    send_tool(n);
    jog_.history(QStringLiteral("tool"), QStringLiteral("Changed to"), QString::number(n));

    const std::string file = teach_file_name_ ? teach_file_name_() : std::string();
    const KeptVersion kept = keep_previous_version(window_, file, "Tool offset");
    // Only this tool is written: the file's other tools stay as the file holds them.
    teach::TeachTable& table = window_.td->get_dfTool();
    teach::set_tool_offsets(table, n, *values);
    QStringList logged;
    for (int tool = 1; tool <= kTools; ++tool) {
        const auto held = tool_offsets(tool);
        if (!held) continue;
        QStringList cells;
        for (const double value : *held) cells << QString::fromStdString(python_float_repr(value));
        logged << QStringLiteral("%1: %2").arg(tool).arg(cells.join(QStringLiteral(", ")));
    }
    LOG_INFO("tool offsets: {}", logged.join(QStringLiteral("; ")).toStdString());
    save_and_upload(window_, file, true, "TchToolSetOK_clicked", &kept);
    toolw_->close();
}

void TeachPanel::TchToolSetCancel_clicked() { toolw_->close(); }

bool TeachPanel::Teach_Tool_Set_Load(int n) {
    copy_tool_table_to_offsets();
    if (n < 1 || n > kTools || !tool_offsets(n)) return false;
    send_tool(n);
    return true;
}

}  // namespace pendant
