// The settings page in the main window against the simulator: device tests, the clocks, the
// after-sales information, the memo and the software update, pressed through the real widgets.
#include "app/gui_stall_watchdog.h"
#include "device/device.h"
#include "maintenance/package_check.h"
#include "tests/support/wait_until.h"
#include "tests/device/memory_i2c_bus.h"
#include "tests/maintenance/box_answerer.h"
#include "tests/maintenance/package_fixture.h"
#include "tests/support/sim_control.h"
#include "tests/support/gui_ticker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shared_objects.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/pending_indicator.h"
#include "ui/widgets/status_label_sink.h"
#include "ui/settings/setting_page.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest/QTest>

namespace {

using namespace pendant;
using namespace pendant::test;

// Builds a main window for each test against the simulated controller, presses the settings page's
// widgets and checks what comes out: files in a private work folder, commands in the simulator's
// log, the status line, message boxes and pin levels. SetUp() prepares folder and settings, then
// installs the device, then opens the window; TearDown() drops the window before the device.
// RecordingPin copies a pin's level into a flag of the fixture, where a test can read it. Helpers
// that answer boxes and the file chooser have to be in place before the click that opens them.
class RecordingPin final : public OutputPin {
public:
    explicit RecordingPin(bool* state) : state_(state) {}
    void set(bool high) override { *state_ = high; }

private:
    // Not owned: the flag has to outlive the pin. The fixture's flags do, as TearDown() uninstalls
    // the device while they still exist.
    bool* state_;
};

// With PENDANT_STAGE_DIR unset, qgetenv() gives an empty text and the folder becomes /dist, so the
// first copy in SetUp() fails there.
QString stage_dist() { return QString::fromLocal8Bit(qgetenv("PENDANT_STAGE_DIR")) + QStringLiteral("/dist"); }

// The signing key is shared by the suite; the work folder, settings, device and window are made
// anew for each test, so files written by one test do not reach the next.
class SettingPageTest : public StageTest {
protected:
    // Leaves key_ null again, so a repeated run of the suite makes a new key in key().
    static void TearDownTestSuite() { key_.reset(); }

    // The update key, made on first use (making one takes a moment) and installed as the
    // pendant's keyring.
    TestKey& key() {
        if (!key_) key_ = std::make_unique<TestKey>(QStringLiteral("Pendant Maker"));
        // The key outlives a test but the work folder does not, so the keyring is copied once per
        // test. A second call in the same test finds the file, which QFile::copy() would refuse to
        // overwrite.
        if (!QFile::exists(settings.update.keyring)) QFile::copy(key_->keyring(), settings.update.keyring);
        return *key_;
    }

    void SetUp() override {
        StageTest::SetUp();
        sim.clear_faults();
        // A fatal failure in SetUp() makes the test framework skip the test body, so a missing
        // stage folder shows up here and not as a later, stranger failure.
        ASSERT_TRUE(QFile::copy(stage_dist() + QStringLiteral("/org"), work.file(QStringLiteral("org"))));
        settings = sim.settings();
        settings.update.media_folder = work.file(QStringLiteral("media"));
        settings.update.keyring = work.file(QStringLiteral("update_key.gpg"));
        // The pendant variant on recording pins and an in-memory clock chip, so what the page
        // does to the devices can be seen.
        PendantSettings device_settings = settings;
        // Changed on a copy: the window is built from settings, which keeps the platform the
        // simulator gave.
        device_settings.platform = Platform::Pendant;
        DeviceParts parts;
        parts.servo_lamp = std::make_unique<RecordingPin>(&lamp_on);
        parts.vibration = std::make_unique<RecordingPin>(&motor_on);
        parts.rtc_bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{Ds1307::kAddress});
        // The device takes ownership of the parts; the test still sees the pins through lamp_on
        // and motor_on. It is installed before the window opens, so the page finds it from the
        // start.
        install_device(std::make_unique<Device>(device_settings, std::move(parts), work.path()));
        shared.link.rb_opened.store(true);
        open_window();
        // Drops what opening the window sent, so root_commands() lists only what the test itself
        // caused.
        sim.clear_log();
    }
    void TearDown() override {
        // The window goes before the device, so no page is left that could still call into a
        // removed device.
        window.reset();
        install_device(nullptr);
        sim.clear_faults();
        write_text(sim.sandbox(QStringLiteral("/opt/k730/tools/TP_version")), "1.0.4.0");
    }

    // Also the way to restart the program within a test: the new window reads the files the old
    // one left in the work folder and takes settings as they are now. A change to settings after
    // this call needs another call.
    void open_window() {
        // Assigning alone would build the new window while the old one still lived; dropping the
        // old one first keeps it to one window at a time.
        window.reset();
        window = std::make_unique<MainWindow>(MainWindowSetup{shared.state(), settings, work.path(), {}});
        ASSERT_TRUE(window->construction_error().isEmpty()) << window->construction_error().toStdString();
        window->show();
        page = window->setting_page();
        ASSERT_NE(page, nullptr);
    }

    template <class T>
    T* w(const char* name) {
        return window->widget<T>(QString::fromLatin1(name));
    }
    // The slots connected directly run before click() returns, so answers and pollers must be set
    // up earlier. A disabled button ignores click().
    void click(const char* name) { w<QPushButton>(name)->click(); }
    QString status() { return window->statusLbl->text(); }

    void type_clock(const std::array<QString, 6>& fields) {
        // Same order as the fields, year to second; the loop pairs them by index.
        const char* names[] = {"yearEdit", "monthEdit", "dayEdit", "hourEdit", "minuteEdit", "secondEdit"};
        for (std::size_t i = 0; i < fields.size(); ++i) w<QLineEdit>(names[i])->setText(fields[i]);
    }

    // Commands the simulator logged over ssh for the user root, in log order and counted from the
    // last clear_log(). Entries of other users are left out.
    QStringList root_commands() {
        QStringList lines;
        for (const auto& entry : sim.log(QStringLiteral("ssh"))) {
            const QJsonObject e = entry.toObject();
            if (e.value(QStringLiteral("user")).toString() == QLatin1String("root")) {
                lines << e.value(QStringLiteral("command")).toString();
            }
        }
        return lines;
    }

    // A package of the pendant on the update stick, signed with the update key.
    QString signed_package(const QString& name) {
        const QString deb = work.file(QStringLiteral("media/") + name);
        make_deb(deb, pendant_package_name());
        // Signing comes last because the signature covers the file as it is at that moment; a
        // package built again afterwards no longer matches it.
        key().sign(deb);
        return deb;
    }

    // Picks path in the file chooser, or cancels it when path is empty. The click may not return
    // until the chooser closes, so a timer started beforehand watches for it and answers from
    // inside the chooser's own event loop.
    void choose_update_file(const QString& path) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, path] {
            // Null when no modal window is up or when it is some other dialog; the timer then
            // simply tries again 5 ms later.
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (chooser == nullptr || !chooser->isVisible()) return;
            // Stopped first so that closing the chooser cannot run this a second time.
            // deleteLater() is needed because the timer is deleted from its own timeout, and the
            // captured path must last to the end of the call.
            poll->stop();
            poll->deleteLater();
            if (path.isEmpty()) {
                chooser->reject();
            } else {
                chooser->selectFile(path);
                // accept() is protected in QFileDialog but public in QDialog. As it is virtual,
                // the cast still runs the file dialog's own version.
                static_cast<QDialog*>(chooser)->accept();
            }
        });
        poll->start(5);
        click("updateDirBtn");
    }

    QByteArray history_file() { return read_text(work.file(QStringLiteral("history.txt"))); }
    // The desktop tool update takes its files from the working folder.
    void copy_tool_files() {
        for (const char* folder : {"opt_k730_tools", "opt_k730_lib", "usr_lib_python2.7_sitepackage", "etc_init.d"}) {
            // Without the Subdirectories flag only the files directly in the folder are visited; a
            // folder that does not exist yields none.
            QDirIterator it(stage_dist() + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
            while (it.hasNext()) {
                const QString source = it.next();
                QDir().mkpath(work.file(QLatin1String(folder)));
                const QString target = work.file(QLatin1String(folder) + QLatin1Char('/') + it.fileName());
                if (!QFile::exists(target)) {
                    ASSERT_TRUE(QFile::copy(source, target));
                }
            }
        }
    }

    static std::unique_ptr<TestKey> key_;
    SimControl sim;
    TempDir work;
    SharedObjects shared;
    PendantSettings settings;
    bool lamp_on = false;
    bool motor_on = false;
    std::unique_ptr<MainWindow> window;
    // Belongs to the current window and is fetched again by open_window(); a pointer kept from
    // before a reopening must not be used.
    SettingPage* page = nullptr;
};

// A static member that is not inline needs this one definition. It starts null, which key() takes
// as "not made yet".
std::unique_ptr<TestKey> SettingPageTest::key_;

TEST_F(SettingPageTest, DeviceButtonsWorkWhileHeld) {
    struct Case {
        const char* button;
        const char* status;
        bool* pin;  // null: the buzzer
    };
    // The speaker has no pin to read, so its row checks only the status text and the button's
    // look.
    for (const Case& c : {Case{"vibrationBtn", "vibration ON", &motor_on}, Case{"ledRightBtn", "ledRight ON", &lamp_on},
                          Case{"speakerBtn", "speaker ON", nullptr}}) {
        SCOPED_TRACE(c.button);
        QPushButton* button = w<QPushButton>(c.button);
        EXPECT_TRUE(button->isCheckable());
        // Press and release are sent apart, since click() would leave no moment to look at the pin
        // while the button is held.
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(button->isChecked());  // shows IO_On
        if (c.pin != nullptr) {
            EXPECT_TRUE(*c.pin);
        }
        QTest::mouseRelease(button, Qt::LeftButton);
        // A plain checkable button toggles on release and would stay checked; here the checked
        // look lasts only as long as the press.
        EXPECT_FALSE(button->isChecked());
        if (c.pin != nullptr) {
            EXPECT_FALSE(*c.pin);
        }
    }
}

TEST_F(SettingPageTest, ClockDisplayShowsThePendantClock) {
    device().RTC1307_TimeWrite(2024, 3, 5, 9, 7, 30);
    page->print_dateTime();
    // The last digit is left open because the clock may run on: 09:07:30 to 09:07:39 all match.
    EXPECT_TRUE(w<QLabel>("dateTimeEdit")->text().startsWith(QStringLiteral("2024-03-05 09:07:3")))
        << w<QLabel>("dateTimeEdit")->text().toStdString();
}

TEST_F(SettingPageTest, ValidTimeSetsBothClocks) {
    type_clock({"2024", "3", "5", "9", "7", "30"});
    BoxAnswerer answers({"&YES", "&OK"});
    click("dateTimeEditBtn");
    // The controller's clock is set on the controller service; its answer comes later.
    ASSERT_TRUE(pendant::test::wait_until([&] { return answers.texts.size() == 2; }, 10000));
    EXPECT_EQ(answers.texts, (QStringList{"Do you want to set the time?", "Time Setup Ok"}));
    EXPECT_TRUE(device().RTC1307_TimeRead().startsWith(QStringLiteral("2024-03-05 09:07:3")));
    // The controller's clock is read back before it is kept in its hardware clock.
    EXPECT_EQ(root_commands(), (QStringList{"date -s2024.3.5-9:7:30", "date +%Y-%m-%d-%T", "/sbin/hwclock -w"}));
}

TEST_F(SettingPageTest, TimeQuestionComesFirstAndErrorsShowWhateverTheAnswer) {
    struct Case {
        const char* answer;
        std::array<QString, 6> fields;
        QStringList texts;
    };
    // Answering No with good fields ends after the question, while No with month 13 still brings
    // the Month message. The Yes rows each hold a bad field, so no row gets as far as setting a
    // clock.
    const Case cases[] = {
        {"&NO", {"2024", "3", "5", "9", "7", "30"}, {"Do you want to set the time?"}},
        {"&NO", {"2024", "13", "5", "9", "7", "30"}, {"Do you want to set the time?", "Please check the Month!"}},
        {"&YES", {"20", "3", "5", "9", "7", "30"}, {"Do you want to set the time?", "Please check the Year!"}},
        {"&YES", {"2024", "3", "5", "", "7", "30"}, {"Do you want to set the time?", "Please check the Date/Time!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(QLatin1Char('/')).toStdString());
        type_clock(c.fields);
        // The second answer stays unused in the first row, where only the question appears.
        BoxAnswerer answers({c.answer, "&OK"});
        click("dateTimeEditBtn");
        EXPECT_EQ(answers.texts, c.texts);
    }
    EXPECT_TRUE(root_commands().isEmpty());
}

// "Time Setup Ok" only once both clocks hold the new time; a failure names the clock.
TEST_F(SettingPageTest, AClockThatWasNotSetIsNamedAndNoSuccessIsShown) {
    struct Case {
        const char* what;
        std::array<QString, 6> fields;
        std::function<void()> fault;
        const char* failure;
    };
    // Both dates pass the field check. 31 February is turned down by the pendant's own clock; 29
    // February 2024 is a real leap day, so with the ssh login refused only the controller's clock
    // can fail.
    const Case cases[] = {
        {"the DS1307 refuses the date",
         {"2024", "2", "31", "23", "59", "59"},
         [] {},
         "The pendant clock was not set:\n"},
        {"the controller cannot be reached",
         {"2024", "2", "29", "23", "59", "59"},
         [this] { sim.refuse(QStringLiteral("ssh"), QStringLiteral("login")); },
         "The controller clock was not set:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the row before, so that only this row's fault is active.
        sim.clear_faults();
        c.fault();
        type_clock(c.fields);
        BoxAnswerer answers({"&YES", "&OK"});
        click("dateTimeEditBtn");
        // Waits for two or more, then asks for exactly two, so a surplus box already shown is
        // reported as a wrong count and not as a timeout.
        ASSERT_TRUE(pendant::test::wait_until([&] { return answers.texts.size() >= 2; }, 10000));
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_EQ(answers.texts.front(), QStringLiteral("Do you want to set the time?"));
        // Only the start is compared; the reason after the line break is left open.
        EXPECT_TRUE(answers.texts.back().startsWith(QLatin1String(c.failure))) << answers.texts.back().toStdString();
        EXPECT_FALSE(answers.texts.contains(QStringLiteral("Time Setup Ok")));
    }
    sim.clear_faults();
}

TEST_F(SettingPageTest, AfterSalesFileStartsWithDefaultsAndIsRewritten) {
    const QString file = work.file(QStringLiteral("asInfo.txt"));
    const AfterSalesDefaults& d = settings.after_sales;
    // Opening the window has already written the file: four lines, company, e-mail, phone and web
    // site, each ended by a line break.
    EXPECT_EQ(read_text(file), (d.company + "\n" + d.email + "\n" + d.phone + "\n" + d.site + "\n").toUtf8());
    // The names are close: companyEdit is the label that shows the stored value, companyEditor the
    // field to type in. The editor starts empty even though a value is stored.
    EXPECT_EQ(w<QLabel>("companyEdit")->text(), d.company);
    EXPECT_EQ(w<QLineEdit>("companyEditor")->text(), "");

    w<QLineEdit>("companyEditor")->setText(QStringLiteral("Kova Robotics"));
    w<QLineEdit>("emailEditor")->setText(QStringLiteral("as@kova.example"));
    w<QLineEdit>("phoneEditor")->setText(QStringLiteral("010-1234"));
    w<QLineEdit>("siteEditor")->setText(QStringLiteral("kova.example"));
    {
        // The inner block ends this answerer before the next one is made, so two never compete for
        // a box.
        BoxAnswerer no({"&NO"});
        click("asInfoEditBtn");
    }
    EXPECT_EQ(w<QLabel>("companyEdit")->text(), d.company);
    {
        BoxAnswerer yes({"&YES"});
        click("asInfoEditBtn");
        EXPECT_EQ(yes.texts, QStringList{"Do you want to set Info?"});
    }
    EXPECT_EQ(read_text(file), "Kova Robotics\nas@kova.example\n010-1234\nkova.example\n");
    EXPECT_EQ(w<QLabel>("siteEdit")->text(), "kova.example");

    open_window();  // read back at the next start
    EXPECT_EQ(w<QLabel>("emailEdit")->text(), "as@kova.example");

    // An editor left empty keeps its stored value: only the fields typed change.
    struct Case {
        const char* what;
        QStringList typed;  // company, e-mail, phone, web site; "" left empty
        QByteArray stored;
    };
    // The rows build on each other: the second still expects "Acme Service" from the first, and
    // the third expects the file unchanged. Reordering them changes the expected texts.
    const Case cases[] = {
        {"only the company", {"Acme Service", "", "", ""}, "Acme Service\nas@kova.example\n010-1234\nkova.example\n"},
        {"only the phone", {"", "", "02-555-0100", ""}, "Acme Service\nas@kova.example\n02-555-0100\nkova.example\n"},
        {"nothing typed", {"", "", "", ""}, "Acme Service\nas@kova.example\n02-555-0100\nkova.example\n"},
    };
    const char* editors[] = {"companyEditor", "emailEditor", "phoneEditor", "siteEditor"};
    const char* displays[] = {"companyEdit", "emailEdit", "phoneEdit", "siteEdit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty texts are set too, which wipes whatever the previous row typed.
        for (int i = 0; i < 4; ++i) w<QLineEdit>(editors[i])->setText(c.typed[i]);
        {
            BoxAnswerer yes({"&YES"});
            click("asInfoEditBtn");
        }
        EXPECT_EQ(read_text(file), c.stored);
        // The closing line break makes split() return a fifth, empty part; the loop reads only the
        // first four.
        const QList<QByteArray> lines = c.stored.split('\n');
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w<QLabel>(displays[i])->text(), QString::fromUtf8(lines[i]));
    }
}

TEST_F(SettingPageTest, MemoIsSavedOnEveryChangeAndReadBack) {
    const QString file = work.file(QStringLiteral("memo.txt"));
    w<QPlainTextEdit>("memoEdit")->setPlainText(QStringLiteral("abc"));
    // Saved during setPlainText() itself, with no button pressed. The file adds one line break
    // that is not part of the memo: "abc" is stored as "abc\n" and read back as "abc", and an
    // emptied memo is stored as "\n".
    EXPECT_EQ(read_text(file), "abc\n");
    open_window();
    EXPECT_EQ(w<QPlainTextEdit>("memoEdit")->toPlainText(), "abc");
    // Clearing asks first: No keeps the memo, Yes empties it.
    {
        BoxAnswerer no({"&NO"});
        click("memoClearBtn");
        EXPECT_EQ(no.texts, QStringList{"Do you want to clear the memo?"});
    }
    EXPECT_EQ(w<QPlainTextEdit>("memoEdit")->toPlainText(), "abc");
    EXPECT_EQ(read_text(file), "abc\n");
    {
        BoxAnswerer yes({"&YES"});
        click("memoClearBtn");
    }
    EXPECT_EQ(w<QPlainTextEdit>("memoEdit")->toPlainText(), "");
    EXPECT_EQ(read_text(file), "\n");
}

TEST_F(SettingPageTest, ChooserSetsAndClearsTheUpdatePath) {
    const QString deb = signed_package(QStringLiteral("pendant.deb"));
    choose_update_file(deb);
    EXPECT_EQ(page->update_path(), deb);
    EXPECT_EQ(w<QLabel>("updatePathLabel")->text(), deb);
    // Cancelling does not keep the earlier choice: the path set above is emptied.
    choose_update_file(QString());
    EXPECT_EQ(page->update_path(), "");
}

TEST_F(SettingPageTest, UpdateWithoutAFileOrCancelledRunsNoInstaller) {
    FakeInstaller installer;
    {
        BoxAnswerer answers({"&NO"});
        click("updateOKBtn");
        EXPECT_EQ(answers.texts, QStringList{"Do you want to start update?"});
    }
    EXPECT_EQ(status(), "Update Cancelled!");
    {
        // With Yes but no file chosen, the update stops at a second box and the status changes
        // from cancelled to failed.
        BoxAnswerer answers({"&YES", "&OK"});
        click("updateOKBtn");
        EXPECT_EQ(answers.texts, (QStringList{"Do you want to start update?", "Please set your update file!"}));
    }
    EXPECT_EQ(status(), "Update Failed!");
    EXPECT_EQ(window->current_page()->objectName(), "mainPage");
    // Checked after both attempts, so it covers the No and the missing file together.
    EXPECT_FALSE(installer.ran());
}

TEST_F(SettingPageTest, UntrustedPackagesAreRefusedBeforeTheInstaller) {
    FakeInstaller installer;
    const QString unsigned_deb = work.file(QStringLiteral("media/unsigned.deb"));
    make_deb(unsigned_deb, pendant_package_name());
    const QString foreign = work.file(QStringLiteral("media/foreign.deb"));
    make_deb(foreign, QStringLiteral("evil-tool"));
    // Properly signed with the update key, yet the package inside carries another name: a good
    // signature alone is not enough.
    key().sign(foreign);
    const QString tampered = signed_package(QStringLiteral("tampered.deb"));
    // Built again at the same path after signing, so the file no longer holds what was signed.
    make_deb(tampered, QStringLiteral("evil-tool"));
    for (const QString& deb : {unsigned_deb, foreign, tampered}) {
        SCOPED_TRACE(deb.toStdString());
        choose_update_file(deb);
        BoxAnswerer answers({"&YES", "&OK"});
        click("updateOKBtn");
        // The check runs off the GUI thread; its refusal comes back as a box.
        ASSERT_TRUE(run_until([&] { return answers.texts.size() == 2; }, 15000))
            << answers.texts.join('|').toStdString();
        EXPECT_TRUE(answers.texts[1].contains(QFileInfo(deb).fileName())) << answers.texts[1].toStdString();
        EXPECT_EQ(status(), "Update Failed!");
        // The history line carries the path, so each of the three packages must leave its own.
        EXPECT_TRUE(history_file().contains(("update [" + deb + "] Fail").toUtf8()));
    }
    EXPECT_FALSE(installer.ran());
}

TEST_F(SettingPageTest, InstallerFailuresKeepThePendantRunning) {
    FakeInstaller installer;
    // Blanks in the folder and the file name: the path still reaches the installer whole.
    const QString deb = signed_package(QStringLiteral("my stick/new pendant 1.0.5.deb"));
    choose_update_file(deb);
    struct Case {
        int status;
        QString message;
    };
    // Status 1 brings a fixed text about the version, status 2 the installer's own output, and 7
    // that output under a line naming the status.
    for (const Case& c :
         {Case{1, "Please check your update file version!"}, Case{2, "dpkg: error processing archive\n"},
          Case{7, "The installer ended with status 7\ndpkg: error processing archive"}}) {
        SCOPED_TRACE(c.status);
        installer.set_status(c.status);
        BoxAnswerer answers({"&YES", "&OK"});
        click("updateOKBtn");
        // The box alone is not enough: the next round starts another installation, so the previous
        // one must have ended.
        ASSERT_TRUE(run_until([&] { return answers.texts.size() == 2 && !page->installer_running(); }));
        EXPECT_EQ(answers.texts[1], c.message);
        EXPECT_EQ(status(), "Update Failed!");
        EXPECT_EQ(window->current_page()->objectName(), "mainPage");
        EXPECT_TRUE(window->isVisible());
        const QStringList args = installer.recorded();
        ASSERT_EQ(args.size(), 6);
        // The first entry is the number of arguments, the others are the arguments in brackets. -n
        // tells sudo not to ask for a password.
        EXPECT_EQ(args.mid(0, 5), (QStringList{"5", "[-n]", "[dpkg]", "[-i]", "[--force-overwrite]"}));
        // The whole file name sits in one pair of brackets; a path split at its blanks would have
        // given more than six entries.
        EXPECT_TRUE(args[5].endsWith(QStringLiteral("/new pendant 1.0.5.deb]"))) << args[5].toStdString();
    }
    // All three rounds used the same path, so its line must appear three times.
    EXPECT_EQ(history_file().count(("update [" + deb + "] Fail").toUtf8()), 3);
}

TEST_F(SettingPageTest, ASudoThatWantsAPasswordIsToldWithTheRuleToAdd) {
    FakeInstaller installer;
    installer.wants_password();
    const QString deb = signed_package(QStringLiteral("pendant.deb"));
    choose_update_file(deb);
    BoxAnswerer answers({"&YES", "&OK"});
    click("updateOKBtn");
    // A sudo asking for a password would wait for ever: the installer must not ask.
    ASSERT_TRUE(run_until([&] { return answers.texts.size() == 2 && !page->installer_running(); }, 15000));
    EXPECT_TRUE(answers.texts[1].contains("sudo needs a password")) << answers.texts[1].toStdString();
    EXPECT_TRUE(answers.texts[1].contains("NOPASSWD: /usr/bin/dpkg -i --force-overwrite *"))
        << answers.texts[1].toStdString();
    // sudo itself ends with status 1 when it may not ask, the status that otherwise means a wrong
    // version; the user must not be sent looking for that.
    EXPECT_FALSE(answers.texts[1].contains("update file version")) << answers.texts[1].toStdString();
    EXPECT_EQ(status(), "Update Failed!");
    EXPECT_EQ(window->current_page()->objectName(), "mainPage");
    EXPECT_TRUE(history_file().contains(("update [" + deb + "] Fail").toUtf8()));
}

TEST_F(SettingPageTest, SuccessfulInstallUpdatesTheToolsAndEndsTheProgram) {
    copy_tool_files();
    const QString version_file = sim.sandbox(QStringLiteral("/opt/k730/tools/TP_version"));
    write_text(version_file, "1.0.3.0");
    FakeInstaller installer;
    installer.set_status(0);
    const QString deb = signed_package(QStringLiteral("pendant.deb"));
    choose_update_file(deb);
    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    // Every text the status line decides, in order, as it reaches the label.
    std::mutex told_mutex;
    QStringList told;
    auto to_label = ui::status_label_sink(window->statusLbl);
    // Records the text and passes it on to the label, so status() still works. The mutex guards
    // told should the status line call from another thread; a text repeated in a row is kept once.
    window->motion_status().status_line.bind([&, to_label](const std::string& text) {
        {
            const std::lock_guard lock(told_mutex);
            if (told.isEmpty() || told.back() != QString::fromStdString(text)) told << QString::fromStdString(text);
        }
        to_label(text);
    });
    BoxAnswerer answers({"&YES", "&OK"});
    click("updateOKBtn");
    // Not fatal on purpose of what follows: leaving the test here would skip the rebinding below.
    EXPECT_TRUE(run_until([&] { return closed; }, 30000));
    {
        // The stages, each under the status line's own word: the package, its installation, the
        // controller's tools file by file; then the line's resting text before the end.
        const std::lock_guard lock(told_mutex);
        const QStringList stages{
            "Updating...\nStage 1 of 3: checking the package's signature",
            "Updating...\nStage 2 of 3: installing the package (about a minute)",
            "Update Success!\nStage 3 of 3: Checking the controller's tools",
            "Update Success!\nStage 3 of 3: Updating the tools: copying file 1 of 10 (libk730shm.so)",
            "Update Success!\nStage 3 of 3: Updating the tools: copying file 10 of 10 (TP_version)",
            "Update Success!\nStage 3 of 3: Updating the tools: checking the installed version",
            " "};
        // Each stage is searched from where the last one was found, so the order counts but other
        // texts may lie between, such as files 2 to 9. A missing stage gives -1, fails, and leaves
        // the position alone for the next search.
        qsizetype at = 0;
        for (const QString& stage : stages) {
            const qsizetype found = told.indexOf(stage, at);
            EXPECT_GE(found, at) << stage.toStdString()
                                 << " not told in order; told: " << told.join(QStringLiteral(" | ")).toStdString();
            if (found >= 0) at = found;
        }
    }
    // The recording sink refers to told and its mutex, which end with this test, while the window
    // lives on until TearDown(). It has to be replaced before they go.
    window->motion_status().status_line.bind(ui::status_label_sink(window->statusLbl));
    EXPECT_EQ(answers.texts, (QStringList{"Do you want to start update?",
                                          "Teaching Pendant has been updated\nProgram will be shutdown\n"
                                          "(Controller must be rebooted after update)"}));
    EXPECT_EQ(status(), " ");
    EXPECT_TRUE(history_file().contains(("update [" + deb + "] Success").toUtf8()));
    EXPECT_EQ(read_text(version_file), "1.0.4.0");
    EXPECT_TRUE(QFile::exists(sim.sandbox(QStringLiteral("/opt/k730/lib/libk730shm.so"))));
}

// A silent controller during the tool check after an update: the screen keeps answering (the
// stall watchdog and a GUI timer), shows what it waits for, then the end of the program once the
// check has given up within its deadlines; once the silence is over the next update's check
// brings the tools up to date.
TEST_F(SettingPageTest, ASilentControllerDuringTheToolCheckNeverHoldsTheScreen) {
    // Deadlines of 1 s and 2 s let the check give up well inside the 30 s wait below. The window
    // from SetUp() was built with the earlier values, so it is opened again.
    settings.ssh_timeouts.step_ms = 1000;
    settings.ssh_timeouts.command_ms = 2000;
    open_window();
    copy_tool_files();
    const QString version_file = sim.sandbox(QStringLiteral("/opt/k730/tools/TP_version"));
    write_text(version_file, "1.0.3.0");
    FakeInstaller installer;
    installer.set_status(0);
    choose_update_file(signed_package(QStringLiteral("pendant.deb")));
    GuiStallWatchdog watchdog;
    GuiTicker ticker;
    ticker.start();

    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    // Held by pointer so that it can be dropped before the second update brings its own answerer.
    auto answers = std::make_unique<BoxAnswerer>(QStringList{"&YES", "&OK"});
    sim.request({{"op", "silent"}});
    // Both measures start afresh right before the click, so choosing the file and starting the
    // silence do not count.
    watchdog.reset_longest();
    ticker.reset();
    click("updateOKBtn");
    // Kept in a flag and judged only after the silence is switched off, so the simulator answers
    // again whatever the result.
    const bool pending_shown = run_until(
        [&] {
            const ui::PendingIndicator* pending = window->pending_indicator();
            return pending->isVisible() && pending->text().contains(QLatin1String(SettingPage::kToolCheckName));
        },
        10000);
    EXPECT_TRUE(run_until([&] { return closed; }, 30000));
    sim.request({{"op", "silent"}, {"on", false}});
    EXPECT_TRUE(pending_shown) << "the pending tool check was never shown";
    // Two independent views of the same rule: the watchdog looks for a stalled GUI thread, the
    // ticker for a gap between timer ticks.
    EXPECT_LT(watchdog.longest_stall(), std::chrono::milliseconds(100)) << "the GUI thread stalled";
    EXPECT_LT(ticker.longest_gap(), std::chrono::milliseconds(100)) << "the GUI timer stopped ticking";
    // The package itself was installed, so the success text appears even though the tool check
    // gave up. value(1) gives an empty text if the second box never came.
    EXPECT_EQ(answers->texts.value(1), QStringLiteral("Teaching Pendant has been updated\nProgram will be shutdown\n"
                                                      "(Controller must be rebooted after update)"));
    // Still the old number: the check that gave up did not change the version file.
    EXPECT_EQ(read_text(version_file), "1.0.3.0");
    answers.reset();

    // The silence is over: the next check updates the tools.
    open_window();
    closed = false;
    // The earlier connection ended with the old window, so the new one needs its own, and the flag
    // is cleared first.
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    choose_update_file(signed_package(QStringLiteral("pendant2.deb")));
    BoxAnswerer again({"&YES", "&OK"});
    click("updateOKBtn");
    EXPECT_TRUE(run_until([&] { return closed; }, 30000));
    EXPECT_EQ(read_text(version_file), "1.0.4.0");
}

}  // namespace
