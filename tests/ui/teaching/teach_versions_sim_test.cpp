// Earlier versions of taught positions through the real pages against the simulator: Replace
// twice and put the first version back (the controller's copy is the original byte for byte,
// in both file layouts), a failed upload recorded and put right, and a controller copy changed
// behind the pendant's back shown before anything is written.
#include "tests/ui/teaching/teaching_test_support.h"

#include "device/device.h"

#include "teach/teach_versions.h"
#include "tests/teach/teach_test_support.h"
#include "teach/teaching.h"
#include "ui/help/help.h"
#include "ui/help/help_topics.h"
#include "ui/teaching/teach_changes_dialog.h"
#include "ui/teaching/teach_restore.h"
#include "ui/teaching/teaching_page_store.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

namespace pendant::test {
namespace {

class TeachVersionsSim : public TeachingWindowTest {
protected:
    void SetUp() override {
        TeachingWindowTest::SetUp();
        window->session().login_check.store(1);
        window->session().Authority.store(std::make_shared<const std::string>("ENGINEER"));
        window->session().User_Name.store(std::make_shared<const std::string>("admin"));
    }

    [[nodiscard]] QByteArray home_bytes(const QString& name) const {
        QFile file(home(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Teaches the robot at `joints` into the first record of the open file.
    void replace_first_record(const QJsonArray& joints, QString* notice = nullptr) {
        sim.request({{"op", "set"}, {"joints", joints}});
        w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
        choose_position(QString::fromStdString(first_record_name()));
        window->td->setCurPositionList(robot_position());
        when_box_opens([notice](QMessageBox& question) {
            if (notice != nullptr) answer_next_box(QStringLiteral("&OK"), notice);
            box_button(question, QStringLiteral("&YES"))->click();
        });
        w<QPushButton>("tchPosReplaceBtn")->click();
        // The upload runs on the controller service.
        ASSERT_TRUE(settled());
    }

    // Opens the default teach file from its list, as the status poller lists it.
    void open_default_file() {
        auto* tree = w<QTreeWidget>("treeWidget_2");
        tree->clear();
        auto* entry = new QTreeWidgetItem(tree, QStringList{QStringLiteral("1."), QStringLiteral("teach_data")});
        tree->setCurrentItem(entry);
        emit tree->clicked(tree->currentIndex());
        w<QPushButton>("tchNameEditBtn_2")->click();
        ASSERT_TRUE(settled());
        ASSERT_EQ(page().getfname, "teach_data");
    }

    [[nodiscard]] std::string first_record_name() const {
        const auto& table = window->td->get_dataFrame();
        return teach::tempTeachData::_fn_PositionName(table.at(0, "PositionName"), table.at(0, "Array"));
    }

    // Opens the Changes dialog with the page's button and hands it to `act`.
    void with_changes_dialog(const char* button, const std::function<void(ui::TeachChangesDialog&)>& act) {
        bool seen = false;
        when_dialog_opens([&](QDialog& dialog) {
            seen = true;
            auto* changes = qobject_cast<ui::TeachChangesDialog*>(&dialog);
            if (changes != nullptr) act(*changes);
            dialog.accept();
        });
        w<QPushButton>(button)->click();
        EXPECT_TRUE(seen);
    }

    // Chooses version `number` in the dialog and presses Restore, answering Yes.
    void restore_in(ui::TeachChangesDialog& dialog, std::int64_t number) {
        QListWidget* list = dialog.version_list();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().startsWith(QString::number(number) + QLatin1Char(' ')))
                list->setCurrentRow(row);
        }
        ASSERT_EQ(dialog.chosen(), number);
        answer_next_box(QStringLiteral("&YES"));
        dialog.restore_button()->click();
        // The upload runs on the controller service; the dialog shows how it ended.
        ASSERT_TRUE(settled());
    }

    [[nodiscard]] std::vector<teach::TeachVersion> versions(const std::string& name) const {
        return window->teach_versions()->history(name);
    }
};

TEST_F(TeachVersionsSim, ReplaceTwiceThenRestoreTheFirstPutsTheOriginalBackInBothLayouts) {
    // The older layout reaches the page as the default teach file (the program list takes only
    // files of the current layout): the demo's older-layout "place" stands in for it.
    write_home(QStringLiteral("teach_data"), home_bytes(QStringLiteral("place")));
    for (const QString& program : {QStringLiteral("pick"), QStringLiteral("teach_data")}) {
        SCOPED_TRACE(program.toStdString());
        const std::string name = program.toStdString();
        const QByteArray original = home_bytes(program);
        if (program == QLatin1String("teach_data")) {
            ASSERT_TRUE(original.contains("\"teachdata\""));
            open_default_file();
        } else {
            open_program(program);
        }
        replace_first_record(QJsonArray{10, 20, 10, 5, 60, 15});
        replace_first_record(QJsonArray{-30, 15, 110, 0, 45, 90});
        ASSERT_NE(home_bytes(program), original);
        auto kept = versions(name);
        ASSERT_EQ(kept.size(), 2U);
        EXPECT_EQ(kept[1].action, "Replace");
        EXPECT_EQ(kept[1].operator_, "ENGINEER admin");
        EXPECT_EQ(kept[1].upload, teach::UploadResult::Sent);
        // The first change: the record's joints went from the original values to the first teach.
        bool joint_change = false;
        for (const teach::FieldChange& change : kept[1].changes) {
            if (change.field == "Jnt3" && change.new_text == "10.000") joint_change = true;
        }
        EXPECT_TRUE(joint_change);

        with_changes_dialog("tchChangesBtn", [&](ui::TeachChangesDialog& dialog) {
            EXPECT_EQ(dialog.version_list()->count(), 2);
            EXPECT_EQ(dialog.chosen(), kept[0].number);  // newest first, chosen
            restore_in(dialog, kept[1].number);
            EXPECT_EQ(dialog.version_list()->count(), 3);
        });
        EXPECT_EQ(home_bytes(program), original);
        const auto after = versions(name);
        ASSERT_EQ(after.size(), 3U);
        EXPECT_EQ(after[0].action, "Restore");
        EXPECT_EQ(after[0].upload, teach::UploadResult::Sent);
        // The pendant's own data follows: the viewer and the table show the original values.
        EXPECT_EQ(
            window->td->get_dataFrame().at(0, "Jnt3"),
            teach::tempTeachData(window->TeachData()->local_path(name).toStdString()).get_dataFrame().at(0, "Jnt3"));
        QFile history(dir.file(QStringLiteral("history.txt")));
        ASSERT_TRUE(history.open(QIODevice::ReadOnly));
        EXPECT_TRUE(history.readAll().contains(
            QStringLiteral("\tteach Restored %1 %2").arg(program).arg(kept[1].number).toUtf8()));
    }
}

// Opening a teach file, teaching one record and putting the file back leave every other
// record as the controller had it, byte for byte, stamps included; the taught record gets the
// pendant clock's stamp. Both layouts, from the demo's files.
TEST_F(TeachVersionsSim, OpenReplaceAndRestoreLeaveEveryOtherRecordByteForByte) {
    write_home(QStringLiteral("teach_data"), home_bytes(QStringLiteral("place")));
    ASSERT_TRUE(device().RTC1307_TimeWrite(2031, 7, 4, 13, 14, 15));
    struct HostTimeAgain {
        ~HostTimeAgain() {
            const QDateTime now = QDateTime::currentDateTime();
            device().RTC1307_TimeWrite(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                       now.time().minute(), now.time().second());
        }
    } host_time_again;
    struct Case {
        const char* program;
        const char* record;  // the one taught
    };
    for (const Case c : {Case{"pick", "grid [1]"}, Case{"teach_data", "fixture [0]"}}) {
        const QString program = QString::fromLatin1(c.program);
        SCOPED_TRACE(c.program);
        const QByteArray original = home_bytes(program);
        if (program == QLatin1String("teach_data")) {
            open_default_file();
        } else {
            open_program(program);
        }
        sim.request({{"op", "set"}, {"joints", QJsonArray{10, 20, 10, 5, 60, 15}}});
        w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
        choose_position(QString::fromLatin1(c.record));
        window->td->setCurPositionList(robot_position());
        answer_next_box(QStringLiteral("&YES"));
        w<QPushButton>("tchPosReplaceBtn")->click();
        // The upload runs on the controller service.
        ASSERT_TRUE(settled());

        const test::FileBlocks before = test::blocks_of(original);
        const test::FileBlocks after = test::blocks_of(home_bytes(program));
        EXPECT_EQ(test::first_difference(after.rest, before.rest), "");
        ASSERT_EQ(after.items.size(), before.items.size());
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < before.items.size(); ++i) {
            if (after.items[i] != before.items[i]) changed.push_back(i);
        }
        ASSERT_EQ(changed.size(), 1U) << "only the taught record changes";
        if (program == QLatin1String("pick")) {
            EXPECT_TRUE(after.items[changed[0]].contains("\"DateTime\": \"2031-07-04 13:1"))
                << after.items[changed[0]].toStdString();
        }

        const std::int64_t number = versions(c.program).front().number;
        with_changes_dialog("tchChangesBtn", [&](ui::TeachChangesDialog& dialog) { restore_in(dialog, number); });
        EXPECT_EQ(test::first_difference(home_bytes(program), original), "");
    }
}

// The dialog's "?" opens the user guide at the dialog's own page, above the modal dialog so
// the guide takes the taps; closing the guide leaves the dialog as it was.
TEST_F(TeachVersionsSim, TheChangesDialogsHelpOpensTheGuideAtItsPage) {
    open_program(QStringLiteral("pick"));
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("drop"));
    window->td->setCurPositionList(robot_position());
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    ASSERT_TRUE(settled());
    ui::Help* help = window->help();
    ASSERT_NE(help, nullptr);
    bool shown_over = false, dialog_still_open = false;
    int help_page = 0;
    with_changes_dialog("tchChangesBtn", [&](ui::TeachChangesDialog& dialog) {
        if (const QString folder = qEnvironmentVariable("PENDANT_SCREENS_DIR"); !folder.isEmpty()) {
            dialog.grab().save(QDir(folder).filePath(QStringLiteral("teach_changes_dialog.png")));
        }
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("changesHelpBtn"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        EXPECT_GE(button->width(), 48);
        button->click();
        help_page = help->NOW_PAGE();
        shown_over = help->window()->isVisible() && help->window()->isModal();
        help->close_helpGui();
        dialog_still_open = dialog.isVisible();
    });
    EXPECT_EQ(help_page, ui::kChangesHelpPage);
    EXPECT_TRUE(shown_over);
    EXPECT_TRUE(dialog_still_open);
    EXPECT_EQ(help->form().get<QLabel>(QStringLiteral("helpPageTitle%1").arg(help_page))->text(),
              QStringLiteral("Changes dialog"));
}

// A taught joint that moved by less than the three decimals shown is listed with the digits
// that show the change, not as "-30.000 -> -30.000".
TEST_F(TeachVersionsSim, TheChangesDialogShowsAChangeBelowThreeDecimals) {
    open_program(QStringLiteral("pick"));
    sim.request({{"op", "set"}, {"joints", QJsonArray{-30, 20, 10, 0, 60, -30.0004}}});
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("drop"));  // taught at J6 -30.0
    window->td->setCurPositionList(robot_position());
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    QStringList shown;
    with_changes_dialog("tchChangesBtn", [&](ui::TeachChangesDialog& dialog) {
        QTableWidget* table = dialog.change_table();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 1)->text() == QLatin1String("Jnt6"))
                shown << table->item(row, 2)->text() << table->item(row, 3)->text();
        }
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("-30.0000"), QStringLiteral("-30.0004")}));
}

TEST_F(TeachVersionsSim, AFailedUploadIsRecordedAndCanBePutRight) {
    const QByteArray original = home_bytes(QStringLiteral("pick"));
    open_program(QStringLiteral("pick"));
    // The controller cannot take the upload: its FTP server turns every connection away.
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("connect"));
    QString notice;
    replace_first_record(QJsonArray{10, 20, 10, 5, 60, 15}, &notice);
    EXPECT_EQ(notice, upload_failed_text(QStringLiteral("pick")));
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("off"));
    // The failed Replace, and the copy the controller did not get as a version of its own.
    auto kept = versions("pick");
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[0].action, "Not sent");
    EXPECT_EQ(kept[1].action, "Replace");
    EXPECT_EQ(kept[1].upload, teach::UploadResult::Failed);
    EXPECT_FALSE(kept[1].changes.empty());

    w<QStackedWidget>("pageList")->setCurrentWidget(w<QWidget>("viewerPage"));
    with_changes_dialog("viewerChangesBtn", [&](ui::TeachChangesDialog& dialog) {
        EXPECT_TRUE(dialog.version_list()->item(0)->text().contains(QLatin1String("Not sent")));
        EXPECT_TRUE(dialog.version_list()->item(1)->text().contains(QLatin1String("upload failed")));
        dialog.version_list()->setCurrentRow(1);
        EXPECT_GT(dialog.change_table()->rowCount(), 0);
        restore_in(dialog, kept[1].number);
    });
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), original);
    QFile local(window->TeachData()->local_path("pick"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), original);
    EXPECT_EQ(versions("pick").front().upload, teach::UploadResult::Sent);
}

TEST_F(TeachVersionsSim, RestoreNeedsALoginAndAYes) {
    open_program(QStringLiteral("pick"));
    replace_first_record(QJsonArray{10, 20, 10, 5, 60, 15});
    const QByteArray taught = home_bytes(QStringLiteral("pick"));
    const std::int64_t number = versions("pick").front().number;
    answer_next_box(QStringLiteral("&NO"));
    EXPECT_FALSE(restore_teach_version(*window, "pick", number));
    window->session().login_check.store(0);
    EXPECT_FALSE(restore_teach_version(*window, "pick", number));
    EXPECT_TRUE(window->error_notice()->isVisible());
    EXPECT_EQ(window->error_notice()->text(), QStringLiteral("Log in to restore taught positions."));
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), taught);
    EXPECT_EQ(versions("pick").size(), 1U);

    // A kept file that no longer loads is refused before anything is written or sent.
    window->session().login_check.store(1);
    const QString kept_file = window->teach_versions()->content_path("pick", number);
    QFile damaged(kept_file);
    const qint64 size = QFileInfo(kept_file).size();
    ASSERT_TRUE(QFile::remove(kept_file) && damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(size, '{'));
    damaged.close();
    QFile local(window->TeachData()->local_path("pick"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    const QByteArray local_before = local.readAll();
    answer_next_box(QStringLiteral("&YES"));
    EXPECT_FALSE(restore_teach_version(*window, "pick", number));
    EXPECT_TRUE(window->error_notice()->text().startsWith(
        QStringLiteral("Version %1 of pick could not be put back:").arg(number)))
        << window->error_notice()->text().toStdString();
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), taught);
    local.seek(0);
    EXPECT_EQ(local.readAll(), local_before);
    EXPECT_EQ(versions("pick").size(), 1U);
}

TEST_F(TeachVersionsSim, ACopyChangedBehindThePendantsBackIsShownWhenOpened) {
    const QByteArray original = home_bytes(QStringLiteral("pick"));
    open_program(QStringLiteral("pick"));
    EXPECT_TRUE(versions("pick").empty());  // the first opening only learns the controller's copy
    // Another pendant moves "home" on the controller.
    QByteArray changed = original;
    const int at = changed.indexOf("\"PosX\": ");
    changed.replace(at, changed.indexOf(',', at) - at, "\"PosX\": 777.125");
    write_home(QStringLiteral("pick"), changed);

    QString notice;
    QStringList fields;
    when_dialog_opens([&](QDialog& dialog) {
        auto* changes = qobject_cast<ui::TeachChangesDialog*>(&dialog);
        if (changes != nullptr) {
            notice = changes->findChild<QLabel*>(QStringLiteral("changesNotice"))->text();
            QTableWidget* table = changes->change_table();
            for (int row = 0; row < table->rowCount(); ++row) {
                fields << QStringLiteral("%1 %2 %3 -> %4")
                              .arg(table->item(row, 0)->text(), table->item(row, 1)->text(),
                                   table->item(row, 2)->text(), table->item(row, 3)->text());
            }
            restore_in(*changes, changes->chosen().value_or(0));
        }
        dialog.accept();
    });
    open_program(QStringLiteral("pick"));
    EXPECT_EQ(notice, drift_notice_text(QStringLiteral("pick")));
    ASSERT_EQ(fields.size(), 1);
    EXPECT_TRUE(fields[0].startsWith(QLatin1String("home PosX ")) && fields[0].endsWith(QLatin1String(" -> 777.125")))
        << fields[0].toStdString();
    // The operator chose to put the pendant's copy back.
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), original);
    const auto kept = versions("pick");
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[1].action, "Changed outside");
    EXPECT_EQ(kept[0].action, "Restore");

    // Opened again with nothing changed behind its back: no dialog.
    open_program(QStringLiteral("pick"));
    EXPECT_EQ(versions("pick").size(), 2U);
}

}  // namespace
}  // namespace pendant::test
