/*
 * Sets one value in INI text held in memory and returns the new text. The value is checked first;
 * then the text is cut into views of its lines, and one pass copies them to a new string while
 * tracking the current section. The pass replaces the key where it meets it and notes where the
 * section's last non-blank line ended, so a missing key can be inserted there without a second
 * scan. The views point into the caller's bytes, which must stay unchanged until the function
 * returns.
 */
#include "common/ini_line_edit.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line end is kept apart from the content so that a file mixing "\n" and "\r\n" can be put
// back byte for byte.
struct Line {
    std::string_view content;  // without its line end
    std::string_view end;      // "\n", "\r\n" or nothing for a last line without one
};

std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        // For "a=1\r\n" the newline is at 4, so the content is 3 characters long and the end takes
        // 4 + 1 - 3 = 2.
        const std::size_t content_end = crlf ? newline - 1 : newline;
        lines.push_back({text.substr(0, content_end), text.substr(content_end, newline + 1 - content_end)});
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> section_of(std::string_view content) {
    const std::string_view t = trimmed(content);
    if (t.empty() || t.front() != '[') return std::nullopt;
    // "[ net ] x" opens "net". Without a ']' the rest of the line is the name, so "[net" opens
    // "net" as well.
    const std::size_t close = t.find(']');
    return trimmed(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool is_comment(std::string_view content) {
    const std::string_view t = trimmed(content);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

void check_plain(std::string_view value) {
    for (const char c : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == ';' || c == ',' || c == '\\') {
            throw std::invalid_argument(
                "a settings value with control characters, quotes, ';', ',' or '\\' "
                "would not read back as written");
        }
    }
    // A value of blanks alone trims to nothing and is refused; an empty value passes.
    if (trimmed(value).size() != value.size() || (!value.empty() && value.front() == '@')) {
        throw std::invalid_argument(
            "a settings value with blanks at its ends or a leading '@' would not read back "
            "as written");
    }
}

}  // namespace

QByteArray with_ini_value(const QByteArray& text, std::string_view section, std::string_view key,
                          std::string_view value) {
    check_plain(value);
    std::string_view all(text.constData(), std::size_t(text.size()));
    const bool marked = all.starts_with(kByteOrderMark);
    // Left in place, the mark would hide the '[' of a header on the first line from section_of. It
    // goes back at the start of the output.
    if (marked) all.remove_prefix(kByteOrderMark.size());
    const std::vector<Line> lines = lines_of(all);
    std::string_view line_end = "\n";
    // The first line decides the style of added lines; an empty text, or a single line without an
    // end, gives "\n".
    if (!lines.empty() && !lines.front().end.empty()) line_end = lines.front().end;
    const std::string setting = std::string(key) + "=" + std::string(value);

    std::string out(marked ? kByteOrderMark : std::string_view{});
    out.reserve(std::size_t(text.size()) + setting.size() + section.size() + 8);
    std::string_view current;    // the section of the line at hand; "" before the first header
    bool found_section = false;  // the section was seen at all
    bool replaced = false;
    std::size_t insert_at = std::string::npos;  // where a missing key goes: after the section's last line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (const auto opened = section_of(line.content)) {
            current = *opened;
            if (current == section) {
                found_section = true;
                out.append(line.content).append(line.end.empty() ? line_end : line.end);
                // A section that holds no settings yet gets the key directly below its header.
                insert_at = out.size();
                continue;
            }
        } else if (!is_comment(line.content)) {
            // The settings reader takes every line as written: a value ending in a backslash
            // does not go on to the next line.
            const std::size_t last = i;
            const std::size_t equals = line.content.find('=');
            // Blanks around the name do not count, so "host = a" matches the key "host", but upper
            // and lower case do. The new line is written without those blanks.
            const bool is_the_key = current == section && equals != std::string_view::npos &&
                                    trimmed(line.content.substr(0, equals)) == key;
            if (is_the_key) {
                out.append(setting).append(lines[last].end.empty() ? line_end : lines[last].end);
                replaced = true;
            } else {
                for (std::size_t j = i; j <= last; ++j) out.append(lines[j].content).append(lines[j].end);
            }
            // Blank lines do not move the insertion point: y=2 added to "[a]\nx=1\n\n[b]\n" lands
            // below x=1, and the empty line still separates the sections.
            if (current == section && !trimmed(line.content).empty()) insert_at = out.size();
            i = last;
            continue;
        }
        out.append(line.content).append(line.end);
        if (current == section && is_comment(line.content)) insert_at = out.size();
    }
    if (replaced) return QByteArray::fromStdString(out);
    if (found_section) {
        // The section's last line may be the file's last, without its line end.
        if (insert_at == out.size() && !out.empty() && out.back() != '\n') {
            out.append(line_end);
            insert_at = out.size();
        }
        out.insert(insert_at, setting + std::string(line_end));
        return QByteArray::fromStdString(out);
    }
    if (!out.empty() && out.back() != '\n') out.append(line_end);
    // Sets the new section off with one empty line unless the text already ends in one: "a=1"
    // becomes "a=1\n\n[s]\nk=v\n".
    if (!lines.empty() && !trimmed(lines.back().content).empty()) out.append(line_end);
    out.append("[").append(section).append("]").append(line_end).append(setting).append(line_end);
    return QByteArray::fromStdString(out);
}

}  // namespace pendant
