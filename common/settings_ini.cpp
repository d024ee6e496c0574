/*
 * Turns INI text into a flat list of section, key and value entries and looks settings up in it.
 * lines_of splits the bytes, parse_line reads each line, and IniFile::parse tracks the current
 * section, stores the values and adds the file and line number to a bad line's error.
 * ini_value_text goes the other way and asks parse_line itself whether a value needs quotes, so a
 * change to the reading rule carries over to writing.
 */
#include "common/settings_ini.h"

#include "common/file_kind.h"
#include "common/quoted_bytes.h"
#include "common/settings.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <string_view>

namespace pendant {
namespace {

enum class LineKind { Blank, Comment, Section, Value };

// One line of INI text as the rule reads it.
struct IniLine {
    LineKind kind = LineKind::Blank;
    std::string name;                         // the section's or the key's
    std::string value;                        // for a Value line
    std::size_t comment = std::string::npos;  // where a trailing comment starts
};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Carries the reason without a place, because parse_line knows neither the line's number nor its
// file; IniFile::parse catches it to add both.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The start of a trailing comment at or after `from`: a ";" preceded by a blank.
std::size_t trailing_comment(std::string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i) {
        // In "k=a;b" the ";" follows "a" and stays in the value, while in "k=a ;b" it follows a
        // blank and index 4 is returned. The test i > 0 keeps line[i - 1] inside the text.
        if (line[i] == ';' && i > 0 && blank(line[i - 1])) return i;
    }
    return std::string::npos;
}

// Only blanks, or blanks and then a comment, from `from` on.
bool rest_is_blank_or_comment(std::string_view line, std::size_t from) {
    const std::string_view rest = trimmed(line.substr(std::min(from, line.size())));
    // "#" is accepted here, after a section or a closing quote, but trailing_comment does not look
    // for it: k=a # b has the value "a # b".
    return rest.empty() || rest.front() == ';' || rest.front() == '#';
}

IniLine parse_line(std::string_view line) {
    IniLine out;
    const std::string_view content = trimmed(line);
    if (content.empty()) return out;
    if (content.front() == ';' || content.front() == '#') {
        out.kind = LineKind::Comment;
        return out;
    }
    if (content.front() == '[') {
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']', open);
        if (close == std::string_view::npos) throw LineError("a section name without its closing \"]\"");
        if (!rest_is_blank_or_comment(line, close + 1)) throw LineError("text after the section name");
        out.kind = LineKind::Section;
        out.name = std::string(trimmed(line.substr(open + 1, close - open - 1)));
        if (out.name.empty()) throw LineError("an empty section name");
        return out;
    }
    // The first "=" splits the line, so a value may hold more of them: k=a=b gives key "k" and
    // value "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw LineError("neither a section, a key = value line nor a comment");
    out.kind = LineKind::Value;
    out.name = std::string(trimmed(line.substr(0, equals)));
    if (out.name.empty()) throw LineError("a value without a key");
    std::size_t start = equals + 1;
    while (start < line.size() && blank(line[start])) ++start;
    if (start < line.size() && line[start] == '"') {
        std::size_t i = start + 1;
        for (;; ++i) {
            if (i >= line.size()) throw LineError("a value in double quotes without its closing quote");
            // A backslash escapes just a quote or another backslash, and ++i steps over it so that
            // an escaped quote does not end the value: "a\"b" yields a"b. Before other characters
            // it stays as written, so "C:\new" keeps its backslash.
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                out.value += line[++i];
            } else if (line[i] == '"') {
                break;
            } else {
                out.value += line[i];
            }
        }
        if (!rest_is_blank_or_comment(line, i + 1)) throw LineError("text after the closing quote");
        const std::string_view rest = trimmed(line.substr(i + 1));
        if (!rest.empty()) out.comment = line.size() - rest.size();
        return out;
    }
    // For "k = a ;x" start is 4 and the comment is found at 6, so the cut gives "a " and trimming
    // leaves "a". With no comment the value runs to the end of the line.
    out.comment = trailing_comment(line, start);
    out.value = std::string(
        trimmed(line.substr(start, out.comment == std::string::npos ? std::string_view::npos : out.comment - start)));
    return out;
}

// True when `text` is UTF-8 throughout.
bool utf8_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        // low and high bound the second byte alone. The limits below refuse overlong forms after
        // 0xE0 and 0xF0, the surrogates U+D800 to U+DFFF after 0xED and values beyond U+10FFFF
        // after 0xF4.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// The file's lines, without line ends and a leading byte-order mark.
std::vector<std::string> lines_of(const QByteArray& bytes) {
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Left in place, the mark would become part of the first line's key or hide the "[" of a
    // section.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept so that index + 1 is the line number in error messages. "a\nb\n"
        // gives two lines, as the final line end starts no further one.
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

QByteArray read_bytes(const QString& path, const char* what) {
    const QFileInfo info(path);
    const std::string name = path.toStdString();
    // A named pipe would never answer, a device never end.
    try {
        if (!info.isDir()) require_plain_input(path, what);
    } catch (const NotAPlainFileError& e) {
        throw SettingsError(e.what());
    }
    if (!info.exists()) throw SettingsError(std::string(what) + " " + name + " does not exist: check the path");
    if (info.isDir()) throw SettingsError(std::string(what) + " " + name + " is a folder, not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SettingsError(std::string(what) + " " + name + " cannot be read (" + file.errorString().toStdString() +
                            "): check its permissions");
    }
    return file.readAll();
}

}  // namespace

IniFile IniFile::read(const QString& path) { return parse(read_bytes(path, "settings file"), path); }

IniFile IniFile::parse(const QByteArray& text, const QString& name) {
    const std::string file = name.toStdString();
    if (text.contains('\0')) throw SettingsError("settings file " + file + " holds NUL bytes: it is not a text file");
    const std::vector<std::string> lines = lines_of(text);
    IniFile ini;
    // Null at first, which Qt compares equal to "", so keys before the first section are found
    // under "". Since an empty section name is an error, no later line returns to it.
    QString section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string where = "settings file " + file + " line " + std::to_string(number);
        // Checked before the conversion to QString, which would replace bad bytes without an error
        // and so alter a password.
        if (!utf8_text(lines[i])) {
            throw SettingsError(where + " is not UTF-8 text: \"" + quoted_bytes(lines[i]) + "\"");
        }
        IniLine line;
        try {
            line = parse_line(lines[i]);
        } catch (const LineError& e) {
            throw SettingsError(where + ": " + e.what() + ": \"" + quoted_bytes(lines[i]) + "\"");
        }
        if (line.kind == LineKind::Section) {
            section = QString::fromStdString(line.name);
        } else if (line.kind == LineKind::Value) {
            const QString key = QString::fromStdString(line.name);
            // Compares with the earlier entries, so a section opened a second time continues the
            // first, and a key repeated across the two is still caught.
            for (const Entry& e : ini.entries_) {
                if (e.section == section && e.key == key) {
                    throw SettingsError("settings file " + file + ": key " + line.name + " is set twice (lines " +
                                        std::to_string(e.line) + " and " + std::to_string(number) +
                                        "): keep one of them");
                }
            }
            ini.entries_.push_back({section, key, QString::fromStdString(line.value), number});
        }
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    for (const Entry& e : entries_) {
        // parse refuses repeated keys, so the first match is the only one.
        if (e.section == section && e.key == key) return e.value;
    }
    return std::nullopt;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

bool IniFile::flag(const QString& section, const QString& key, bool fallback) const {
    const std::optional<QString> text = value(section, key);
    if (!text) return fallback;
    const QString v = text->toLower();
    for (const char* word : {"true", "1", "yes", "on"}) {
        if (v == QLatin1String(word)) return true;
    }
    // With "" in the list, "k=" means false even where the fallback is true.
    for (const char* word : {"false", "0", "no", "off", ""}) {
        if (v == QLatin1String(word)) return false;
    }
    throw SettingsError("setting " + section.toStdString() + "/" + key.toStdString() +
                        " must be true or false, not \"" + quoted_bytes(text->toStdString()) + "\"");
}

QString ini_value_text(const QString& value) {
    // lines_of splits the text before quotes are looked at, so even a quoted value could not carry
    // a line break.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        throw SettingsError("a setting cannot hold a line break");
    }
    const std::string text = value.toStdString();
    // Reads the value back as a trial: "a;b" returns unchanged and stays bare, while "a ;b"
    // returns as "a" and " a" loses its blank, so both get quotes.
    const IniLine plain = parse_line("k=" + text);
    if (plain.value == text && plain.comment == std::string::npos) return value;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

}  // namespace pendant
