#include "atomic_file.h"

#include <string>

namespace pendant {

// QSaveFile writes to a temporary file in the same folder, syncs it to disk on commit and
// only then renames it over the target; destroyed without a commit, it removes the
// temporary file.
AtomicFileWriter::AtomicFileWriter(const QString& path) : path_(path), file_(path) {
    // Unbuffered, so that a short write (disk full, file size limit) shows at once instead of
    // being lost in a later flush.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileWriteError("cannot write " + path_.toStdString() + ": " + file_.errorString().toStdString());
    }
}

void AtomicFileWriter::write(const char* data, std::size_t size) {
    const auto wanted = static_cast<qint64>(size);
    const qint64 written = file_.write(data, wanted);
    if (written != wanted) {
        const std::string reason = file_.errorString().toStdString() + " (" +
                                   std::to_string(written_ + (written < 0 ? 0 : written)) + " of " +
                                   std::to_string(written_ + wanted) + " bytes written)";
        file_.cancelWriting();
        throw FileWriteError("cannot write " + path_.toStdString() + ": " + reason);
    }
    written_ += written;
}

void AtomicFileWriter::commit() {
    if (!file_.commit()) {
        throw FileWriteError("cannot save " + path_.toStdString() + ": " + file_.errorString().toStdString());
    }
}

void write_file_atomically(const QString& path, const QByteArray& content) {
    AtomicFileWriter file(path);
    file.write(content.constData(), static_cast<std::size_t>(content.size()));
    file.commit();
}

}  // namespace pendant
