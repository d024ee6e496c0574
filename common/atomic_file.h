// Writing a file so that a crash or power cut leaves either the old or the new content,
// never a half-written file: write a temporary file beside it, flush it to disk, rename.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstddef>
#include <stdexcept>

namespace pendant {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces `path` with `content`. On any failure the old file is untouched and a
// FileWriteError names the file and the reason.
void write_file_atomically(const QString& path, const QByteArray& content);

// The same for content written piece by piece (a large text made as it is written, never
// held whole): `path` is replaced only by commit(); a writer that ends without a commit, or
// any failure, leaves the old file untouched. Each call throws FileWriteError naming the file
// and the reason.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(const char* data, std::size_t size);
    void commit();

private:
    QString path_;
    QSaveFile file_;
    qint64 written_ = 0;
};

}  // namespace pendant
