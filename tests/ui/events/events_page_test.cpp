// The Events page on a log with known events: filters by kind and range, counts per code, the
// active strip, the help beside the chosen event, and the export to a stick (or its refusal),
// all through the real widgets.
#include "device/event_export.h"
#include "device/event_log.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/events/events_page.h"
#include "ui/plots/code_bars.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace pendant {
namespace {

using namespace events;
using test::TempDir;

constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kHour = 3600 * 1000;

class EventsPageTest : public test::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        qint64 clock = kNow - 48 * kHour;  // two days ago
        {
            EventLog log(
                dir.file("events.db"), 1000,
                [] {
                    return EventContext{"teachingPage", "Engineer admin"};
                },
                [&clock] { return clock; });
            log.begin(EventKind::Alarm, "E05", "Robot program was in an unexecutable mode.");
            clock += 1000;
            log.end(EventKind::Alarm, "E05");
            clock = kNow - 30 * 60 * 1000;  // half an hour ago
            for (int i = 0; i < 2; ++i) {
                log.begin(EventKind::Alarm, "E05", "Robot program was in an unexecutable mode.");
                clock += 2000;
                log.end(EventKind::Alarm, "E05");
            }
            log.note(EventKind::Refusal, "3-12", "Unreachable point error", "cpmove {\"cmd\":5}");
            clock += 1000;
            log.begin(EventKind::EmergencyStop, code::kEmergencyStop, "Emergency Stop");
            log.flush();
        }
        ASSERT_TRUE(QDir().mkpath(dir.file("media")));
        EventsPageSetup setup;
        setup.database = dir.file("events.db");
        setup.media_folder = dir.file("media");
        setup.serial = [] { return QStringLiteral("K730-0042"); };
        setup.notice = [this](const QString& title, const QString& text) { notices << title + ": " + text; };
        setup.now = [] { return kNow; };
        page = std::make_unique<EventsPage>(std::move(setup));
        page->resize(1170, 700);
        page->show();
    }
    template <class T>
    T* widget(const char* name) const {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void press(const char* name) { QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton); }
    QStringList column(int c) const {
        QStringList out;
        auto* model = widget<QTableView>("eventsTable")->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, c).data().toString();
        return out;
    }
    QStringList counts() const {
        QStringList out;
        auto* table = widget<QTableWidget>("eventsCountTable");
        for (int r = 0; r < table->rowCount(); ++r) out << table->item(r, 0)->text() + "=" + table->item(r, 1)->text();
        return out;
    }

    TempDir dir;
    std::unique_ptr<EventsPage> page;
    QStringList notices;
};

TEST_F(EventsPageTest, FiltersByKindAndRangeWithCountsPerCode) {
    // Opens on the last 24 hours, newest first, with the stop still active on the strip.
    EXPECT_EQ(column(3), (QStringList{"EMS", "3-12", "E05", "E05"}));
    EXPECT_EQ(column(1).front(), "active");
    EXPECT_EQ(column(1).back(), "2.0 s");
    EXPECT_EQ(counts(), (QStringList{"E05=2", "3-12=1", "EMS=1"}));
    EXPECT_TRUE(widget<QLabel>("eventsActiveLbl")->text().startsWith("ACTIVE: EMS Emergency Stop"));

    press("eventsRange_0h");  // all: the alarm of two days ago joins
    EXPECT_EQ(counts().front(), "E05=3");
    press("eventsKind_refused_motion");
    EXPECT_EQ(column(3), QStringList{"3-12"});
    EXPECT_EQ(counts(), QStringList{"3-12=1"});
    press("eventsKind_alarm");
    press("eventsRange_1h");
    EXPECT_EQ(column(3), (QStringList{"E05", "E05"}));
    EXPECT_EQ(widget<QLabel>("eventsTotalLbl")->text(), "2 events in the range, newest first");
}

TEST_F(EventsPageTest, TheCountsPerCodeAreAlsoBars) {
    auto* bars = widget<plots::CodeBars>("eventsCodeBars");
    ASSERT_NE(bars, nullptr);
    const auto shown = [bars] {
        QStringList out;
        for (const auto& [code, count] : bars->bars()) out << code + "=" + QString::number(count);
        return out;
    };
    ASSERT_TRUE(test::run_until([&] { return !shown().isEmpty() && shown() == counts(); }));
    press("eventsRange_0h");  // the range changes: so do the bars
    ASSERT_TRUE(test::run_until([&] { return shown() == counts(); }));
    EXPECT_EQ(shown().front(), "E05=3");
    // On the picture the longest bar is the code counted most, three times the length of a single.
    const QImage frame = bars->render_frame();
    const auto drawn_length = [&](std::size_t row) {
        const QRectF bar = bars->bar_rect(row);
        int x = static_cast<int>(bar.left()) + 1;
        while (x < frame.width() && frame.pixel(x, static_cast<int>(bar.center().y())) == plots::CodeBars::kBarColour)
            ++x;
        return x - bar.left();
    };
    EXPECT_NEAR(drawn_length(0), 3 * drawn_length(1), 3);
    if (!qEnvironmentVariableIsEmpty("PENDANT_SCREENS_DIR")) {
        page->grab().save(QDir(qEnvironmentVariable("PENDANT_SCREENS_DIR")).filePath("events_code_bars.png"));
    }
}

TEST_F(EventsPageTest, ChosenEventShowsItsDetailsInWordsAndTheRawRequestBehindDetails) {
    press("eventsKind_refused_motion");
    auto* table = widget<QTableView>("eventsTable");
    EXPECT_EQ(column(1), QStringList{""});  // a moment has no duration
    auto* raw = widget<QPushButton>("eventsDetailsBtn");
    EXPECT_FALSE(raw->isVisible());
    table->selectRow(0);
    QString help = widget<QLabel>("eventsHelpText")->text();
    for (const char* line :
         {"At ", "On the Teaching page", "Logged in: Engineer admin", "Refused: Linear move to a position (cpmove)",
          "3-12  Unreachable point error", "What to do:"}) {
        EXPECT_TRUE(help.contains(line)) << line << " in\n" << help.toStdString();
    }
    for (const char* widget_or_wire : {"teachingPage", "{\"cmd\"", "0.0 s", "lasted"}) {
        EXPECT_FALSE(help.contains(widget_or_wire)) << widget_or_wire << " in\n" << help.toStdString();
    }
    ASSERT_TRUE(raw->isVisible());
    QTest::mouseClick(raw, Qt::LeftButton);
    help = widget<QLabel>("eventsHelpText")->text();
    EXPECT_TRUE(help.contains("Request sent:\ncpmove {\"cmd\":5}")) << help.toStdString();
    QTest::mouseClick(raw, Qt::LeftButton);
    EXPECT_FALSE(widget<QLabel>("eventsHelpText")->text().contains("{\"cmd\""));

    // A condition tells how long it lasted; one still on says so; neither offers a request.
    press("eventsKind_alarm");
    table->selectRow(0);
    EXPECT_TRUE(widget<QLabel>("eventsHelpText")->text().contains("for 2.0 s"));
    EXPECT_FALSE(raw->isVisible());
    press("eventsKind_emergency_stop");
    table->selectRow(0);
    EXPECT_TRUE(widget<QLabel>("eventsHelpText")->text().contains(", still active"));
}

// The shown page follows the log without Refresh: a new event goes on top, and a condition's
// end turns its "active" into its duration, with the chosen row and its details kept.
TEST_F(EventsPageTest, FollowsNewEventsAndEndedConditionsLive) {
    auto* table = widget<QTableView>("eventsTable");
    table->selectRow(0);  // the stop, still active
    ASSERT_EQ(column(3).front(), "EMS");
    // Written as the log's writer writes, beside the page's own connection.
    EventStore writer(dir.file("events.db"), EventStore::Access::ReadWrite);
    EventRecord singular;
    singular.start_ms = kNow - 20 * 60 * 1000;
    singular.kind = EventKind::Alarm;
    singular.code = code::kSingular;
    singular.text = "Singular position";
    writer.insert(singular);
    ASSERT_TRUE(test::run_until([&] { return column(3).front() == code::kSingular; }, 5000));
    EXPECT_EQ(column(1).front(), "active");
    EXPECT_EQ(counts().size(), 4);
    // The stop stays chosen, one row further down.
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_TRUE(widget<QLabel>("eventsHelpText")->text().contains("still active"));

    ASSERT_TRUE(writer.close_open(EventKind::Alarm, code::kSingular, singular.start_ms + 4500));
    ASSERT_TRUE(writer.close_open(EventKind::EmergencyStop, code::kEmergencyStop, singular.start_ms + 5000));
    ASSERT_TRUE(test::run_until([&] { return column(1).front() == "4.5 s"; }, 5000));
    EXPECT_TRUE(widget<QLabel>("eventsActiveLbl")->text().startsWith("No active alarms"));
    EXPECT_NE(column(1).at(1), "active");
    EXPECT_TRUE(widget<QLabel>("eventsHelpText")->text().contains("From ")) << column(1).at(1).toStdString();
    EXPECT_EQ(table->currentIndex().row(), 1);
}

TEST_F(EventsPageTest, ExportNeedsAStickAndWritesTheChosenRange) {
    press("eventsExportBtn");
    ASSERT_TRUE(test::run_until([this] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.takeFirst(), QStringLiteral("ERR!: ") + kNoStickText);

    ASSERT_TRUE(QDir().mkpath(dir.file("media/USB")));
    press("eventsKind_alarm");
    press("eventsExportBtn");
    ASSERT_TRUE(test::run_until([this] { return !notices.isEmpty(); }));
    EXPECT_TRUE(notices.front().startsWith("Export: 2 events written to")) << notices.front().toStdString();
    const QStringList files = QDir(dir.file("media/USB")).entryList({"events_K730-0042_*.csv"});
    ASSERT_EQ(files.size(), 1);
    QFile file(dir.file("media/USB/" + files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 3);  // header and two alarms
}

}  // namespace
}  // namespace pendant
