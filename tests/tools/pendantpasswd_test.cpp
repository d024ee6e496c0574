// pendantpasswd: a level's password reaches the settings only as a hash, read from standard
// input; the other settings stay as they were.
#include "common/password_hash.h"
#include "common/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace pendant {
namespace {

// Runs the built tool as a separate process with `input` on its standard input and returns its
// exit code. When `errors` is given, it receives what the tool wrote to standard error, so a test
// can check the message along with the status.
int run_tool(const QStringList& args, const QByteArray& input, QByteArray* errors = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral(PENDANTPASSWD_PATH), args);
    tool.waitForStarted();
    tool.write(input);
    // Ends the tool's standard input once the written bytes are through; without it, a tool that
    // reads up to the end of its input would keep waiting for more.
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    if (errors) *errors = tool.readAllStandardError();
    return tool.exitCode();
}

TEST(Pendantpasswd, StoresOnlyTheHashOfTheLevelsPassword) {
    test::TempDir dir;
    const QString ini = dir.file("pendant.ini");
    PendantSettings settings;
    // A setting that has nothing to do with logins, saved beforehand so that the check after the
    // run shows it was kept.
    settings.controller_host = "10.0.0.5";
    save_settings(settings, ini);

    // The line end only finishes the input: the hash below must match "s3cret pass" without it,
    // while the blank inside the password counts.
    ASSERT_EQ(run_tool({"--settings", ini, "expert"}, "s3cret pass\n"), 0);
    const PendantSettings after = load_settings(ini);
    EXPECT_TRUE(password_matches("s3cret pass", after.login.expert_password_hash));
    // Only the level named on the command line gets a hash; the user level stays without one.
    EXPECT_TRUE(after.login.user_password_hash.isEmpty());
    EXPECT_EQ(after.controller_host, "10.0.0.5");
    // Looks at the raw bytes instead of the loaded settings, so the plain password would be found
    // anywhere in the file, even in a comment or under an unknown key.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret"));

    QByteArray errors;
    // An empty password for a known level ends with 1, whereas a command line the tool does not
    // accept ends with 2: an unknown level, or a password given as an argument, where process
    // lists and shell history would show it.
    EXPECT_EQ(run_tool({"--settings", ini, "user"}, "\n", &errors), 1);
    EXPECT_TRUE(errors.contains("must not be empty"));
    EXPECT_EQ(run_tool({"--settings", ini, "admin"}, "x\n"), 2);
    EXPECT_EQ(run_tool({"--settings", ini, "user", "pw-on-the-command-line"}, "x\n"), 2);
}

// One edit of a settings file: its bytes before, the level whose password is set, and the bytes
// expected after.
struct EditCase {
    const char* name;
    std::optional<QByteArray> before;  // nothing: no file yet
    const char* level;
    QByteArray after;  // <hash> stands for the new hash
};

// The hashes are salted, so the file is compared with each hash replaced by <hash>.
QByteArray with_hashes_marked(QByteArray text) {
    // Latin-1 turns each byte into one character and back, so a byte-order mark or a carriage
    // return survives for the comparison. Only text in the full form of a hash is marked, such as
    // pbkdf2-sha256$1000$0a1b$ff02; a leftover value like "old" stays visible and fails the test.
    return QString::fromLatin1(text)
        .replace(QRegularExpression(QStringLiteral("pbkdf2-sha256\\$[0-9]+\\$[0-9a-f]+\\$[0-9a-f]+")),
                 QStringLiteral("<hash>"))
        .toLatin1();
}

// An engineer's hand-edited settings: only the line of the level's hash changes, or is added
// in its section (or the section at the end); comments, order and unknown keys stay.
TEST(Pendantpasswd, EditsOnlyTheLineOfTheLevelsHash) {
    // Holds near misses for a careless edit: the expert key only as a comment, and the user key a
    // second time in another section. Its value there differs from "old", so the replacement in
    // the first case touches the [login] line alone.
    const QByteArray hand_edited =
        "; pendant settings, edited by hand\n"
        "[controller]\n"
        "host=10.0.0.5\n"
        "; the simulator's port\n"
        "command_port=12346\n"
        "unknown_key = kept as written\n"
        "\n"
        "[login]\n"
        "login_id=admin\n"
        "user_password_hash=old\n"
        ";expert_password_hash=commented out\n"
        "extra=kept too\n"
        "\n"
        "[zzz_unknown]\n"
        "user_password_hash=not the login one\n";
    const EditCase cases[] = {
        {"key in its section", hand_edited, "user",
         QByteArray(hand_edited).replace("user_password_hash=old", "user_password_hash=<hash>")},
        {"key missing from its section", hand_edited, "expert",
         QByteArray(hand_edited).replace("extra=kept too\n", "extra=kept too\nexpert_password_hash=<hash>\n")},
        {"section missing, last line without its end", QByteArray("[controller]\nhost=10.0.0.5"), "engineer",
         "[controller]\nhost=10.0.0.5\n\n[login]\nengineer_password_hash=<hash>\n"},
        {"Windows line ends, blanks around the key", QByteArray("[ login ]\r\n  user_password_hash = a\r\n; end\r\n"),
         "user", "[ login ]\r\nuser_password_hash=<hash>\r\n; end\r\n"},
        {"a byte-order mark, the section's header the last line", QByteArray("\xEF\xBB\xBF[login]"), "user",
         "\xEF\xBB\xBF[login]\nuser_password_hash=<hash>\n"},
        {"a value ending in a backslash does not go on to the next line",
         QByteArray("[login]\nother=a\\\nuser_password_hash=old\n"), "user",
         "[login]\nother=a\\\nuser_password_hash=<hash>\n"},
        {"empty file", QByteArray(), "user", "[login]\nuser_password_hash=<hash>\n"},
        {"no file yet", std::nullopt, "expert", "[login]\nexpert_password_hash=<hash>\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString ini = dir.file("pendant.ini");
        // No value leaves the file out altogether, while an empty QByteArray creates a file of 0
        // bytes. The file object is closed at the end of this block, which writes out its buffer
        // before the tool reads the file.
        if (c.before) {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.before);
        }
        QByteArray errors;
        ASSERT_EQ(run_tool({"--settings", ini, c.level}, "new pass\n", &errors), 0) << errors.toStdString();
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(with_hashes_marked(file.readAll()).toStdString(), c.after.toStdString());
        // Matching bytes are not enough: the settings reader must also find the new hash, for
        // example under "[ login ]" with Windows line ends or after a byte-order mark.
        const LoginSettings login = load_settings(ini).login;
        const QString& stored = QLatin1String(c.level) == QLatin1String("user")       ? login.user_password_hash
                                : QLatin1String(c.level) == QLatin1String("engineer") ? login.engineer_password_hash
                                                                                      : login.expert_password_hash;
        EXPECT_TRUE(password_matches("new pass", stored));
    }
}

// Run as root on a file of the pendant's own user: the file stays that user's, with its mode.
TEST(Pendantpasswd, KeepsTheFilesOwnerAndMode) {
    test::TempDir dir;
    const QString ini = dir.file("pendant.ini");
    PendantSettings settings;
    save_settings(settings, ini);
    const QByteArray name = QFile::encodeName(ini);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    // Giving a file to another user needs root, so the owner is checked only then; the mode is
    // checked in either case.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Two different numbers, so that a mix-up of owner and group would show.
        ASSERT_EQ(::chown(name.constData(), 4321, 4322), 0);
    }

    ASSERT_EQ(run_tool({"--settings", ini, "engineer"}, "new pass\n"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

TEST(Pendantpasswd, RefusesASettingsFileInAMissingFolder) {
    test::TempDir dir;
    const QString ini = dir.file("no-such-folder/pendant.ini");
    QByteArray errors;
    EXPECT_EQ(run_tool({"--settings", ini, "user"}, "new pass\n", &errors), 1);
    EXPECT_TRUE(errors.contains(QFile::encodeName(dir.file("no-such-folder")))) << errors.toStdString();
    EXPECT_TRUE(errors.contains("does not exist")) << errors.toStdString();
    // The refusal must not create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(dir.file("no-such-folder")));
}

TEST(Pendantpasswd, RefusesASettingsFileTheReaderRefusesAndLeavesItAsItWas) {
    test::TempDir dir;
    const QString ini = dir.file("pendant.ini");
    const QByteArray before = "[login]\nuser_password_hash=a\nuser_password_hash=b\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QByteArray errors;
    EXPECT_EQ(run_tool({"--settings", ini, "user"}, "new pass\n", &errors), 1);
    EXPECT_TRUE(errors.contains("set twice (lines 2 and 3)")) << errors.toStdString();
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
}  // namespace pendant
