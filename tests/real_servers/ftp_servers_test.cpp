// FTP transfers against every stock FTP server a controller may run (vsftpd, Pure-FTPd with its
// defaults, with AutoRename and with dot files refused, ProFTPD with its defaults and with
// AllowOverwrite off), each row on a server of its own that the row may kill or freeze: what the
// caller sees, that it ends within the deadline and a second, and what the server holds after.
#include "link/ftp_client.h"
#include "tests/real_servers/stock_servers.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace pendant;
using namespace pendant::test;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDeadline{3000};
constexpr int kSlowRateKb = 256;  // a fault row's server moves 256 KB a second...
// ...so these take far longer than the deadline; an upload is larger than the socket buffers
// of both ends, so the server is killed while the client still sends.
constexpr qsizetype kSlowUploadBytes = 16 << 20;
constexpr qsizetype kSlowDownloadBytes = 4 << 20;
const std::string kName = "pick data";       // a teach file name with a blank in it
const QByteArray kOld = "old teach file\n";  // what the controller held before

enum class Operation { Upload, Download };
enum class Fault { None, Killed, Frozen, Leftover };

struct Row {
    const char* server;
    Operation operation;
    Fault fault;
};

std::string row_name(const Row& row) {
    std::string name = row.server;
    std::replace(name.begin(), name.end(), '-', '_');
    name += row.operation == Operation::Upload ? "_Upload" : "_Download";
    const char* faults[] = {"_None", "_Killed", "_Frozen", "_Leftover"};
    return name + faults[int(row.fault)];
}
void PrintTo(const Row& row, std::ostream* out) { *out << row_name(row); }

// What a server that takes the upload does not do, and what the caller then sees.
struct Refusal {
    const char* server;
    const char* words;  // the server's own words, quoted in the error
};
constexpr Refusal kRefusals[] = {
    {"proftpd-no-overwrite", "Rename permission denied"},  // an existing teach file is never replaced
    {"pure-ftpd-nodotfiles", "553 Prohibited file name"},  // no hidden temporary name
};
const char* refusal_of(const std::string& server) {
    for (const Refusal& r : kRefusals)
        if (server == r.server) return r.words;
    return nullptr;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class FtpServers : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        const std::string why = why_servers_unavailable();
        if (!why.empty()) GTEST_SKIP() << "stock servers cannot run here: " << why;
        const Row& row = GetParam();
        server_ = std::make_unique<PrivateServer>(
            row.server, row.fault == Fault::Killed || row.fault == Fault::Frozen ? kSlowRateKb : 0);
        ASSERT_TRUE(server_->started());
        folder_ = "/home/k730usr/rows/" + row_name(row);
        on_servers("rm -rf " + shell_quote(folder_) + " && mkdir -p " + shell_quote(folder_));
        settings_ = fixture_settings(QStringLiteral("pendant.ini"));
        settings_.ftp_port = server_->port();
        where_ = "127.0.0.1:" + std::to_string(server_->port());
    }

    [[nodiscard]] std::string remote(const std::string& name) const { return folder_ + "/" + name; }
    void put_remote(const std::string& name, const QByteArray& content) const {
        on_servers("printf %s " + shell_quote(content.toBase64().toStdString()) + " | base64 -d > " +
                   shell_quote(remote(name)));
    }
    [[nodiscard]] QByteArray remote_content(const std::string& name) const {
        return QByteArray::fromBase64(QByteArray::fromStdString(on_servers("base64 -w0 " + shell_quote(remote(name)))));
    }
    [[nodiscard]] std::vector<std::string> remote_entries() const {
        auto entries = lines_of(on_servers("ls -A1 " + shell_quote(folder_)));
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // Waits (up to 5 s) until `grown` says the transfer has moved data.
    static void wait_until_moving(const std::function<bool()>& grown) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!grown() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void inject(Fault fault, const std::function<bool()>& grown) const {
        if (fault != Fault::Killed && fault != Fault::Frozen) return;
        wait_until_moving(grown);
        server_->send(fault == Fault::Killed ? "KILL" : "STOP");
    }

    std::unique_ptr<PrivateServer> server_;
    std::string folder_;
    std::string where_;
    PendantSettings settings_;
    TempDir dir_;
};

// Runs `operation` on a thread of its own; its error text ("" when it succeeded) and how long it took.
struct Outcome {
    std::string error;
    std::chrono::milliseconds took{};
};
Outcome run_timed(const std::function<void()>& operation, const std::function<void()>& meanwhile) {
    const auto start = Clock::now();
    auto done = std::async(std::launch::async, [&]() -> std::string {
        try {
            operation();
            return {};
        } catch (const FtpError& e) {
            return std::string("FtpError: ") + e.what();
        } catch (const std::exception& e) {
            return std::string("unexpected: ") + e.what();
        }
    });
    meanwhile();
    const std::string error = done.get();
    return {error, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
}

TEST_P(FtpServers, UploadOrDownloadEndsInTimeAndLeavesNothingPartialUnderTheRealName) {
    const Row& row = GetParam();
    const bool slow = row.fault == Fault::Killed || row.fault == Fault::Frozen;
    const qsizetype slow_bytes = row.operation == Operation::Upload ? kSlowUploadBytes : kSlowDownloadBytes;
    QByteArray fresh(slow ? slow_bytes : 1000, '\0');
    for (char& byte : fresh) byte = char(QRandomGenerator::global()->bounded(256));
    if (row.operation == Operation::Download) {
        // Too large for a command line: the server makes its own, and we read it back.
        on_servers("head -c " + std::to_string(fresh.size()) + " /dev/urandom > " + shell_quote(remote(kName)));
        fresh = remote_content(kName);
        ASSERT_EQ(fresh.size(), slow ? slow_bytes : 1000);
    }

    FtpClient ftp(controller_login(settings_, ControllerAccount::User), kDeadline);
    ftp.change_directory(folder_);
    Outcome outcome;
    std::vector<std::string> before;  // what the folder held besides the teach file
    if (row.operation == Operation::Upload) {
        put_remote(kName, kOld);
        if (row.fault == Fault::Leftover) {
            // An earlier pendant's fixed temporary name, and one of ours from a broken upload.
            put_remote("." + kName + ".upload", "stale\n");
            put_remote("." + kName + ".0123456789abcdef.upload", "stale too\n");
            before = {"." + kName + ".0123456789abcdef.upload", "." + kName + ".upload"};
        }
        const QString local = dir_.file(QStringLiteral("upload"));
        write_file(local, fresh);
        outcome =
            run_timed([&] { ftp.upload(local, kName); },
                      [&] {
                          inject(row.fault, [&] {
                              // Our temporary name, or the server's own (Pure-FTPd's
                              // AutoRename receives into one).
                              return !on_servers("find " + shell_quote(folder_) + " -name '.*' -size +0c").empty();
                          });
                      });
    } else {
        const QString local = dir_.file(QString::fromStdString(kName));
        write_file(local, kOld);
        outcome = run_timed([&] { ftp.download(kName, local); },
                            [&] {
                                // The download's temporary file has no name to watch (O_TMPFILE):
                                // after a second it has moved about a quarter of a megabyte.
                                const auto moving = Clock::now() + std::chrono::seconds(1);
                                inject(row.fault, [&] { return Clock::now() > moving; });
                            });
    }
    if (row.fault == Fault::Frozen) server_->send("CONT");  // it finds the upload's connections gone
    std::cout << row_name(row) << ": " << (outcome.error.empty() ? "ok" : outcome.error) << " (" << outcome.took.count()
              << " ms)\n";
    EXPECT_LT(outcome.took, kDeadline + std::chrono::seconds(1)) << outcome.error;

    const char* refusal = row.operation == Operation::Upload ? refusal_of(row.server) : nullptr;
    const bool succeeds = !slow && refusal == nullptr;
    if (succeeds) {
        EXPECT_EQ(outcome.error, "");
    } else {
        EXPECT_TRUE(contains(outcome.error, where_)) << "the error names the server: " << outcome.error;
        EXPECT_TRUE(contains(outcome.error, row.operation == Operation::Upload ? "FTP upload of" : "FTP download of"))
            << outcome.error;
        if (row.fault == Fault::Frozen) {
            EXPECT_TRUE(contains(outcome.error, "stalled")) << outcome.error;
        }
        if (row.fault == Fault::Killed) {
            EXPECT_TRUE(contains(outcome.error, "broke")) << outcome.error;
        }
        if (refusal != nullptr && !slow) {
            EXPECT_TRUE(contains(outcome.error, refusal)) << outcome.error;
        }
    }

    if (row.operation == Operation::Download) {
        // The local copy is the old one or the whole new one, and nothing else is left beside it.
        EXPECT_EQ(read_file(dir_.file(QString::fromStdString(kName))), succeeds ? fresh : kOld);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_EQ(remote_content(kName), fresh);
        return;
    }
    // The teach file on the server is the old one or the whole new one.
    EXPECT_EQ(remote_content(kName), succeeds ? fresh : kOld);
    std::vector<std::string> partial;
    for (const std::string& entry : remote_entries()) {
        if (entry == kName || std::find(before.begin(), before.end(), entry) != before.end()) continue;
        partial.push_back(entry);
    }
    if (!slow) {
        // A finished or refused upload leaves no temporary file of its own.
        EXPECT_EQ(partial, std::vector<std::string>{});
    } else {
        // A broken one can only leave a hidden temporary file (its own, or the server's own
        // receiving file), never anything under the real name or another visible one.
        for (const std::string& entry : partial) EXPECT_TRUE(entry.starts_with(".")) << entry;
    }
    if (row.fault != Fault::Frozen) return;
    // The server is back: the next upload goes through and takes the leftover of the broken one.
    write_file(dir_.file(QStringLiteral("upload")), "next\n");
    std::string next_error;
    try {
        ftp.upload(dir_.file(QStringLiteral("upload")), kName);
    } catch (const FtpError& e) {
        next_error = e.what();
    }
    if (refusal != nullptr) {
        EXPECT_TRUE(contains(next_error, refusal)) << next_error;
        return;
    }
    EXPECT_EQ(next_error, "");
    EXPECT_EQ(remote_content(kName), "next\n");
    for (const std::string& entry : remote_entries())
        EXPECT_FALSE(FtpClient::is_temporary_name_of(entry, kName)) << entry << " was left behind";
}

TEST(FtpShutdown, AbortEndsATransferOnAFrozenServerAtOnce) {
    const std::string why = why_servers_unavailable();
    if (!why.empty()) GTEST_SKIP() << "stock servers cannot run here: " << why;
    PrivateServer server("vsftpd", kSlowRateKb);
    ASSERT_TRUE(server.started());
    const std::string folder = "/home/k730usr/rows/abort";
    on_servers("rm -rf " + shell_quote(folder) + " && mkdir -p " + shell_quote(folder));
    PendantSettings settings = fixture_settings(QStringLiteral("pendant.ini"));
    settings.ftp_port = server.port();
    // A deadline far beyond the test's patience: only the abort can end it.
    FtpClient ftp(controller_login(settings, ControllerAccount::User), std::chrono::minutes(5));
    ftp.change_directory(folder);
    TempDir dir;
    write_file(dir.file(QStringLiteral("upload")), QByteArray(kSlowUploadBytes, 'x'));
    const Outcome outcome = run_timed([&] { ftp.upload(dir.file(QStringLiteral("upload")), kName); },
                                      [&] {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(700));
                                          server.send("STOP");
                                          std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                          ftp.abort();
                                      });
    EXPECT_LT(outcome.took, std::chrono::milliseconds(1000 + 500)) << outcome.error;
    EXPECT_TRUE(contains(outcome.error, "interrupted: the FTP client was shut down")) << outcome.error;
}

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (const char* server :
         {"vsftpd", "pure-ftpd", "pure-ftpd-autorename", "pure-ftpd-nodotfiles", "proftpd", "proftpd-no-overwrite"}) {
        for (const Fault fault : {Fault::None, Fault::Killed, Fault::Frozen, Fault::Leftover}) {
            // Refused at its first command: no transfer to break.
            const bool refused_at_once = std::string(server) == "pure-ftpd-nodotfiles";
            if (refused_at_once && (fault == Fault::Killed || fault == Fault::Frozen)) continue;
            rows.push_back({server, Operation::Upload, fault});
        }
        for (const Fault fault : {Fault::None, Fault::Killed, Fault::Frozen})
            rows.push_back({server, Operation::Download, fault});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, FtpServers, ::testing::ValuesIn(all_rows()),
                         [](const ::testing::TestParamInfo<Row>& row_info) { return row_name(row_info.param); });

}  // namespace
