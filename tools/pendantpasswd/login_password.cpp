/*
 * Puts a new password hash for one login level into the settings file and proves that the file
 * loads with it. The text from read_new_password goes to set_login_password, which checks level,
 * password, folder and path, hashes, edits the file's text in memory, replaces the file and loads
 * it again. The checks come first so that a refusal leaves the file untouched. Failures found here
 * are thrown as SettingsError for the caller to print.
 */
#include "tools/pendantpasswd/login_password.h"

#include "common/atomic_file.h"
#include "common/file_kind.h"
#include "common/ini_line_edit.h"
#include "common/password_hash.h"
#include "common/settings.h"

#include <QFile>
#include <QFileInfo>

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace pendant {
namespace {

// Turns the terminal's echo off while it lives.
class EchoOff {
public:
    EchoOff() {
        // When standard input is no terminal this fails, active_ stays false and the destructor
        // restores nothing.
        if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    // A copy would put the terminal back while the original still needs the echo off.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

QString read_line(std::istream& in) {
    std::string line;
    std::getline(in, line);
    // getline removes only the newline, so a CRLF file would otherwise add an invisible character
    // to the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

}  // namespace

std::optional<QString> login_hash_key(const QString& level) {
    const QString name = level.trimmed().toLower();
    if (name == QLatin1String("user") || name == QLatin1String("engineer") || name == QLatin1String("expert")) {
        return QStringLiteral("login/") + name + QStringLiteral("_password_hash");
    }
    return std::nullopt;
}

namespace {

// Takes the trimmed, lower-case name; whatever is neither user nor engineer gives the expert hash.
QString stored_hash(const LoginSettings& login, const QString& level) {
    if (level == QLatin1String("user")) return login.user_password_hash;
    if (level == QLatin1String("engineer")) return login.engineer_password_hash;
    return login.expert_password_hash;
}

QByteArray current_text(const QString& path) {
    QFile file(path);
    // A missing file counts as empty text, but an unreadable one must throw: taken as empty, it
    // would be replaced by the new hash alone.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        throw SettingsError("settings file " + path.toStdString() +
                            " cannot be read: " + file.errorString().toStdString());
    }
    return file.readAll();
}

}  // namespace

void set_login_password(const QString& path, const QString& level, const QString& password) {
    const std::optional<QString> key = login_hash_key(level);
    if (!key) throw SettingsError("unknown login level \"" + level.toStdString() + "\": use user, engineer or expert");
    if (password.isEmpty()) throw SettingsError("the password must not be empty");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        throw SettingsError("the folder " + folder.toStdString() + " of settings file " + path.toStdString() +
                            " does not exist: give the settings file in the pendant's working folder");
    }
    // Refused before anything is read: a named pipe would never answer, and a device or a
    // link would be replaced by the rewritten file.
    require_plain_input(path, "settings file");
    require_replaceable(path);
    if (QFileInfo::exists(path)) (void)load_settings(path);  // refuses settings not usable as they stand

    // Only the hash's line changes: the engineer's comments, order and other keys stay.
    const QString name = level.trimmed().toLower();
    const QString hash = hash_password(password);
    // For user, login/user_password_hash splits at index 5 into section login and key
    // user_password_hash.
    const int slash = int(key->indexOf(QLatin1Char('/')));
    const QByteArray updated = with_ini_value(current_text(path), key->left(slash).toStdString(),
                                              key->mid(slash + 1).toStdString(), hash.toStdString());
    try {
        write_file_atomically(path, updated);
    } catch (const FileWriteError& e) {
        throw SettingsError(e.what());
    }
    // The file is already replaced here, so a mismatch is reported but not rolled back.
    const LoginSettings written = load_settings(path).login;
    if (stored_hash(written, name) != hash) {
        throw SettingsError("settings file " + path.toStdString() + " was written but does not read back the new " +
                            name.toStdString() + " password: check its [login] section");
    }
}

QString read_new_password(std::istream& in, bool interactive) {
    if (!interactive) return read_line(in);
    // Lives until the function returns or throws, so the echo comes back on either path.
    EchoOff quiet;
    std::cerr << "New password: " << std::flush;
    const QString first = read_line(in);
    // The Enter key is not echoed either, hence the leading line break.
    std::cerr << "\nRepeat it: " << std::flush;
    const QString second = read_line(in);
    std::cerr << '\n';
    if (first != second) throw SettingsError("the two passwords differ; nothing was changed");
    return first;
}

}  // namespace pendant
