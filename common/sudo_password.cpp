#include "common/sudo_password.h"

namespace pendant {

bool sudo_wants_password(const QString& error_output) {
    // sudo -n says the first; an older sudo without -n support asks for a terminal.
    return error_output.contains(QStringLiteral("a password is required")) ||
           error_output.contains(QStringLiteral("a terminal is required"));
}

}  // namespace pendant
