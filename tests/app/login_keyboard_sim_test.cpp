// The login dialog and the on-screen keyboard its fields open, in a whole in-process run against
// the simulator, through a key switch round trip (teach, auto, teach): the keyboard never ends
// up under the dialog whose field it fills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/startup.h"
#include "tests/support/gui_harness.h"
#include "tests/support/qt_print.h"
#include "tests/support/stacking_order.h"
#include "ui/widgets/keyboard.h"
#include "ui/shell/style.h"

namespace pendant::test {
namespace {

// Steps run from a timer, so they go on inside whatever modal loop is open (keyboard, notice);
// each waits for its condition, runs its action and hands over to the next.
class Script : public QObject {
public:
    struct Step {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    Script(std::vector<Step> steps, std::function<void()> give_up)
        : steps_(std::move(steps)), give_up_(std::move(give_up)) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        step_clock_.start();
        timer_.start(20);
    }
    [[nodiscard]] bool done() const { return next_ >= steps_.size() || !failed_at_.isEmpty(); }
    QString failed_at_;

private:
    void poll() {
        if (done()) return;
        const Step& step = steps_[next_];
        if (!step.ready()) {
            if (step_clock_.elapsed() > 20000) {
                failed_at_ = QString::fromLatin1(step.what);
                timer_.stop();
                give_up_();
            }
            return;
        }
        ++next_;
        step_clock_.restart();
        step.act();
    }

    std::vector<Step> steps_;
    std::function<void()> give_up_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer step_clock_;
};

TEST(LoginKeyboard, StaysAboveTheLoginDialogThroughAKeySwitchRoundTrip) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    StackingOrder stacking;

    bool closed_with_the_login = false;
    QStringList stacked_under;  // moments the open keyboard was under the login dialog
    QString typed_before_the_switch;
    QString failed_at;
    MainWindow* window = nullptr;
    auto keyboard = [&window] { return window->keyboard()->dialog(); };
    auto id_field = [] { return find_widget(QStringLiteral("ID_QLine")); };
    auto login = [&id_field] { return id_field()->window(); };
    // The keyboard runs modally: tap from the event loop so the script goes on inside it.
    auto tap_id_field = [&id_field] {
        QTimer::singleShot(0, [&id_field] { QTest::mousePress(id_field(), Qt::LeftButton); });
    };
    auto check_stacking = [&](const char* moment) {
        if (keyboard()->isVisible() && !stacking.above(keyboard(), login())) stacked_under << moment;
    };
    auto set_key = [&sim](int mode) { sim.request({{"op", "set"}, {"key_mode", mode}}); };
    std::vector<Script::Step> steps = {
        {"teach mode seen", [&] { return window->I_CPU_MODE21.load() == 3; },
         [] { trigger(QStringLiteral("actionLogin")); }},
        {"login dialog open", [&] { return login()->isVisible(); }, tap_id_field},
        {"keyboard open", [&] { return keyboard()->isVisible(); },
         [&] {
             check_stacking("keyboard opened");
             window->keyboard()->form().get<QPushButton>(QStringLiteral("keyboard_pushButton_a"))->click();
             typed_before_the_switch = qobject_cast<QLineEdit*>(id_field())->text();
             set_key(0);
         }},
        {"auto mode: login closed", [&] { return window->I_CPU_MODE21.load() == 0 && !login()->isVisible(); },
         [&] {
             closed_with_the_login = !keyboard()->isVisible();
             set_key(3);
         }},
        {"teach mode: login open again, notice gone",
         [&] { return login()->isVisible() && !window->msgBox()->isVisible(); }, [] {}},
        {"settled",
         [clock = std::make_shared<QElapsedTimer>()] {
             if (!clock->isValid()) clock->start();
             return clock->elapsed() > 300;
         },
         [&] {
             check_stacking("login reopened");
             tap_id_field();
         }},
        {"keyboard open again", [&] { return keyboard()->isVisible(); },
         [&] {
             check_stacking("keyboard opened again");
             window->keyboard()->ESC();
         }},
        {"keyboard closed", [&] { return !keyboard()->isVisible(); }, [] { click(QStringLiteral("Login_Cancel")); }},
    };
    auto give_up = [&] {
        if (keyboard()->isVisible()) window->keyboard()->ESC();
        if (window->msgBox()->isVisible()) window->msgBox()->done(0);
    };

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& shown) {
        window = &shown;
        // Once start-up has started supervision (which installs the Login entry); the run ends
        // when the script is done.
        QTimer::singleShot(0, &shown, [&] {
            Script script(std::move(steps), give_up);
            wait_until([&script] { return script.done(); }, 180000);
            failed_at = script.failed_at_;
            window->close();
        });
    };
    Startup startup(std::move(options));
    startup.run();

    EXPECT_EQ(failed_at, QString()) << "the run stopped waiting for: " << failed_at.toStdString();
    EXPECT_EQ(typed_before_the_switch, QStringLiteral("a"));
    EXPECT_TRUE(closed_with_the_login) << "the keyboard stayed open for a field of a closed dialog";
    EXPECT_EQ(stacked_under, QStringList()) << "the keyboard was under the login dialog";
}

}  // namespace
}  // namespace pendant::test
