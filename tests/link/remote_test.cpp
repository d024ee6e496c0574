// The remote clients without a controller: name checks, output splitting, and the errors and
// interruption of a connection that never gets an answer.
#include "link/ftp_client.h"
#include "link/remote_replace.h"
#include "link/ssh_deadline.h"
#include "link/ssh_session.h"

#include "tests/support/file_io.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <atomic>
#include <thread>

namespace {

using namespace pendant;
using pendant::test::message_of;
using Clock = std::chrono::steady_clock;

// A TCP port on loopback that accepts connections and never says a word; or, not listening,
// refuses them: held bound, so that no other test's server can take the port meanwhile.
class SilentServer {
public:
    explicit SilentServer(bool listening = true) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind takes a free one chosen by the kernel,
        // and tests running side by side need no agreed numbers.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Once the socket listens, the kernel completes the TCP handshake by itself, although
        // nothing here calls accept: a client gets its connection and then waits for a greeting.
        // Without this call the bound port refuses the connection.
        if (listening) ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        // getsockname has replaced the 0 in the address with the port really bound, in network
        // byte order; it must be read after bind and converted before a client can use it.
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    [[nodiscard]] int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Gives both protocols the same port, so that one helper serves the SSH and the FTP tests. The
// password is a distinctive text because the tests search error messages for it.
RemoteLogin login_at(int port) {
    RemoteLogin login;
    login.host = "127.0.0.1";
    login.ssh_port = port;
    login.ftp_port = port;
    login.user = "k730usr";
    login.password = "secret-password";
    login.password_source = "controller_user_password in /x/credentials.ini";
    login.known_hosts_file = "/x/known_hosts";
    return login;
}

TEST(FtpClient, OnlyPlainFileNamesAreTransferred) {
    // Blanks, quotes and shell characters are allowed, since the rule concerns paths and control
    // characters. Dots are refused only as the whole name: "..a" and "a.." pass where ".." does
    // not.
    for (const char* good : {"pick", "teach_data", "a b", "it's", "x;y", "$(id)", "..a", "a.."}) {
        EXPECT_TRUE(FtpClient::is_plain_file_name(good)) << good;
    }
    // Both kinds of slash would lead out of the current folder. A line break is worse than an odd
    // name: FTP commands are lines, so "a\rDELE x" could end one command and begin another.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "a\nb", "a\rDELE x", "tab\t"}) {
        EXPECT_FALSE(FtpClient::is_plain_file_name(bad)) << bad;
    }
}

TEST(FtpClient, EveryUploadHasAHiddenTemporaryNameOfItsOwn) {
    const std::string first = FtpClient::temporary_name_for("pick");
    const std::string second = FtpClient::temporary_name_for("pick");
    EXPECT_NE(first, second);  // a leftover of one upload is never another's
    for (const std::string& name : {first, second}) {
        EXPECT_TRUE(name.starts_with(".pick.")) << name;
        EXPECT_TRUE(FtpClient::is_plain_file_name(name)) << name;
        EXPECT_TRUE(FtpClient::is_temporary_name_of(name, "pick")) << name;
    }
    // Only this client's own form for this name counts: never the teach file itself, another
    // name's temporary file, or an earlier fixed name.
    const struct {
        // The name must be followed by a dot, 16 hexadecimal digits and ".upload", with nothing
        // else between. So "b.0123456789abcdef" after ".pick." is refused, as is a last digit "g",
        // and "pic" fails because a "k" follows it instead of the dot.
        const char* file;
        const char* name;
    } others[] = {{"pick", "pick"},
                  {".pick.upload", "pick"},
                  {".pick.b.0123456789abcdef.upload", "pick"},
                  {".pick.b.0123456789abcdef.upload", "pick.b.0123456789abcdef"},
                  {".pick.0123456789abcdeg.upload", "pick"},
                  {".pick.0123456789abcdef.upload", "pic"}};
    for (const auto& other : others) {
        EXPECT_FALSE(FtpClient::is_temporary_name_of(other.file, other.name)) << other.file << " / " << other.name;
    }
    // The same file that was refused for "pick" belongs to "pick.b": dots inside a name are
    // allowed, and the whole name has to match.
    EXPECT_TRUE(FtpClient::is_temporary_name_of(".pick.b.0123456789abcdef.upload", "pick.b"));
}

TEST(ExecResult, OutputSplitsIntoLines) {
    const struct {
        std::string out;
        // A line break ends a line and does not begin another: "a\n" is one line, not two. Empty
        // lines in between are kept, so "a\n\nb\n" gives three, and "\n" alone gives one empty
        // line while empty output gives none.
        std::vector<std::string> lines;
    } cases[] = {{"", {}}, {"a\n", {"a"}}, {"a\nb", {"a", "b"}}, {"a\n\nb\n", {"a", "", "b"}}, {"\n", {""}}};
    for (const auto& c : cases) {
        ExecResult r;
        r.out = c.out;
        EXPECT_EQ(r.out_lines(), c.lines) << c.out;
    }
}

TEST(SshSession, UnreachableControllerNamesTheSettingsToCheck) {
    // Not listening, so the connection is refused at once and the test waits for no timeout. The
    // object must live until the attempt is over, because it keeps the port taken.
    const SilentServer closed(false);
    const int port = closed.port();
    const std::string text = message_of<SshError>([&] { SshSession(login_at(port)).connect(); });
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << text;
    EXPECT_NE(text.find("controller/ssh_port"), std::string::npos) << text;
    // The text is meant for the screen or a log, so the password given in the login must not
    // appear in it.
    EXPECT_EQ(text.find("secret-password"), std::string::npos);
}

TEST(FtpClient, UnreachableControllerNamesTheSettingsToCheck) {
    const SilentServer closed(false);
    const int port = closed.port();
    // Nothing connects beforehand: changing the directory is the first call on this client, so a
    // failed connection has to surface from it, as an FtpError.
    const std::string text = message_of<FtpError>([&] { FtpClient(login_at(port)).change_directory("/home/k730usr"); });
    EXPECT_NE(text.find(std::to_string(port)), std::string::npos) << text;
    EXPECT_NE(text.find("controller/ftp_port"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-password"), std::string::npos);
}

// Runs `blocked` while another thread calls `abort` after 0.3 s; returns the error text.
template <typename Error>
std::string aborted_after_a_while(const std::function<void()>& blocked, const std::function<void()>& abort,
                                  Clock::duration& took) {
    // The thread uses `abort` by reference, which holds because it is joined before this function
    // returns.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort();
    });
    const auto start = Clock::now();
    std::string text = message_of<Error>(blocked);
    // Taken before the join, so that only the blocked call is measured. The time includes the 300
    // ms before the abort: a limit of 2 s leaves the call about 1.7 s to wake up.
    took = Clock::now() - start;
    stopper.join();
    return text;
}

// abort() from another thread ends a call blocked on a silent peer long before any timeout.
TEST(RemoteClients, AbortWakesAConnectBlockedOnASilentServer) {
    // Listening this time: the connection itself succeeds, and the clients then hang waiting for
    // the first words of the server.
    const SilentServer server;
    Clock::duration took{};
    SshSession ssh(login_at(server.port()));
    const std::string ssh_text = aborted_after_a_while<SshError>([&] { ssh.connect(); }, [&] { ssh.abort(); }, took);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_NE(ssh_text.find("interrupted"), std::string::npos) << ssh_text;

    // The same server is used again; its backlog of 4 has room for this second connection, even
    // though none is ever accepted.
    FtpClient ftp(login_at(server.port()));
    const std::string ftp_text =
        aborted_after_a_while<FtpError>([&] { ftp.change_directory("/home/k730usr"); }, [&] { ftp.abort(); }, took);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_NE(ftp_text.find("interrupted"), std::string::npos) << ftp_text;
}

TEST(ExchangeDeadline, DeadlinesAreSaidAsAMessageSaysThem) {
    const struct {
        int ms;
        // From one second on the text is in seconds without trailing zeros, so 1500 gives "1.5 s"
        // and 10050 keeps both decimals as "10.05 s". Below one second it stays in milliseconds.
        const char* text;
    } cases[] = {{5000, "5 s"}, {1500, "1.5 s"}, {250, "250 ms"}, {10050, "10.05 s"}, {60000, "60 s"}};
    for (const auto& c : cases) EXPECT_EQ(duration_text(std::chrono::milliseconds(c.ms)), c.text);
}

// The watch acts only when an exchange overruns, and then once, naming it.
TEST(ExchangeDeadline, OnlyAnOverrunRunsTheExpiry) {
    // Atomic because the expiry runs while this thread is busy polling or sleeping, so two threads
    // touch the counter.
    std::atomic<int> fired{0};
    ExchangeDeadline deadline([&] { ++fired; });
    // Each watch is destroyed at the end of its turn, which ends the exchange in time. The 300 ms
    // sleep afterwards outlasts the 200 ms limit, so a watch left armed would show up in `fired`.
    for (int i = 0; i < 50; ++i) {
        const auto watch = deadline.watch("a quick exchange", std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(deadline.expiry().has_value());
    {
        // The watch must stay alive during the wait, since leaving the block would end the
        // exchange. The expiry is read after the block, so it has to outlive its watch.
        const auto watch = deadline.watch("a stuck exchange", std::chrono::milliseconds(100));
        ASSERT_TRUE(pendant::test::wait_until([&] { return fired == 1; }, 5000));
    }
    ASSERT_TRUE(deadline.expiry().has_value());
    EXPECT_EQ(deadline.expiry()->what, "a stuck exchange");
    EXPECT_EQ(deadline.expiry()->limit, std::chrono::milliseconds(100));
    // Twice the limit of the stuck exchange, enough for a repeated expiry to be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(fired, 1);
}

TEST(RemoteReplace, TemporaryNamesAreHiddenBesideTheTargetAndUnique) {
    const std::string a = temporary_name_beside("/opt/k730/tools/TP_version");
    const std::string b = temporary_name_beside("/opt/k730/tools/TP_version");
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        // rfind with position 0 tests for a prefix: the temporary file lies in the folder of its
        // target, with a dot before the name.
        EXPECT_EQ(name.rfind("/opt/k730/tools/.TP_version.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
    }
    // A target without a folder gets a temporary name without one, not one that begins with a
    // slash.
    EXPECT_EQ(temporary_name_beside("teach_data").rfind(".teach_data.", 0), 0u);
}

}  // namespace
