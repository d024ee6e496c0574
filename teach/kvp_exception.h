// Error types of the teach modules: every failure to read, convert or save a teach file
// reaches the caller as a KVP_Error (or one of its kinds) whose message names the file.
#pragma once

#include <stdexcept>
#include <string>

class KVP_Error : public std::runtime_error {
public:
    explicit KVP_Error(const std::string& message);
};

namespace pendant::teach {

// The file is missing, unreadable, not JSON, or lacks what its layout needs.
class TeachFileError : public KVP_Error {
public:
    using KVP_Error::KVP_Error;
};

// A save was refused (a cell the file format cannot hold) or the file could not be
// replaced; the old file is then unchanged.
class TeachWriteError : public KVP_Error {
public:
    using KVP_Error::KVP_Error;
};

// A table was asked for a column or row it does not have, or a cell could not be
// converted to the kind its column needs.
class TeachTableError : public KVP_Error {
public:
    using KVP_Error::KVP_Error;
};

}  // namespace pendant::teach
