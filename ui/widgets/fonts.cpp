#include "ui/widgets/fonts.h"

#include <QFont>
#include <QFontDatabase>

#include "common/app_log.h"

namespace pendant::ui {

FontRegistration register_pendant_fonts(const QString& dir) {
    FontRegistration result;
    for (const char* weight : {"Light", "Medium", "Bold"}) {
        const QString path = dir + QStringLiteral("/esamanru-%1.ttf").arg(QLatin1String(weight));
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            result.failures << QStringLiteral("font file %1 could not be registered (missing or not a font)").arg(path);
            LOG_WARNING("register_pendant_fonts: {}", result.failures.back().toStdString());
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!result.families.contains(family)) result.families << family;
        }
    }
    // Style sheets name the family "esamanru"; the shipped files carry their own family name,
    // so the name is substituted rather than the files being rewritten.
    QFont::removeSubstitutions(QString::fromLatin1(kPendantFontFamily));
    if (!result.families.isEmpty()) {
        QFont::insertSubstitutions(QString::fromLatin1(kPendantFontFamily), result.families);
    }
    return result;
}

}  // namespace pendant::ui
