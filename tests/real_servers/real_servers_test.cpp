// The pendant's remote shell, file copies, FTP transfers, host-key checks and tool update against
// stock servers: Debian's OpenSSH server with the sftp subsystem and without it (SCP only),
// Dropbear without an SFTP server and with one, and vsftpd. What the servers received is read back over their own shell
// and vsftpd's protocol log.
#include "common/pendant_version.h"
#include "common/shell_quote.h"
#include "link/ftp_client.h"
#include "link/ssh_file_copy.h"
#include "link/ssh_session.h"
#include "maintenance/version.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

namespace {

using namespace pendant;
using pendant::test::contains;
using pendant::test::kOldTime;
using pendant::test::message_of;
using pendant::test::mtime_of;
using pendant::test::read_file;
using pendant::test::set_old_time;
using pendant::test::TempDir;
using pendant::test::write_file;

const std::string kOldTimeText = std::to_string(kOldTime);

constexpr char kBinaryText[] = "line\r\nzero\0byte\xff\xfe end";
const QByteArray kBinary(kBinaryText, sizeof kBinaryText - 1);  // the NUL inside is part of the data

QString fixture_file(const QString& name) { return QDir(qEnvironmentVariable("REAL_SERVERS_DIR")).filePath(name); }

// One of the two SSH servers: pendant.ini names the one with SFTP, pendant_scp.ini the one without.
struct SshServer {
    const char* name;
    const char* settings_file;
    const char* log_file;  // the server's own log
};
void PrintTo(const SshServer& server, std::ostream* out) { *out << server.name; }
const SshServer kWithSftp{"WithSftp", "pendant.ini", "sshd_sftp.log"};
const SshServer kScpOnly{"ScpOnly", "pendant_scp.ini", "sshd_scp.log"};
const SshServer kDropbear{"DropbearNoSftpServer", "pendant_dropbear.ini", "dropbear.log"};
const SshServer kDropbearSftp{"DropbearSftp", "pendant_dropbear_sftp.ini", "dropbear_sftp.log"};

// Why Dropbear cannot run here ("" when it can).
std::string dropbear_unavailable(const SshServer& server) {
    const QString why = fixture_file(QStringLiteral("dropbear_unavailable.txt"));
    if (QString::fromLatin1(server.settings_file).contains(QLatin1String("dropbear")) && QFileInfo::exists(why)) {
        return read_file(why).trimmed().toStdString();
    }
    return {};
}

class RealServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        // The fixture writes why when the servers cannot run on this machine.
        const QString unavailable = fixture_file(QStringLiteral("unavailable.txt"));
        if (QFileInfo::exists(unavailable)) {
            GTEST_SKIP() << "stock SSH and FTP servers cannot run here: "
                         << read_file(unavailable).trimmed().constData();
        }
        ASSERT_TRUE(QFileInfo::exists(fixture_file(QStringLiteral("pendant.ini"))))
            << "the real_servers fixture did not start";
        // The tests run at once, and again on a repeat, against the same servers: each run keeps
        // its files in a fresh folder of its own below the user's home and counts only what is there.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." +
                           QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
        std::replace(name.begin(), name.end(), '/', '_');
        own = "/home/k730usr/" + name;
        const ExecResult made = shell(kWithSftp, ControllerAccount::User)
                                    ->run("rm -rf " + shell_quote(own) + " && mkdir " + shell_quote(own));
        ASSERT_EQ(made.exit_status, 0) << made.err;
    }
    void TearDown() override {
        if (!own.empty()) shell(kWithSftp, ControllerAccount::User)->run("rm -rf " + shell_quote(own));
    }

    static PendantSettings settings_of(const SshServer& server) {
        return load_settings(fixture_file(QString::fromLatin1(server.settings_file)));
    }
    static std::unique_ptr<SshSession> shell(const SshServer& server, ControllerAccount account) {
        auto session = std::make_unique<SshSession>(controller_login(settings_of(server), account));
        session->connect();
        return session;
    }
    // Runs `command` as root on the servers' machine and returns its standard output.
    static std::string as_root(const std::string& command) {
        const ExecResult result = shell(kWithSftp, ControllerAccount::Root)->run(command);
        EXPECT_EQ(result.exit_status, 0) << command << ": " << result.err;
        return result.out;
    }
    // "mtime mode" of a file on the servers' machine.
    static std::string time_and_mode(const std::string& remote_path) {
        return as_root("stat -c '%Y %a' " + shell_quote(remote_path));
    }
    // The bytes of a file on the servers' machine, in hexadecimal.
    static std::string remote_hex(const std::string& remote_path) {
        return as_root("od -An -v -tx1 " + shell_quote(remote_path) + " | tr -d ' \\n'");
    }

    TempDir dir;
    std::string own;  // this test's folder on the servers' machine
};

TEST_F(RealServers, ShellRunsCommandsWithOutputErrorOutputAndExitStatus) {
    const auto user = shell(kWithSftp, ControllerAccount::User);
    std::vector<std::string> streamed;
    const ExecResult listed = user->run("printf 'one\\ntwo\\nthree'; echo oops >&2",
                                        [&](std::string_view line) { streamed.emplace_back(line); });
    EXPECT_EQ(listed.exit_status, 0);
    EXPECT_EQ(listed.err, "oops\n");
    EXPECT_EQ(streamed, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(listed.out_lines(), streamed);

    const ExecResult missing = user->run("ls /no/such/folder");
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(contains(missing.err, "No such file or directory")) << missing.err;
    EXPECT_EQ(user->run("no_such_program").exit_status, 127);
    EXPECT_EQ(user->first_line("id -un; sleep 3"), "k730usr");  // does not wait for the command's end
    EXPECT_EQ(user->run("pwd").out, "/home/k730usr\n");

    // Quoted values reach the server's shell as one unchanged argument; injections would
    // create "injected" in this test's folder.
    const std::string in_own = "cd " + shell_quote(own) + " && ";
    for (const std::string value : {"with blank", "it's", "a;touch injected", "$(touch injected)", "`touch injected`",
                                    "line\nbreak", "-n", "*", "\"double\" \\ back"}) {
        EXPECT_EQ(user->run(in_own + "printf '%s' " + shell_quote(value)).out, value);
    }
    EXPECT_EQ(user->run(in_own + "ls -A").out, "");
    EXPECT_EQ(shell(kWithSftp, ControllerAccount::Root)->first_line("id -un"), "root");
}

TEST_F(RealServers, PasswordAndKeyboardInteractiveLoginsAreBothAccepted) {
    // The server with SFTP asks for a password, the other through PAM's keyboard-interactive dialogue.
    for (const auto& [server, accepted] : {std::pair{kWithSftp, "Accepted password for k730usr"},
                                           std::pair{kScpOnly, "Accepted keyboard-interactive/pam for k730usr"}}) {
        // Other tests log in at the same time: this login is the one from this session's own port.
        const std::string client = shell(server, ControllerAccount::User)->first_line("echo $SSH_CLIENT");
        const QList<QByteArray> address = QByteArray::fromStdString(client).split(' ');  // host, port, server port
        ASSERT_EQ(address.size(), 3) << client;
        EXPECT_TRUE(read_file(fixture_file(QString::fromLatin1(server.log_file)))
                        .contains(QByteArray(accepted) + " from 127.0.0.1 port " + address[1] + " "))
            << server.name;
    }
}

TEST_F(RealServers, AbortEndsACommandThatIsStillRunning) {
    const auto user = shell(kWithSftp, ControllerAccount::User);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        user->abort();
    });
    const auto start = std::chrono::steady_clock::now();
    const std::string text = message_of<SshError>([&] { user->run("echo started; sleep 20"); });
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(contains(text, "interrupted")) << text;
}

class RealServersCopy : public RealServers, public ::testing::WithParamInterface<SshServer> {};

TEST_P(RealServersCopy, FilesGoBothWaysKeepingContentTimesAndMode) {
    if (const std::string why = dropbear_unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
    const std::string remote = own + "/copy test.bin";
    const QString local = dir.file(QStringLiteral("tool.py"));
    write_file(local, kBinary);
    ::chmod(QFile::encodeName(local).constData(), 0750);
    set_old_time(local);

    const auto user = shell(GetParam(), ControllerAccount::User);
    ASSERT_EQ(user->run("mkdir -p " + shell_quote(own)).exit_status, 0);
    SshFileCopy copy(*user);
    copy.put(local, remote);
    EXPECT_EQ(user->run("ls -A " + shell_quote(own)).out, "copy test.bin\n");  // no temporary name left
    EXPECT_EQ(time_and_mode(remote), kOldTimeText + " 750\n");
    EXPECT_EQ(remote_hex(remote), kBinary.toHex().toStdString());

    const QString back = dir.file(QStringLiteral("back.py"));
    copy.get(remote, back);
    EXPECT_EQ(read_file(back), kBinary);
    EXPECT_EQ(mtime_of(back), kOldTime);
    EXPECT_EQ(QFileInfo(back).permissions(), QFileInfo(local).permissions());

    // A failed copy names the file and the server's reason, and leaves the local copy as it was.
    const std::string missing = message_of<SshError>([&] { copy.get(own + "/no such file", back); });
    EXPECT_TRUE(contains(missing, own + "/no such file")) << missing;
    EXPECT_TRUE(contains(missing, "o such file")) << missing;
    EXPECT_EQ(read_file(back), kBinary);
    // Bytes of a name from outside reach the message escaped, whatever the server echoes.
    const std::string hostile = message_of<SshError>([&] { copy.get(own + "/no\x1b]0;x\x07such", back); });
    EXPECT_TRUE(contains(hostile, own + "/no\\x1b]0;x\\x07such")) << hostile;
    EXPECT_EQ(hostile.find('\x1b'), std::string::npos) << hostile;
    const std::string denied = message_of<SshError>([&] { copy.put(local, "/opt/k730/tools/not_mine.py"); });
    EXPECT_TRUE(contains(denied, "/opt/k730/tools/not_mine.py")) << denied;
    EXPECT_TRUE(contains(denied, "ermission denied")) << denied;
}

// A remote scp that refuses in the middle of a put writes its reason after a status byte on its
// output and exits, while our side is still writing: that reason, not libssh's, is the error. The
// refusal is played by the real scp on the server: stopped mid-copy, its output given the words
// its own refusal would write, then ended.
class RealServersScpRefusal : public RealServers, public ::testing::WithParamInterface<SshServer> {};

TEST_P(RealServersScpRefusal, ARefusalInTheMiddleOfAPutReachesTheMessageWithTheServersWords) {
    if (const std::string why = dropbear_unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
    const std::string remote = own + "/refused.bin";
    const QString local = dir.file(QStringLiteral("big.bin"));
    write_file(local, QByteArray(32 * 1024 * 1024, 'x'));
    const auto user = shell(GetParam(), ControllerAccount::User);
    SshFileCopy copy(*user);
    const auto root = shell(kWithSftp, ControllerAccount::Root);

    // Waits on the server for the remote scp writing this test's temporary file, stops it there,
    // gives its output the words of a refusal and ends it ("[s]" keeps the waiting shell itself
    // from matching).
    const std::string scp = shell_quote("[s]cp -p -t " + own + "/.refused.bin.");
    const std::string refusal = shell_quote("\\001scp: " + remote + ": No space left on device\\n");
    ExecResult refused;
    std::thread refuser([&] {
        refused = root->run("for i in $(seq 2000); do p=$(pgrep -f -- " + scp +
                            ") && break; done; [ -n \"$p\" ] && kill -STOP $p && sleep 0.3 && printf " + refusal +
                            " > /proc/$p/fd/1 && kill -KILL $p");
    });
    const std::string text = message_of<SshError>([&] { copy.put(local, remote); });
    refuser.join();
    ASSERT_EQ(refused.exit_status, 0) << "the remote scp was not caught mid-copy: " << refused.err;
    EXPECT_TRUE(contains(text, "(SCP) failed: scp: " + remote + ": No space left on device")) << text;
    EXPECT_EQ(user->run("ls -A " + shell_quote(own)).out, "");  // nothing partial, no leftover
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServersScpRefusal, ::testing::Values(kScpOnly, kDropbear),
                         [](const ::testing::TestParamInfo<SshServer>& param_info) {
                             return std::string(param_info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Servers, RealServersCopy, ::testing::Values(kWithSftp, kScpOnly, kDropbear, kDropbearSftp),
                         [](const ::testing::TestParamInfo<SshServer>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(RealServers, HostKeyThatIsMissingOrDifferentIsRefused) {
    PendantSettings wrong = settings_of(kWithSftp);
    const std::string port = std::to_string(wrong.ssh_port);
    wrong.known_hosts_file = dir.file(QStringLiteral("known_hosts"));

    write_file(wrong.known_hosts_file, "");
    const std::string unknown =
        message_of<SshError>([&] { SshSession(controller_login(wrong, ControllerAccount::User)).connect(); });
    EXPECT_TRUE(contains(unknown, "is not in " + wrong.known_hosts_file.toStdString() +
                                      ": add it with ssh-keyscan -p " + port + " 127.0.0.1"))
        << unknown;

    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-f"), dir.file(QStringLiteral("other"))});
    ASSERT_TRUE(keygen.waitForFinished(10000));
    const QByteArray other = read_file(dir.file(QStringLiteral("other.pub"))).split(' ').mid(0, 2).join(' ');
    write_file(wrong.known_hosts_file, "[127.0.0.1]:" + QByteArray::fromStdString(port) + " " + other + "\n");
    const std::string changed =
        message_of<SshError>([&] { SshSession(controller_login(wrong, ControllerAccount::Root)).connect(); });
    EXPECT_TRUE(contains(changed, "does not match")) << changed;
    EXPECT_TRUE(contains(changed, "ssh-keygen -R '[127.0.0.1]:" + port + "'")) << changed;
    // The refusal came before any password was sent: the server saw no login attempt.
    const QByteArray log = read_file(fixture_file(QString::fromLatin1(kWithSftp.log_file)));
    EXPECT_FALSE(log.contains("Failed password")) << log.constData();
}

TEST_F(RealServers, WrongPasswordIsRefusedNamingTheSettingNotThePassword) {
    // On the server without SFTP: the host-key test reads the other server's log for failed logins.
    PendantSettings wrong = settings_of(kScpOnly);
    wrong.credentials_file = dir.file(QStringLiteral("credentials.ini"));
    write_file(wrong.credentials_file, "controller_user_password=not-the-one\ncontroller_root_password=nor-this\n");
    ::chmod(QFile::encodeName(wrong.credentials_file).constData(), 0600);
    const RemoteLogin login = controller_login(wrong, ControllerAccount::User);
    const std::string ssh = message_of<SshError>([&] { SshSession(login).connect(); });
    EXPECT_TRUE(contains(ssh, "check controller_user_password in " + wrong.credentials_file.toStdString())) << ssh;
    const std::string ftp = message_of<FtpError>([&] { FtpClient(login).change_directory("/home/k730usr"); });
    EXPECT_TRUE(contains(ftp, "check controller_user_password in " + wrong.credentials_file.toStdString())) << ftp;
    for (const std::string& text : {ssh, ftp}) EXPECT_FALSE(contains(text, "not-the-one"));
}

// The STOR, RNFR and RNTO commands that vsftpd logged for the sessions that changed into
// `folder`, in order: vsftpd serves each session in a process of its own and names it in every line.
QList<QByteArray> ftp_file_commands_in(const std::string& folder) {
    static const QByteArray marker = "FTP command: Client \"127.0.0.1\", \"";
    QList<QByteArray> in_folder;  // the sessions' "[pid N]"
    QList<std::pair<QByteArray, QByteArray>> commands;
    for (const QByteArray& line : read_file(fixture_file(QStringLiteral("vsftpd.log"))).split('\n')) {
        const int at = line.indexOf(marker);
        const int pid = line.indexOf("[pid ");
        if (at < 0 || pid < 0) continue;
        const QByteArray session = line.mid(pid, line.indexOf(']', pid) + 1 - pid);
        const QByteArray command = line.mid(at + marker.size()).chopped(1);
        if (command == "CWD " + QByteArray::fromStdString(folder)) in_folder << session;
        if (command.startsWith("STOR") || command.startsWith("RNFR") || command.startsWith("RNTO")) {
            commands.append({session, command});
        }
    }
    QList<QByteArray> result;
    for (const auto& [session, command] : commands) {
        if (in_folder.contains(session)) result << command;
    }
    return result;
}

TEST_F(RealServers, FtpUploadsUnderAHiddenNameThenRenamesAndDownloadsWhole) {
    const auto user = shell(kWithSftp, ControllerAccount::User);
    FtpClient ftp(controller_login(settings_of(kWithSftp), ControllerAccount::User));
    ftp.change_directory(own);
    const QString local = dir.file(QStringLiteral("data"));
    write_file(local, kBinary);
    ftp.upload(local, "ftp test.py");
    write_file(local, "second version\n");
    ftp.upload(local, "ftp test.py");  // replaces the first
    const std::string in_own = "cd " + shell_quote(own) + " && ";
    EXPECT_EQ(user->run(in_own + "cat 'ftp test.py'").out, "second version\n");
    EXPECT_EQ(user->run(in_own + "ls -A").out, "ftp test.py\n") << "a temporary upload name was left behind";

    // What vsftpd received: each upload went to a hidden name that was then renamed.
    const QList<QByteArray> commands = ftp_file_commands_in(own);
    ASSERT_EQ(commands.size(), 6) << commands.join('\n').constData();
    for (int upload = 0; upload < 2; ++upload) {
        const QList<QByteArray> steps = commands.mid(3 * upload, 3);
        EXPECT_TRUE(steps[0].startsWith("STOR .")) << steps[0].constData();
        EXPECT_EQ(steps[1], "RNFR " + steps[0].mid(5));
        EXPECT_EQ(steps[2], "RNTO ftp test.py");
    }

    const QString fetched = dir.file(QStringLiteral("fetched.py"));
    ftp.download("ftp test.py", fetched);
    EXPECT_EQ(read_file(fetched), "second version\n");
    // A failed download leaves the earlier local copy as it was, and no temporary file.
    EXPECT_THROW(ftp.download("no such file.py", fetched), FtpError);
    EXPECT_EQ(read_file(fetched), "second version\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The tool files of this pendant's stage folder with the maker's three replaced by `maker`
// (name -> content), every file with an old time.
void stage_tool_files(const TempDir& dir, const std::map<QString, QByteArray>& maker) {
    const QString staged = qEnvironmentVariable("PENDANT_STAGE_DIR") + QStringLiteral("/dist");
    for (const char* folder : {"opt_k730_tools", "opt_k730_lib", "usr_lib_python2.7_sitepackage", "etc_init.d"}) {
        QDirIterator it(staged + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = dir.file(QLatin1String(folder) + QLatin1Char('/') + it.fileName());
            const auto replaced = maker.find(it.fileName());
            write_file(target, replaced != maker.end() ? replaced->second : read_file(source));
            set_old_time(target);
        }
    }
}

TEST_F(RealServers, ToolUpdateInstallsEveryFileOnceAndNeverAStandIn) {
    // The controller's own folders cannot be one per test: this is the one test that writes them.
    // The simulator's stand-ins are refused by a real controller before anything is copied.
    as_root("rm -f /opt/k730/tools/* /opt/k730/lib/* /usr/lib/python2.7/site-packages/* /etc/init.d/S99-mode_checker");
    stage_tool_files(dir, {});
    {
        VersionUpdate update(settings_of(kWithSftp), dir.path());
        const std::string refused =
            message_of<SshError>([&] { check_and_update_tools(update, [](const QString&) {}); });
        EXPECT_TRUE(contains(refused, "stand-in")) << refused;
    }
    EXPECT_EQ(as_root("cat /opt/k730/tools/TP_version"), "1.0.0.0");  // written by the check
    EXPECT_EQ(as_root("find /opt/k730 /usr/lib/python2.7 -type f; test -e /etc/init.d/S99-mode_checker || echo none"),
              "/opt/k730/tools/TP_version\nnone\n");

    // With the maker's files the update installs all ten over SCP alone, prepared.
    stage_tool_files(dir, {{QStringLiteral("read_position.py"), "print('status')\r\n"},
                           {QStringLiteral("k730sys.py"), "# system library\r\n"},
                           {QStringLiteral("libk730shm.so"), kBinary}});
    QStringList progress;
    {
        VersionUpdate update(settings_of(kScpOnly), dir.path());
        EXPECT_FALSE(check_and_update_tools(update, [&](const QString& line) { progress << line; }).same);
    }
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Checking Version : 1.0.0.0"),
                                     QStringLiteral("Updating Version : ") + QLatin1String(kPendantVersion)}));
    EXPECT_EQ(as_root("cat /opt/k730/tools/TP_version"), kPendantVersion);
    for (const ToolFile& file : tool_files(UpdatePaths::for_platform(false, dir.path()))) {
        if (file.step == 1) continue;  // the version file, rewritten by the check
        SCOPED_TRACE(file.remote_path);
        EXPECT_EQ(time_and_mode(file.remote_path), kOldTimeText + " 755\n");
        QByteArray expected = read_file(file.local_path);
        if (file.to_unix_line_ends) expected.replace("\r\n", "\n");
        EXPECT_EQ(remote_hex(file.remote_path), expected.toHex().toStdString());
    }

    // The next start finds the same version and copies nothing, on Dropbear without an SFTP
    // server too (it accepts the sftp subsystem, then fails it): the start-up's own check.
    VersionUpdate again(settings_of(dropbear_unavailable(kDropbear).empty() ? kDropbear : kWithSftp), dir.path());
    QStringList second;
    EXPECT_TRUE(check_and_update_tools(again, [&](const QString& line) { second << line; }).same);
    EXPECT_EQ(second, QStringList{QStringLiteral("Checking Version : ") + QLatin1String(kPendantVersion)});

    // The engineer's tool check ends, with the version read, on Dropbear without an SFTP server
    // (which accepts the sftp subsystem and then fails it).
    if (const std::string why = dropbear_unavailable(kDropbear); !why.empty()) GTEST_SKIP() << why;
    const TempDir tool_dir;
    for (const char* name : {"known_hosts", "credentials.ini"}) {
        ASSERT_TRUE(QFile::copy(fixture_file(QLatin1String(name)), tool_dir.file(QLatin1String(name))));
    }
    ASSERT_TRUE(QFile::copy(fixture_file(QLatin1String(kDropbear.settings_file)),
                            tool_dir.file(QStringLiteral("pendant.ini"))));
    QFile::setPermissions(tool_dir.file(QStringLiteral("credentials.ini")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess check;
    check.start(QStringLiteral(CONTROLLERCTL_PATH),
                {QStringLiteral("--settings"), tool_dir.file(QStringLiteral("pendant.ini")), QStringLiteral("tools"),
                 QStringLiteral("check")});
    ASSERT_TRUE(check.waitForFinished(20000)) << "controllerctl tools check did not end on Dropbear";
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().constData();
    const QByteArray said = check.readAllStandardOutput();
    EXPECT_TRUE(said.contains(QByteArray("controller tools: ") + kPendantVersion)) << said.constData();
    EXPECT_TRUE(said.contains("the tools are current")) << said.constData();
}

TEST_F(RealServers, KnownHostLinesOfDropbearCarryTheFingerprintItsOwnToolPrints) {
    if (const std::string why = dropbear_unavailable(kDropbear); !why.empty()) GTEST_SKIP() << why;
    QProcess keygen;
    keygen.start(QStringLiteral("dropbearkey"),
                 {QStringLiteral("-y"), QStringLiteral("-f"), fixture_file(QStringLiteral("dropbear_host_key"))});
    ASSERT_TRUE(keygen.waitForFinished(10000));
    const QByteArray printed = keygen.readAllStandardOutput();
    const int at = printed.indexOf("SHA256:");
    ASSERT_GE(at, 0) << printed.constData();
    const QByteArray fingerprint = printed.mid(at).split('\n').front().trimmed();

    QProcess tool;
    tool.start(QStringLiteral(CONTROLLERCTL_PATH),
               {QStringLiteral("--settings"), fixture_file(QLatin1String(kDropbear.settings_file)),
                QStringLiteral("known-host"), QStringLiteral("add")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QByteArray said = tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_TRUE(said.contains(fingerprint)) << fingerprint.constData() << "\n" << said.constData();
    EXPECT_TRUE(said.contains("dropbearkey -y -f")) << said.constData();
}

}  // namespace
