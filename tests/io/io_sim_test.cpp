// The I/O layer and the output switches against the simulator: what a touch or a pattern
// write leaves in the controller's I/O words, and what the input refresh reads back.
#include "tests/ui/io/io_page_test_support.h"

#include "link/rblib3.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/support/wait_until.h"

namespace pendant::test {
namespace {

// Connects the I/O page of IoFormTest to the simulator through a real Robot, so that a test can
// act on the page and then look at the controller's words directly.
class IoSim : public IoFormTest {
protected:
    void SetUp() override {
        IoFormTest::SetUp();
        // Clears what an earlier test left in the simulator, since the tests compare whole words.
        sim.request({{"op", "reset"}});
        const PendantSettings settings = sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
        // Reached only when the connection opened, as a failed ASSERT leaves SetUp.
        link.rb.store(robot);
    }
    void TearDown() override {
        // The link lets go of the robot before it is closed, so no new exchange can pick up a
        // closing connection.
        link.rb.store(nullptr);
        if (robot) robot->close();
        IoFormTest::TearDown();
    }
    // Asks the simulator for its state instead of reading through the I/O layer, so a fault there
    // cannot hide itself.
    [[nodiscard]] qint64 word(int number) {
        const QJsonObject words = sim.request({{"op", "state"}})
                                      .value(QStringLiteral("state"))
                                      .toObject()
                                      .value(QStringLiteral("io_words"))
                                      .toObject();
        // Goes through a variant because toInt() gives its default for values beyond int, such as
        // word 0 with bit 31 set (2147483648). A word missing from the state reads as 0.
        return words.value(QString::number(number)).toVariant().toLongLong();
    }
    // Counts over the simulator's whole command log, so compare a value from before with one from
    // after.
    [[nodiscard]] int ioctrl_requests() {
        int n = 0;
        for (const auto& entry : sim.log(QStringLiteral("command"))) {
            const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
            if (request.value(QStringLiteral("cmd")).toInt() == _IOCTRL) ++n;
        }
        return n;
    }

    // Touches an output switch as the operator does: disabled while its switching is pending,
    // enabled again once the controller's answer is on the status line.
    void touch(const QString& name) {
        QAbstractButton* b = button(name);
        b->click();
        EXPECT_FALSE(b->isEnabled()) << name.toStdString() << " stays enabled while its switching is pending";
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(wait_until([b] { return b->isEnabled(); })) << name.toStdString() << " never answered";
    }

    SimControl sim;
    std::shared_ptr<Robot> robot;
};

TEST_F(IoSim, TouchingDo3WritesItsAddressOnEitherModel) {
    page->IO_init();
    page->Tch_IO_init();
    touch(QStringLiteral("DO3Btn"));
    // DO3 has address 16 + 2 = 18 on this model, which is bit 18 of word 0.
    EXPECT_EQ(word(0), 1 << 18);
    EXPECT_EQ(status.text(), QStringLiteral("DOUT 3 ON"));
    EXPECT_TRUE(history_text().contains(QStringLiteral("io DO3 ON")));

    // The stored state decides whether a touch switches on or off, and no refresh runs in this
    // test, so the state is set by hand.
    maps.DO_Status[2].store(1);  // as the refresh would after seeing it on
    touch(QStringLiteral("tchOutBtn_3"));
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(status.text(), QStringLiteral("DOUT 3 OFF"));

    io->set_model(QStringLiteral("TQW"));
    maps.DO_Status[2].store(0);
    touch(QStringLiteral("tchOutBtn_3"));
    // On TQW the outputs start at 768, so DO3 is 770 = 24 * 32 + 2: bit 2 of word 24.
    EXPECT_EQ(word(24), 1 << 2);  // address 770
    EXPECT_EQ(word(0), 0);

    touch(QStringLiteral("AO2Btn"));
    // Arm outputs start at 48, so the second is 49 = 32 + 17: bit 17 of word 1.
    EXPECT_EQ(word(1), 1 << 17);  // address 49
    EXPECT_EQ(status.text(), QStringLiteral("Arm OUT 2 ON"));
    touch(QStringLiteral("tchAOutBtn_1"));
    EXPECT_EQ(status.text(), QStringLiteral("AOUT 1 ON"));
}

TEST_F(IoSim, PatternWritesAndReads) {
    // The exchanges of the I/O watcher and the output switches: on a worker, as in the program.
    off_gui_thread([&] {
        // The pattern crosses a word boundary: address 31 is the top bit of word 0 and address 32
        // the lowest of word 1.
        EXPECT_TRUE(io->dout(31, "11"));
        EXPECT_EQ(word(0), qint64{1} << 31);
        EXPECT_EQ(word(1), 1);
        EXPECT_EQ(io->din(31), "1");
        EXPECT_EQ(io->din(31, 32), "11");

        EXPECT_TRUE(io->dout(16, "1*0"));
        EXPECT_TRUE(io->dout(17, "1"));
        EXPECT_TRUE(io->dout(16, "1*0"));  // leaves 17 as it is
        // The mask picks addresses 16 to 18. The rightmost character belongs to 16, so "1*0" sets
        // 18 and clears 16, while 17 keeps the 1 written before: 0x40000 + 0x20000. Writing the
        // star as 0 would give 0x40000.
        EXPECT_EQ(word(0) & 0x70000, 0x60000);
        // Blanks are taken out first, so this acts as "000".
        EXPECT_TRUE(io->dout(16, "0 0 0"));
        EXPECT_EQ(word(0) & 0x70000, 0);

        const int before = ioctrl_requests();
        for (const std::string& pattern : std::vector<std::string>{"0x01", "0b01", std::string(33, '1')})
            EXPECT_FALSE(io->dout(0, pattern)) << pattern;
        EXPECT_EQ(ioctrl_requests(), before);  // nothing reached the controller

        sim.request({{"op", "set_io"}, {"word", 0}, {"value", 0x8001}, {"mask", 0xFFFF}});
        const std::string inputs = io->din(0, 15);
        // 0x8001 has bits 0 and 15 set, hence a one at each end of the sixteen characters.
        EXPECT_EQ(inputs, "1000000000000001");
        EXPECT_EQ(io->rcvd(0).size(), 64u);
        // A range whose end lies before its start throws instead of giving an empty text.
        EXPECT_THROW((void)io->din(5, 4), IoError);
    });
}

TEST_F(IoSim, FirstInputRefreshSetsEveryIndicator) {
    sim.request({{"op", "set_io"}, {"word", 0}, {"value", 0b101}, {"mask", 0xFFFF}});
    EXPECT_TRUE(off_gui_thread([&] { return io->check_DI(0.0); }));
    // The refresh runs off the GUI thread, so the buttons may change later; DI3 going on shows
    // that it has arrived before DI2 is checked to be off.
    ASSERT_TRUE(run_until([&] { return button(QStringLiteral("DI3Btn"))->isChecked(); }));
    EXPECT_TRUE(button(QStringLiteral("DI1Btn"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("DI2Btn"))->isChecked());
    // Turns over all three inputs, so the second refresh must both set and clear indicators.
    sim.request({{"op", "set_io"}, {"word", 0}, {"value", 0b010}, {"mask", 0xFFFF}});
    EXPECT_TRUE(off_gui_thread([&] { return io->check_DI(0.0); }));
    ASSERT_TRUE(run_until([&] { return button(QStringLiteral("DI2Btn"))->isChecked(); }));
    EXPECT_FALSE(button(QStringLiteral("DI1Btn"))->isChecked());
}

TEST_F(IoSim, RefusedWriteIsNotReportedAsDone) {
    page->IO_init();
    // Refuses just the next ioctrl command, the one the touch sends. The button must still be
    // enabled again afterwards, as touch() waits for that.
    sim.request({{"op", "fail"}, {"count", 1}, {"cmd", _IOCTRL}, {"category", 3}, {"code", 2}});
    touch(QStringLiteral("DO5Btn"));
    EXPECT_EQ(status.text(), QStringLiteral("DOUT 5 ON failed"));
    EXPECT_EQ(word(0), 0);
}

}  // namespace
}  // namespace pendant::test
