// Setting a login level's password: the salted hash is written into the pendant's settings
// file; the password itself is read from standard input and never stored or shown.
#pragma once

#include <QString>

#include <istream>
#include <optional>

namespace pendant {

// The settings key of a level ("user", "engineer", "expert"), or nothing for another name.
[[nodiscard]] std::optional<QString> login_hash_key(const QString& level);

// Hashes `password` and stores it as the level's hash in the settings file `path` (created
// when missing, in an existing folder): only that line is changed or added, every other line
// stays as it is. SettingsError for an unknown level, an empty password, a missing folder or a
// file that cannot be written; NotAPlainFileError for a path that names no plain file.
void set_login_password(const QString& path, const QString& level, const QString& password);

// Reads the new password from `in`: twice with the echo off when it is a terminal (both must
// agree), else its first line. Empty when none was given.
[[nodiscard]] QString read_new_password(std::istream& in, bool interactive);

}  // namespace pendant
