// Writing a file so that a crash or power cut leaves either the old or the new content,
// never a half-written file: write a temporary file beside it, flush it to disk, rename.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace pendant {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces `path` with `content`. On any failure the old file is untouched and a
// FileWriteError names the file and the reason.
void write_file_atomically(const QString& path, const QByteArray& content);

}  // namespace pendant
