// Writes events into the event log as fast as it can until it is killed: the peer of the
// power-cut test. Each event carries its number in every text field, so a torn event shows.
#include "device/event_log.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: event_log_crash_writer <database>\n";
        return 2;
    }
    using namespace pendant::events;
    EventLog log(QString::fromLocal8Bit(argv[1]), 1000000, [] { return EventContext{"page", "operator"}; });
    for (qint64 n = 0;; ++n) {
        const QString number = QString::number(n);
        log.note(EventKind::Refusal, number, QStringLiteral("event ") + number, QStringLiteral("command ") + number);
        if (n % 2000 == 0) log.flush();
    }
}
