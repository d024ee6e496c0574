#include "common/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace {

using pendant::load_credentials;
using pendant::load_settings;
using pendant::SettingsError;
using pendant::test::TempDir;

void write(const QString& path, const QByteArray& text, int mode = 0600) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
}

TEST(Settings, MissingFileGivesTheDefaults) {
    TempDir dir;
    const auto s = load_settings(dir.file("pendant.ini"));
    EXPECT_EQ(s.controller_host, "192.168.0.23");
    EXPECT_EQ(s.command_port, 12345);
    EXPECT_EQ(s.ssh_port, 22);
    EXPECT_EQ(s.ftp_port, 21);
    EXPECT_EQ(s.ftp_timeout_ms, 30000);
    EXPECT_EQ(s.pendant_address, "192.168.0.123");
    EXPECT_EQ(s.platform, pendant::Platform::Auto);
    EXPECT_EQ(s.known_hosts_file, dir.file("known_hosts"));
    EXPECT_EQ(s.credentials_file, dir.file("credentials.ini"));
    EXPECT_FALSE(s.after_sales.company.isEmpty());
    EXPECT_EQ(s.teach_versions, 100);
    EXPECT_EQ(s.event_log.max_events, 200000);
}

TEST(Settings, FileValuesOverrideDefaultsAndRelativePathsFollowTheFile) {
    TempDir dir;
    write(dir.file("p.ini"),
          "[controller]\nhost=127.0.0.1\ncommand_port=40001\nssh_port=2222\nftp_port=2121\nftp_timeout_ms=2500\n"
          "known_hosts=keys/hosts\ncredentials_file=/etc/pendant/cred.ini\n"
          "[pendant]\nplatform=desktop\nrequired_address=10.0.0.5\nteach_versions=7\n[login]\nlogin_id=kova\n"
          "[after_sales]\ncompany=ACME\n");
    const auto s = load_settings(dir.file("p.ini"));
    EXPECT_EQ(s.controller_host, "127.0.0.1");
    EXPECT_EQ(s.command_port, 40001);
    EXPECT_EQ(s.ssh_port, 2222);
    EXPECT_EQ(s.ftp_port, 2121);
    EXPECT_EQ(s.ftp_timeout_ms, 2500);
    EXPECT_EQ(s.known_hosts_file, dir.file("keys/hosts"));
    EXPECT_EQ(s.credentials_file, "/etc/pendant/cred.ini");
    EXPECT_EQ(s.platform, pendant::Platform::Desktop);
    EXPECT_FALSE(s.on_pendant_hardware());
    EXPECT_EQ(s.pendant_address, "10.0.0.5");
    EXPECT_EQ(s.teach_versions, 7);
    EXPECT_EQ(s.login.login_id, "kova");
    EXPECT_EQ(s.after_sales.company, "ACME");
}

TEST(Settings, SaveThenLoadKeepsEveryValue) {
    TempDir dir;
    pendant::PendantSettings s;
    s.controller_host = "10.1.2.3";
    s.ssh_port = 2200;
    s.ftp_timeout_ms = 4000;
    s.platform = pendant::Platform::Pendant;
    s.teach_versions = 250;
    s.login.expert_password_hash = "pbkdf2-sha256$1$00$00";
    s.event_log.max_events = 5000;
    pendant::save_settings(s, dir.file("out.ini"));
    const auto back = load_settings(dir.file("out.ini"));
    EXPECT_EQ(back.controller_host, "10.1.2.3");
    EXPECT_EQ(back.ssh_port, 2200);
    EXPECT_EQ(back.ftp_timeout_ms, 4000);
    EXPECT_EQ(back.platform, pendant::Platform::Pendant);
    EXPECT_EQ(back.teach_versions, 250);
    EXPECT_EQ(back.login.expert_password_hash, "pbkdf2-sha256$1$00$00");
    EXPECT_EQ(back.event_log.max_events, 5000);
}

TEST(Settings, BadValuesAreRefusedWithTheKeyNamed) {
    TempDir dir;
    for (const QByteArray& text :
         {QByteArray("[controller]\ncommand_port=abc\n"), QByteArray("[controller]\nssh_port=70000\n"),
          QByteArray("[pendant]\nplatform=toaster\n"), QByteArray("[pendant]\nteach_versions=0\n"),
          QByteArray("[pendant]\nteach_versions=10001\n"), QByteArray("[pendant]\nteach_versions=many\n"),
          QByteArray("[event_log]\nmax_events=0\n"), QByteArray("[event_log]\nmax_events=many\n"),
          QByteArray("[controller]\nftp_timeout_ms=499\n"), QByteArray("[controller]\nftp_timeout_ms=600001\n"),
          QByteArray("[controller]\nftp_timeout_ms=soon\n")}) {
        write(dir.file("bad.ini"), text);
        EXPECT_THROW((void)load_settings(dir.file("bad.ini")), SettingsError) << text.constData();
    }
}

TEST(Settings, SshDeadlinesHaveDefaultsAreReadAndKeptAndRefusedOutsideTheirBounds) {
    TempDir dir;
    const auto defaults = load_settings(dir.file("none.ini"));
    EXPECT_EQ(defaults.ssh_timeouts.step_ms, 10000);
    EXPECT_EQ(defaults.ssh_timeouts.command_ms, 60000);
    EXPECT_EQ(defaults.ssh_timeouts.sftp_start_ms, 3000);
    write(dir.file("p.ini"),
          "[controller]\nssh_timeout_ms=1500\nssh_command_timeout_ms=4000\nsftp_start_timeout_ms=700\n");
    auto s = load_settings(dir.file("p.ini"));
    EXPECT_EQ(s.ssh_timeouts.step_ms, 1500);
    EXPECT_EQ(s.ssh_timeouts.command_ms, 4000);
    EXPECT_EQ(s.ssh_timeouts.sftp_start_ms, 700);
    pendant::save_settings(s, dir.file("out.ini"));
    EXPECT_EQ(load_settings(dir.file("out.ini")).ssh_timeouts.command_ms, 4000);
    for (const char* text : {"ssh_timeout_ms=99", "ssh_command_timeout_ms=600001", "sftp_start_timeout_ms=soon"}) {
        write(dir.file("bad.ini"), QByteArray("[controller]\n") + text + "\n");
        try {
            (void)load_settings(dir.file("bad.ini"));
            ADD_FAILURE() << text << " was accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(text).substr(0, std::string(text).find('='))),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(Settings, PathComesFromOptionThenEnvironmentThenWorkingFolder) {
    ::setenv("PENDANT_SETTINGS", "/from/env.ini", 1);
    EXPECT_EQ(pendant::settings_file_path({"prog", "--settings", "/from/option.ini"}), "/from/option.ini");
    EXPECT_EQ(pendant::settings_file_path({"prog", "--settings=/x.ini"}), "/x.ini");
    EXPECT_EQ(pendant::settings_file_path({"prog"}), "/from/env.ini");
    ::unsetenv("PENDANT_SETTINGS");
    EXPECT_TRUE(pendant::settings_file_path({"prog"}).endsWith("/pendant.ini"));
}

TEST(Credentials, OwnerOnlyFileIsRead) {
    TempDir dir;
    write(dir.file("cred.ini"), "controller_user_password=abcd\ncontroller_root_password=12345678\n", 0600);
    const auto c = load_credentials(dir.file("cred.ini"));
    EXPECT_EQ(c.user_password, "abcd");
    EXPECT_EQ(c.root_password, "12345678");
}

TEST(Credentials, WiderModesAndIncompleteFilesAreRefused) {
    TempDir dir;
    for (int mode : {0640, 0604, 0660, 0644, 0610}) {
        write(dir.file("cred.ini"), "controller_user_password=abcd\ncontroller_root_password=12345678\n", mode);
        try {
            (void)load_credentials(dir.file("cred.ini"));
            ADD_FAILURE() << "mode " << std::oct << mode << " was accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
        }
    }
    write(dir.file("cred.ini"), "controller_user_password=abcd\n", 0600);
    EXPECT_THROW((void)load_credentials(dir.file("cred.ini")), SettingsError);
    EXPECT_THROW((void)load_credentials(dir.file("none.ini")), SettingsError);
}

}  // namespace
