// pendantpasswd: sets the password of a login level (user, engineer, expert) in the pendant's
// settings file. The password is read from standard input, never from the command line.
//
//   pendantpasswd [--settings FILE] LEVEL < file-holding-the-password
//   pendantpasswd [--settings FILE] LEVEL        (asks twice on a terminal, without echo)
#include "common/settings.h"
#include "tools/pendantpasswd/login_password.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString settings_path = pendant::settings_file_path(args);
    QStringList positional;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings")) {
            ++i;
        } else if (!args[i].startsWith(QLatin1String("--settings="))) {
            positional << args[i];
        }
    }
    if (positional.size() != 1 || !pendant::login_hash_key(positional.front())) {
        std::cerr << "usage: pendantpasswd [--settings FILE] user|engineer|expert\n"
                     "Reads the new password from standard input and stores its salted hash in the settings\n"
                     "file (--settings, else $PENDANT_SETTINGS, else ./pendant.ini).\n";
        return 2;
    }
    try {
        const QString password = pendant::read_new_password(std::cin, ::isatty(STDIN_FILENO) != 0);
        pendant::set_login_password(settings_path, positional.front(), password);
        std::cout << "Password of login level " << positional.front().toLower().toStdString() << " set in "
                  << settings_path.toStdString() << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pendantpasswd: " << e.what() << '\n';
        return 1;
    }
}
