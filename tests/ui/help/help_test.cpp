// The help viewer: paging, table-of-contents jumps and closing.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "tests/ui/ui_test_support.h"
#include "ui/help/event_code_help.h"
#include "ui/help/help.h"

namespace pendant::ui {
namespace {

class HelpViewer : public test::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        action_.setCheckable(true);
        action_.setChecked(true);
        help_ = std::make_unique<Help>(&action_);
        help_->open_help();
    }
    void press(const char* name) { help_->form().get<QPushButton>(QString::fromLatin1(name))->click(); }
    QString shown_page() const {
        return help_->form().get<QStackedWidget>(QStringLiteral("helpPageList"))->currentWidget()->objectName();
    }
    QString page_label() const { return help_->form().get<QLabel>(QStringLiteral("helpNowPage"))->text(); }
    QTreeWidget* tree() const { return help_->form().get<QTreeWidget>(QStringLiteral("userGuideTreeView")); }

    QAction action_;
    std::unique_ptr<Help> help_;
};

TEST_F(HelpViewer, OpensOnPageOneOfSeventeen) {
    EXPECT_EQ(help_->NOW_PAGE(), 1);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage1"));
    EXPECT_EQ(help_->form().get<QLabel>(QStringLiteral("helpAllPage"))->text(), QStringLiteral("17"));
    EXPECT_EQ(help_->window()->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_TRUE(help_->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(help_->form().get<QLabel>(QStringLiteral("helpLabel8"))->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(HelpViewer, PagesForwardAndBackStoppingAtTheEnds) {
    press("helpBeforeBtn");
    EXPECT_EQ(help_->NOW_PAGE(), 1);
    for (int i = 0; i < 20; ++i) press("helpAfterBtn");
    EXPECT_EQ(help_->NOW_PAGE(), 17);
    EXPECT_EQ(shown_page(), QStringLiteral("licensePage17"));
    EXPECT_EQ(page_label(), QStringLiteral("17"));
    press("helpBeforeBtn");
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage16"));
    EXPECT_EQ(page_label(), QStringLiteral("16"));
}

TEST_F(HelpViewer, TableOfContentsJumpsToTheItemsPage) {
    ASSERT_EQ(tree()->topLevelItemCount(), 5);
    const int first_pages[] = {2, 5, 8, 16, 17};
    for (int group = 0; group < 5; ++group) {
        QTreeWidgetItem* heading = tree()->topLevelItem(group);
        EXPECT_TRUE(heading->isExpanded());
        for (int row = 0; row < heading->childCount(); ++row) {
            help_->go_selectedPage(heading->child(row), 0);
            EXPECT_EQ(help_->NOW_PAGE(), first_pages[group] + row) << "group " << group << " row " << row;
        }
    }
    help_->go_selectedPage(tree()->topLevelItem(2)->child(2), 0);  // third item of group 2
    EXPECT_EQ(help_->NOW_PAGE(), 10);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage10"));
    help_->go_selectedPage(tree()->topLevelItem(0), 0);  // a heading: the page stays
    EXPECT_EQ(help_->NOW_PAGE(), 10);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage10"));
}

TEST_F(HelpViewer, ClosingUnchecksHelpAndReopeningStartsAtPageOne) {
    press("helpAfterBtn");
    press("helpCloseBtn");
    EXPECT_FALSE(action_.isChecked());
    EXPECT_FALSE(help_->window()->isVisible());
    help_->open_help();
    EXPECT_EQ(help_->NOW_PAGE(), 1);
    EXPECT_TRUE(help_->window()->isVisible());
}

// The event codes open over the guide from its own button, at a code when one is asked for.
TEST_F(HelpViewer, EventCodesButtonOpensTheHelpOfEveryCode) {
    press("helpCodesBtn");
    auto* codes = help_->window()->findChild<EventCodeHelp*>();
    ASSERT_NE(codes, nullptr);
    EXPECT_TRUE(codes->isVisible());
    help_->open_codes(QStringLiteral("C13"));
    EXPECT_TRUE(codes->shown_text().startsWith(QStringLiteral("C13  (Joint) Torque over")))
        << codes->shown_text().toStdString();
    EXPECT_TRUE(codes->shown_text().contains(QStringLiteral("What to do:")));
    codes->findChild<QPushButton*>(QStringLiteral("codeHelpCloseBtn"))->click();
    EXPECT_FALSE(codes->isVisible());
}

}  // namespace
}  // namespace pendant::ui
