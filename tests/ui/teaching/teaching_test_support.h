// The teaching GUI tests' fixture: a full main window against the simulator (command channel,
// shell and FTP), built in a temporary working folder from the staged run-time tree, with
// helpers that press the real widgets and answer the boxes and pads they open.
#pragma once

#include "link/rblib3.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/shared_objects.h"
#include "teach/temp_teach_data.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/keypad.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindow_page_switch.h"
#include "ui/teaching/teaching_page.h"
#include "ui/teaching/teaching_page_wiring.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <future>
#include <memory>

namespace pendant::test {

// Hands the next modal dialog (any kind) to `act`, once, from inside its event loop.
inline void when_dialog_opens(const std::function<void(QDialog&)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

// Presses `button_text` on the next message box and keeps its text in `text` (if given).
inline void answer_next_box(const QString& button_text, QString* text = nullptr) {
    when_box_opens([button_text, text](QMessageBox& box) {
        if (text != nullptr) *text = box.text();
        QAbstractButton* button = box_button(box, button_text);
        if (button != nullptr) {
            button->click();
        } else {
            box.done(0);
        }
    });
}

class TeachingWindowTest : public StageTest {
protected:
    // Against the suite's simulator fixture.
    TeachingWindowTest() = default;
    // Against the simulator whose fixture folder is `sim_dir` (one of the test's own).
    explicit TeachingWindowTest(const QString& sim_dir) : sim(sim_dir) {}

    // Runs the event loop until the controller service has answered every request and no page
    // switch is pending: what a click started on the controller has been shown.
    bool settled(int timeout_ms = 10000) {
        return run_until(
            [&] { return !window->link().service().oldest_pending().has_value() && !window->page_switch().pending(); },
            timeout_ms);
    }

    void SetUp() override {
        StageTest::SetUp();
        sim.request({{"op", "reset"}});
        settings = sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
        shared.link.rb.store(robot);
        shared.link.rb_opened.store(true);
        ASSERT_TRUE(QFile::copy(QStringLiteral("org"), dir.file(QStringLiteral("org"))));
        // Every test leaves the controller's home folder as it found it.
        for (const QString& name :
             QDir(home(QString())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFile file(home(name));
            if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) home_before_[name] = file.readAll();
            home_names_before_ << name;
        }
        window = std::make_unique<MainWindow>(MainWindowSetup{shared.state(), settings, dir.path(), {}, make_jog()});
        ASSERT_EQ(window->construction_error().toStdString(), "");
        pages = teaching_pages_of(*window);
        ASSERT_NE(pages, nullptr);
        window->show();
    }
    void TearDown() override {
        window.reset();
        QDir folder(home(QString()));
        for (const QString& name : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (home_names_before_.contains(name)) continue;
            if (QFileInfo(home(name)).isDir()) {
                QDir(home(name)).removeRecursively();
            } else {
                folder.remove(name);
            }
        }
        for (auto it = home_before_.cbegin(); it != home_before_.cend(); ++it) {
            QFile file(home(it.key()));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(it.value());
        }
        shared.link.rb.store(nullptr);
        shared.link.rb_opened.store(false);
        if (robot) robot->close();
    }

    // The window's jog engine factory: none, so the teach panel keeps its own values.
    virtual std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog() { return {}; }

    template <class T>
    T* w(const char* name) const {
        return window->widget<T>(QLatin1String(name));
    }
    TeachingPage& page() const { return pages->teaching(); }

    // The sandbox file of a program in the controller's home folder.
    [[nodiscard]] QString home(const QString& name) const {
        return sim.sandbox(QStringLiteral("/home/k730usr/") + name);
    }
    void write_home(const QString& name, const QByteArray& content) const {
        QFile file(home(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The records of the controller's copy of a teach file, by display name.
    [[nodiscard]] QJsonObject controller_record(const QString& file, const QString& name, int array = -1) const {
        QFile f(home(file));
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const auto& value :
             QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("teach_data")).toArray()) {
            const QJsonObject record = value.toObject();
            if (record.value(QStringLiteral("PositionName")).toString() == name &&
                record.value(QStringLiteral("Array")).toInt(-1) == array) {
                return record;
            }
        }
        return {};
    }

    // Refreshes the program list and opens `name` from it; `box_text` receives the text of a
    // message box the opening shows (answered with OK).
    void open_program(const QString& name, QString* box_text = nullptr) {
        w<QRadioButton>("tchNormalModeBtn")->setChecked(true);
        w<QPushButton>("tchFileSelectBtn")->click();
        // The list and the opening come from the controller service.
        ASSERT_TRUE(settled());
        auto* tree = w<QTreeWidget>("treeWidget");
        const auto found = tree->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->setCurrentItem(found.front());
        emit tree->clicked(tree->currentIndex());
        ASSERT_TRUE(w<QPushButton>("tchNameEditBtn")->isEnabled());
        if (box_text != nullptr) answer_next_box(QStringLiteral("&OK"), box_text);
        w<QPushButton>("tchNameEditBtn")->click();
        ASSERT_TRUE(settled());
    }

    // Makes the position row of `display_name` current and presses the edit button.
    void choose_position(const QString& display_name) {
        w<QPushButton>("tchPosSelectBtn")->click();
        auto* table = w<QTableWidget>("tchFileTblWgt");
        const auto found = table->findItems(display_name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << display_name.toStdString();
        table->setCurrentCell(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
        emit table->cellClicked(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
        w<QPushButton>("tchPosEditBtn")->click();
        // The record's tool goes to the controller on the controller service.
        ASSERT_TRUE(settled());
    }

    // The simulator robot's position as the status poller would put it into the teach data.
    teach::RobotPosition robot_position() {
        const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
        teach::RobotPosition position;
        const QJsonArray xyz = state.value(QStringLiteral("position")).toArray();
        for (int k = 0; k < 6 && k < xyz.size(); ++k)
            position.pose.coords[static_cast<std::size_t>(k)] = xyz[k].toDouble();
        position.pose.posture = state.value(QStringLiteral("posture")).toInt();
        position.pose.multi_turn = state.value(QStringLiteral("multiturn")).toVariant().toLongLong();
        const QJsonArray joints = state.value(QStringLiteral("joints")).toArray();
        for (int k = 0; k < 6 && k < joints.size(); ++k)
            position.joints[static_cast<std::size_t>(k)] = joints[k].toDouble();
        return position;
    }

    // With PENDANT_SCREENS_DIR set, keeps a picture of the window as the test sees it (how the
    // screens in docs/screens are made from real data).
    void save_screen(const QString& name) const {
        const QString folder = qEnvironmentVariable("PENDANT_SCREENS_DIR");
        if (folder.isEmpty()) return;
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(name));
    }

    SimControl sim;
    SharedObjects shared;
    PendantSettings settings;
    std::shared_ptr<Robot> robot;
    TempDir dir;
    std::unique_ptr<MainWindow> window;
    TeachingPages* pages = nullptr;

private:
    QMap<QString, QByteArray> home_before_;
    QStringList home_names_before_;
};

}  // namespace pendant::test
