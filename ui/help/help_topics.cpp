/*
 * Finds the guide page for a screen from the object name of its page widget. Two screens are
 * looked at more closely first, because their page depends on the view they show at the moment;
 * when that view has no page of its own, the search goes on to the table of whole screens. A
 * renamed page widget would silently lead to the guide's first page.
 */
#include "ui/help/help_topics.h"

#include <QStackedWidget>
#include <QTabWidget>

#include <array>

namespace pendant::ui {
namespace {

struct Topic {
    const char* page_name;
    int help_page;
};

constexpr std::array<Topic, 7> kTopics = {{{"mainPage", 5},
                                           {"loginPage", 7},
                                           {"teachingPage", 8},
                                           {"IOPage", 13},
                                           {"viewerPage", 15},
                                           {"settingPage", 16},
                                           {"eventsPage", 17}}};

// The teaching page's left box: the program list, the positions and the default file are the
// guide's "Teach files"; the target's fields its "Teaching page".
constexpr int kTeachFilesHelpPage = 10;
constexpr int kArmIoHelpPage = 14;

// Gives a null string when the stack is missing or empty, so the caller's name comparisons fail
// and the screen's general page is used.
QString shown_in(const QWidget* page, const char* stack_name) {
    const auto* stack = page->findChild<const QStackedWidget*>(QString::fromLatin1(stack_name));
    const QWidget* shown = stack != nullptr ? stack->currentWidget() : nullptr;
    return shown != nullptr ? shown->objectName() : QString();
}

}  // namespace

int help_page_for(const QWidget* page) {
    if (page == nullptr) return 1;
    const QString name = page->objectName();
    if (name == QLatin1String("teachingPage")) {
        const QString box = shown_in(page, "tchPosBox");
        if (box == QLatin1String("page") || box == QLatin1String("tchFilePage") || box == QLatin1String("tchPosPage"))
            return kTeachFilesHelpPage;
    }
    if (name == QLatin1String("IOPage")) {
        // Tab index 1 leads to page 14; any other tab, or a missing tab widget, falls through to
        // page 13 from the table.
        const auto* tabs = page->findChild<const QTabWidget*>(QStringLiteral("IOTabWidget"));
        if (tabs != nullptr && tabs->currentIndex() == 1) return kArmIoHelpPage;
    }
    for (const Topic& topic : kTopics) {
        if (name == QLatin1String(topic.page_name)) return topic.help_page;
    }
    return 1;
}

}  // namespace pendant::ui
