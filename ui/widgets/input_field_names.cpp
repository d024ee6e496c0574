/*
 * Maps the object names of input fields to the captions an operator reads. The table is built on
 * the first lookup and only read afterwards; a name it lacks falls back to the widget's accessible
 * name.
 */
#include "ui/widgets/input_field_names.h"

#include <QHash>
#include <QWidget>

namespace pendant::ui {
namespace {

QHash<QString, QString> known_fields() {
    QHash<QString, QString> names;
    const char* const cartesian[][2] = {{"X", "mm"},   {"Y", "mm"},   {"Z", "mm"},
                                        {"Rz", "deg"}, {"Ry", "deg"}, {"Rx", "deg"}};
    // Each axis yields two entries: "Rz" gives Tch_Target_Rz the caption "Target Rz (deg)" and
    // TchToolRz the caption "Tool offset Rz (deg)". The object names must match the forms exactly,
    // or the lookup misses them.
    for (const auto& [axis, unit] : cartesian) {
        names.insert(QStringLiteral("Tch_Target_%1").arg(QLatin1String(axis)),
                     QStringLiteral("Target %1 (%2)").arg(QLatin1String(axis), QLatin1String(unit)));
        names.insert(QStringLiteral("TchTool%1").arg(QLatin1String(axis)),
                     QStringLiteral("Tool offset %1 (%2)").arg(QLatin1String(axis), QLatin1String(unit)));
    }
    for (int j = 1; j <= 6; ++j) {
        names.insert(QStringLiteral("Tch_Target_J%1").arg(j), QStringLiteral("Target J%1 (deg)").arg(j));
    }
    const char* const others[][2] = {
        {"yearEdit", "Year"},     {"monthEdit", "Month"},     {"dayEdit", "Day"},           {"hourEdit", "Hour"},
        {"minuteEdit", "Minute"}, {"secondEdit", "Second"},   {"companyEditor", "Company"}, {"emailEditor", "E-mail"},
        {"phoneEditor", "Phone"}, {"siteEditor", "Web site"}, {"ID_QLine", "ID"},           {"PW_QLine", "Password"},
    };
    for (const auto& [name, caption] : others) names.insert(QLatin1String(name), QLatin1String(caption));
    return names;
}

}  // namespace

QString input_field_caption(const QWidget& field) {
    // A local static is initialised once, so later calls cost one hash lookup. An unlisted field
    // without an accessible name gives an empty caption.
    static const QHash<QString, QString> names = known_fields();
    const auto found = names.constFind(field.objectName());
    return found != names.constEnd() ? *found : field.accessibleName();
}

}  // namespace pendant::ui
