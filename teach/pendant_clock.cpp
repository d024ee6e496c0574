#include "teach/pendant_clock.h"

#include <QDateTime>

namespace pendant::teach {

std::string system_clock_text() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

std::string pendant_clock_text() { return system_clock_text(); }

}  // namespace pendant::teach
