// The settings page's clock set, pressed through the real widgets, with the controller's shell on
// stock servers (the command channel is a simulator of the test's own): the page says "Time
// Setup Ok" only once the controller's clock reads the new time. BusyBox's date ends with status 0
// when it could not set the clock; the time typed is an hour ahead of the machine's, so the
// clock read back cannot hold it by chance.
#include "device/device.h"
#include "tests/real_servers/stock_servers.h"
#include "tests/support/file_io.h"
#include "tests/support/gui_harness.h"
#include "tests/support/private_sim.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace pendant::test {
namespace {

// Answers every message box that opens while it lives: "&YES" to the question, "&OK" to the
// rest, keeping their texts.
class Answers {
public:
    Answers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            texts << box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QLatin1String("&YES") || button->text() == QLatin1String("&OK")) {
                    button->click();
                    return;
                }
            }
            box->done(0);
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QTimer timer_;
};

struct Server {
    const char* name;
    const char* settings_file;
    const char* refusal;  // what the controller's own date said
};
void PrintTo(const Server& server, std::ostream* out) { *out << server.name; }

class SettingClockServers : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        if (const std::string why = why_servers_unavailable(); !why.empty())
            GTEST_SKIP() << "stock servers cannot run here: " << why;
    }
    void TearDown() override { install_device(nullptr); }
};

TEST_P(SettingClockServers, TimeSetupOkOnlyOnceTheControllerClockReadsTheNewTime) {
    const PrivateSim sim;
    PendantSettings settings = fixture_settings(QLatin1String(GetParam().settings_file));
    settings.command_port = sim.settings().command_port;
    settings.platform = Platform::Desktop;
    const RunTree tree;
    install_device(std::make_unique<Device>(settings, DeviceParts{}, tree.working_folder()));
    CommandChannel channel(settings);
    const auto window = build_main_window(settings, tree, channel);

    const QDateTime ahead = QDateTime::currentDateTime().addSecs(3600);
    const QString fields[] = {QString::number(ahead.date().year()),   QString::number(ahead.date().month()),
                              QString::number(ahead.date().day()),    QString::number(ahead.time().hour()),
                              QString::number(ahead.time().minute()), QString::number(ahead.time().second())};
    const char* names[] = {"yearEdit", "monthEdit", "dayEdit", "hourEdit", "minuteEdit", "secondEdit"};
    for (int i = 0; i < 6; ++i) {
        auto* edit = qobject_cast<QLineEdit*>(find_widget(QLatin1String(names[i])));
        ASSERT_NE(edit, nullptr) << names[i];
        edit->setText(fields[i]);
    }
    Answers answers;
    qobject_cast<QPushButton*>(find_widget(QStringLiteral("dateTimeEditBtn")))->click();
    // The controller's clock is set on the controller service; its answer comes later.
    ASSERT_TRUE(wait_until([&] { return answers.texts.size() >= 2; }, 30000)) << answers.texts.join('|').toStdString();
    EXPECT_EQ(answers.texts.size(), 2) << answers.texts.join('|').toStdString();
    EXPECT_EQ(answers.texts.front(), QStringLiteral("Do you want to set the time?"));
    const QString failure = answers.texts.back();
    EXPECT_TRUE(failure.startsWith(QLatin1String("The controller clock was not set:\n"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String(GetParam().refusal))) << failure.toStdString();
    EXPECT_FALSE(answers.texts.contains(QStringLiteral("Time Setup Ok")));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SettingClockServers,
    ::testing::Values(Server{"BusyBox", "pendant_busybox.ini", "can't set date: Operation not permitted"},
                      Server{"OpenSsh", "pendant.ini", "invalid date"}),
    [](const ::testing::TestParamInfo<Server>& server_info) { return std::string(server_info.param.name); });

}  // namespace
}  // namespace pendant::test
