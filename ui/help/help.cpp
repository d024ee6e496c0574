/*
 * Drives the user guide window: loads its form, wires its buttons and contents tree, and moves
 * through numbered pages. Previous, next, a tap in the tree and a caller's open_at all end in
 * show_page, which switches the stacked widget, updates the page label and stores the number in
 * now_page_. The previous and next steps count from now_page_, so a page change that went round
 * show_page would leave them counting from the wrong place. The event code help is a separate
 * view, made the first time it is asked for and then laid over the guide.
 */
#include "ui/help/help.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <array>

#include "common/app_log.h"
#include "ui/help/event_code_help.h"
#include "ui/widgets/resource_paths.h"

namespace pendant::ui {
namespace {

// Indexed by the group's row in the contents tree. A child's page is this number plus the child's
// row, so the order of the tree and the page numbers must agree: group 1 starts at page 5, so its
// third child is page 7.
constexpr std::array<int, 6> kGroupFirstPage = {2, 5, 8, 16, 17, Help::ALL_PAGE};

struct PagePicture {
    int page;
    const char* file;
};

// Pages 2 to 4 have no entry, so pageStyleSet sets no picture on them. The size is part of the
// type: a new picture means raising the 16 as well.
constexpr std::array<PagePicture, 16> kPictures = {{{1, "help_home.png"},
                                                    {5, "mainPage1.png"},
                                                    {6, "mainPage2.png"},
                                                    {7, "login.png"},
                                                    {8, "tchPage1.png"},
                                                    {9, "tchPage2.png"},
                                                    {10, "tchFile.png"},
                                                    {11, "tchTab.png"},
                                                    {12, "toolOffset.png"},
                                                    {13, "IOPage1.png"},
                                                    {14, "IOPage2.png"},
                                                    {15, "viewerPage.png"},
                                                    {16, "settingPage.png"},
                                                    {17, "eventsPage.png"},
                                                    {18, "changesDialog.png"},
                                                    {Help::ALL_PAGE, "license.png"}}};

}  // namespace

// The -1 for an unknown group also covers the -1 that indexOfTopLevelItem gives for an item that
// is not at the top level.
int Help::group_first_page(int group) {
    return group >= 0 && group < static_cast<int>(kGroupFirstPage.size())
               ? kGroupFirstPage.at(static_cast<std::size_t>(group))
               : -1;
}

Help::Help(QAction* help_action, QWidget* parent)
    : QObject(parent), form_(Form::load(QStringLiteral("Help.ui"), parent)), help_action_(help_action) {
    QWidget* window = form_.root();
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(0, 0, 1280, 800);
    pages_ = form_.get<QStackedWidget>(QStringLiteral("helpPageList"));
    tree_ = form_.get<QTreeWidget>(QStringLiteral("userGuideTreeView"));
    now_label_ = form_.get<QLabel>(QStringLiteral("helpNowPage"));
    connect(form_.get<QPushButton>(QStringLiteral("helpBeforeBtn")), &QPushButton::clicked, this, &Help::go_beforePage);
    connect(form_.get<QPushButton>(QStringLiteral("helpAfterBtn")), &QPushButton::clicked, this, &Help::go_afterPage);
    connect(form_.get<QPushButton>(QStringLiteral("helpCloseBtn")), &QPushButton::clicked, this, &Help::close_helpGui);
    connect(tree_, &QTreeWidget::itemClicked, this, &Help::go_selectedPage);
    // The event codes sit beside the guide, left of Close.
    auto* codes = new QPushButton(QStringLiteral("Event codes"), window);
    codes->setObjectName(QStringLiteral("helpCodesBtn"));
    codes->setGeometry(920, 12, 170, 60);
    codes->setStyleSheet(
        QStringLiteral("QPushButton { background: #3672DF; color: #FFFFFF; font-family: \"esamanru\";"
                       " font-weight: bold; font-size: 15pt; border-radius: 8px; }"
                       "QPushButton:pressed { background: #78C3FF; }"));
    // clicked carries a bool; the lambda drops it, so open_codes runs with its default argument.
    connect(codes, &QPushButton::clicked, this, [this] { open_codes(); });
    pageStyleSet();
    now_label_->setText(QStringLiteral("1"));
    form_.get<QLabel>(QStringLiteral("helpAllPage"))->setText(QString::number(ALL_PAGE));
    // Needs pages_ and now_label_, so it has to come after their lookups.
    show_page(1);
    tree_->expandAll();
}

void Help::pageStyleSet() {
    tree_->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #FFFFFF; font-family: \"esamanru\"; font-weight: bold; font-size: 15pt; }"
        "QTreeWidget::item { height: 40px; }"
        "QHeaderView::section { background: #FFFFFF; font-family: \"esamanru\"; font-weight: bold; font-size: 15pt;"
        " color: #2E5599; border: none; border-bottom: 2px solid #2E5599; }"
        "QScrollBar:vertical { width: 30px; } QScrollBar:horizontal { height: 30px; }"));
    form_.get<QLabel>(QStringLiteral("helpLogo"))->setPixmap(QPixmap(image_path(QStringLiteral("Main/logo.png"))));
    // The label is found by page number, helpLabel13 for IOPage1.png for example, so each page
    // listed in the table needs a label of that name in the form.
    for (const PagePicture& picture : kPictures) {
        auto* label = form_.get<QLabel>(QStringLiteral("helpLabel%1").arg(picture.page));
        label->setScaledContents(true);
        label->setPixmap(QPixmap(image_path(QStringLiteral("Help/") + QLatin1String(picture.file))));
        if (picture.page >= 5) label->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    }
}

void Help::open_help() { open_at(1); }

// The page is changed first, so the window comes up with it already in place. show_page ignores a
// number outside 1 to ALL_PAGE, and the guide then opens at the page it last showed.
void Help::open_at(int page, bool over_dialog) {
    show_page(page);
    QWidget* window = form_.root();
    // A modal dialog takes every tap but its own: the guide opened from one is modal and on
    // top for as long as it shows, and plain again when it is opened from a page.
    const Qt::WindowModality modality = over_dialog ? Qt::ApplicationModal : Qt::NonModal;
    // Qt takes up a changed modality only when the window is shown again, hence the hide before
    // the change. When both settings already fit, an open guide stays up without being hidden in
    // between.
    if (window->windowModality() != modality ||
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != over_dialog) {
        window->hide();
        window->setWindowModality(modality);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, over_dialog);
    }
    window->setGeometry(0, 0, 1280, 800);
    window->show();
    window->raise();
    window->activateWindow();
}

void Help::go_beforePage() {
    LOG_INFO("go to before page");
    if (now_page_ > 1) show_page(now_page_ - 1);
}

void Help::go_afterPage() {
    LOG_INFO("go to after page");
    if (now_page_ < ALL_PAGE) show_page(now_page_ + 1);
}

void Help::go_selectedPage(QTreeWidgetItem* item, int /*column*/) {
    if (item == nullptr) return;
    QTreeWidgetItem* group = item->parent();
    if (group == nullptr) {  // a group heading: stay on the current page
        show_page(now_page_);
        return;
    }
    // Group row 2 and child row 2 give 8 + 2 = 10. first is tested by itself below, because -1
    // plus a child row can look like a real page: -1 + 5 = 4.
    const int first = group_first_page(tree_->indexOfTopLevelItem(group));
    const int page = first + group->indexOfChild(item);
    if (first < 1 || page > ALL_PAGE) {
        LOG_WARNING("help: table of contents item \"{}\" leads to no page", item->text(0).toStdString());
        return;
    }
    show_page(page);
}

// Pages 1 to 18 are the widgets userGuidePage1 to userGuidePage18, and the last is licensePage19.
// Out-of-range numbers change nothing, so now_page_ stays within 1 to ALL_PAGE.
void Help::show_page(int n) {
    if (n < 1 || n > ALL_PAGE) return;
    const QString name =
        n < ALL_PAGE ? QStringLiteral("userGuidePage%1").arg(n) : QStringLiteral("licensePage%1").arg(n);
    pages_->setCurrentWidget(form_.get<QWidget>(name));
    now_label_->setText(QString::number(n));
    now_page_ = n;
}

void Help::open_codes(const QString& code) {
    // Kept after the first use, so a later call without a code does not ask it to move to another
    // one.
    if (codes_ == nullptr) codes_ = new EventCodeHelp(true, form_.root());
    if (!code.isEmpty()) codes_->show_code(code);
    codes_->setGeometry(0, 0, 1280, 800);
    codes_->show();
    codes_->raise();
}

void Help::close_helpGui() {
    if (help_action_ != nullptr) help_action_->setChecked(false);
    form_.root()->close();
}

}  // namespace pendant::ui
