#include "tools/pendantpasswd/login_password.h"

#include "common/password_hash.h"
#include "common/settings.h"

#include "common/settings_ini.h"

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
        if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

QString read_line(std::istream& in) {
    std::string line;
    std::getline(in, line);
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

void set_login_password(const QString& path, const QString& level, const QString& password) {
    const std::optional<QString> key = login_hash_key(level);
    if (!key) throw SettingsError("unknown login level \"" + level.toStdString() + "\": use user, engineer or expert");
    if (password.isEmpty()) throw SettingsError("the password must not be empty");
    // A settings file that is not usable as it stands is refused, not rewritten.
    if (QFileInfo::exists(path)) (void)load_settings(path);
    const qsizetype slash = key->indexOf(QLatin1Char('/'));
    set_ini_value(path, key->left(slash), key->mid(slash + 1), hash_password(password));
}

QString read_new_password(std::istream& in, bool interactive) {
    if (!interactive) return read_line(in);
    EchoOff quiet;
    std::cerr << "New password: " << std::flush;
    const QString first = read_line(in);
    std::cerr << "\nRepeat it: " << std::flush;
    const QString second = read_line(in);
    std::cerr << '\n';
    if (first != second) throw SettingsError("the two passwords differ; nothing was changed");
    return first;
}

}  // namespace pendant
