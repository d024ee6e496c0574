#include "ui/dialog_window.h"

namespace pendant::ui {

void make_pendant_dialog(QDialog& dialog, QPoint position) {
    const QSize size = dialog.size();
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog.setModal(true);
    dialog.setFixedSize(size);
    dialog.move(position);
}

}  // namespace pendant::ui
