#include "ui/header/status_header.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace pendant::ui {
namespace {

// Three rows fit the 89-pixel top menu, in the width left beside the menu entries and the
// controller's status box. Each cell is as wide as its longest usual word at 18 px.
constexpr int kWidth = 456;
constexpr int kRowHeight = 27;
constexpr int kGap = 2;
constexpr int kPadding = 3;                        // each side, inside the 1-pixel border
constexpr int kRoom = 2 * (kPadding + 1);          // what a cell's width holds beside its text
constexpr int kTopCell = (kWidth - 3 * kGap) / 4;  // servo, key switch, emergency stop, age
constexpr int kAlarmWidth = 150;
constexpr int kLeftWidth = kWidth - kAlarmWidth - kGap;  // status; speed, tool, program
constexpr int kSpeedWidth = 116, kToolWidth = 70;
constexpr int kProgramWidth = kLeftWidth - kSpeedWidth - kToolWidth - 2 * kGap;

int row_y(int row) { return row * (kRowHeight + kGap); }

QString cell_style(const char* kind, HeaderTone tone) {
    return QStringLiteral(
               "%1 { background: %2; color: %3; border: 1px solid #2E5599; border-radius: 4px; "
               "padding: 0px %4px; font-family: \"esamanru\"; font-weight: bold; font-size: %5px; }")
        .arg(QLatin1String(kind), StatusHeader::background_of(tone), StatusHeader::text_colour_of(tone))
        .arg(kPadding)
        .arg(StatusHeader::kTextPx);
}

QLabel* make_cell(QWidget* parent, const char* name, QRect where) {
    auto* cell = new QLabel(parent);
    cell->setObjectName(QLatin1String(name));
    cell->setTextFormat(Qt::PlainText);
    cell->setAlignment(Qt::AlignCenter);
    cell->setGeometry(where);
    return cell;
}

// Each line of `text` cut to what `width` holds, with "..." where cut. The style sheet's font,
// measured before the cell is polished.
QString fitted(int width, const QString& text) {
    QFont font(QStringLiteral("esamanru"));
    font.setPixelSize(StatusHeader::kTextPx);
    font.setBold(true);
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines << metrics.elidedText(line, Qt::ElideRight, width - kRoom);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString StatusHeader::background_of(HeaderTone tone) {
    switch (tone) {
    case HeaderTone::Quiet: return QStringLiteral("#FFFFFF");
    case HeaderTone::Good: return QStringLiteral("#2E7D32");
    case HeaderTone::Notice: return QStringLiteral("#3672D9");
    case HeaderTone::Warning: return QStringLiteral("#FFC107");
    case HeaderTone::Danger: return QStringLiteral("#C62828");
    }
    return QStringLiteral("#FFFFFF");
}

QString StatusHeader::text_colour_of(HeaderTone tone) {
    return tone == HeaderTone::Quiet || tone == HeaderTone::Warning ? QStringLiteral("#000000")
                                                                    : QStringLiteral("#FFFFFF");
}

QString header_speed_text(std::optional<int> percent) {
    return percent ? QStringLiteral("Speed %1 %").arg(*percent) : QStringLiteral("Speed ---");
}

QString header_age_text(bool live, std::optional<double> age_s) {
    if (!live || !age_s) return QString::fromLatin1(header_text::kNoData);
    if (*age_s < 10.0) return QString::asprintf("%.1f s", *age_s);
    return QString::asprintf("%.0f s", *age_s);
}

QString header_alarm_text(int count, const QString& newest) {
    if (count <= 0) return QString::fromLatin1(header_text::kNoAlarm);
    QString text = count == 1 ? QStringLiteral("1 ALARM") : QStringLiteral("%1 ALARMS").arg(count);
    // The newest one's first line: the cell has room for one more line.
    const QString first_line = newest.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!first_line.isEmpty()) text += QLatin1Char('\n') + first_line;
    return text;
}

StatusHeader::StatusHeader(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statusHeader"));
    setFixedSize(kWidth, row_y(3) - kGap);
    const auto top = [](int column) { return QRect(column * (kTopCell + kGap), 0, kTopCell, kRowHeight); };
    servo_ = make_cell(this, kServo, top(0));
    key_mode_ = make_cell(this, kKeyMode, top(1));
    emergency_ = make_cell(this, kEmergency, top(2));
    age_ = make_cell(this, kAge, top(3));
    status_ = make_cell(this, kStatus, QRect(0, row_y(1), kLeftWidth, kRowHeight));
    speed_ = make_cell(this, kSpeed, QRect(0, row_y(2), kSpeedWidth, kRowHeight));
    tool_ = make_cell(this, kTool, QRect(kSpeedWidth + kGap, row_y(2), kToolWidth, kRowHeight));
    program_ =
        make_cell(this, kProgram, QRect(kSpeedWidth + kToolWidth + 2 * kGap, row_y(2), kProgramWidth, kRowHeight));
    // Two rows high, so a gloved finger finds it.
    alarms_ = new QPushButton(this);
    alarms_->setObjectName(QLatin1String(kAlarms));
    alarms_->setFocusPolicy(Qt::NoFocus);
    alarms_->setGeometry(kLeftWidth + kGap, row_y(1), kAlarmWidth, 2 * kRowHeight + kGap);
    connect(alarms_, &QPushButton::clicked, this, &StatusHeader::alarms_tapped);
    show_state(HeaderState{});
}

namespace {

// Restyling is not free (the age changes five times a second): the style sheet changes only
// with the tone, the text only with the words.
template <class Cell>
void show_in(Cell* cell, const char* kind, const QString& text, HeaderTone tone, const QString& extra_style = {}) {
    const bool styled = cell->property("styled").toBool();
    if (!styled || cell->property("tone").toInt() != int(tone)) {
        cell->setStyleSheet(cell_style(kind, tone) + extra_style);
        cell->setProperty("tone", int(tone));
        cell->setProperty("styled", true);
    }
    if (!styled || cell->toolTip() != text) {
        cell->setText(fitted(cell->width(), text));
        cell->setToolTip(text);
    }
}

}  // namespace

void StatusHeader::set_cell(QLabel* cell, const QString& text, HeaderTone tone) { show_in(cell, "QLabel", text, tone); }

void StatusHeader::set_alarm_cell(const HeaderState& state) {
    const HeaderTone tone = state.alarm_count > 0 ? HeaderTone::Danger : HeaderTone::Quiet;
    show_in(alarms_, "QPushButton", header_alarm_text(state.alarm_count, state.newest_alarm), tone,
            QStringLiteral(" QPushButton:pressed { background: #78C3FF; color: #000000; }"));
}

void StatusHeader::show_state(const HeaderState& state) {
    if (shown_once_ && state == state_) return;
    shown_once_ = true;
    state_ = state;
    using namespace header_text;
    // Without a live record the record's part is not shown as if it were current.
    const bool known = state.live;

    if (!known || !state.servo_on) {
        set_cell(servo_, QString::fromLatin1(kServoUnknown), HeaderTone::Quiet);
    } else {
        set_cell(servo_, QString::fromLatin1(*state.servo_on ? kServoOn : kServoOff),
                 *state.servo_on ? HeaderTone::Good : HeaderTone::Quiet);
    }

    // An emergency stop stays red for as long as it is reported, and the whole strip says so.
    const bool stopped = known && state.emergency_stop.value_or(false);
    if (!known || !state.emergency_stop) {
        set_cell(emergency_, QString::fromLatin1(kEmergencyUnknown), HeaderTone::Quiet);
    } else {
        set_cell(emergency_, QString::fromLatin1(stopped ? kEmergencyActive : kEmergencyClear),
                 stopped ? HeaderTone::Danger : HeaderTone::Quiet);
    }
    setProperty("emergency", stopped);
    setStyleSheet(stopped ? QStringLiteral("QFrame#statusHeader { background: #C62828; border-radius: 4px; }")
                          : QString());

    if (!known || !state.key_mode) {
        set_cell(key_mode_, QString::fromLatin1(kKeyBetween), HeaderTone::Quiet);
    } else if (*state.key_mode == 3) {
        set_cell(key_mode_, QString::fromLatin1(kKeyTeach), HeaderTone::Notice);
    } else if (*state.key_mode == 0) {
        set_cell(key_mode_, QString::fromLatin1(kKeyAuto), HeaderTone::Warning);
    } else {
        set_cell(key_mode_, QString::fromLatin1(kKeyBetween), HeaderTone::Warning);
    }

    if (!known || !state.controller_status) {
        set_cell(status_, QString::fromLatin1(kNoData), HeaderTone::Danger);
    } else {
        const HeaderControllerStatus& s = *state.controller_status;
        set_cell(status_, s.text.isEmpty() ? s.code : s.code + QLatin1Char(' ') + s.text, s.tone);
    }
    set_cell(age_, header_age_text(known, state.record_age_s), known ? HeaderTone::Quiet : HeaderTone::Danger);

    set_cell(speed_, header_speed_text(state.speed_percent), HeaderTone::Quiet);
    set_cell(tool_, state.tool.isEmpty() ? QString::fromLatin1(kNoTool) : state.tool, HeaderTone::Quiet);
    set_cell(program_, state.program.isEmpty() ? QString::fromLatin1(kNoProgram) : state.program, HeaderTone::Quiet);
    set_alarm_cell(state);
}

}  // namespace pendant::ui
