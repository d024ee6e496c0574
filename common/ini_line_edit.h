// Setting one value in an INI file of the form the settings reader takes (settings_ini.h),
// without rewriting the rest: comments, order, spacing and lines this program does not know
// stay byte for byte.
#pragma once

#include <QByteArray>

#include <string_view>

namespace pendant {

// `text` with `key` of `section` set to `value`. Every line of the key in the section is
// replaced, so no earlier copy can win when the file is read; a missing key is added after the section's last line, a
// missing section at the end. Added lines take the file's line ends. `value` must read back as written: no control
// characters, quotes, ';', ',', backslashes or blanks at its ends (std::invalid_argument).
[[nodiscard]] QByteArray with_ini_value(const QByteArray& text, std::string_view section, std::string_view key,
                                        std::string_view value);

}  // namespace pendant
