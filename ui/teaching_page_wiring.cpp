/*
 * Builds the teaching panel, the teaching page, the viewer page and the I/O handlers for a main
 * window, and connects them through the window's hooks. The object is a child of the window, which
 * keeps it alive and later deletes it. The window reaches the pages by calling the hooks, while
 * other code finds the object again by its name.
 */
#include "ui/teaching_page_wiring.h"

#include "io/IO_Control.h"
#include "ui/mainwindow.h"
#include "ui/teach_panel.h"
#include "ui/teach_panel_link.h"
#include "ui/teaching_page.h"
#include "ui/viewer_page.h"

#include "common/app_log.h"

namespace pendant {

namespace {

// The window calls these from its timers and filters: an error ends only that call.
template <class F>
auto caught(const char* place, F work) {
    // Generic arguments let one wrapper serve hooks with and without parameters. Only
    // std::exception is caught; anything else passes through.
    return [place, work](auto&&... args) {
        try {
            work(args...);
        } catch (const std::exception& e) {
            LOG_WARNING("{}: {}", place, e.what());
        }
    };
}

}  // namespace

TeachingPages::TeachingPages(MainWindow& window, JogPanelLink* jog) : QObject(&window) {
    // teaching_pages_of searches for exactly this name, so the two must change together.
    setObjectName(QStringLiteral("teachingPages"));
    if (jog == nullptr) {
        own_jog_ = std::make_unique<PanelJogState>(window.link(), window.history());
        jog = own_jog_.get();
    }
    jog_ = jog;
    // The panel needs this function before the teaching page exists, so the page is looked up at
    // each call and an empty name is given until then.
    const auto file_name = [this] { return teaching_ != nullptr ? teaching_->getfname : std::string(); };
    panel_ = new TeachPanel(window, *jog_, file_name);
    teaching_ = new TeachingPage(window, *panel_, *jog_);
    viewer_ = new ViewerPage(window, file_name);
    io_ = std::make_unique<IOSet>(window.link(), window.centralWidget(), window.statusLbl, window.history());
    io_refresh_ = std::make_unique<IOSet>(window.link(), window.centralWidget(), nullptr, nullptr);
    panel_->apply_looks();

    PageHooks& hooks = window.hooks();
    // The set-ups run inside the window's construction, which reports their failure itself.
    hooks.teaching_page_setup = [this] {
        teaching_->setup();
        viewer_->setup();
        io_->Tch_IO_init();
    };
    hooks.io_page_setup = [this] { io_->IO_init(); };
    hooks.redraw_position_table = caught("DispTchFileTblWgt", [this] { teaching_->DispTchFileTblWgt(); });
    hooks.refresh_target_position = caught("Teach_Set_TargetPosition", [this] { teaching_->Teach_Set_TargetPosition(); });
    hooks.fill_viewer_table = caught("PosList", [this] { viewer_->PosList_fill(); });
    hooks.open_tool_chooser = caught("open_tool_chooser", [this](QWidget*) { panel_->open_tool_chooser(); });
}

TeachingPages::~TeachingPages() = default;

TeachingPages& install_teaching_pages(MainWindow& window, JogPanelLink* jog) {
    // Nothing is leaked here: the window given as parent deletes the object, so the reference
    // lasts no longer than the window.
    return *new TeachingPages(window, jog);
}

// Gives null when no pages were installed on this window.
TeachingPages* teaching_pages_of(const MainWindow& window) {
    return window.findChild<TeachingPages*>(QStringLiteral("teachingPages"), Qt::FindDirectChildrenOnly);
}

}  // namespace pendant
