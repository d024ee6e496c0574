/*
 * Formats the system's local time to the second, with hours from 00 to 23.
 */
#include "teach/pendant_clock.h"

#include <QDateTime>

namespace pendant::teach {

std::string system_clock_text() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

}  // namespace pendant::teach
