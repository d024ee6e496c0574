// Event log export: the events of a range as CSV (RFC 4180 quoting), and the file written to
// the USB stick under the media folder, named with the robot's serial number and the time.
// Thread rules: any thread, with its own EventStore.
#pragma once

#include "device/event_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace pendant::events {

// Nothing was written; the text tells the operator why and what to do.
class ExportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoStickText = "No USB stick found:\ninsert a USB stick and export again";

// One CSV field: quoted when it holds a comma, a quote, a line break or edge spaces.
[[nodiscard]] QString csv_field(const QString& value);
// The header line and one line per event of `filter`, oldest first; lines end in CRLF.
[[nodiscard]] QByteArray events_csv(const EventStore& store, const EventFilter& filter);

// The mount point of the stick: the first writable folder inside `media_folder` (sorted by
// name); empty when there is none.
[[nodiscard]] QString find_stick(const QString& media_folder);
// "events_<serial>_<yyyyMMdd_hhmmss>.csv"; a serial not yet known is "unknown", and characters
// a stick's file system cannot hold become "_".
[[nodiscard]] QString export_file_name(const QString& serial, const QDateTime& at);

struct ExportDone {
    QString file;
    qint64 events = 0;
};
// Writes the CSV of `filter` onto the stick. ExportRefused without a stick or when the file
// cannot be written.
ExportDone export_events(const EventStore& store, const EventFilter& filter, const QString& media_folder,
                         const QString& serial, const QDateTime& at = QDateTime::currentDateTime());

}  // namespace pendant::events
