#include "ui/help/help_topics.h"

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

}  // namespace

int help_page_for(const QString& page_name) {
    for (const Topic& topic : kTopics) {
        if (page_name == QLatin1String(topic.page_name)) return topic.help_page;
    }
    return 1;
}

}  // namespace pendant::ui
