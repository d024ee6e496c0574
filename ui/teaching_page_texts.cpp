/*
 * Turns record values, result codes and file listings into the text shown to the user, and reads a
 * tool number back out of such text. The functions keep no state between calls; the running
 * program number belongs to the caller. Cell texts are layered: the viewer's version formats
 * coordinates itself and passes the rest to the position table's version, which in turn handles
 * two special columns and leaves the others to tempTeachData.
 */
#include "ui/teaching_page_texts.h"

#include "teach/temp_teach_data.h"

#include <cstdlib>

namespace pendant {

// Keeps the lines that end in ".py" and numbers them. count is not reset here, so numbering
// continues from the caller's value: with 4 on entry the first match becomes "05.". Numbers above
// 99 simply grow wider.
std::vector<std::pair<QString, QString>> program_list_entries(const QStringList& listing, int& count) {
    std::vector<std::pair<QString, QString>> entries;
    for (QString line : listing) {
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int first = line.indexOf(QLatin1String(".py"));
        // The first ".py" must also be the end of the line. "a.pyc" is dropped, and so is
        // "a.py.py", where the first match is at 1 and 1 + 3 is not 7.
        if (first < 0 || first + 3 != line.size()) continue;
        ++count;
        entries.emplace_back(QStringLiteral("%1.").arg(count, 2, 10, QLatin1Char('0')), line.left(first));
    }
    return entries;
}

// An empty result for 3001 means there is nothing to show. Codes without a text of their own are
// reported by number.
std::optional<QString> preprocessor_message(int code, bool one_line) {
    switch (code) {
    case 3001: return std::nullopt;
    case 3002:
        return one_line ? QStringLiteral("Python Teaching data size exceeded 10. Please change it.")
                        : QStringLiteral("Python Teaching data size exceeded 10.\nPlease change it.");
    case 3003:
        return one_line ? QStringLiteral("The total size of Python teaching data exceeds 100. Please change it.")
                        : QStringLiteral("The total size of\nPython teaching data exceeds 100.\nPlease change it.");
    case 3004:
        return one_line ? QStringLiteral("Python Teaching name is the same. Please change it.")
                        : QStringLiteral("Python Teaching name is the same.\nPlease change it.");
    default:
        return (one_line ? QStringLiteral("Please check your Python Teaching Data.\nPreMsg=%1")
                         : QStringLiteral("Please check your\nPython Teaching Data.\nPreMsg=%1"))
            .arg(code);
    }
}

QString opening_failure_message(const QString& reason, bool one_line) {
    return (one_line ? QStringLiteral("Please check your Python Teaching Data.\n=%1")
                     : QStringLiteral("Please check your\nPython Teaching Data.\nException=%1"))
        .arg(reason);
}

QString multiturn_text(std::int64_t value) {
    // A negative value keeps its sign in front of the digits, as "%06X" writes it.
    const QString digits =
        QStringLiteral("%1").arg(static_cast<qulonglong>(std::llabs(value)), value < 0 ? 5 : 6, 16, QLatin1Char('0'));
    return QStringLiteral("0x") + (value < 0 ? QStringLiteral("-") : QString()) + digits.toUpper();
}

QString coordinate_text(double value) { return QString::asprintf("%0.3f", value); }

// Pads "idx" to four characters, sign included: 7 becomes "0007" and -7 becomes "-007". The equal
// width is what lets the table's text sorting follow the numbers.
QString position_cell_text(std::string_view label, const teach::TeachCell& value) {
    if (label == "idx") {
        QString text = QString::fromStdString(value.display_text());
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative) text.remove(0, 1);
        while (text.size() + (negative ? 1 : 0) < 4) text.prepend(QLatin1Char('0'));
        return negative ? QStringLiteral("-") + text : text;
    }
    if (label == "PosMulti" && value.is_integer()) return multiturn_text(value.integer());
    return QString::fromStdString(teach::tempTeachData::_getDataFrameStrings(label, value));
}

QString viewer_cell_text(std::string_view label, const teach::TeachCell& value) {
    static constexpr std::string_view kCoordinates[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx",
                                                        "Jnt1", "Jnt2", "Jnt3", "Jnt4",  "Jnt5",  "Jnt6"};
    for (const std::string_view coordinate : kCoordinates) {
        if (label == coordinate) {
            // A coordinate cell without a number leaves the check and gets the general text below.
            if (const auto number = value.number()) return coordinate_text(*number);
        }
    }
    return position_cell_text(label, value);
}

QString unselectable_tool_text(const QString& record, std::int64_t tool) {
    return QStringLiteral("Record \"%1\" uses tool %2, which cannot be selected (tools 1 to 8).\nNo tool is set.")
        .arg(record)
        .arg(tool);
}

QString missing_tool_text(const QString& record, std::int64_t tool, const QString& file_name) {
    return QStringLiteral(
               "Record \"%1\" uses tool %2, but %3 holds no offsets for tool %2:\n"
               "the controller's tool was not changed.\nSet the offsets of tool %2 with the tool field first.")
        .arg(record)
        .arg(tool)
        .arg(file_name);
}

// Joins all ASCII digits of the text and ignores everything else, a minus sign included. "Tool 3"
// gives 3; "No Tool" leaves an empty string, whose conversion fails and gives 0, as does a number
// too large for 64 bits.
std::int64_t tool_number_from_text(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    return ok ? number : 0;
}

}  // namespace pendant
