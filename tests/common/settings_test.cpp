/*
 * Writes small ini files into a temporary folder, loads them as settings or credentials, and
 * checks either the resulting values or the refusal. Refusals come as SettingsError, and many
 * tests also look for the line, key or reason in its text. Relative paths in a file are expected
 * to resolve against that file's folder, so they are compared with paths in the TempDir. The
 * credentials tests also depend on the file mode, which the write helper sets after closing the
 * file.
 */
#include "common/settings.h"
#include "common/settings_ini.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>

namespace {

using pendant::load_credentials;
using pendant::load_settings;
using pendant::SettingsError;
using pendant::test::TempDir;

// The explicit chmod makes the mode exact whatever the umask is, and also resets it when a file is
// written again. A failed ASSERT leaves only this helper, not the calling test.
void write(const QString& path, const QByteArray& text, int mode = 0600) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
}

TEST(Settings, OnlyTheWorkingFoldersOwnFileMayBeMissing) {
    TempDir dir;
    // The false is the location's named flag: nobody asked for this file, so its absence gives the
    // defaults. The two path defaults still follow the folder where the file would have been.
    const auto s = load_settings(pendant::SettingsLocation{dir.file("pendant.ini"), false});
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

TEST(Settings, ANamedFileThatCannotBeReadIsRefusedWithTheReason) {
    TempDir dir;
    // The literal is split after \x7f because the E of ELF is a hex digit and would be read as
    // part of the escape.
    write(dir.file("garbage.ini"),
          "\x7f"
          "ELF\x02\x01\x01 binary \x1b[2J junk\n");
    // The length is given because the text holds a NUL, at which a plain C string would end. It
    // counts 13 bytes for each of the first line and the host entry, then the NUL, the line break
    // and the literal's own closing NUL: 29.
    write(dir.file("nul.ini"), QByteArray("[controller]\nhost=10.0.0.1\0\n", 29));
    write(dir.file("words.ini"), "this is not a settings file\n");
    // 0xe9 is an e with acute in Latin-1, but in UTF-8 it opens a three-byte sequence that the
    // following t cannot continue.
    write(dir.file("latin1.ini"), "[after_sales]\ncompany=Soci\xe9t\xe9\n");
    QDir(dir.path()).mkdir("folder.ini");
    // A plain blocking open of a pipe for reading waits for a writer, and none comes here, so the
    // loader has to refuse it without getting stuck.
    ASSERT_EQ(::mkfifo(dir.file_std("pipe.ini").c_str(), 0600), 0);
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"missing.ini", "does not exist"}, Case{"folder.ini", "is a folder"}, Case{"garbage.ini", "line 1"},
          Case{"nul.ini", "NUL bytes"}, Case{"words.ini", "line 1: neither a section"},
          Case{"latin1.ini", "line 2 is not UTF-8"}, Case{"pipe.ini", "named pipe"}}) {
        // The named flag may only excuse absence: a file that exists but is unreadable as settings
        // is refused in the working folder too.
        for (const bool named : {true, false}) {
            SCOPED_TRACE(std::string(c.file) + (named ? " named" : " in the working folder"));
            try {
                const auto s = load_settings(pendant::SettingsLocation{dir.file(c.file), named});
                // The one combination allowed to load is missing.ini with named false; for the
                // other files exists() is true, so returning at all is a failure.
                if (named || QFileInfo::exists(dir.file(c.file))) {
                    ADD_FAILURE() << "read, controller " << s.controller_host.toStdString();
                }
            } catch (const SettingsError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find(dir.file_std(c.file)), std::string::npos) << what;
                EXPECT_NE(what.find(c.reason), std::string::npos) << what;
                // garbage.ini holds an escape sequence that clears a terminal. The message may
                // quote the file, but only in printable ASCII, 0x20 to 0x7e.
                EXPECT_TRUE(std::all_of(what.begin(), what.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
                    << what;
            }
        }
    }
}

TEST(Settings, ValuesAreTakenAsWrittenAndCommentsFollowABlank) {
    TempDir dir;
    write(dir.file("p.ini"),
          "; the cell's pendant\n"
          "# also a comment\n"
          "[controller]              ; the robot\n"
          "host = 10.0.0.5   ; the cell's controller\n"
          "known_hosts=keys;old,new\n"
          "credentials_file=\"/etc/a ;b/cred.ini\"   ; quoted: blanks and \" ;\" kept\n"
          "[after_sales]\n"
          "company=Robot Maker Co., Ltd.\n"
          "email=a;b,c@x.example\n"
          "phone=\t+82, ext. 7 \t\n"
          "site=\"say \\\"hi\\\" \\\\ there\"\n"
          "[login]\n"
          "user_password_hash=        ; none yet\n"
          "login_id=;x=y\n"
          "[test]\n"
          "controller_is_simulator = TRUE\n");
    const auto s = load_settings(dir.file("p.ini"));
    EXPECT_EQ(s.controller_host, "10.0.0.5");
    EXPECT_EQ(s.known_hosts_file, dir.file("keys;old,new"));
    EXPECT_EQ(s.credentials_file, "/etc/a ;b/cred.ini");
    EXPECT_EQ(s.after_sales.company, "Robot Maker Co., Ltd.");
    EXPECT_EQ(s.after_sales.email, "a;b,c@x.example");
    // Tabs and blanks around an unquoted value are trimmed; blanks inside it stay.
    EXPECT_EQ(s.after_sales.phone, "+82, ext. 7");
    EXPECT_EQ(s.after_sales.site, "say \"hi\" \\ there");
    // Only blanks stand between the equals sign and the comment, which leaves an empty value, not
    // an error.
    EXPECT_EQ(s.login.user_password_hash, "");
    // The line is split at its first equals sign, and the semicolon directly after it has no blank
    // before it, so both remaining signs belong to the value.
    EXPECT_EQ(s.login.login_id, ";x=y");
    EXPECT_TRUE(s.controller_is_simulator);
}

TEST(Settings, TheExampleInTheReadmeReadsAsTheDefaults) {
    QFile readme(qEnvironmentVariable("PENDANT_SOURCE_DIR") + QStringLiteral("/README.md"));
    // PENDANT_SOURCE_DIR must be in the environment; without it the path becomes /README.md.
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << "run through ctest";
    const QByteArray text = readme.readAll();
    const qsizetype section = text.indexOf("## Configuration");
    const qsizetype start = text.indexOf("```ini\n", section);
    // This also catches a missing heading: section is then -1, which makes the second search start
    // at the last byte, where the fence cannot be found.
    ASSERT_GE(start, 0);
    // The opening fence "```ini\n" is 7 bytes long; searching from behind it keeps the opening
    // backticks from being taken for the closing ones.
    const qsizetype end = text.indexOf("```", start + 7);
    TempDir dir;
    write(dir.file("readme.ini"), text.mid(start + 7, end - start - 7));
    // Comparing with a default-constructed object instead of literals makes the test fail when a
    // default changes and the README does not.
    const pendant::PendantSettings defaults;
    const auto s = load_settings(dir.file("readme.ini"));
    EXPECT_EQ(s.controller_host, defaults.controller_host);
    EXPECT_EQ(s.command_port, defaults.command_port);
    EXPECT_EQ(s.reply_timeout_ms, defaults.reply_timeout_ms);
    EXPECT_EQ(s.pendant_address, defaults.pendant_address);
    EXPECT_EQ(s.after_sales.company, defaults.after_sales.company);
    EXPECT_EQ(s.login.user_password_hash, "");
    // This default depends on the file's folder, so it is compared with the TempDir and not with
    // the plain defaults.
    EXPECT_EQ(s.known_hosts_file, dir.file("known_hosts"));
    EXPECT_FALSE(s.plant.enabled());
    EXPECT_EQ(s.plant.group_id, defaults.plant.group_id);
    EXPECT_EQ(s.plant.publish_period_ms, defaults.plant.publish_period_ms);
}

TEST(Settings, ARepeatedKeyOrABrokenLineIsRefusedWithItsLine) {
    TempDir dir;
    struct Case {
        QByteArray text;
        const char* reason;
    };
    for (const Case& c : {Case{"[controller]\nhost=10.0.0.1\nport=1\nhost=10.0.0.2\n", "lines 2 and 4"},
                          Case{"[controller\nhost=1\n", "line 1"}, Case{"[controller]\nhost=\"10.0.0.1\n", "line 2"},
                          Case{"[controller]\n=10.0.0.1\n", "line 2"},
                          Case{"[test]\ncontroller_is_simulator=maybe\n", "true or false"}}) {
        write(dir.file("bad.ini"), c.text);
        try {
            (void)load_settings(dir.file("bad.ini"));
            ADD_FAILURE() << "read: " << c.text.constData();
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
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
    // "keys/hosts" is joined to the folder of p.ini, while the absolute credentials path in the
    // next check stays as written.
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
    // The values set here differ from the defaults, for example 250 versions against 100, so a key
    // lost in saving or loading would show up as its default.
    pendant::PendantSettings s;
    s.controller_host = "10.1.2.3";
    s.ssh_port = 2200;
    s.ftp_timeout_ms = 4000;
    s.platform = pendant::Platform::Pendant;
    s.teach_versions = 250;
    s.login.expert_password_hash = "pbkdf2-sha256$1$00$00";
    s.event_log.max_events = 5000;
    s.after_sales.company = "Robot Maker Co., Ltd.";
    // Outer blanks, a semicolon after a blank, quotes and a backslash would each be changed if
    // written bare, so this value comes back intact only when saving and loading agree on quoting
    // and escaping.
    s.after_sales.email = " a ;b,c \"q\" \\ ";
    pendant::save_settings(s, dir.file("out.ini"));
    const auto back = load_settings(dir.file("out.ini"));
    EXPECT_EQ(back.controller_host, "10.1.2.3");
    EXPECT_EQ(back.ssh_port, 2200);
    EXPECT_EQ(back.ftp_timeout_ms, 4000);
    EXPECT_EQ(back.platform, pendant::Platform::Pendant);
    EXPECT_EQ(back.teach_versions, 250);
    EXPECT_EQ(back.login.expert_password_hash, "pbkdf2-sha256$1$00$00");
    EXPECT_EQ(back.event_log.max_events, 5000);
    EXPECT_EQ(back.after_sales.company, "Robot Maker Co., Ltd.");
    EXPECT_EQ(back.after_sales.email, " a ;b,c \"q\" \\ ");
}

TEST(Settings, BadValuesAreRefusedWithTheKeyNamed) {
    TempDir dir;
    // Numeric cases sit just outside their range where one is enforced: 0 and 10001 for
    // teach_versions, 499 and 600001 for ftp_timeout_ms. A port of 70000 exceeds the 16-bit limit
    // of 65535.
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
    const auto defaults = load_settings(pendant::SettingsLocation{dir.file("none.ini"), false});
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
            // The part before the equals sign is the key, so "ssh_timeout_ms=99" requires
            // "ssh_timeout_ms" somewhere in the message.
            EXPECT_NE(std::string(e.what()).find(std::string(text).substr(0, std::string(text).find('='))),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(Settings, PathComesFromOptionThenEnvironmentThenWorkingFolder) {
    ::setenv("PENDANT_SETTINGS", "/from/env.ini", 1);
    // The variable is still set here, so this shows that the option wins over it.
    EXPECT_EQ(pendant::settings_file_path({"prog", "--settings", "/from/option.ini"}), "/from/option.ini");
    EXPECT_EQ(pendant::settings_file_path({"prog", "--settings=/x.ini"}), "/x.ini");
    EXPECT_EQ(pendant::settings_file_path({"prog"}), "/from/env.ini");
    EXPECT_TRUE(pendant::settings_location({"prog", "--settings", "/from/option.ini"}).named);
    EXPECT_TRUE(pendant::settings_location({"prog"}).named) << "the environment names a file too";
    ::unsetenv("PENDANT_SETTINGS");
    // The variable has to be gone by now, since it would win over the working folder. Only the end
    // is compared because the folder depends on where the test runs.
    EXPECT_TRUE(pendant::settings_file_path({"prog"}).endsWith("/pendant.ini"));
    EXPECT_FALSE(pendant::settings_location({"prog"}).named);
}

TEST(Credentials, OwnerOnlyFileIsReadWithPasswordsAsWritten) {
    TempDir dir;
    // Credentials have no section header. The first value keeps its inner semicolon but loses the
    // comment after the blanks; the second needs quotes to keep " ;".
    write(dir.file("cred.ini"),
          "controller_user_password=ab;c,d   ; account k730usr\ncontroller_root_password=\"1 ;2\"\n", 0600);
    const auto c = load_credentials(dir.file("cred.ini"));
    EXPECT_EQ(c.user_password, "ab;c,d");
    EXPECT_EQ(c.root_password, "1 ;2");
}

TEST(Credentials, WiderModesAndIncompleteFilesAreRefused) {
    TempDir dir;
    // Each mode grants the group or others at least one bit; 0610 adds no more than execute for
    // the group and is still refused.
    for (int mode : {0640, 0604, 0660, 0644, 0610}) {
        write(dir.file("cred.ini"), "controller_user_password=abcd\ncontroller_root_password=12345678\n", mode);
        try {
            (void)load_credentials(dir.file("cred.ini"));
            ADD_FAILURE() << "mode " << std::oct << mode << " was accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
        }
    }
    // The mode is right this time, so the refusal comes from the absent root password.
    write(dir.file("cred.ini"), "controller_user_password=abcd\n", 0600);
    EXPECT_THROW((void)load_credentials(dir.file("cred.ini")), SettingsError);
    // Unlike the settings file of the working folder, a missing credentials file has no defaults
    // to fall back on.
    EXPECT_THROW((void)load_credentials(dir.file("none.ini")), SettingsError);
}

}  // namespace
