// The eventlog tool: list, counts, export and help on a copy of a log a writer still has open.
#include "device/event_log.h"
#include "tests/support/temp_dir.h"
#include "tools/eventlog/eventlog_commands.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sstream>

namespace pendant::eventlog {
namespace {

using namespace pendant::events;
using test::TempDir;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Calls the tool's entry point inside the test process with string streams in place of the
// console, so the log written by the fixture and the tool's reader live side by side in one
// process.
ToolRun eventlog(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_eventlog(arguments, out, err);
    return {status, out.str(), err.str()};
}

class EventlogTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback supplies the page and operator that the listing and the export show with an
        // entry.
        log = std::make_unique<EventLog>(dir.file("events.db"), 1000, [] {
            return EventContext{"teachingPage", "Engineer admin"};
        });
        // Three complete begin and end pairs of the same code make three records, not one that is
        // extended.
        for (int i = 0; i < 3; ++i) {
            log->begin(EventKind::Alarm, "E05", "Robot program was in an unexecutable mode.");
            log->end(EventKind::Alarm, "E05");
        }
        log->note(EventKind::Refusal, "3-12", "Unreachable point error", "cpmove {\"cmd\":5}");
        // Has no matching end, so it remains active and is the newest record; the --limit test
        // depends on both.
        log->begin(EventKind::EmergencyStop, code::kEmergencyStop, "Emergency Stop");
        log->flush();  // the writer stays open, as in a running pendant
    }
    TempDir dir;
    // Declared after dir, so it is destroyed first and the database is closed before its folder is
    // removed.
    std::unique_ptr<EventLog> log;
};

TEST_F(EventlogTool, ListsCountsAndExportsACopyOfALiveLog) {
    const std::string db = dir.file_std("events.db");
    const ToolRun counts = eventlog({"counts", "--db", db});
    ASSERT_EQ(counts.status, EXIT_DONE) << counts.err;
    // Tab-separated: number of records, code, kind, total duration, text. E05 leads with its three
    // records, and the duration rounds to 0.0 s because each end follows its begin at once.
    EXPECT_EQ(counts.out.substr(0, counts.out.find('\n')),
              "3\tE05\talarm\t0.0 s\tRobot program was in an unexecutable mode.");

    // The filter takes the kind as the tool prints it, with a space, and not the name of the enum
    // value.
    const ToolRun refusals = eventlog({"list", "--db", db, "--kind", "refused motion"});
    ASSERT_EQ(refusals.status, EXIT_DONE) << refusals.err;
    EXPECT_NE(refusals.out.find("3-12  Unreachable point error  page=teachingPage  operator=Engineer admin  "
                                "command=cpmove {\"cmd\":5}"),
              std::string::npos)
        << refusals.out;
    // One line end means one record: the alarms and the emergency stop were filtered out.
    EXPECT_EQ(std::count(refusals.out.begin(), refusals.out.end(), '\n'), 1);

    const ToolRun newest = eventlog({"list", "--db", db, "--limit", "1"});
    // "active" stands where there is no end time.
    EXPECT_NE(newest.out.find("active  emergency stop  EMS"), std::string::npos) << newest.out;

    const std::string csv = dir.file_std("out.csv");
    const ToolRun exported = eventlog({"export", "--db", db, "--kind", "alarm", "--out", csv});
    ASSERT_EQ(exported.status, EXIT_DONE) << exported.err;
    QFile file(QString::fromStdString(csv));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The split is at the newline only, so the carriage return left at the end shows that rows end
    // in CR LF.
    EXPECT_EQ(lines[0], "start,end,duration_s,kind,code,text,page,operator,command\r");
    // Four line ends split the text into five parts, the last of them empty.
    EXPECT_EQ(lines.size(), 5);  // header, three alarms, the rest after the last line end

    // The writer goes on after the copies were taken.
    log->note(EventKind::Login, code::kLogin, "login Engineer admin");
    log->flush();
    EXPECT_NE(eventlog({"list", "--db", db, "--kind", "login"}).out.find("LOGIN"), std::string::npos);
}

TEST(EventlogToolUsage, HelpAndMistakes) {
    const ToolRun help = eventlog({"--help"});
    EXPECT_EQ(help.status, EXIT_DONE);
    EXPECT_NE(help.out.find("usage: eventlog list"), std::string::npos);
    // help followed by a code explains that code, without needing a log.
    EXPECT_NE(eventlog({"help", "E05"}).out.find("What to do:"), std::string::npos);

    // Each command line is paired with a part of the message it must cause. All of them are usage
    // errors, which have their own exit status.
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{}, "no command given"},
        {{"show"}, "unknown command \"show\""},
        {{"list", "--kind", "weather"}, "unknown kind \"weather\""},
        {{"list", "--since", "yesterday"}, "--since takes YYYY-MM-DD"},
        {{"list", "--limit", "0"}, "--limit takes a whole number"},
        {{"export"}, "export needs --out FILE"},
        {{"counts", "--db"}, "--db needs a value"},
    };
    for (const auto& [arguments, problem] : mistakes) {
        const ToolRun run = eventlog(arguments);
        EXPECT_EQ(run.status, EXIT_USAGE) << problem;
        EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
    }
    TempDir dir;
    // The command line is correct here and only the log is absent, so the status is EXIT_FAILED
    // and not EXIT_USAGE. The fresh temporary folder guarantees that the file does not exist.
    const ToolRun missing = eventlog({"counts", "--db", dir.file_std("none.db")});
    EXPECT_EQ(missing.status, EXIT_FAILED);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace pendant::eventlog
