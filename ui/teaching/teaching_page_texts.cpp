/*
 * Builds the texts the teaching pages show: program list entries, error messages, table headers
 * and cell texts. Cell text is first written as characters into a room the caller owns, which lets
 * a large table be filled without a new string for each cell; position_cell_text wraps that for
 * single cells, and viewer_cell_text puts fixed decimals on coordinates before falling back to it.
 * Apart from the running count of the program list and the caller's room, the functions change
 * nothing outside themselves.
 */
#include "ui/teaching/teaching_page_texts.h"

#include "teach/temp_teach_data.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace pendant {

// `count` is not reset here, so numbering goes on from the caller's value: from 2, "main.py"
// becomes "03." and "main".
std::vector<std::pair<QString, QString>> program_list_entries(const QStringList& listing, int& count) {
    std::vector<std::pair<QString, QString>> entries;
    for (QString line : listing) {
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int first = line.indexOf(QLatin1String(".py"));
        // The first ".py" must also end the line, which drops "a.pyc" and "a.py.py" alike.
        if (first < 0 || first + 3 != line.size()) continue;
        ++count;
        entries.emplace_back(QStringLiteral("%1.").arg(count, 2, 10, QLatin1Char('0')), line.left(first));
    }
    return entries;
}

// No value means there is nothing to report, which holds for 3001 alone. An unlisted code still
// gives a message carrying its number, and that text keeps one line break even with `one_line`.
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

namespace {

// "0x" and the value's hexadecimal digits in upper case, six at least; a negative value keeps
// its sign in front of the digits (five at least then), as "%06X" writes it. Writes at most 19
// characters from `out` and returns the end.
char* multiturn_chars(char* out, std::int64_t value) {
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it signed would overflow.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[16];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), magnitude, 16).ptr;
    *out++ = '0';
    *out++ = 'x';
    if (negative) *out++ = '-';
    // 255 gives "0x0000FF" and -255 gives "0x-000FF"; with more digits than the minimum the pad is
    // negative and nothing is added.
    for (auto pad = (negative ? 5 : 6) - (end - digits); pad > 0; --pad) *out++ = '0';
    for (const char* digit = digits; digit != end; ++digit)
        *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*digit)));
    return out;
}

// "idx" at four digits at least, the sign (if any) counted among them.
QString padded_index(QString text) {
    // The sign is taken off first so the zeros land behind it: "-7" becomes "-007", "2.5" becomes
    // "02.5", and "12345" stays as it is.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    while (text.size() + (negative ? 1 : 0) < 4) text.prepend(QLatin1Char('0'));
    return negative ? QStringLiteral("-") + text : text;
}

}  // namespace

QString multiturn_text(std::int64_t value) {
    char text[32];
    const char* const end = multiturn_chars(text, value);
    // The characters carry no terminating null, so the length has to be passed.
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

QString coordinate_text(double value) { return QString::asprintf("%0.3f", value); }

// The returned view can point into `room`, so copy the text before the room is used again or goes
// away.
std::string_view position_cell_chars(std::string_view label, const teach::TeachCell& value,
                                     teach::TeachCell::TextRoom& room) {
    if (label == "idx") {
        const std::string_view shown = value.display_text(room);
        if (!value.is_integer()) {
            // Any other kind is padded as text, counted in characters.
            room.spill = padded_index(QString::fromUtf8(shown.data(), static_cast<int>(shown.size()))).toStdString();
            return room.spill;
        }
        // For -7 the shown text has two characters, so two zeros go between sign and digit:
        // "-007". 42 becomes "0042".
        const bool negative = shown.front() == '-';
        const std::size_t zeros = shown.size() < 4 ? 4 - shown.size() : 0;
        room.spill.assign(negative ? "-" : "").append(zeros, '0').append(shown.substr(negative ? 1 : 0));
        return room.spill;
    }
    // Written straight into room.digits, which must hold the 19 characters multiturn_chars may
    // need. A cell that is not an integer takes the general path below.
    if (label == "PosMulti" && value.is_integer())
        return {room.digits.data(), multiturn_chars(room.digits.data(), value.integer())};
    return teach::tempTeachData::data_frame_text(label, value, room);
}

QString position_table_header(std::string_view label) {
    static const std::pair<std::string_view, const char*> kOperatorWords[] = {
        {"PosX", "X (mm)"},    {"PosY", "Y (mm)"},    {"PosZ", "Z (mm)"},        {"PosRz", "Rz (deg)"},
        {"PosRy", "Ry (deg)"}, {"PosRx", "Rx (deg)"}, {"PosPosture", "Posture"}, {"PosMulti", "Multi-turn"},
        {"Jnt1", "J1 (deg)"},  {"Jnt2", "J2 (deg)"},  {"Jnt3", "J3 (deg)"},      {"Jnt4", "J4 (deg)"},
        {"Jnt5", "J5 (deg)"},  {"Jnt6", "J6 (deg)"},
    };
    for (const auto& [field, words] : kOperatorWords) {
        if (field == label) return QString::fromLatin1(words);
    }
    // A label without operator words, such as "idx", is its own header.
    return QString::fromUtf8(label.data(), static_cast<int>(label.size()));
}

QString position_cell_text(std::string_view label, const teach::TeachCell& value) {
    teach::TeachCell::TextRoom room;
    const std::string_view text = position_cell_chars(label, value, room);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString viewer_cell_text(std::string_view label, const teach::TeachCell& value) {
    static constexpr std::string_view kCoordinates[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx",
                                                        "Jnt1", "Jnt2", "Jnt3", "Jnt4",  "Jnt5",  "Jnt6"};
    for (const std::string_view coordinate : kCoordinates) {
        if (label == coordinate) {
            // 12.5 shows as "12.500"; a coordinate cell without a number falls through to the
            // table's text.
            if (const auto number = value.number()) return coordinate_text(*number);
        }
    }
    return position_cell_text(label, value);
}

// The "1 to 8" is fixed in the text and has to change together with TeachPanel::kTools, which
// decides when this is shown.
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

// Joins every ASCII digit wherever it stands: "Tool 3" gives 3 and "-4" gives 4. No digits, as in
// "No Tool", or a number too large for 64 bits gives 0.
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
