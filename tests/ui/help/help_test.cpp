// The help viewer: paging, table-of-contents jumps, closing, the explanation beside every
// picture, and opening at a screen's own page.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <map>

#include "tests/ui/ui_test_support.h"
#include "ui/help/event_code_help.h"
#include "ui/help/help.h"

namespace pendant::ui {
namespace {

// A fixture that gives each test a guide already opened by open_help() and tied to a checkable
// action that starts checked. The tests then drive it by clicking its named buttons or calling its
// methods, and read the outcome back from NOW_PAGE(), the visible stack page, the page label and
// the window state. Page numbers count from 1, and the stack page's object name carries the same
// number, so the counter and the picture on screen can be compared. The action outlives the viewer
// that holds its address, because members are destroyed in reverse order of declaration.
class HelpViewer : public test::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        action_.setCheckable(true);
        // Checked before the guide opens, so that a later unchecked state can only come from
        // closing the guide.
        action_.setChecked(true);
        help_ = std::make_unique<Help>(&action_);
        help_->open_help();
    }
    // click() runs the connected slots before it returns, so a test can check the result on the
    // next line without waiting.
    void press(const char* name) { help_->form().get<QPushButton>(QString::fromLatin1(name))->click(); }
    QString shown_page() const {
        return help_->form().get<QStackedWidget>(QStringLiteral("helpPageList"))->currentWidget()->objectName();
    }
    QString page_label() const { return help_->form().get<QLabel>(QStringLiteral("helpNowPage"))->text(); }
    QTreeWidget* tree() const { return help_->form().get<QTreeWidget>(QStringLiteral("userGuideTreeView")); }

    QAction action_;
    std::unique_ptr<Help> help_;
};

TEST_F(HelpViewer, OpensOnPageOneOfNineteen) {
    EXPECT_EQ(help_->NOW_PAGE(), 1);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage1"));
    EXPECT_EQ(help_->form().get<QLabel>(QStringLiteral("helpAllPage"))->text(), QStringLiteral("19"));
    EXPECT_EQ(help_->window()->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_TRUE(help_->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(help_->form().get<QLabel>(QStringLiteral("helpLabel8"))->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(HelpViewer, PagesForwardAndBackStoppingAtTheEnds) {
    press("helpBeforeBtn");
    EXPECT_EQ(help_->NOW_PAGE(), 1);
    // From page 1, eighteen presses reach page 19; the other two must leave the number there
    // instead of wrapping or running past the stack.
    for (int i = 0; i < 20; ++i) press("helpAfterBtn");
    EXPECT_EQ(help_->NOW_PAGE(), 19);
    // The last page breaks the userGuidePageN naming: page 19 is the licence page.
    EXPECT_EQ(shown_page(), QStringLiteral("licensePage19"));
    EXPECT_EQ(page_label(), QStringLiteral("19"));
    press("helpBeforeBtn");
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage18"));
    EXPECT_EQ(page_label(), QStringLiteral("18"));
}

TEST_F(HelpViewer, TableOfContentsJumpsToTheItemsPage) {
    ASSERT_EQ(tree()->topLevelItemCount(), 6);
    // The page of each heading's first child. Children take consecutive pages from there, so row 2
    // under group 2 is expected at 8 + 2 = 10.
    const int first_pages[] = {2, 5, 8, 16, 17, 19};
    for (int group = 0; group < 6; ++group) {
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
    // Page 10 was chosen just before, so a heading that jumped to its group's first page would
    // show up here as page 2.
    help_->go_selectedPage(tree()->topLevelItem(0), 0);  // a heading: the page stays
    EXPECT_EQ(help_->NOW_PAGE(), 10);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage10"));
}

// Every page with a picture of the pendant says beside it what the picture shows and below it
// how to use that screen; the words stay inside their place and clear of the picture.
TEST_F(HelpViewer, EveryPicturedPageExplainsItsPictureBesideIt) {
    // Only these pages have their exact title checked; the other pictured pages need just a title
    // of sufficient length.
    const std::map<int, QString> titles = {{5, "Main page"},      {8, "Teaching page"},  {12, "Tool offset"},
                                           {15, "Viewer"},        {16, "Settings page"}, {17, "Events page"},
                                           {18, "Changes dialog"}};
    // Starts at the first page checked for a picture and stops before ALL_PAGE, so the last page
    // is left out.
    for (int n = 5; n < Help::ALL_PAGE; ++n) {
        SCOPED_TRACE(n);
        help_->show_page(n);
        // Showing a page queues layout work; the sizes and positions read below are settled only
        // after those events have been handled.
        QCoreApplication::processEvents();
        const Form& form = help_->form();
        auto* picture = form.get<QLabel>(QStringLiteral("helpLabel%1").arg(n));
        EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull());
        const QRect picture_place = picture->geometry();
        EXPECT_GT(picture_place.width(), 400);
        for (const char* part : {"helpPageTitle%1", "helpPageText%1", "helpPageSteps%1"}) {
            auto* text = form.get<QLabel>(QString::fromLatin1(part).arg(n));
            SCOPED_TRACE(text->objectName().toStdString());
            EXPECT_TRUE(text->isVisible());
            // A title may be as short as 4 characters, while the text and the steps need at least
            // 60. simplified() collapses runs of white space first, so padding does not count.
            const bool title = QString::fromLatin1(part).startsWith(QLatin1String("helpPageTitle"));
            EXPECT_GE(text->text().simplified().size(), title ? 4 : 60);
            // geometry() is relative to the parent widget, so this comparison holds only while the
            // picture and its labels share one parent.
            EXPECT_FALSE(text->geometry().intersects(picture_place));
            // A wrapped label's height depends on its width, so it is asked for the height at the
            // width it really has; a single-line label just needs its size hint.
            const int needed = text->wordWrap() ? text->heightForWidth(text->width()) : text->sizeHint().height();
            EXPECT_LE(needed, text->height()) << text->text().toStdString();
            // A wrapped label could fit any narrow column by growing taller, hence the minimum of
            // 300; an unwrapped one must be wide enough for its whole line.
            EXPECT_GE(text->width(), text->wordWrap() ? 300 : text->sizeHint().width());
        }
        if (const auto title = titles.find(n); title != titles.end()) {
            EXPECT_EQ(form.get<QLabel>(QStringLiteral("helpPageTitle%1").arg(n))->text(), title->second);
        }
    }
}

// A screen opens the guide at its own page; from a modal dialog the guide is modal and on top
// so it takes the taps, and opened again from a page it is plain again.
TEST_F(HelpViewer, OpensAtAScreensPageAlsoOverAModalDialog) {
    // SetUp() left the guide open, so it is closed first to make open_at() do the showing.
    help_->close_helpGui();
    help_->open_at(17);
    EXPECT_EQ(shown_page(), QStringLiteral("userGuidePage17"));
    EXPECT_EQ(page_label(), QStringLiteral("17"));
    EXPECT_TRUE(help_->window()->isVisible());
    EXPECT_FALSE(help_->window()->isModal());
    help_->close_helpGui();
    help_->open_at(18, true);
    EXPECT_EQ(help_->NOW_PAGE(), 18);
    EXPECT_TRUE(help_->window()->isVisible());
    EXPECT_TRUE(help_->window()->isModal());
    EXPECT_TRUE(help_->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // There is no close in between: the guide goes straight from modal to plain. Qt hides a widget
    // when its window flags change, so the visibility check shows that it was shown again.
    help_->open_at(5);
    EXPECT_TRUE(help_->window()->isVisible());
    EXPECT_FALSE(help_->window()->isModal());
    EXPECT_TRUE(help_->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(HelpViewer, ClosingUnchecksHelpAndReopeningStartsAtPageOne) {
    // Moves to page 2 first, so that page 1 after reopening is a real reset and not the page left
    // behind.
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
    // The code help is looked up as a child of the guide's window, and the same object is used
    // below, so open_codes() has to reuse it rather than build a second one.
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
