#include "atomic_file.h"

#include <QSaveFile>

namespace pendant {

void write_file_atomically(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file in the same folder, syncs it to disk on commit
    // and only then renames it over the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileWriteError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    // Unbuffered, so that a short write (disk full, file size limit) shows here instead of
    // being lost in a later flush.
    const qint64 written = file.write(content);
    if (written != content.size()) {
        const std::string reason = file.errorString().toStdString() + " (" + std::to_string(written < 0 ? 0 : written) +
                                   " of " + std::to_string(content.size()) + " bytes written)";
        file.cancelWriting();
        throw FileWriteError("cannot write " + path.toStdString() + ": " + reason);
    }
    if (!file.commit()) {
        throw FileWriteError("cannot save " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

}  // namespace pendant
