/*
 * Builds relative paths without checking that they exist; the process's working folder decides
 * where they lead.
 */
#include "ui/widgets/resource_paths.h"

namespace pendant::ui {

QString forms_dir() { return QStringLiteral("../_uiFiles"); }

QString image_path(const QString& relative) { return QStringLiteral("../image/") + relative; }

QString font_dir() { return QStringLiteral("../Font"); }

}  // namespace pendant::ui
