// Salted PBKDF2 password hashes for the login levels: the settings store only the hash text
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", never a password.
#pragma once

#include <QString>

namespace pendant {

[[nodiscard]] QString hash_password(const QString& password);

// Compares in constant time; a malformed or empty stored text never matches.
[[nodiscard]] bool password_matches(const QString& password, const QString& stored_hash);

}  // namespace pendant
