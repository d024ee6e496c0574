#include "atomic_file.h"

#include "common/file_kind.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace pendant {
namespace {

std::string errno_text(int error) { return std::strerror(error); }

[[noreturn]] void refuse(const std::string& target, const std::string& kind) {
    throw FileWriteError("cannot write " + target + ": it is " + kind +
                         ", not a plain file; nothing was written (give the path of a plain file)");
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

// The temporary file beside the target, removed unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(int folder, const std::string& target_name) : folder_(folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = "." + target_name + "." + std::to_string(QRandomGenerator::global()->generate64()) + ".tmp";
            fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        created_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_) ::unlinkat(folder_, name_.c_str(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    // Closes now, so that an error of the close itself (a delayed write error) is seen.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void renamed() { created_ = false; }

private:
    int folder_;
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
};

bool write_all(int fd, const char* data, std::size_t size, std::size_t& written) {
    written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

}  // namespace

struct AtomicFileWriter::State {
    std::string target;
    std::string name;
    std::string folder_path;
    std::unique_ptr<Descriptor> folder;
    std::unique_ptr<TemporaryFile> temporary;
    std::size_t written = 0;
    bool failed = false;

    [[noreturn]] void fail(const std::string& reason) {
        failed = true;
        throw FileWriteError("cannot write " + target + ": " + reason);
    }
};

AtomicFileWriter::AtomicFileWriter(const QString& path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.target = path.toStdString();
    const QFileInfo info(path);
    s.name = QFile::encodeName(info.fileName()).toStdString();
    s.folder_path = QFile::encodeName(info.absolutePath()).toStdString();
    if (s.name.empty()) s.fail("the path names no file");

    // Everything below goes through the folder's descriptor, so the checks and the rename are
    // about the same folder even when its path is renamed meanwhile.
    s.folder = std::make_unique<Descriptor>(::open(s.folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (s.folder->get() < 0) {
        const int error = errno;
        if (error == ENOENT) s.fail("the folder " + s.folder_path + " does not exist");
        s.fail("cannot open the folder " + s.folder_path + ": " + errno_text(error));
    }
    struct stat old {};
    const bool replacing = ::fstatat(s.folder->get(), s.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) s.fail(errno_text(errno));
    if (replacing) {
        if (const auto kind = special_file_kind(old.st_mode)) refuse(s.target, *kind);
    }

    s.temporary = std::make_unique<TemporaryFile>(s.folder->get(), s.name);
    if (s.temporary->fd() < 0) s.fail("cannot create a temporary file in " + s.folder_path + ": " + errno_text(errno));
    if (replacing) {
        // The new file takes the old one's place: same mode, and the same owner when root writes
        // a file of the pendant's user (else the user could no longer change it). Both are kept
        // where the file system can: a USB stick's FAT cannot, and its export must still be
        // written. A change of owner clears the set-id bits, so the mode comes after it.
        if (::geteuid() == 0) static_cast<void>(::fchown(s.temporary->fd(), old.st_uid, old.st_gid));
        static_cast<void>(::fchmod(s.temporary->fd(), old.st_mode & 07777));
    }
}

// The temporary file goes before the folder's descriptor it was made in.
AtomicFileWriter::~AtomicFileWriter() {
    if (state_) state_->temporary.reset();
}

void AtomicFileWriter::write(const char* data, std::size_t size) {
    State& s = *state_;
    if (s.failed || !s.temporary) s.fail("an earlier write failed");
    std::size_t written = 0;
    if (!write_all(s.temporary->fd(), data, size, written)) {
        s.fail(errno_text(errno) + " (" + std::to_string(s.written + written) + " of " +
               std::to_string(s.written + size) + " bytes written)");
    }
    s.written += written;
}

void AtomicFileWriter::commit() {
    State& s = *state_;
    if (s.failed || !s.temporary) s.fail("an earlier write failed");
    // A full disk or a failing medium may only show when the data reaches it: both the sync and
    // the close are checked before the old file is given up.
    if (::fdatasync(s.temporary->fd()) != 0) s.fail("cannot flush it to disk: " + errno_text(errno));
    if (s.temporary->close() != 0) s.fail(errno_text(errno));
    if (::renameat(s.folder->get(), s.temporary->name().c_str(), s.folder->get(), s.name.c_str()) != 0) {
        s.fail("cannot rename " + s.temporary->name() + " to it: " + errno_text(errno));
    }
    s.temporary->renamed();
    s.temporary.reset();
}

void write_file_atomically(const QString& path, const QByteArray& content) {
    AtomicFileWriter file(path);
    file.write(content.constData(), std::size_t(content.size()));
    file.commit();
}

void require_replaceable(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (const auto kind = special_file_kind(st.st_mode)) refuse(path.toStdString(), *kind);
}

}  // namespace pendant
