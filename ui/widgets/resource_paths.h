// Where the pendant reads its run-time resources: forms, images and fonts sit in folders
// beside the working folder (<root>/_uiFiles, <root>/image, <root>/Font; working folder <root>/dist).
#pragma once

#include <QString>

namespace pendant::ui {

// "../_uiFiles": the forms folder, relative to the working folder.
[[nodiscard]] QString forms_dir();
// "../image/<relative>", e.g. image_path("Main/logo.png").
[[nodiscard]] QString image_path(const QString& relative);
// "../Font": the fonts folder.
[[nodiscard]] QString font_dir();

}  // namespace pendant::ui
