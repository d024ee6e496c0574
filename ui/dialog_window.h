// Shared set-up of the pendant's input dialogs: frameless, always on top, modal, fixed size.
#pragma once

#include <QDialog>
#include <QPoint>

namespace pendant::ui {

// Makes `dialog` frameless, on top and modal, fixes it to the size of its form and places it.
void make_pendant_dialog(QDialog& dialog, QPoint position);

}  // namespace pendant::ui
