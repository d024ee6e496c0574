// The remote shell, file copy and FTP clients against the simulated controller.
#include "common/shell_quote.h"
#include "link/ftp_client.h"
#include "link/ssh_file_copy.h"
#include "link/ssh_session.h"
#include "tests/support/file_io.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace pendant;
using pendant::test::contains;
using pendant::test::kOldTime;
using pendant::test::message_of;
using pendant::test::mtime_of;
using pendant::test::read_file;
using pendant::test::set_old_time;
using pendant::test::SimControl;
using pendant::test::TempDir;
using pendant::test::write_file;
using Clock = std::chrono::steady_clock;

// Runs the SSH, file copy and FTP clients against the simulator and checks both ends: what the
// client reports, and what the simulator's sandbox folder and logs show. The fixture clears faults
// and logs before each test, and a test that needs a refusal sets it before it connects. Files
// placed in the sandbox outlast a test, so the tests remove their own at the end, while local
// files live in a temporary folder. The failure tests check the message as well as the exception,
// and that existing files keep their content.
constexpr char kBinaryText[] = "line\r\nzero\0byte\xff\xfe end";
// The length is given explicitly because a constructor that looks for the terminator would stop
// after "zero". The 21 bytes also hold a CR LF pair, which a text-mode transfer could alter, and
// ff fe, which is not valid UTF-8.
const QByteArray kBinary(kBinaryText, sizeof kBinaryText - 1);  // the NUL inside is part of the data

// Each test gets a new fixture object, but the simulator's faults, log and files carry over from
// test to test, hence the clearing in SetUp and TearDown.
class RemoteSim : public ::testing::Test {
protected:
    // Clearing the log lets a test compare the full list of logged commands with its own.
    void SetUp() override {
        sim.clear_faults();
        sim.clear_log();
    }
    // Runs after a failed assertion too, so a refusal set by one test does not reach the next.
    void TearDown() override { sim.clear_faults(); }

    [[nodiscard]] RemoteLogin user_login() const { return controller_login(settings, ControllerAccount::User); }
    // Returns a session that is already connected and owned by the caller. A connection failure
    // leaves as an exception, so a test never holds a half-open shell.
    [[nodiscard]] std::unique_ptr<SshSession> user_shell() const {
        auto shell = std::make_unique<SshSession>(user_login());
        shell->connect();
        return shell;
    }

    // `local`, binary, mode 0750 and an old time, put to `remote_path` and got back to `back`:
    // content, time and mode are kept both ways.
    void expect_round_trip(SshFileCopy& copy, const QString& local, const std::string& remote_path,
                           const QString& back) {
        write_file(local, kBinary);
        ::chmod(QFile::encodeName(local).constData(), 0750);
        // Set after the content is written, since writing would renew the modification time.
        // Restoring an old time makes a copy that fails to keep it stand out from one made just
        // now.
        set_old_time(local);
        copy.put(local, remote_path);
        // The sandbox path is the simulator's own file behind the remote name, so the upload is
        // checked without relying on the client's download.
        const QString remote = sim.sandbox(QString::fromStdString(remote_path));
        EXPECT_EQ(read_file(remote), kBinary);
        EXPECT_EQ(mtime_of(remote), kOldTime);
        // The mask keeps Qt's user, group and other bits and drops the separate owner bits above
        // them.
        EXPECT_EQ(QFileInfo(remote).permissions() & 0x0fff, QFileInfo(local).permissions() & 0x0fff);
        copy.get(remote_path, back);
        EXPECT_EQ(read_file(back), kBinary);
        EXPECT_EQ(mtime_of(back), kOldTime);
    }

    SimControl sim;
    // Members are initialised in the order they are declared, so sim has to stay above settings,
    // which is read from it.
    PendantSettings settings = sim.settings();
    TempDir dir;
};

TEST_F(RemoteSim, ShellRunsCommandsWithOutputErrorOutputAndExitStatus) {
    const auto shell = user_shell();
    std::vector<std::string> streamed;
    const ExecResult tools =
        shell->run("ls /opt/k730/tools", [&](std::string_view line) { streamed.emplace_back(line); });
    EXPECT_EQ(tools.exit_status, 0);
    EXPECT_EQ(tools.err, "");
    // The callback receives the lines one by one while the same output is collected in the result;
    // both views must agree in content and order.
    EXPECT_EQ(streamed, tools.out_lines());
    EXPECT_NE(std::find(streamed.begin(), streamed.end(), "preprocessor.py"), streamed.end()) << tools.out;

    const ExecResult missing = shell->run("ls /no/such/folder");
    // A command that fails is still a completed run: its status and error text come back in the
    // result and no exception is thrown.
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(contains(missing.err, "No such file or directory")) << missing.err;

    // 127 is the shell's usual status for a command it cannot find.
    EXPECT_EQ(shell->run("no_such_program").exit_status, 127);
    EXPECT_EQ(shell->first_line("ls /opt/k730/tools"), streamed.front());
    // One connection, the commands one after another in the order given.
    EXPECT_EQ(sim.ssh_commands(),
              (QStringList{"ls /opt/k730/tools", "ls /no/such/folder", "no_such_program", "ls /opt/k730/tools"}));
}

// Each value goes through two commands, because echo shows the text that arrived and touch shows
// how many arguments it arrived as.
TEST_F(RemoteSim, QuotedValuesReachTheControllerAsOneUnchangedArgument) {
    const auto shell = user_shell();
    // Injections would create "injected" in the home folder, the shell's working folder.
    const std::string values[] = {"with blank",
                                  "it's",
                                  "a;touch injected",
                                  "$(touch injected)",
                                  "`touch injected`",
                                  "a && touch injected",
                                  "line\nbreak",
                                  "-n",
                                  "*",
                                  "\"double\" \\ back"};
    for (const std::string& value : values) {
        const ExecResult echoed = shell->run("echo " + shell_quote(value));
        // The newline is added by echo. This check alone would miss a split at a blank, since echo
        // joins its arguments with a blank again; the touch below would then create the wrong
        // files.
        EXPECT_EQ(echoed.out, value + "\n");
        // touch with one argument makes exactly one file of exactly that name.
        const std::string path = "/tmp/quoted " + value;
        EXPECT_EQ(shell->run("touch " + shell_quote(path)).exit_status, 0) << value;
        EXPECT_TRUE(QFile::exists(sim.sandbox(QString::fromStdString(path)))) << value;
        // The removal needs the same quoting: an unquoted star would be expanded by the shell and
        // could match other files.
        EXPECT_EQ(shell->run("rm -f " + shell_quote(path)).exit_status, 0);
    }
    // One check after the loop is enough, because a file created by any of the values would still
    // be there.
    EXPECT_FALSE(QFile::exists(sim.sandbox("/home/k730usr/injected")));
}

TEST_F(RemoteSim, FileCopyBothWaysKeepsContentTimesAndMode) {
    const auto shell = user_shell();
    SshFileCopy copy(*shell);
    const QString local = dir.file("tool.py");
    const QString remote = sim.sandbox("/home/k730usr/copy test.py");
    const QString back = dir.file("back.py");
    expect_round_trip(copy, local, "/home/k730usr/copy test.py", back);

    // A missing remote file fails and leaves the earlier local copy as it was.
    const std::string text = message_of<SshError>([&] { copy.get("/home/k730usr/no such file", back); });
    EXPECT_TRUE(contains(text, "no such file")) << text;
    // The download target already exists here, so this shows that a failed get neither empties nor
    // deletes it.
    EXPECT_EQ(read_file(back), kBinary);
    // The unprivileged account cannot write the tools folder.
    EXPECT_TRUE(contains(message_of<SshError>([&] { copy.put(local, "/opt/k730/tools/x.py"); }), "permission denied"));
    QFile::remove(remote);
}

TEST_F(RemoteSim, WithoutAnSftpSubsystemFilesAreCopiedWithScpKeepingTimes) {
    // Set before the shell connects, so the session meets a server without SFTP from the start.
    sim.refuse("ssh", "sftp");
    const auto shell = user_shell();
    SshFileCopy copy(*shell);
    const QString local = dir.file("tool.py");
    const QString remote = sim.sandbox("/home/k730usr/scp test.py");
    const QString back = dir.file("back.py");
    expect_round_trip(copy, local, "/home/k730usr/scp test.py", back);
    EXPECT_TRUE(sim.log("sftp").isEmpty());
    // One entry for the put and one for the get. They are counted before the failing copy below,
    // which could add another.
    EXPECT_EQ(sim.log("scp").size(), 2);

    // A failed copy names the file and says why.
    const std::string text = message_of<SshError>([&] { copy.get("/home/k730usr/no such file", back); });
    EXPECT_TRUE(contains(text, "/home/k730usr/no such file")) << text;
    EXPECT_TRUE(contains(text, "No such file")) << text;
    EXPECT_EQ(read_file(back), kBinary);
    QFile::remove(remote);
}

// Covers both ways a host key check can fail, an absent entry and a different key. Each message
// has to give the command that puts it right, with the port included.
TEST_F(RemoteSim, HostKeyThatIsMissingOrDifferentIsRefused) {
    const QString port = QString::number(settings.ssh_port);
    // Working on a copy keeps the fixture's settings intact; only the path of the known hosts file
    // differs, so nothing else can cause the refusal.
    PendantSettings wrong = settings;
    wrong.known_hosts_file = dir.file("known_hosts");

    // No entry: the message says how to add the key.
    write_file(wrong.known_hosts_file, "");
    const std::string unknown =
        message_of<SshError>([&] { SshSession(controller_login(wrong, ControllerAccount::User)).connect(); });
    EXPECT_TRUE(contains(unknown, "Host key of 127.0.0.1:" + port.toStdString() + " is not in " +
                                      wrong.known_hosts_file.toStdString() + ": add it with ssh-keyscan -p " +
                                      port.toStdString() + " 127.0.0.1 >> " + wrong.known_hosts_file.toStdString()))
        << unknown;

    // Another machine's key under the controller's name.
    QProcess keygen;
    // A real key of a valid type is generated so that the refusal comes from the mismatch and not
    // from an unreadable entry.
    keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", dir.file("other")});
    ASSERT_TRUE(keygen.waitForFinished(10000));
    // A public key file holds type, key and comment; only the first two belong after the host
    // name.
    const QByteArray other = read_file(dir.file("other.pub")).split(' ').mid(0, 2).join(' ');
    // Known hosts files write a host on a non-standard port as [host]:port, so the entry must have
    // this form to be found.
    write_file(wrong.known_hosts_file, "[127.0.0.1]:" + port.toLatin1() + " " + other + "\n");
    const std::string changed =
        message_of<SshError>([&] { SshSession(controller_login(wrong, ControllerAccount::User)).connect(); });
    EXPECT_TRUE(contains(changed, "does not match")) << changed;
    EXPECT_TRUE(contains(changed, "ssh-keygen -R '[127.0.0.1]:" + port.toStdString() + "'")) << changed;
    // Neither attempt got as far as running a command on the controller.
    EXPECT_TRUE(sim.ssh_commands().isEmpty());
}

TEST_F(RemoteSim, WrongPasswordIsRefusedNamingTheSettingNotThePassword) {
    PendantSettings wrong = settings;
    wrong.credentials_file = dir.file("credentials.ini");
    write_file(wrong.credentials_file, "controller_user_password=not-the-one\ncontroller_root_password=nor-this\n");
    ::chmod(QFile::encodeName(wrong.credentials_file).constData(), 0600);
    // The same login serves both clients below, so SSH and FTP are tested with the same wrong
    // password.
    const RemoteLogin login = controller_login(wrong, ControllerAccount::User);

    const std::string ssh = message_of<SshError>([&] { SshSession(login).connect(); });
    EXPECT_TRUE(contains(ssh, "was refused: check controller_user_password in " + wrong.credentials_file.toStdString()))
        << ssh;
    // The client is built and used inside the lambda, so the refusal is caught whichever of the
    // two steps raises it.
    const std::string ftp = message_of<FtpError>([&] { FtpClient(login).change_directory("/home/k730usr"); });
    EXPECT_TRUE(contains(ftp, "check controller_user_password in " + wrong.credentials_file.toStdString())) << ftp;
    for (const std::string& text : {ssh, ftp}) EXPECT_FALSE(contains(text, "not-the-one"));
}

TEST_F(RemoteSim, AbortEndsACommandThatIsStillRunning) {
    // The script sleeps for 30 s, far beyond the limit checked below, so it cannot pass by ending
    // on its own.
    write_file(sim.sandbox("/home/k730usr/slow_tool.py"), "import time\nprint('started')\ntime.sleep(30)\n");
    const auto shell = user_shell();
    // run() blocks this thread until the command ends, so the abort has to come from another one.
    // The 500 ms give the command time to start.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shell->abort();
    });
    const auto start = Clock::now();
    const std::string text = message_of<SshError>([&] { shell->run("python /home/k730usr/slow_tool.py"); });
    // Joined before the checks, because destroying a thread that is still joinable ends the
    // program, and the thread uses shell by reference.
    stopper.join();
    // The abort comes after about 0.5 s and the script would need 30 s, so 3 s separates the two
    // cases clearly.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(contains(text, "interrupted")) << text;
    // An abort is final for the session: later commands throw instead of reconnecting.
    EXPECT_THROW(shell->run("ls"), SshError);
    QFile::remove(sim.sandbox("/home/k730usr/slow_tool.py"));
}

TEST_F(RemoteSim, FtpMovesBytesUnchangedBothWays) {
    FtpClient ftp(user_login());
    // The plain names used below are relative to this folder.
    ftp.change_directory("/home/k730usr");
    const QString local = dir.file("data");
    write_file(local, kBinary);
    ftp.upload(local, "ftp test");
    const QString remote = sim.sandbox("/home/k730usr/ftp test");
    EXPECT_EQ(read_file(remote), kBinary);
    // At 15 bytes this is shorter than the 21 bytes it replaces, so an upload that overwrote
    // without truncating would leave a visible tail.
    write_file(local, "second version\n");
    ftp.upload(local, "ftp test");  // replaces
    EXPECT_EQ(read_file(remote), "second version\n");
    // No temporary upload name is left beside it.
    EXPECT_EQ(QDir(sim.sandbox("/home/k730usr")).entryList({QStringLiteral(".ftp test*")}, QDir::Files | QDir::Hidden),
              QStringList{});

    // Written straight into the sandbox, so the download is tested apart from the upload.
    write_file(remote, kBinary);
    ftp.download("ftp test", dir.file("copy"));
    EXPECT_EQ(read_file(dir.file("copy")), kBinary);
    QFile::remove(remote);
}

TEST_F(RemoteSim, FtpDownloadOfAMissingFileKeepsTheLocalCopy) {
    FtpClient ftp(user_login());
    ftp.change_directory("/home/k730usr");
    write_file(dir.file("pick"), "taught values not yet on the controller");
    const std::string text = message_of<FtpError>([&] { ftp.download("no_such_program", dir.file("pick")); });
    EXPECT_TRUE(contains(text, "/home/k730usr/no_such_program does not exist on the controller")) << text;
    EXPECT_EQ(read_file(dir.file("pick")), "taught values not yet on the controller");
    // With no earlier local file, the failed download must not leave an empty or partial one
    // behind.
    EXPECT_THROW(ftp.download("no_such_program", dir.file("fresh")), FtpError);
    EXPECT_FALSE(QFile::exists(dir.file("fresh")));
    // The client still works after the failure.
    write_file(sim.sandbox("/home/k730usr/present"), "here");
    ftp.download("present", dir.file("pick"));
    EXPECT_EQ(read_file(dir.file("pick")), "here");
    QFile::remove(sim.sandbox("/home/k730usr/present"));
}

TEST_F(RemoteSim, FtpRefusesFolderNamesAndMissingFolders) {
    FtpClient ftp(user_login());
    ftp.change_directory("/home/k730usr");
    write_file(dir.file("x"), "x");
    // The first three names would lead out of the chosen folder or into another. The last holds a
    // line end, which in the FTP protocol would finish the command and turn the rest into a second
    // one.
    for (const std::string name : {"../x", "sub/x", "..", "a\r\nDELE pick"}) {
        EXPECT_THROW(ftp.download(name, dir.file("x")), FtpError) << name;
        EXPECT_THROW(ftp.upload(dir.file("x"), name), FtpError) << name;
    }
    // The empty log shows that the names were refused before any transfer was recorded, and not by
    // an answer from the server.
    EXPECT_TRUE(sim.log("ftp").isEmpty());
    const std::string text = message_of<FtpError>([&] { ftp.change_directory("/home/nobody"); });
    EXPECT_TRUE(contains(text, "/home/nobody")) << text;
}

TEST_F(RemoteSim, FtpServerThatRefusesConnectionsChangesNothing) {
    // Placed directly in the sandbox, since the FTP server is about to refuse connections.
    write_file(sim.sandbox("/home/k730usr/kept"), "controller copy");
    sim.refuse("ftp", "connect");
    FtpClient ftp(user_login());
    EXPECT_THROW(ftp.change_directory("/home/k730usr"), FtpError);
    write_file(dir.file("kept"), "new");
    // The upload has to fail on its own as well, even when the caller carries on after the failed
    // folder change.
    EXPECT_THROW(ftp.upload(dir.file("kept"), "kept"), FtpError);
    EXPECT_EQ(read_file(sim.sandbox("/home/k730usr/kept")), "controller copy");
    QFile::remove(sim.sandbox("/home/k730usr/kept"));
}

}  // namespace
