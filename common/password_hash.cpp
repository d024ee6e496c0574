/*
 * Derives and checks salted PBKDF2-SHA256 password texts. hash_password and password_matches share
 * derive, so equal password, salt and iteration count give equal bytes. The stored text carries
 * its own salt and count, which is what lets password_matches repeat the derivation later.
 */
#include "password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace pendant {
namespace {

constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

}  // namespace

QString hash_password(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words fill the salt, so kSaltBytes must
    // stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, kIterations).toHex()));
}

bool password_matches(const QString& password, const QString& stored_hash) {
    const QStringList parts = stored_hash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme) return false;
    bool ok = false;
    // The count comes from the stored text, not from kIterations, so texts made with another count
    // still match after the constant changes.
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // The length test also keeps the comparison loop inside expected.
    if (salt.isEmpty() || expected.size() != kHashBytes) return false;
    const QByteArray actual = derive(password, salt, iterations);
    unsigned char diff = 0;
    for (int i = 0; i < kHashBytes; ++i) diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace pendant
