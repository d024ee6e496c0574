// The I/O page without a controller: the teaching page's output paging, the extended-output
// button, the 72 generated handlers and the refresh of the output indicators.
#include "tests/ui/io/io_page_test_support.h"

#include <QPushButton>
#include <QStackedWidget>

namespace pendant::test {
namespace {

using IoPage = IoFormTest;

// Each click must move the page index reported by tchOutPage_CHECK(), and which indexes are
// visited depends on the model. The fixture's HXK goes 0, 1, 4 and back 4, 1, 0, skipping 2 and 3,
// while TQW visits all of 0 to 4. Index 0 is the stack page tchDOPage1, so names run one ahead of
// indexes. Further clicks at either end leave the index where it is.
TEST_F(IoPage, PagingFollowsTheModel) {
    page->Tch_IO_init();
    struct Step {
        bool down;
        int expected;
    };
    // The page carries over from step to step and from one run to the next, so each expected value
    // depends on the clicks before it; the TQW run starts from the 0 where the first run ended.
    const auto run = [&](std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            button(step.down ? QStringLiteral("tchGrprOutBtn_Down") : QStringLiteral("tchGrprOutBtn_Up"))->click();
            EXPECT_EQ(page->tchOutPage_CHECK(), step.expected);
        }
    };
    auto* stack = form->get<QStackedWidget>(QStringLiteral("Tch_IO_Control"));
    // Other models: from page 2 straight to the arm outputs and back to page 2.
    run({{true, 1}, {true, 4}, {true, 4}, {false, 1}, {false, 0}, {false, 0}});
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("tchDOPage1"));
    io->set_model(QStringLiteral("TQW"));
    run({{true, 1}, {true, 2}, {true, 3}, {true, 4}, {false, 3}, {false, 2}, {false, 1}});
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("tchDOPage2"));
}

TEST_F(IoPage, ExtendedOutputButtonSwitchesHalves) {
    page->IO_init();
    auto* stack = form->get<QStackedWidget>(QStringLiteral("DOStackedWidget"));
    auto* extend = form->get<QPushButton>(QStringLiteral("DOExtendOutputPushBtn"));
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("DO1to16Widget"));
    // click() does nothing on a disabled button, so it has to be enabled here for the switch to be
    // exercised.
    extend->setEnabled(true);  // as a TQW model's environment leaves it
    extend->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("DO17to32Widget"));
    EXPECT_EQ(extend->text(), QStringLiteral("Extended Output 17~32"));
    extend->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("DO1to16Widget"));
    EXPECT_EQ(extend->text(), QStringLiteral("Extended Output 1~16"));
    // The input indicators show state only.
    EXPECT_FALSE(button(QStringLiteral("DI1Btn"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("AI8Btn"))->isCheckable());
}

TEST_F(IoPage, SeventyTwoHandlersFromOneTable) {
    const auto names = page->output_handler_names();
    EXPECT_EQ(names.size(), 72u);
    for (const char* name : {"clicked_tchOutBtn_1", "clicked_tchOutBtn_32", "clicked_DO1_Btn", "clicked_DO32_Btn",
                             "clicked_tchAOutBtn_4", "clicked_AO1_Btn"}) {
        EXPECT_TRUE(page->output_handler(QLatin1String(name))) << name;
    }
    // One past the last digital output: an unknown name must give an empty handler, not a
    // neighbouring one.
    EXPECT_FALSE(page->output_handler(QStringLiteral("clicked_DO33_Btn")));
}

TEST_F(IoPage, OutputWordsDriveBothPanels) {
    const auto checked = [&](const QString& name) { return button(name)->isChecked(); };
    // With the fixture's HXK model, output 1 is bit 16 of the word, so 0x00010000 lights DO1 on
    // both panels and sets DO_Status[0].
    io->check_DO(0x00010000);
    // The indicators may change only after check_DO() has returned, so the test waits for one
    // button and then reads the others directly.
    ASSERT_TRUE(run_until([&] { return checked(QStringLiteral("DO1Btn")); }));
    EXPECT_TRUE(checked(QStringLiteral("tchOutBtn_1")));
    EXPECT_EQ(maps.DO_Status[0].load(), 1);
    for (int k = 2; k <= 16; ++k) EXPECT_FALSE(checked(QStringLiteral("DO%1Btn").arg(k))) << k;

    io->set_model(QStringLiteral("TQW"));
    // The same word under TQW means output 17, because there bit 0 is output 1; DO1, lit by the
    // previous word, must go out.
    io->check_DO(0x00010000);
    ASSERT_TRUE(run_until([&] { return checked(QStringLiteral("DO17Btn")); }));
    EXPECT_FALSE(checked(QStringLiteral("DO1Btn")));
    // -1 has every bit set, so all 32 outputs light. DO32 was off until now, which makes it a sure
    // sign that the new word has arrived.
    io->check_DO(-1);
    ASSERT_TRUE(run_until([&] { return checked(QStringLiteral("DO32Btn")); }));
    for (int k = 1; k <= 32; ++k) EXPECT_TRUE(checked(QStringLiteral("tchOutBtn_%1").arg(k))) << k;

    // Analog outputs start at bit 16, so bit 17 is the second one: AO2, stored at AO_Status[1].
    io->check_AO(std::int64_t{1} << 17);
    ASSERT_TRUE(run_until([&] { return checked(QStringLiteral("AO2Btn")); }));
    EXPECT_TRUE(checked(QStringLiteral("tchAOutBtn_2")));
    EXPECT_FALSE(checked(QStringLiteral("AO1Btn")));
    EXPECT_EQ(maps.AO_Status[1].load(), 1);
}

}  // namespace
}  // namespace pendant::test
