// Registers the pendant's three font files and maps the family name "esamanru", which every
// style sheet uses, onto whatever family the files register.
#pragma once

#include <QString>
#include <QStringList>

namespace pendant::ui {

struct FontRegistration {
    QStringList families;  // families the files registered, in file order, without repeats
    QStringList failures;  // one line per file that could not be registered
};

// Registers <dir>/esamanru-Light.ttf, -Medium.ttf and -Bold.ttf with the application's font
// database and makes "esamanru" resolve to their families. Needs a Q(Gui)Application.
// Failures are logged and returned; the pendant then runs with the platform's fallback font.
FontRegistration register_pendant_fonts(const QString& dir);

inline constexpr const char* kPendantFontFamily = "esamanru";

}  // namespace pendant::ui
