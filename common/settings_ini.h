// The INI text of the pendant's settings and credentials files, read and written by one rule:
// every value is taken as written, so a password or an address with "," or ";" in it
// survives (QSettings would read it as a list or cut it at a comment).
//
//   [section]                 ; a comment may follow a section
//   key = value               ; after a blank, ";" starts a comment
//   password = a;b,c          ; ";" and "," inside a value are part of it
//   phrase = "two words ; x"  ; in double quotes exactly (\" and \\ for " and \)
//
// Lines starting with ";" or "#" are comments; keys before the first section belong to the
// section "". Anything else, a key repeated in one section, NUL bytes or text that is not
// UTF-8 make the file unusable, and the error names the file and the line.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace pendant {

class IniFile {
public:
    // Reads the file; raises SettingsError when it is missing, a folder, unreadable or not INI
    // text by the rule above.
    [[nodiscard]] static IniFile read(const QString& path);
    // `name` names the text in error messages.
    [[nodiscard]] static IniFile parse(const QByteArray& text, const QString& name);

    // The value as written, or std::nullopt when the key is absent.
    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    [[nodiscard]] QString value(const QString& section, const QString& key, const QString& fallback) const;
    // true/false (also 1/0, yes/no, on/off, any case; empty is false); SettingsError otherwise.
    [[nodiscard]] bool flag(const QString& section, const QString& key, bool fallback) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
        int line;
    };
    std::vector<Entry> entries_;
};

// `value` as it is to be written after "key=": as it stands when the rule reads it back
// unchanged, else in double quotes.
[[nodiscard]] QString ini_value_text(const QString& value);

}  // namespace pendant
