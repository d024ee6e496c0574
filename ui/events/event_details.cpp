/*
 * Turns one event record into the lines of text shown above its code's help. event_details_text()
 * puts the lines together: the time comes first, worded by whether the event is a moment, has
 * ended or is still open, then the page, the operator and a refused motion where there is one.
 * Page and motion names go through two fixed tables, and a name missing from them still gives
 * readable text. The functions keep no state.
 */
#include "ui/events/event_details.h"

#include "device/event_store.h"
#include "ui/events/events_model.h"

#include <array>

namespace pendant {
namespace {

struct Named {
    const char* name;
    const char* words;
};

// The array's size is written out, so a new row needs the number raised as well; more rows than
// the size do not compile.
constexpr std::array<Named, 11> kPages = {{{"mainPage", "Home page"},
                                           {"teachingPage", "Teaching page"},
                                           {"IOPage", "I/O page"},
                                           {"viewerPage", "Viewer page"},
                                           {"settingPage", "Settings page"},
                                           {"loginPage", "Login page"},
                                           {"eventsPage", "Events page"},
                                           {"errorPage", "Error screen"},
                                           {"loadingPage", "Loading screen"},
                                           {"encoder_resetter", "Encoder reset wizard"},
                                           {"Help", "Help viewer"}}};

constexpr std::array<Named, 13> kMotions = {{{"cpmove", "Linear move to a position"},
                                             {"ptpmove", "Point-to-point move to a position"},
                                             {"ptpmove_mt", "Point-to-point move with multi-turn"},
                                             {"optcpmove", "Linear move to a position (optimised)"},
                                             {"jntmove", "Move to joint angles"},
                                             {"jntrmove", "Joint jog"},
                                             {"jntrmove_wo_chk", "Joint jog without limit check"},
                                             {"cprmove", "Cartesian jog"},
                                             {"trmove", "Tool jog"},
                                             {"plsmove", "Move to encoder pulses"},
                                             {"mtrmove", "Move by motor angles"},
                                             {"arcmove", "Arc move"},
                                             {"cirmove", "Circle move"}}};

// Compares the whole name, with case, and returns null when no row matches; each caller chooses
// its own fallback.
template <std::size_t N>
const char* lookup(const std::array<Named, N>& table, const QString& name) {
    for (const Named& entry : table) {
        if (name == QLatin1String(entry.name)) return entry.words;
    }
    return nullptr;
}

}  // namespace

// An open event has no end and so is not a moment; the end is tested first because it may be
// absent.
bool is_moment(const events::EventRecord& event) { return event.end_ms && *event.end_ms == event.start_ms; }

QString page_title(const QString& object_name) {
    const char* words = lookup(kPages, object_name);
    return words != nullptr ? QString::fromLatin1(words) : object_name;
}

// Only the text before the first space is looked up: "cpmove 10 20" gives "Linear move to a
// position (cpmove)", and an unknown "abc 1" gives "Motion (abc)". An empty command gives an empty
// string, by which event_details_text() leaves out the refused line.
QString command_title(const QString& command) {
    const QString method = command.section(QLatin1Char(' '), 0, 0).trimmed();
    if (method.isEmpty()) return {};
    const char* words = lookup(kMotions, method);
    return QStringLiteral("%1 (%2)").arg(words != nullptr ? QString::fromLatin1(words) : QStringLiteral("Motion"),
                                         method);
}

QString event_details_text(const events::EventRecord& e) {
    const QString at = events::event_time_text(e.start_ms);
    QString text;
    if (is_moment(e)) {
        text = QStringLiteral("At %1").arg(at);
    } else if (e.end_ms) {
        text = QStringLiteral("From %1 for %2").arg(at, duration_text(e));
    } else {
        text = QStringLiteral("Since %1, still active").arg(at);
    }
    if (!e.page.isEmpty()) text += QStringLiteral("\nOn the %1").arg(page_title(e.page));
    text += e.operator_name.isEmpty() ? QStringLiteral("\nNobody logged in")
                                      : QStringLiteral("\nLogged in: ") + e.operator_name;
    const QString motion = command_title(e.command);
    if (!motion.isEmpty()) text += QStringLiteral("\nRefused: ") + motion;
    return text;
}

}  // namespace pendant
