/*
 * Classifies a file by its mode bits alone, and turns any kind but a regular file into an error
 * for input paths.
 */
#include "common/file_kind.h"

#include <QFile>

#include <sys/stat.h>

namespace pendant {

std::optional<std::string> special_file_kind(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    // Seen only in a mode from lstat or the like, since stat reports the link's target.
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a plain file";
}

void require_plain_input(const QString& path, const std::string& what) {
    struct stat st {};
    // Any stat failure passes, including a dangling link or a folder that denies search.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (const auto kind = special_file_kind(st.st_mode)) {
        throw NotAPlainFileError(what + " " + path.toStdString() + " is " + *kind +
                                 ", not a plain file: give the path of the file itself");
    }
}

}  // namespace pendant
