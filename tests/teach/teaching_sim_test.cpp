// The teach data exchange against the simulated controller: preprocessor codes, teach files
// down and up, the teach-mode marker and the refusal of unsafe names.
#include "common/shell_quote.h"
#include "teach/kovateach_KVP.h"
#include "teach/teaching.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <thread>

namespace {

using namespace pendant;
using pendant::test::SimControl;
using pendant::test::TempDir;
using Clock = std::chrono::steady_clock;
// Given as the third constructor argument, this takes away the wait after a command. Tests that
// leave the argument out get the default wait and check that it lasts at least one second.
constexpr std::chrono::milliseconds kNoSettle{0};

// A file that can't be opened reads as "<missing>", so a comparison tells it apart from a file
// that is there but empty.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opening for writing alone truncates, so the old content is replaced whole. A failed ASSERT_TRUE
// returns from this helper only; the calling test is marked as failed but runs on.
void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class TeachingSim : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests compare the whole command list or expect an empty FTP log, so each must
        // start with no entries and no faults left from the test before.
        sim.clear_faults();
        sim.clear_log();
    }
    void TearDown() override {
        // Removing a name that doesn't exist just returns false, so a test may list a file that
        // the controller might never have made.
        for (const QString& name : created) QFile::remove(sim.sandbox(QStringLiteral("/home/k730usr/") + name));
    }
    // A robot program in the controller's home folder, removed after the test.
    void program(const QString& name, const QByteArray& declarations) {
        write_file(sim.sandbox("/home/k730usr/" + name + ".py"),
                   "from kovateach import KovaTeach\ntv = KovaTeach()\n" + declarations);
        // Two names are listed because the preprocessor can leave a teach file next to the
        // program, with the same name but without ".py".
        created << name + ".py" << name;
    }

    SimControl sim;
    // Initialised from sim, so it must stay declared after it. Each test has its own copy and can
    // shorten a timeout without changing the others.
    PendantSettings settings = sim.settings();
    TempDir dir;
    QStringList created;
};

TEST_F(TeachingSim, PreprocessorCodesOfTheDemoAndTestPrograms) {
    // One position of size 11 is enough for 3002. The next program shows the other side of that
    // limit: its positions of size 10 pass one by one.
    program("size_over", "big = tv.TPosition(11)\n");
    QByteArray many;
    // Declares p0 to p10, eleven positions of size 10. None is too large alone, but together they
    // come to 110, which gives 3003 and not 3002.
    for (int i = 0; i < 11; ++i) many += "p" + QByteArray::number(i) + " = tv.TPosition(10)\n";
    program("total_over", many);
    program("same_name", "home = tv.TPosition()\nhome = tv.TJoint()\n");
    created << "weld";  // the preprocessor creates the weld demo's teach file

    Teaching_data teaching(settings, dir.path(), kNoSettle);
    const struct {
        const char* name;
        int code;
    } cases[] = {{"pick", 3001},       {"place", 3001},     {"weld", 3001},           {"size_over", 3002},
                 {"total_over", 3003}, {"same_name", 3004}, {"no_such_program", 3005}};
    QStringList expected_commands;
    for (const auto& c : cases) {
        EXPECT_EQ(teaching.pre_processor(c.name), c.code) << c.name;
        expected_commands << QString::fromStdString("python /opt/k730/tools/preprocessor.py " + shell_quote(c.name));
    }
    // Compares the full list, so it also proves the order and that each call sent exactly one
    // command.
    EXPECT_EQ(sim.ssh_commands(), expected_commands);
    EXPECT_TRUE(QFile::exists(sim.sandbox("/home/k730usr/weld")));
}

// A command that a silent controller held past its deadline leaves the exchange usable: once
// the controller answers again, the next command connects anew instead of failing for good.
TEST_F(TeachingSim, ACommandThatTimedOutDoesNotLeaveTheShellDead) {
    // Must be set before the exchange is made from these settings. One second keeps the wait for
    // the silent controller short.
    settings.ssh_timeouts.command_ms = 1000;
    Teaching_data teaching(settings, dir.path(), kNoSettle);
    ASSERT_EQ(teaching.pre_processor("pick"), 3001);  // the shell is open
    sim.request({{"op", "silent"}});
    EXPECT_THROW((void)teaching.pre_processor("pick"), std::exception);
    sim.request({{"op", "silent"}, {"on", false}});
    EXPECT_EQ(teaching.pre_processor("pick"), 3001);
    sim.clear_faults();
}

TEST_F(TeachingSim, PreprocessorTakesAHostileNameAsOneArgumentAndKeepsItsWait) {
    Teaching_data teaching(settings, dir.path());
    // The quote would end a quoted argument, and the $( ) and the newline would each start a
    // further command. Were any part run by the shell, "injected" would appear or "pick" would
    // vanish, which the two file checks below look for.
    const std::string name = "x'; touch injected; echo '$(touch injected)\nrm -f pick";
    const auto start = Clock::now();
    EXPECT_EQ(teaching.pre_processor(name), 3005);  // no program of exactly that name
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(sim.ssh_commands(),
              QStringList{QString::fromStdString("python /opt/k730/tools/preprocessor.py " + shell_quote(name))});
    EXPECT_FALSE(QFile::exists(sim.sandbox("/home/k730usr/injected")));
    EXPECT_TRUE(QFile::exists(sim.sandbox("/home/k730usr/pick")));
}

TEST_F(TeachingSim, APreprocessorThatFailsShowsItsErrorOutput) {
    const QString script = sim.sandbox("/opt/k730/tools/preprocessor.py");
    const QByteArray original = read_file(script);
    // Replaces the simulated controller's own script, which other tests need too; its text is kept
    // in original and put back below.
    write_file(script,
               "import sys\n"
               "sys.stderr.write('Traceback (most recent call last):\\n  File \"preprocessor.py\", line 3\\n"
               "ImportError: No module named k730sys\\n')\n"
               "sys.exit(1)\n");
    // Stays empty if nothing is thrown, and then all three searches below fail.
    std::string message;
    try {
        Teaching_data teaching(settings, dir.path(), kNoSettle);
        (void)teaching.pre_processor("pick");
    } catch (const TeachExchangeError& e) {
        message = e.what();
    }
    write_file(script, original);
    EXPECT_NE(message.find("printed no result code"), std::string::npos) << message;
    EXPECT_NE(message.find("status 1"), std::string::npos) << message;
    EXPECT_NE(message.find("ImportError: No module named k730sys"), std::string::npos) << message;
}

TEST_F(TeachingSim, StoreAndUpdateRoundTripChangesTheControllersCopy) {
    const QString remote = sim.sandbox("/home/k730usr/pick");
    const QByteArray original = read_file(remote);
    Teaching_data teaching(settings, dir.path(), kNoSettle);

    rapidjson::Document document = teaching.Json_Store("pick");
    ASSERT_TRUE(document.IsObject());
    ASSERT_TRUE(document.HasMember("teach_data"));
    const QString local = teaching.local_path("pick");
    EXPECT_EQ(read_file(local), original);

    // Teach a new value into the local copy, as the teach data model does, and send it up.
    teach::KovaTeachFile file(local.toStdString());
    // A reference into the document that file holds, so SetDouble changes it in place and
    // writeDict writes the new value out.
    rapidjson::Value& first = file.readDict()["teach_data"][0];
    first["PosX"].SetDouble(123.25);
    file.writeDict();
    ASSERT_TRUE(teaching.Json_Update("pick"));
    EXPECT_EQ(read_file(remote), read_file(local));
    // Needed beside the equality above, which would also hold if neither copy had changed.
    EXPECT_NE(read_file(remote), original);

    // A fresh download brings the new value back.
    QFile::remove(local);
    document = teaching.Json_Store("pick");
    // 123.25 has an exact binary form, so it survives the trip through text and can be compared
    // with plain equality.
    EXPECT_EQ(document["teach_data"][0]["PosX"].GetDouble(), 123.25);
    write_file(remote, original);
}

TEST_F(TeachingSim, AnUploadToAFrozenControllerEndsInTimeOrAtShutdownAndSaysSo) {
    struct Case {
        const char* what;
        bool shut_down;  // abort() from another thread, as the pendant's shutdown does
        std::chrono::milliseconds took_at_most;
        const char* says;
    };
    // Each limit is the expected end plus a margin: the 1000 ms deadline plus 1000 ms, and the 300
    // ms before abort() plus 500 ms.
    const Case cases[] = {
        {"deadline", false, std::chrono::milliseconds(1000 + 1000), "within the 1 s deadline"},
        {"shutdown", true, std::chrono::milliseconds(300 + 500), "interrupted: the FTP client was shut down"},
    };
    const QString remote = sim.sandbox("/home/k730usr/pick");
    const QByteArray original = read_file(remote);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PendantSettings quick = settings;
        // With ten minutes as the timeout, only abort() can end the shutdown case within its
        // limit.
        quick.ftp_timeout_ms = c.shut_down ? 600000 : 1000;
        Teaching_data teaching(quick, dir.path(), kNoSettle);
        (void)teaching.Json_Store("pick");
        // One extra newline makes the local copy differ from the controller's, so an upload that
        // got through would show in the last check.
        write_file(teaching.local_path("pick"), original + "\n");
        // Silenced only after the download, which needs a controller that answers.
        sim.request({{"op", "silent"}});
        std::thread stopper;
        if (c.shut_down) {
            stopper = std::thread([&] {
                // Gives Json_Update time to be waiting on the controller when abort() is called.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                teaching.abort();
            });
        }
        const auto start = Clock::now();
        std::string reason;
        EXPECT_FALSE(teaching.Json_Update("pick", &reason));
        const auto took = Clock::now() - start;
        // The thread uses teaching by reference and must end before teaching goes out of scope;
        // destroying a std::thread that is still joinable would also terminate the program.
        if (stopper.joinable()) stopper.join();
        // Also lets the next case download its file.
        sim.clear_faults();
        EXPECT_LT(took, c.took_at_most) << reason;
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        EXPECT_NE(reason.find("127.0.0.1:" + std::to_string(settings.ftp_port)), std::string::npos) << reason;
        EXPECT_EQ(read_file(remote), original);  // the controller keeps its whole old copy
    }
}

TEST_F(TeachingSim, MissingTeachFileFailsAndKeepsTheLocalCopy) {
    Teaching_data teaching(settings, dir.path(), kNoSettle);
    write_file(teaching.local_path("nothing_here"), "local values not yet on the controller");
    EXPECT_THROW((void)teaching.Json_Store("nothing_here"), FtpError);
    EXPECT_EQ(read_file(teaching.local_path("nothing_here")), "local values not yet on the controller");
    // The counterpart with no local copy beforehand: the failed download must not leave an empty
    // or partial file behind.
    EXPECT_THROW((void)teaching.Json_Store("nor_here"), FtpError);
    EXPECT_FALSE(QFile::exists(teaching.local_path("nor_here")));
    // The connections stay usable after a failure.
    EXPECT_TRUE(teaching.Json_Store("pick").IsObject());
}

TEST_F(TeachingSim, UnsafeTeachFileNamesAreRefusedBeforeAnythingIsWritten) {
    Teaching_data teaching(settings, dir.path(), kNoSettle);
    write_file(dir.file("org"), "template");
    // The last name holds a line end, which in FTP closes a command, so the rest would be read as
    // a DELE command of its own.
    for (const std::string name : {"../org", "..", ".", "", "sub/pick", "/home/k730usr/pick", "a\r\nDELE pick"}) {
        EXPECT_THROW((void)teaching.Json_Store(name), TeachExchangeError) << name;
        EXPECT_FALSE(teaching.Json_Update(name)) << name;
    }
    // An empty log shows that both calls refuse each name before any FTP exchange.
    EXPECT_TRUE(sim.log("ftp").isEmpty());
    EXPECT_EQ(read_file(dir.file("org")), "template");
    EXPECT_TRUE(QFile::exists(sim.sandbox("/home/k730usr/pick")));
}

TEST_F(TeachingSim, ControllerFileNamesNeverReachThePendantsOwnFiles) {
    // Robot programs named like the files the pendant keeps for itself in its working folder.
    const QByteArray pick = read_file(sim.sandbox("/home/k730usr/pick"));
    Teaching_data teaching(settings, dir.path(), kNoSettle);
    for (const QString own :
         {"pendant.ini", "known_hosts", "Infolog", "credentials.ini", "org", "TP_version", "history.txt"}) {
        SCOPED_TRACE(own.toStdString());
        write_file(dir.file(own), "the pendant's own " + own.toUtf8());
        // The controller's file gets the content of pick, so that Json_Store has a valid teach
        // file to parse.
        write_file(sim.sandbox("/home/k730usr/" + own), pick);
        created << own;
        EXPECT_TRUE(teaching.Json_Store(own.toStdString()).IsObject());
        // Both files exist under one name with different content, so these two checks prove that
        // local_path lies apart from the working folder's own files.
        EXPECT_EQ(read_file(dir.file(own)), "the pendant's own " + own.toUtf8());
        EXPECT_EQ(read_file(teaching.local_path(own.toStdString())), pick);
    }
}

TEST_F(TeachingSim, UpdateWithoutALocalCopyChangesNothing) {
    Teaching_data teaching(settings, dir.path(), kNoSettle);
    const QByteArray before = read_file(sim.sandbox("/home/k730usr/pick"));
    EXPECT_FALSE(teaching.Json_Update("pick"));  // nothing downloaded into the working folder yet
    EXPECT_EQ(read_file(sim.sandbox("/home/k730usr/pick")), before);
}

TEST_F(TeachingSim, TeachModeMarker) {
    Teaching_data teaching(settings, dir.path());
    // Times TeachMode_on alone, with the default wait.
    const auto start = Clock::now();
    teaching.TeachMode_on();
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(QFile::exists(sim.sandbox("/tmp/kova_teach")));
    teaching.TeachMode_off();
    EXPECT_FALSE(QFile::exists(sim.sandbox("/tmp/kova_teach")));
    EXPECT_EQ(sim.ssh_commands(), (QStringList{"touch /tmp/kova_teach", "rm -f /tmp/kova_teach"}));
}

// Nothing is reached when the exchange is made (the main window makes it while it is built):
// the first exchange that needs a connection opens it and says why it could not.
TEST_F(TeachingSim, TheFirstExchangeFailsWhenTheControllerRefusesTheLogin) {
    // Both faults are set before the exchange is made, so a constructor that connected would
    // already fail the test.
    sim.refuse("ftp", "login");
    sim.refuse("ssh", "connect");
    Teaching_data exchange(settings, dir.path());
    EXPECT_THROW(exchange.Json_Store("pick"), FtpError);
    EXPECT_THROW(exchange.pre_processor("pick"), SshError);
    sim.clear_faults();
    // The same object is used again, so a refused first connection must not stop a later attempt.
    EXPECT_EQ(exchange.pre_processor("pick"), Teaching_data::PRE_OK);
    EXPECT_TRUE(exchange.Json_Store("pick").IsObject());
}

}  // namespace
