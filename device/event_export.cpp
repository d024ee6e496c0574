/*
 * Exports the events that match a filter as a CSV file on a removable stick. export_events picks
 * the stick, names the file from the serial and the time, builds the whole CSV text in memory and
 * hands it to an atomic write. A missing stick and a failed write both reach the caller as
 * ExportRefused.
 */
#include "device/event_export.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pendant::events {

QString csv_field(const QString& value) {
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                       value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                       value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!quote) return value;
    QString escaped = value;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too: a "b" becomes "a ""b""".
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray events_csv(const EventStore& store, const EventFilter& filter) {
    QByteArray out = "start,end,duration_s,kind,code,text,page,operator,command\r\n";
    store.for_each(filter, [&out](const EventRecord& e) {
        // An event without an end gets empty end and duration fields, so the row keeps its nine
        // columns. A length of 1500 ms is written as 1.500.
        const QString end = e.end_ms ? event_time_text(*e.end_ms) : QString();
        const QString duration =
            e.end_ms ? QString::number(double(*e.end_ms - e.start_ms) / 1000.0, 'f', 3) : QString();
        const QStringList fields{event_time_text(e.start_ms),
                                 end,
                                 duration,
                                 kind_name(e.kind),
                                 e.code,
                                 e.text,
                                 e.page,
                                 e.operator_name,
                                 e.command};
        QStringList quoted;
        for (const QString& f : fields) quoted << csv_field(f);
        out += quoted.join(QLatin1Char(',')).toUtf8();
        out += "\r\n";
    });
    return out;
}

QString find_stick(const QString& media_folder) {
    const QDir media(media_folder);
    if (!media.exists()) return {};
    // Sorting by name makes the choice repeatable: with several writable folders, the first by
    // name is used.
    for (const QFileInfo& entry : media.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isWritable()) return entry.absoluteFilePath();
    }
    return {};
}

QString export_file_name(const QString& serial, const QDateTime& at) {
    QString safe = serial.trimmed().isEmpty() ? QStringLiteral("unknown") : serial.trimmed();
    // A slash in the serial would otherwise act as a folder separator in the path: "A/7 b" becomes
    // A_7_b.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QStringLiteral("events_%1_%2.csv").arg(safe, at.toString(QStringLiteral("yyyyMMdd_hhmmss")));
}

ExportDone export_events(const EventStore& store, const EventFilter& filter, const QString& media_folder,
                         const QString& serial, const QDateTime& at) {
    const QString stick = find_stick(media_folder);
    if (stick.isEmpty()) throw ExportRefused(kNoStickText);
    ExportDone done;
    done.file = QDir(stick).filePath(export_file_name(serial, at));
    done.events = store.count(filter);
    try {
        write_file_atomically(done.file, events_csv(store, filter));
    } catch (const FileWriteError& e) {
        throw ExportRefused(std::string("Export failed:\n") + e.what());
    }
    return done;
}

}  // namespace pendant::events
