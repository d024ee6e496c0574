// The pendant's whole start-up against a controller whose shell is Dropbear, without an SFTP
// server and with one (the command channel is a simulator of the test's own): the init screen's
// tool check finds older tools and updates them, and the main window shows, all within the
// deadlines; the controller then holds the pendant's tools.
#include "app/init_window.h"
#include "app/startup.h"
#include "app/startup_terminate.h"
#include "common/pendant_version.h"
#include "maintenance/version.h"
#include "tests/real_servers/stock_servers.h"
#include "tests/support/file_io.h"
#include "tests/support/gui_harness.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/private_sim.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <map>

namespace pendant::test {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond what a start-up with its update takes on loopback, far below a hang.
constexpr auto kStartupDeadline = std::chrono::seconds(40);

struct Server {
    const char* name;
    const char* settings_file;
};
void PrintTo(const Server& server, std::ostream* out) { *out << server.name; }

// The working folder's tool files: the staged ones with the maker's three in place of the
// simulator's stand-ins, which a real controller is never given.
void place_tool_files(const QString& working_folder) {
    const std::map<QString, QByteArray> maker = {{QStringLiteral("read_position.py"), "print('status')\r\n"},
                                                 {QStringLiteral("k730sys.py"), "# system library\r\n"},
                                                 {QStringLiteral("libk730shm.so"), QByteArray("\x7f"
                                                                                              "ELF so",
                                                                                              7)}};
    const QString staged = qEnvironmentVariable("PENDANT_STAGE_DIR") + QStringLiteral("/dist");
    for (const char* folder : {"opt_k730_tools", "opt_k730_lib", "usr_lib_python2.7_sitepackage", "etc_init.d"}) {
        QDirIterator it(staged + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            const auto replaced = maker.find(it.fileName());
            write_file(working_folder + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + it.fileName(),
                       replaced != maker.end() ? replaced->second : read_file(source));
        }
    }
}

class StartupServers : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        if (const std::string why = why_servers_unavailable(); !why.empty())
            GTEST_SKIP() << "stock servers cannot run here: " << why;
        const QString dropbear = fixture_file(QStringLiteral("dropbear_unavailable.txt"));
        if (QFileInfo::exists(dropbear)) GTEST_SKIP() << read_file(dropbear).trimmed().toStdString();
    }
    // As root on the row's own server.
    std::string as_root(const std::string& command) const {
        std::string out;
        off_gui_thread(
            [&] { out = on_servers(command, ControllerAccount::Root, QLatin1String(GetParam().settings_file)); });
        return out;
    }
};

TEST_P(StartupServers, TheToolUpdateAndTheMainWindowComeWithinTheDeadline) {
    const PrivateSim sim;
    PendantSettings settings = fixture_settings(QLatin1String(GetParam().settings_file));
    settings.command_port = sim.settings().command_port;
    const RunTree tree;
    place_tool_files(tree.working_folder());
    as_root("printf 1.0.3.0 > /opt/k730/tools/TP_version && rm -f /usr/lib/python2.7/site-packages/k730sys.py");

    bool main_window_shown = false;
    QString terminate_text = QStringLiteral("<not shown>");
    StartupOptions options = test_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& window) {
        main_window_shown = true;
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    };
    options.on_terminate_screen = [&](TerminateScreen& screen) {
        QTimer::singleShot(0, &screen, [&] {
            terminate_text = screen.message_label()->text();
            screen.close_button()->click();
        });
    };
    const auto start = Clock::now();
    Startup startup(std::move(options));
    const int result = startup.run();
    const auto took = Clock::now() - start;

    EXPECT_LT(took, kStartupDeadline);
    EXPECT_EQ(result, 0) << terminate_text.toStdString();
    EXPECT_TRUE(main_window_shown) << terminate_text.toStdString();
    EXPECT_EQ(terminate_text, QString());
    EXPECT_EQ(startup.init_lines(),
              (QStringList{QStringLiteral("Opening Robot... 127.0.0.1"), QString::fromLatin1(INIT_OPENED),
                           QStringLiteral("Checking Version : 1.0.3.0"),
                           QStringLiteral("Updating Version : ") + QLatin1String(kPendantVersion),
                           QString::fromLatin1(INIT_CLOSING)}));
    EXPECT_EQ(as_root("cat /opt/k730/tools/TP_version"), kPendantVersion);
    EXPECT_EQ(as_root("cat /usr/lib/python2.7/site-packages/k730sys.py"), "# system library\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, StartupServers,
                         ::testing::Values(Server{"DropbearNoSftpServer", "pendant_dropbear.ini"},
                                           Server{"DropbearSftp", "pendant_dropbear_sftp.ini"}),
                         [](const ::testing::TestParamInfo<Server>& server_info) {
                             return std::string(server_info.param.name);
                         });

}  // namespace
}  // namespace pendant::test
