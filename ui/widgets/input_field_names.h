// The operator's name of each field filled through a keypad or keyboard, which the open input
// dialog shows so that a gloved operator sees which field the keys type into.
#pragma once

#include <QString>

class QWidget;

namespace pendant::ui {

// The name of `field` with its unit ("Target X (mm)", "Tool offset Rz (deg)", "Year"); the
// field's accessible name for a field this list does not know, else "".
[[nodiscard]] QString input_field_caption(const QWidget& field);

}  // namespace pendant::ui
