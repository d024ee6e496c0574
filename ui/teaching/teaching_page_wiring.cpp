#include "ui/teaching/teaching_page_wiring.h"

#include "io/IO_Control.h"
#include "ui/io/io_page.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teach_panel_link.h"
#include "ui/teaching/teaching_page.h"
#include "ui/teaching/viewer_page.h"
#include "ui/teaching/plot_panels.h"
#include "ui/teaching/view3d_panels.h"

#include "common/guarded.h"

#include <QTabWidget>

namespace pendant {

TeachingPages::TeachingPages(WindowFrame& window, JogPanelLink* jog) : QObject(&window) {
    setObjectName(QStringLiteral("teachingPages"));
    if (jog == nullptr) {
        own_jog_ = std::make_unique<PanelJogState>(window.link(), window.history());
        jog = own_jog_.get();
    }
    jog_ = jog;
    const auto file_name = [this] { return teaching_ != nullptr ? teaching_->getfname : std::string(); };
    panel_ = new TeachPanel(window, *jog_, file_name);
    teaching_ = new TeachingPage(window, *panel_, *jog_);
    viewer_ = new ViewerPage(window, file_name);
    // One set of address maps and output states, shared by the switching and the refresh side.
    io_maps_ = std::make_unique<io::IoMaps>();
    io_indicators_ = std::make_unique<IoPageIndicators>(window.centralWidget());
    io_ = std::make_unique<IOSet>(window.link(), *io_maps_, nullptr, window.history());
    io_refresh_ = std::make_unique<IOSet>(window.link(), *io_maps_, io_indicators_.get(), nullptr);
    StatusLine* status_line = &window.motion_status().status_line;
    io_page_ = std::make_unique<IoPage>(
        *io_, window.centralWidget(), [status_line](const QString& text) { status_line->show(text.toStdString()); },
        [status_line, &window](const QString& text) {
            status_line->show(text.toStdString());
            // A condition holding the line (no live status, an emergency stop) would keep the
            // failed switch out of the operator's sight: it is told in a notice then.
            if (status_line->text() != text.toStdString()) window.show_error_notice(text);
        });
    panel_->apply_looks();

    PageHooks& hooks = window.hooks();
    // The set-ups run inside the window's construction, which reports their failure itself.
    hooks.teaching_page_setup = [this, &window] {
        teaching_->setup();
        viewer_->setup();
        io_page_->Tch_IO_init();
        // The 3D view and the plots only show: the pages work on without them when they cannot
        // be built. Their tabs join the jog panels' tab bar, narrowed so that all six fit.
        run_guarded("3D view", [this, &window] { new view3d::View3dPanels(window, *teaching_); });
        run_guarded("plots", [&window] { new plots::PlotPanels(window); });
        window.widget<QTabWidget>(QStringLiteral("tabWidget_3"))
            ->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 60px; font-size: 12pt; }"));
    };
    hooks.io_page_setup = [this] { io_page_->IO_init(); };
    hooks.redraw_position_table = guarded("DispTchFileTblWgt", [this] { teaching_->DispTchFileTblWgt(); });
    hooks.refresh_target_position =
        guarded("Teach_Set_TargetPosition", [this] { teaching_->Teach_Set_TargetPosition(); });
    hooks.fill_viewer_table = guarded("PosList", [this] { viewer_->PosList_fill(); });
    hooks.open_tool_chooser = guarded("open_tool_chooser", [this](QWidget*) { panel_->open_tool_chooser(); });
}

TeachingPages::~TeachingPages() = default;

TeachingPages& install_teaching_pages(WindowFrame& window, JogPanelLink* jog) {
    return *new TeachingPages(window, jog);
}

TeachingPages* teaching_pages_of(const WindowFrame& window) {
    return window.findChild<TeachingPages*>(QStringLiteral("teachingPages"), Qt::FindDirectChildrenOnly);
}

}  // namespace pendant
