// Telling a plain file from what only looks like one: a named pipe, a device, a socket, a
// folder or a symbolic link. The tools run as root and must neither wait on a pipe nor replace
// a device by a file, so every path they read or write is checked here first.
#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace pendant {

class NotAPlainFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a file of this mode is when it is not a plain file ("a named pipe (FIFO)", "a character
// device", "a symbolic link", ...); nothing for a plain file.
[[nodiscard]] std::optional<std::string> special_file_kind(mode_t mode);

// Refuses to read `path` when it names anything but a plain file (a symbolic link is followed:
// reading through it cannot harm what it points at). A missing file passes, for the reader to
// report. The error names `what` ("teach file", "settings file"), the path and what it is.
void require_plain_input(const QString& path, const std::string& what);

}  // namespace pendant
