#include "ui/encoder/encoder_resetter.h"

#include "common/app_log.h"
#include "ui/widgets/pending_indicator.h"
#include "ui/login/style_sheet_rules.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace pendant {
namespace {

const QString kTitle = QStringLiteral("Encoder Resetter");

QString result_style(bool ok) {
    return QStringLiteral(
               "QLabel { background: transparent; font-family: \"esamanru\"; font-weight: bold;"
               " font-size: 12pt; color: %1; }")
        .arg(ok ? QStringLiteral("#00A000") : QStringLiteral("#E00000"));
}

int frame_height(EncoderResetStage stage) {
    switch (stage) {
    case EncoderResetStage::Choose: return EncoderResetter::kHeightChoose;
    case EncoderResetStage::ServoOff: return EncoderResetter::kHeightServoOff;
    case EncoderResetStage::WaitServoOn: return EncoderResetter::kHeightWaitServoOn;
    case EncoderResetStage::ServoOnSeen: return EncoderResetter::kHeightServoOnSeen;
    case EncoderResetStage::Adjust: return EncoderResetter::kHeightAdjust;
    case EncoderResetStage::Result: return EncoderResetter::kHeightResult;
    }
    return EncoderResetter::kHeightChoose;
}

// The joints of a model by the model table's axes text ("6", "4", "6 (1 + 5axis SCARA)"); 0
// for a model the table does not know.
int joints_of_model(const QString& model_name) {
    const QString axes = model_entry(model_name.left(3)).axes;
    int count = 0;
    for (const QChar c : axes) {
        if (!c.isDigit()) break;
        count = count * 10 + c.digitValue();
    }
    return count;
}

}  // namespace

EncoderResetter::EncoderResetter(ControllerLink& link, ui::MsgBox* msg_box)
    : MsgBox(msg_box), form_(ui::Form::load(QStringLiteral("encoder_resetter.ui"))), steps_(link, *this) {
    dialog_ = qobject_cast<QDialog*>(form_.root());
    dialog_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setGeometry(0, 0, 1280, 800);
    frame_ = form_.get<QFrame>(QStringLiteral("frame"));
    for (int joint = 1; joint <= 8; ++joint) {
        QPushButton* button = form_.get<QPushButton>(QStringLiteral("targetJ%1Btn").arg(joint));
        button->setCheckable(true);
        button->setChecked(false);
        connect(button, &QPushButton::clicked, this, [this, joint] { target_clicked(joint); });
        target_buttons_[std::size_t(joint - 1)] = button;
    }
    targetOKBtn_ = form_.get<QPushButton>(QStringLiteral("targetOKBtn"));
    adjustOKBtn_ = form_.get<QPushButton>(QStringLiteral("adjustOKBtn"));
    encCloseBtn_ = form_.get<QPushButton>(QStringLiteral("encCloseBtn"));
    // The screen covers the main window, and with it the main window's pending line.
    pending_ = new ui::PendingIndicator(link.service(), dialog_);
    pending_->setObjectName(QStringLiteral("encPendingLbl"));
    const char* const label_names[] = {"svoffLbl", "svonLbl", "svoffLbl2", "resultLbl", "resultLbl2"};
    for (std::size_t line = 0; line < result_labels_.size(); ++line) {
        result_labels_[line] = form_.get<QLabel>(QString::fromLatin1(label_names[line]));
    }
    // The form's own spacing of the result lines after the adjust step, kept wherever they go.
    const QLabel* result = result_labels_[std::size_t(EncoderResetLine::Result)];
    const QLabel* hint = result_labels_[std::size_t(EncoderResetLine::ResultHint)];
    result_spacing_ = {result->y() - kHeightAdjust, hint->y() - result->y(),
                       kHeightResult - (hint->geometry().bottom() + 1)};
    result_origin_ = result->pos();
    hint_origin_ = hint->pos();
    for (QWidget* child : frame_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) frame_parts_.push_back(child);
    }
    show_stage(EncoderResetStage::Choose);

    connect(targetOKBtn_, &QPushButton::clicked, this, &EncoderResetter::targetOKBtn_clicked);
    connect(adjustOKBtn_, &QPushButton::clicked, this, &EncoderResetter::adjustOKBtn_clicked);
    connect(encCloseBtn_, &QPushButton::clicked, this, &EncoderResetter::encCloseBtn_clicked);
    connect(&show_encoder_resetter, &ui::TriggerSignal::triggered, this, &EncoderResetter::show_wizard);
    connect(&finish_check_svon, &ui::TriggerSignal::triggered, this, &EncoderResetter::check_svon_finished);
    connect(&fail_check_svon, &ui::TriggerSignal::triggered, this, &EncoderResetter::check_svon_failed);
}

EncoderResetter::~EncoderResetter() = default;

void EncoderResetter::show_wizard() {
    if (!dialog_) return;
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void EncoderResetter::set_robot_model(const QString& model_name) {
    try {
        const int joints = joints_of_model(model_name);
        const int offered = joints > 0 ? std::min(joints, EncoderReset::kMostJoints) : EncoderReset::kMostJoints;
        steps_.set_joint_count(offered);
        // A run under way keeps its buttons as they are; the next one starts with these.
        if (steps_.stage() == EncoderResetStage::Choose && !steps_.busy()) {
            for (int joint = 1; joint <= EncoderReset::kMostJoints; ++joint) {
                QPushButton* button = target_buttons_[std::size_t(joint - 1)];
                const bool has = joint <= offered;
                if (!has) button->setChecked(false);
                button->setVisible(has);
            }
            targetOKBtn_->setEnabled(steps_.target_bitmask != 0);
        }
        LOG_INFO("EncoderResetter: joints J1 to J{} offered for model {}", offered, model_name.toStdString());
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::set_robot_model: {}", e.what());
    }
}

void EncoderResetter::target_clicked(int joint) {
    try {
        targetOKBtn_->setEnabled(steps_.toggle_joint(joint));
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::target_clicked: {}", e.what());
    }
}

void EncoderResetter::targetOKBtn_clicked() {
    try {
        steps_.start_reset();
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::targetOKBtn_clicked: {}", e.what());
    }
}

void EncoderResetter::check_svon_finished() {
    try {
        steps_.check_svon_finished();
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::check_svon_finished: {}", e.what());
    }
}

void EncoderResetter::check_svon_failed() {
    try {
        steps_.check_svon_failed();
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::check_svon_failed: {}", e.what());
    }
}

void EncoderResetter::encCloseBtn_clicked() {
    try {
        steps_.close();
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::encCloseBtn_clicked: {}", e.what());
    }
}

void EncoderResetter::adjustOKBtn_clicked() {
    try {
        steps_.finish_adjust();
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::adjustOKBtn_clicked: {}", e.what());
    }
}

bool EncoderResetter::ask(const QString& text) { return MsgBox->Popup_MsgBox_Choice(kTitle, text) == QMessageBox::Yes; }

void EncoderResetter::notice(const QString& text) { MsgBox->Popup_MsgBox(kTitle, text); }

void EncoderResetter::show_result(EncoderResetLine line, const QString& text, bool ok) {
    QLabel* label = result_labels_[std::size_t(line)];
    label->setStyleSheet(result_style(ok));
    label->setText(text);
}

void EncoderResetter::show_stage(EncoderResetStage stage) {
    if (stage == EncoderResetStage::Result) {
        reveal_result_lines();
    } else {
        frame_->setFixedHeight(frame_height(stage));
    }
}

void EncoderResetter::reveal_result_lines() {
    // A run may end at any step; its last step line written can lie just below the height
    // that step revealed (a refused servo off leaves the frame at the joint choice).
    constexpr int kGapBelowStep = 3;
    int reached = adjust_spent_ ? std::max(frame_->height(), int{kHeightAdjust}) : frame_->height();
    for (const EncoderResetLine line :
         {EncoderResetLine::ServoOff, EncoderResetLine::ServoOn, EncoderResetLine::ServoOffAgain}) {
        const QLabel* label = result_labels_[std::size_t(line)];
        if (!label->text().isEmpty()) reached = std::max(reached, label->geometry().bottom() + 1 + kGapBelowStep);
    }
    QLabel* result = result_labels_[std::size_t(EncoderResetLine::Result)];
    QLabel* hint = result_labels_[std::size_t(EncoderResetLine::ResultHint)];
    for (QWidget* child : frame_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != result && child != hint && child->y() >= reached) child->hide();
    }
    const int result_top = reached + result_spacing_.below_step;
    result->move(result->x(), result_top);
    hint->move(hint->x(), result_top + result_spacing_.hint_below_result);
    frame_->setFixedHeight(hint->geometry().bottom() + 1 + result_spacing_.frame_below_hint);
}

void EncoderResetter::lock_choice() {
    for (QPushButton* button : target_buttons_) button->setEnabled(false);
    targetOKBtn_->setEnabled(false);
}

void EncoderResetter::lock_adjust() {
    adjustOKBtn_->setEnabled(false);
    adjust_spent_ = true;
}

void EncoderResetter::closing() { encCloseBtn_->setEnabled(false); }

void EncoderResetter::closed(const QString& state) {
    // The state first, while the operator still sees the wizard the way out was taken from.
    MsgBox->Popup_MsgBox(kTitle, QStringLiteral("Encoder reset closed.\n") + state);
    reset_page();
    dialog_->hide();
}

void EncoderResetter::reset_page() {
    for (QWidget* part : frame_parts_) part->show();
    for (QLabel* label : result_labels_) label->clear();
    result_labels_[std::size_t(EncoderResetLine::Result)]->move(result_origin_);
    result_labels_[std::size_t(EncoderResetLine::ResultHint)]->move(hint_origin_);
    for (int joint = 1; joint <= EncoderReset::kMostJoints; ++joint) {
        QPushButton* button = target_buttons_[std::size_t(joint - 1)];
        button->setChecked(false);
        button->setEnabled(true);
        button->setVisible(joint <= steps_.joint_count());
    }
    targetOKBtn_->setEnabled(false);
    adjustOKBtn_->setEnabled(true);
    adjust_spent_ = false;
    encCloseBtn_->setEnabled(true);
    show_stage(EncoderResetStage::Choose);
}

void EncoderResetter::servo_on_seen() { finish_check_svon.run(); }

void EncoderResetter::servo_on_unreadable() { fail_check_svon.run(); }

}  // namespace pendant
