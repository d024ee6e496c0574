// Teach data the operator can trust, through the real main window with the program's jog engine
// against a simulator of the test's own: opening a program forgets the previous one's target and
// way back, tool offsets come only from the open file, a reload keeps the chosen record by name,
// and Replace's upload runs on the controller service while the page shows it is pending.
#include "app/window_jog.h"
#include "link/rblib3_ids.h"
#include "ui/jog/jog.h"
#include "teach/teach_versions.h"
#include "teach/teaching.h"
#include "tests/support/private_sim.h"
#include "tests/support/qt_print.h"
#include "tests/ui/teaching/teaching_test_support.h"
#include "ui/widgets/pending_indicator.h"
#include "ui/teaching/teach_changes_dialog.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page_store.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

namespace pendant::test {
namespace {

// The simulator comes first, so the window's fixture finds it running.
struct OwnSimulator {
    PrivateSim own_sim;
};

class TeachingTrustSim : private OwnSimulator, public TeachingWindowTest {
protected:
    TeachingTrustSim() : TeachingWindowTest(own_sim.folder()) {}

    std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog() override { return make_window_jog; }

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

    // The commands the controller received since the log was last cleared.
    [[nodiscard]] QList<int> received_commands() {
        QList<int> ids;
        for (const auto& entry : sim.log(QStringLiteral("command"))) {
            ids << entry.toObject().value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
        }
        return ids;
    }
    [[nodiscard]] QList<int> received_motions() {
        QList<int> motions;
        for (const int id : received_commands()) {
            if (id == _CPMOVE || id == _PTPMOVE_MT || id == _JNTMOVE) motions << id;
        }
        return motions;
    }

    // Holds a hold-to-run button until the controller service has served the press, then lets go;
    // `box_text` receives the text of a box the press shows (answered with OK).
    void hold_and_release(const char* button, QString* box_text = nullptr) {
        if (box_text != nullptr) answer_next_box(QStringLiteral("&OK"), box_text);
        emit w<QPushButton>(button)->pressed();
        ASSERT_TRUE(settled());
        emit w<QPushButton>(button)->released();
        ASSERT_TRUE(settled());
    }

    // Presses Replace and answers its question with Yes; `notice` (if given) receives the text of
    // the box that follows it, answered with OK.
    void press_replace(QString* notice = nullptr) {
        when_box_opens([notice](QMessageBox& question) {
            if (notice != nullptr) answer_next_box(QStringLiteral("&OK"), notice);
            box_button(question, QStringLiteral("&YES"))->click();
        });
        w<QPushButton>("tchPosReplaceBtn")->click();
    }

    [[nodiscard]] std::array<QString, 14> target_texts() const {
        std::array<QString, 14> texts;
        const char* const names[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",         "Tch_Target_Rz",
                                     "Tch_Target_Ry", "Tch_Target_Rx", "Tch_Target_Posture_1", "Tch_Target_Mt_1",
                                     "Tch_Target_J1", "Tch_Target_J2", "Tch_Target_J3",        "Tch_Target_J4",
                                     "Tch_Target_J5", "Tch_Target_J6"};
        for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = w<QLineEdit>(names[k])->text();
        return texts;
    }

    [[nodiscard]] QString shown_notice() const {
        QMessageBox* notice = window->error_notice();
        return notice != nullptr && notice->isVisible() ? notice->text() : QString();
    }
    void close_notice() const {
        if (QMessageBox* notice = window->error_notice(); notice != nullptr && notice->isVisible()) notice->accept();
    }

    // The newest kept version of `program`.
    [[nodiscard]] teach::TeachVersion newest_version(const std::string& program) const {
        const auto kept = window->teach_versions()->history(program);
        return kept.empty() ? teach::TeachVersion{} : kept.front();
    }

    // Puts version `number` of the open file back through the page's Changes button.
    void restore_version(std::int64_t number) {
        bool restored = false;
        when_dialog_opens([&, number](QDialog& dialog) {
            auto* changes = qobject_cast<ui::TeachChangesDialog*>(&dialog);
            ASSERT_NE(changes, nullptr);
            QListWidget* list = changes->version_list();
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->text().startsWith(QString::number(number) + QLatin1Char(' ')))
                    list->setCurrentRow(row);
            }
            ASSERT_EQ(changes->chosen(), number);
            answer_next_box(QStringLiteral("&YES"));
            changes->restore_button()->click();
            // No second Restore while the controller has not answered the first.
            EXPECT_FALSE(changes->restore_button()->isEnabled());
            EXPECT_TRUE(settled());
            EXPECT_TRUE(changes->restore_button()->isEnabled());
            restored = true;
            dialog.accept();
        });
        w<QPushButton>("tchChangesBtn")->click();
        EXPECT_TRUE(restored);
    }

    // The current table row's record name, or empty when no row is chosen.
    [[nodiscard]] QString chosen_row_name() const {
        auto* table = w<QTableWidget>("tchFileTblWgt");
        const int row = table->currentRow();
        QTableWidgetItem* item = row >= 0 ? table->item(row, TeachingPage::tchFileTblWgt_NameIndex) : nullptr;
        return item != nullptr ? item->text() : QString();
    }
};

// Opening another program forgets the target of the one before: the fields, the name above them
// and the way back. Move To then names the empty target and sends no motion, Back sends nothing,
// and returning to the page does not fill the fields from the new file's first record.
TEST_F(TeachingTrustSim, OpeningAProgramForgetsThePreviousTargetAndWayBack) {
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("drop"));
    ASSERT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("drop"));
    ASSERT_FALSE(w<QLineEdit>("Tch_Target_J1")->text().isEmpty());
    // A Move To puts the robot's position on the way back.
    hold_and_release("tchMoveToBtn");
    jog* engine = jog_engine_of(*window);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->move_to().history_depth(), 1U);

    open_program(QStringLiteral("weld"));
    ASSERT_EQ(page().getfname, "weld");
    for (const QString& text : target_texts()) EXPECT_EQ(text, QString());
    for (const char* name : {"label_27", "label_29"}) EXPECT_NE(w<QLabel>(name)->text(), QStringLiteral("drop"));
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QLatin1String(TeachingPage::kPosNamePlaceholder));
    EXPECT_FALSE(w<QLineEdit>("tchFilePosName")->isEnabled());
    ASSERT_TRUE(settled());
    EXPECT_EQ(engine->move_to().history_depth(), 0U);

    sim.clear_log();
    w<QStackedWidget>("tchPosBox")->setCurrentWidget(w<QWidget>("tchReplacePage"));
    QString refusal;
    hold_and_release("tchMoveToBtn", &refusal);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Target Position Error: PosX"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("of the target is not a number"))) << refusal.toStdString();
    hold_and_release("tchMoveBackToBtn");
    EXPECT_EQ(received_motions(), QList<int>{});

    window->Action_tchPage();
    ASSERT_TRUE(settled());
    for (const QString& text : target_texts()) EXPECT_EQ(text, QString());
}

// A file with one tool row: the other tools are empty. The dialog shows them empty, a record
// using one of them sends no tool, and OK on another tool writes that tool and no other
// program's offsets into the file.
TEST_F(TeachingTrustSim, ToolOffsetsComeOnlyFromTheOpenFile) {
    QJsonObject document = QJsonDocument::fromJson(home_bytes(QStringLiteral("pick"))).object();
    QJsonArray records = document.value(QStringLiteral("teach_data")).toArray();
    QJsonObject first = records[0].toObject();
    ASSERT_EQ(first.value(QStringLiteral("PositionName")).toString(), QStringLiteral("home"));
    first[QStringLiteral("ToolNo")] = 2;
    records[0] = first;
    document[QStringLiteral("teach_data")] = records;
    document[QStringLiteral("tool_offset")] = QJsonArray{document.value(QStringLiteral("tool_offset")).toArray()[0]};
    write_home(QStringLiteral("onetool"), QJsonDocument(document).toJson());
    ASSERT_TRUE(QFile::copy(home(QStringLiteral("pick.py")), home(QStringLiteral("onetool.py"))));

    TeachPanel& panel = pages->panel();
    const auto offset_field = [&panel](const char* name) {
        return panel.toolw()->findChild<QLineEdit*>(QLatin1String(name));
    };
    const char* const fields[] = {"TchToolX", "TchToolY", "TchToolZ", "TchToolRz", "TchToolRy", "TchToolRx"};
    // In the dialog of `tool`, `act` sees the six fields; the chooser closes after the dialog.
    const auto with_tool_dialog = [&](int tool, const std::function<void()>& act) {
        when_dialog_opens([&, tool](QDialog& chooser) {
            when_dialog_opens([&](QDialog&) {
                act();
                if (panel.toolw()->isVisible()) {
                    panel.toolw()->findChild<QPushButton*>(QStringLiteral("TchToolSetCancel"))->click();
                }
            });
            chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_%1").arg(tool))->click();
        });
        QTest::mouseClick(w<QLineEdit>("Tch_Select_Tool"), Qt::LeftButton);
        ASSERT_TRUE(settled());
    };

    // Pick's tool 2 gets X 50: the engine now holds it.
    open_program(QStringLiteral("pick"));
    with_tool_dialog(2, [&] {
        offset_field("TchToolX")->setText(QStringLiteral("50"));
        panel.toolw()->findChild<QPushButton*>(QStringLiteral("TchToolSetOK"))->click();
    });
    close_notice();

    open_program(QStringLiteral("onetool"));
    sim.clear_log();
    choose_position(QStringLiteral("home"));
    for (const int id : received_commands()) {
        EXPECT_TRUE(id != _SET_TOOL && id != _CHANGE_TOOL) << "a tool the file does not hold was sent: " << id;
    }
    EXPECT_TRUE(shown_notice().contains(QStringLiteral("tool 2"))) << shown_notice().toStdString();
    close_notice();

    QStringList shown;
    with_tool_dialog(2, [&] {
        for (const char* name : fields) shown << offset_field(name)->text() + offset_field(name)->placeholderText();
    });
    // Each field empty, its hint saying why.
    EXPECT_EQ(shown.join(QLatin1Char(',')), QStringLiteral("not set,not set,not set,not set,not set,not set"));

    with_tool_dialog(3, [&] {
        for (std::size_t k = 0; k < 6; ++k) offset_field(fields[k])->setText(QString::number(k + 1));
        panel.toolw()->findChild<QPushButton*>(QStringLiteral("TchToolSetOK"))->click();
    });
    close_notice();
    teach::tempTeachData stored(home(QStringLiteral("onetool")).toStdString());
    const teach::TeachTable& tools = stored.get_dfTool();
    ASSERT_EQ(tools.row_count(), 3U);
    EXPECT_EQ(tools.at(0, "OfsZ").number(), std::optional<double>(120.0));
    for (const char* column : {"OfsX", "OfsY", "OfsZ", "OfsRz", "OfsRy", "OfsRx"}) {
        const auto value = tools.at(1, column).number();
        EXPECT_FALSE(value && std::isfinite(*value)) << "tool 2 " << column << " came from another file";
    }
    EXPECT_EQ(tools.at(1, "idx").integer(), 2);
    EXPECT_EQ(tools.at(2, "OfsX").number(), std::optional<double>(1.0));
    EXPECT_EQ(tools.at(2, "OfsRx").number(), std::optional<double>(6.0));
}

// Restore reloads the teach data: the record chosen before stays chosen by its name wherever it
// now is, and when the restored version has no record of that name nothing is chosen and Replace
// asks for a choice instead of writing into the record that took its row.
TEST_F(TeachingTrustSim, RestoreKeepsTheChosenRecordByName) {
    open_program(QStringLiteral("pick"));
    const std::int64_t without_extra = [&] {
        choose_position(QStringLiteral("drop"));
        press_replace();
        EXPECT_TRUE(settled());
        return newest_version("pick").number;
    }();
    // Someone else puts a record "extra" in front of the others.
    QJsonObject document = QJsonDocument::fromJson(home_bytes(QStringLiteral("pick"))).object();
    QJsonArray records = document.value(QStringLiteral("teach_data")).toArray();
    QJsonObject extra = records[0].toObject();
    extra[QStringLiteral("PositionName")] = QStringLiteral("extra");
    extra[QStringLiteral("Position Name")] = QStringLiteral("extra");
    records.prepend(extra);
    document[QStringLiteral("teach_data")] = records;
    write_home(QStringLiteral("pick"), QJsonDocument(document).toJson());
    when_dialog_opens([](QDialog& drift) { drift.accept(); });
    open_program(QStringLiteral("pick"));
    ASSERT_FALSE(controller_record(QStringLiteral("pick"), QStringLiteral("extra")).isEmpty());

    // A record that is still there stays chosen, and Replace writes into it.
    choose_position(QStringLiteral("drop"));
    const QJsonObject home_before = controller_record(QStringLiteral("pick"), QStringLiteral("home"));
    restore_version(without_extra);
    ASSERT_TRUE(controller_record(QStringLiteral("pick"), QStringLiteral("extra")).isEmpty());
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("drop"));
    EXPECT_EQ(chosen_row_name(), QStringLiteral("drop"));
    sim.request({{"op", "set"}, {"joints", QJsonArray{12, 22, 95, 4, 60, 8}}});
    window->td->setCurPositionList(robot_position());
    press_replace();
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("drop")).value(QStringLiteral("Jnt1")).toDouble(),
        12.0);
    EXPECT_EQ(controller_record(QStringLiteral("pick"), QStringLiteral("home")), home_before);

    // The version with "extra" back, "extra" chosen, then a version without it.
    const auto with_extra = [&] {
        for (const teach::TeachVersion& version : window->teach_versions()->history("pick")) {
            if (version.action == "Restore") return version.number;
        }
        return std::int64_t{0};
    }();
    restore_version(with_extra);
    ASSERT_FALSE(controller_record(QStringLiteral("pick"), QStringLiteral("extra")).isEmpty());
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("extra"));
    restore_version(without_extra);
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QLatin1String(TeachingPage::kPosNamePlaceholder));
    for (const char* name : {"label_27", "label_29"}) EXPECT_NE(w<QLabel>(name)->text(), QStringLiteral("extra"));
    EXPECT_EQ(chosen_row_name(), QString());
    for (const QString& text : target_texts()) EXPECT_EQ(text, QString());
    const QByteArray before_replace = home_bytes(QStringLiteral("pick"));
    press_replace();
    ASSERT_TRUE(run_until([&] { return !shown_notice().isEmpty(); }));
    EXPECT_EQ(shown_notice(), QStringLiteral("Select Your Data"));
    close_notice();
    ASSERT_TRUE(settled());
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), before_replace);
}

// Replace's upload runs on the controller service: while the controller is silent the screen
// keeps working, says what it waits for and offers no second Replace; once it answers, the
// controller holds the taught position. A refused upload keeps what was taught in the pendant's
// copy and in the history, and says so.
TEST_F(TeachingTrustSim, ReplaceUploadsOffTheGuiThreadAndKeepsWhatWasTaught) {
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("drop"));
    sim.request({{"op", "set"}, {"joints", QJsonArray{15, 25, 90, 5, 65, 10}}});
    window->td->setCurPositionList(robot_position());
    const QByteArray original = home_bytes(QStringLiteral("pick"));

    sim.request({{"op", "silent"}, {"on", true}});
    press_replace();
    auto* replace = w<QPushButton>("tchPosReplaceBtn");
    EXPECT_FALSE(replace->isEnabled());
    ui::PendingIndicator* pending = window->pending_indicator();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(run_until([&] { return pending->isVisible(); }, 3000));
    EXPECT_TRUE(pending->text().contains(QLatin1String(ui::PendingIndicator::kWaitingText)))
        << pending->text().toStdString();
    EXPECT_TRUE(pending->text().contains(QStringLiteral("pick"))) << pending->text().toStdString();
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), original);
    EXPECT_EQ(newest_version("pick").upload, teach::UploadResult::Pending);
    sim.request({{"op", "silent"}, {"on", false}});
    ASSERT_TRUE(settled(40000));
    EXPECT_TRUE(replace->isEnabled());
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("drop")).value(QStringLiteral("Jnt1")).toDouble(),
        15.0);
    EXPECT_EQ(newest_version("pick").upload, teach::UploadResult::Sent);
    EXPECT_EQ(shown_notice(), QString());

    // The controller's FTP server turns every connection away.
    sim.request({{"op", "set"}, {"joints", QJsonArray{-20, 30, 85, 0, 55, 0}}});
    window->td->setCurPositionList(robot_position());
    const QByteArray sent = home_bytes(QStringLiteral("pick"));
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("connect"));
    QString notice;
    press_replace(&notice);
    ASSERT_TRUE(settled(40000));
    ASSERT_TRUE(run_until([&] { return !notice.isEmpty(); }));
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("off"));
    EXPECT_EQ(notice, upload_failed_text(QStringLiteral("pick")));
    EXPECT_TRUE(replace->isEnabled());
    EXPECT_EQ(home_bytes(QStringLiteral("pick")), sent);
    const auto kept = window->teach_versions()->history("pick");
    ASSERT_GE(kept.size(), 2U);
    const auto failed = std::find_if(kept.begin(), kept.end(), [](const teach::TeachVersion& v) {
        return v.action == "Replace" && v.upload == teach::UploadResult::Failed;
    });
    EXPECT_NE(failed, kept.end()) << "the failed upload is not in the history";
    // The taught values stay in the pendant's copy and as a version of their own, which a later
    // download of the controller's copy cannot overwrite.
    teach::tempTeachData local(window->TeachData()->local_path("pick").toStdString());
    std::optional<std::size_t> drop;
    for (std::size_t r = 0; r < local.get_dataFrame().row_count(); ++r) {
        const teach::TeachCell& name = local.get_dataFrame().at(r, "PositionName");
        if (name.is_text() && name.text() == "drop") drop = r;
    }
    ASSERT_TRUE(drop.has_value());
    EXPECT_EQ(local.get_dataFrame().at(*drop, "Jnt1").number(), std::optional<double>(-20.0));
    QFile local_copy(window->TeachData()->local_path("pick"));
    ASSERT_TRUE(local_copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.front().action, "Not sent");
    EXPECT_EQ(window->teach_versions()->content("pick", kept.front().number), local_copy.readAll());
}

}  // namespace
}  // namespace pendant::test
