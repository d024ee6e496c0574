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

void write_file_atomically(const QString& path, const QByteArray& content) {
    const std::string target = path.toStdString();
    const auto fail = [&](const std::string& reason) {
        throw FileWriteError("cannot write " + target + ": " + reason);
    };
    const QFileInfo info(path);
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    const QByteArray folder_path = QFile::encodeName(info.absolutePath());
    if (name.empty()) fail("the path names no file");

    // Everything below goes through the folder's descriptor, so the checks and the rename are
    // about the same folder even when its path is renamed meanwhile.
    Descriptor folder(::open(folder_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        const int error = errno;
        if (error == ENOENT) fail("the folder " + folder_path.toStdString() + " does not exist");
        fail("cannot open the folder " + folder_path.toStdString() + ": " + errno_text(error));
    }
    struct stat old {};
    const bool replacing = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) fail(errno_text(errno));
    if (replacing) {
        if (const auto kind = special_file_kind(old.st_mode)) refuse(target, *kind);
    }

    TemporaryFile temporary(folder.get(), name);
    if (temporary.fd() < 0)
        fail("cannot create a temporary file in " + folder_path.toStdString() + ": " + errno_text(errno));
    if (replacing) {
        // The new file takes the old one's place: same mode, and the same owner when root writes
        // a file of the pendant's user (else the user could no longer change it). Both are kept
        // where the file system can: a USB stick's FAT cannot, and its export must still be
        // written. A change of owner clears the set-id bits, so the mode comes after it.
        if (::geteuid() == 0) static_cast<void>(::fchown(temporary.fd(), old.st_uid, old.st_gid));
        static_cast<void>(::fchmod(temporary.fd(), old.st_mode & 07777));
    }
    std::size_t written = 0;
    if (!write_all(temporary.fd(), content.constData(), std::size_t(content.size()), written)) {
        fail(errno_text(errno) + " (" + std::to_string(written) + " of " + std::to_string(content.size()) +
             " bytes written)");
    }
    // A full disk or a failing medium may only show when the data reaches it: both the sync and
    // the close are checked before the old file is given up.
    if (::fdatasync(temporary.fd()) != 0) fail("cannot flush it to disk: " + errno_text(errno));
    if (temporary.close() != 0) fail(errno_text(errno));
    if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0) {
        fail("cannot rename " + temporary.name() + " to it: " + errno_text(errno));
    }
    temporary.renamed();
}

void require_replaceable(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (const auto kind = special_file_kind(st.st_mode)) refuse(path.toStdString(), *kind);
}

}  // namespace pendant
