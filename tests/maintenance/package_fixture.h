// Test packages and update keys: small Debian packages built with dpkg-deb, a signing key made
// with gpg in a private home, detached signatures made by scripts/sign_package, and a stand-in
// for the package installer that records its arguments.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pendant::test {

// Runs a program with an argument list; fails the test when it does not end with status 0.
inline QString run_ok(const QString& program, const QStringList& arguments, const QString& working_dir = {}) {
    QProcess process;
    if (!working_dir.isEmpty()) process.setWorkingDirectory(working_dir);
    process.start(program, arguments);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline void write_text(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

inline QByteArray read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds `deb_path`, a Debian package named `package` holding one small file.
inline void make_deb(const QString& deb_path, const QString& package) {
    QTemporaryDir tree;
    write_text(tree.filePath(QStringLiteral("DEBIAN/control")),
               QStringLiteral("Package: %1\nVersion: 1.0.5.0\nArchitecture: all\nMaintainer: Test <t@example.org>\n"
                              "Description: test package\n")
                   .arg(package)
                   .toUtf8());
    write_text(tree.filePath(QStringLiteral("opt/test/readme")), "test\n");
    QDir().mkpath(QFileInfo(deb_path).absolutePath());
    run_ok(QStringLiteral("dpkg-deb"),
           {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree.path(), deb_path});
}

// A signing key in a private gpg home; its public part exported as a keyring file.
class TestKey {
public:
    explicit TestKey(const QString& name) {
        run_ok(QStringLiteral("gpg"),
               {QStringLiteral("--batch"), QStringLiteral("--homedir"), home_.path(), QStringLiteral("--passphrase"),
                QString(), QStringLiteral("--quick-gen-key"), name + QStringLiteral(" <pendant-test@example.org>"),
                QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")});
        keyring_ = home_.filePath(QStringLiteral("public.gpg"));
        QProcess exporter;
        exporter.setStandardOutputFile(keyring_);
        exporter.start(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--homedir"), home_.path(),
                                               QStringLiteral("--export")});
        exporter.waitForFinished(30000);
    }
    ~TestKey() {
        QProcess::execute(QStringLiteral("gpgconf"), {QStringLiteral("--homedir"), home_.path(),
                                                      QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    [[nodiscard]] const QString& keyring() const { return keyring_; }

    // Writes <deb>.sig with the project's signing script.
    void sign(const QString& deb_path) const {
        const QString script =
            QString::fromLocal8Bit(qgetenv("PENDANT_SOURCE_DIR")) + QStringLiteral("/scripts/sign_package");
        run_ok(script, {QStringLiteral("--homedir"), home_.path(), deb_path});
    }

private:
    QTemporaryDir home_{QStringLiteral("/tmp/pgk-XXXXXX")};  // short: gpg-agent's socket lives here
    QString keyring_;
};

// A stand-in `sudo` first on PATH: records its argument count and arguments (one per line in
// square brackets) into `args_file`, writes `stderr_text` to standard error and ends with the
// status in $FAKE_INSTALLER_STATUS. After wants_password() it acts as a sudo without a rule for
// the command: with -n it refuses at once as sudo does, without it waits for a password.
class FakeInstaller {
public:
    FakeInstaller() {
        args_file_ = bin_.filePath(QStringLiteral("args.txt"));
        const QString script = bin_.filePath(QStringLiteral("sudo"));
        write_text(
            script,
            QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '%1'; done\n"
                           "if [ -n \"$FAKE_INSTALLER_WANTS_PASSWORD\" ]; then\n"
                           "  [ \"$1\" = -n ] && { echo 'sudo: a password is required' >&2; exit 1; }\n"
                           "  exec sleep 3600\n"
                           "fi\n"
                           "echo 'dpkg: error processing archive' >&2\nexit \"${FAKE_INSTALLER_STATUS:-0}\"\n")
                .arg(args_file_)
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        old_path_ = qgetenv("PATH");
        qputenv("PATH", bin_.path().toLocal8Bit() + ':' + old_path_);
    }
    ~FakeInstaller() {
        qputenv("PATH", old_path_);
        qunsetenv("FAKE_INSTALLER_STATUS");
        qunsetenv("FAKE_INSTALLER_WANTS_PASSWORD");
    }
    FakeInstaller(const FakeInstaller&) = delete;
    FakeInstaller& operator=(const FakeInstaller&) = delete;

    void set_status(int status) { qputenv("FAKE_INSTALLER_STATUS", QByteArray::number(status)); }
    void wants_password() { qputenv("FAKE_INSTALLER_WANTS_PASSWORD", "1"); }
    [[nodiscard]] bool ran() const { return QFile::exists(args_file_); }
    // "count" then "[argument]" lines.
    [[nodiscard]] QStringList recorded() const {
        return QString::fromUtf8(read_text(args_file_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir bin_;
    QString args_file_;
    QByteArray old_path_;
};

}  // namespace pendant::test
