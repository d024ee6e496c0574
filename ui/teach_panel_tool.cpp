// TeachPanel: the tool chooser and the tool offset dialog.
#include "ui/teach_panel.h"

#include "common/python_float.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "link/rblib3.h"
#include "teach/temp_teach_data.h"
#include "teach/tool_offset_rows.h"
#include "ui/dialog_window.h"
#include "ui/mainwindow.h"
#include "ui/teaching_page_store.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pendant {

namespace {

constexpr const char* kOffsetFields[] = {"TchToolX", "TchToolY", "TchToolZ", "TchToolRz", "TchToolRy", "TchToolRx"};

}  // namespace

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

void TeachPanel::send_tool(int n) {
    const auto row = jog_.tool_offset().at(static_cast<std::size_t>(n));
    // Results are not checked: a refused command leaves the controller's tool as it is.
    window_.link().run_commands(
        this, "Tool " + std::to_string(n),
        [n, row](Robot& robot) {
            robot.acq_permission();
            robot.changetool(0);
            robot.settool(n, Delta{row[0], row[1], row[2], row[3], row[4], row[5]});
            robot.changetool(n);
            robot.rel_permission();
        },
        [n](const RequestReply<bool>& reply) {
            if (!reply.done()) LOG_WARNING("tool {} not set: {}", n, reply.error);
        });
}

void TeachPanel::set_no_tool() {
    window_.link().run_commands(
        this, "No tool",
        [](Robot& robot) {
            robot.acq_permission();
            robot.changetool(0);
            robot.rel_permission();
        },
        [](const RequestReply<bool>& reply) {
            if (!reply.done()) LOG_WARNING("tool 0 not set: {}", reply.error);
        });
}

void TeachPanel::Teach_Tool_Set_Open(int n) {
    copy_tool_table_to_offsets();
    idx = n;
    if (n == 0) {
        set_no_tool();
        ui_.Tch_Select_Tool->setText(QStringLiteral("No Tool"));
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
    ui_.Tch_Select_Tool->setText(QStringLiteral("Tool %1").arg(n));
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
