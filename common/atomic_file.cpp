#include "atomic_file.h"

#include <QSaveFile>

namespace pendant {

void write_file_atomically(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file in the same folder, syncs it to disk on commit
    // and only then renames it over the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileWriteError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    if (file.write(content) != content.size()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw FileWriteError("cannot write " + path.toStdString() + ": " + reason);
    }
    if (!file.commit()) {
        throw FileWriteError("cannot save " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

}  // namespace pendant
