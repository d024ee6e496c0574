/*
 * Asks the system for its addresses through a child process and blocks the calling thread, pausing
 * between tries, until the wanted address appears or the wrong answers pass their limit.
 */
#include "app/startup_address.h"

#include "common/app_log.h"

#include <QProcess>
#include <QRegularExpression>

#include <thread>

namespace pendant {

QString hostname_address() {
    QProcess process;
    process.start(QStringLiteral("hostname"), {QStringLiteral("-I")});
    // A command that cannot start, runs longer than 5 s or fails gives "", which the wait below
    // counts as a wrong answer unless `required` is empty too.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // "hostname -I" ends its list with a blank and a line break; any white space ends the first address.
    return output.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0, QString::SectionSkipEmpty);
}

int wait_for_pendant_address(const QString& required, const AddressSource& source, std::chrono::milliseconds retry,
                             int max_failures) {
    const AddressSource ask = source ? source : AddressSource(hostname_address);
    int failures = 0;
    while (true) {
        const QString address = ask();
        if (address == required) return failures;
        ++failures;
        if (failures == 1 || failures % 10 == 0) {
            LOG_INFO("pendant address is \"{}\", waiting for {}", address.toStdString(), required.toStdString());
        }
        // Tested before the pause: with a limit of 180 and a 300 ms retry, the throw comes after
        // 180 pauses, about 54 s.
        if (failures > max_failures) throw std::runtime_error(ADDRESS_ERROR_TEXT);
        std::this_thread::sleep_for(retry);
    }
}

}  // namespace pendant
