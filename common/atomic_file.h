// Writing a file so that a crash, a power cut or a full disk leaves either the old or the new
// content, never a half-written file: write a temporary file beside it, flush it to disk, rename.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace pendant {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces `path` with `content`; a file that is replaced keeps its mode and, when root writes
// it, its owner. Refuses a path that names a named pipe, a device, a socket, a folder or a
// symbolic link: the rename would put a plain file in its place. On any failure the old file is
// untouched, no temporary file is left, and a FileWriteError names the file and the reason.
void write_file_atomically(const QString& path, const QByteArray& content);

// The same for content written piece by piece (a large text made as it is written, never
// held whole): `path` is replaced only by commit(); a writer that ends without a commit, or
// any failure, leaves the old file untouched and no temporary file. Each call throws
// FileWriteError naming the file and the reason.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(const char* data, std::size_t size);
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Refuses now, with the same FileWriteError, a path that write_file_atomically would refuse for
// what it names: for a tool to say so before it does the work of making the content.
void require_replaceable(const QString& path);

}  // namespace pendant
