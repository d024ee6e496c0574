/*
 * Gathers the speed, tool and program on screen into one context, which Startup's one-second timer
 * hands to the plant node.
 */
#include "app/plant_screen.h"

#include "app/window_jog.h"
#include "ui/jog/jog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/teaching/teaching_page.h"
#include "ui/teaching/teaching_page_wiring.h"

#include <QLineEdit>

namespace pendant {

plant::OperatorContext plant_context(const MainWindow& window) {
    plant::OperatorContext c;
    if (const jog* engine = jog_engine_of(window)) c.speed_percent = engine->state().speeds.get().speed_percent;
    // Found by object name: if the widget is renamed, the tool silently keeps its default value.
    if (const auto* tool = window.findChild<QLineEdit*>(QStringLiteral("Tch_Select_Tool"))) {
        c.tool = tool->text().trimmed().toStdString();
    }
    if (const TeachingPages* pages = teaching_pages_of(window)) c.program = pages->teaching().getfname;
    return c;
}

}  // namespace pendant
