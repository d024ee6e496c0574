// pendantpasswd: a level's password reaches the settings only as a hash, read from standard
// input; the other settings stay as they were.
#include "common/password_hash.h"
#include "common/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace pendant {
namespace {

// Runs the program at PENDANTPASSWD_PATH with `input` as its standard input and returns its exit
// status. The error text is collected only when `errors` is not null.
int run_tool(const QStringList& args, const QByteArray& input, QByteArray* errors = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral(PENDANTPASSWD_PATH), args);
    tool.waitForStarted();
    tool.write(input);
    // Closing the channel gives the tool its end of input; a tool that reads to the end would
    // otherwise wait until the 30 s limit.
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    if (errors) *errors = tool.readAllStandardError();
    return tool.exitCode();
}

TEST(Pendantpasswd, StoresOnlyTheHashOfTheLevelsPassword) {
    test::TempDir dir;
    const QString ini = dir.file("pendant.ini");
    PendantSettings settings;
    settings.controller_host = "10.0.0.5";
    save_settings(settings, ini);

    ASSERT_EQ(run_tool({"--settings", ini, "expert"}, "s3cret pass\n"), 0);
    const PendantSettings after = load_settings(ini);
    EXPECT_TRUE(password_matches("s3cret pass", after.login.expert_password_hash));
    EXPECT_TRUE(after.login.user_password_hash.isEmpty());
    EXPECT_EQ(after.controller_host, "10.0.0.5");
    // The raw bytes are searched too, since load_settings shows only the fields it knows.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret"));

    QByteArray errors;
    // A lone line feed counts as an empty password and exits with 1, while the bad arguments below
    // exit with 2.
    EXPECT_EQ(run_tool({"--settings", ini, "user"}, "\n", &errors), 1);
    EXPECT_TRUE(errors.contains("must not be empty"));
    EXPECT_EQ(run_tool({"--settings", ini, "admin"}, "x\n"), 2);
    EXPECT_EQ(run_tool({"--settings", ini, "user", "pw-on-the-command-line"}, "x\n"), 2);
}

}  // namespace
}  // namespace pendant
