/*
 * Supplies the error raised when WindowFrame's widget lookup finds no widget of that kind.
 */
#include "ui/shell/window_frame.h"

namespace pendant {

void WindowFrame::throw_missing(const QString& name, const char* kind) {
    throw ui::FormError(
        QStringLiteral("main window: widget \"%1\" (%2) is missing").arg(name, QLatin1String(kind)).toStdString());
}

}  // namespace pendant
