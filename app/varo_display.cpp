/*
 * Turns parsed status values, directory lines and load figures into the texts the pendant shows.
 * Nothing is kept between calls, so deciding when a text changes is left to the caller. VaroPass
 * asks for the position texts on each record, but for the status box only on the first record and
 * when the status changes. The status box builds on the 7-segment text and adds an error message
 * or flags that VaroPass acts on.
 */
#include "app/varo_display.h"

#include "link/err.h"

#include <QtGlobal>

#include <cstdlib>

namespace pendant {

QString multi_turn_text(std::int64_t value) {
    // The magnitude is converted without its sign, which goes in after "0x": -26 becomes "1A", is
    // padded to "0001A" and gives "0x-0001A".
    const QString digits = QString::number(qulonglong(value < 0 ? -value : value), 16).toUpper();
    // The width of six counts the sign, as in the controller tools' own formatting.
    const int width = value < 0 ? 5 : 6;
    return QStringLiteral("0x") + (value < 0 ? QStringLiteral("-") : QString()) +
           digits.rightJustified(width, QLatin1Char('0'));
}

std::array<QString, 14> position_texts(const teach::RobotPosition& position) {
    // The index order must match kPositionWidgets: 0-5 coordinates, 6 posture, 7 multi-turn, 8-13
    // joints.
    std::array<QString, 14> texts;
    for (std::size_t i = 0; i < 6; ++i) texts[i] = QString::asprintf("%0.3f", position.pose.coords[i]);
    texts[6] = QString::number(position.pose.posture);
    texts[7] = multi_turn_text(position.pose.multi_turn);
    for (std::size_t i = 0; i < 6; ++i) texts[8 + i] = QString::asprintf("%0.3f", position.joints[i]);
    return texts;
}

QString SS_7seg(int system_status, int error_code) {
    static const std::array<const char*, 14> kTexts = {"---", "INI", "RDY", "INC", "TCH", "JOG", "RUN",
                                                       "PAU", "",    "CON", "E",   "C",   "U",   "R"};
    // Checked before the array is indexed. The record's status has four bits, so 14 and 15 can
    // arrive and get an empty text.
    if (system_status < 0 || system_status >= int(kTexts.size())) return {};
    const QString text = QString::fromLatin1(kTexts[std::size_t(system_status)]);
    if (system_status >= 10) return text + QString::asprintf("%02d", error_code);
    return text;
}

SystemStatusView system_status_view(int system_status, int error_code) {
    SystemStatusView view;
    switch (system_status) {
    case 10:
    case 11: {
        // A code without a message still shows its 7-segment text, with "Unknown error" below it,
        // and sets unknown so that VaroPass logs it.
        const auto message = find_syserr_msg(system_status, error_code);
        view.unknown = !message.has_value();
        view.text =
            SS_7seg(system_status, error_code) + QLatin1Char('\n') +
            (message ? QString::fromUtf8(message->data(), int(message->size())) : QStringLiteral("Unknown error"));
        view.reset_enabled = system_status == 10;
        view.critical = system_status == 11;
        break;
    }
    case 3:
        view.text = QStringLiteral("INC");
        view.encoder_reset = true;
        break;
    // Status 2 reads "AUTO" in the box, although its 7-segment text is "RDY".
    case 2: view.text = QStringLiteral("AUTO"); break;
    default:
        if (system_status >= 0 && system_status <= 13) {
            view.text = SS_7seg(system_status, error_code);
        } else {
            // No 7-segment text exists for these: show the raw status and code instead of a blank box.
            view.unknown = true;
            view.text = QString::asprintf("S%02d E%02d\nUnknown error", system_status, error_code);
        }
        break;
    }
    return view;
}

std::vector<ProgramEntry> program_entries(const std::vector<std::string>& ls_lines) {
    std::vector<ProgramEntry> entries;
    for (const std::string& raw : ls_lines) {
        std::string_view name(raw);
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n')) name.remove_suffix(1);
        const std::size_t at = name.find(".py");
        // The first ".py" must also end the name, so "a.pyc" and "a.py.py" are both skipped.
        if (at == std::string_view::npos || at + 3 != name.size()) continue;
        entries.push_back(
            {QString::asprintf("%02d.", int(entries.size()) + 1), QString::fromUtf8(name.data(), int(at))});
    }
    return entries;
}

ProgramEntry default_list_entry() { return {QStringLiteral("1."), QStringLiteral("teach_data")}; }

PendantLoadTexts pendant_load_texts(const QString& temperature, const QString& cpu, const QString& memory_gib) {
    return {temperature + QStringLiteral("℃"), cpu + QStringLiteral("%"), memory_gib + QStringLiteral(" GiB")};
}

}  // namespace pendant
