// Builds the teaching page, the viewer page, the teach panel with its tool setting and the
// I/O controllers into the main window, and plugs them into its navigation and input routing.
// GUI thread only.
#pragma once

#include <QObject>

#include <memory>

namespace pendant {

namespace io {
class IoMaps;
}  // namespace io

class IOSet;
class IoPage;
class IoPageIndicators;
class JogPanelLink;
class WindowFrame;
class PanelJogState;
class TeachPanel;
class TeachingPage;
class ViewerPage;

// The page controllers, owned by the window (a child object of it).
class TeachingPages : public QObject {
    Q_OBJECT

public:
    TeachingPages(WindowFrame& window, JogPanelLink* jog);
    ~TeachingPages() override;

    [[nodiscard]] TeachingPage& teaching() const { return *teaching_; }
    [[nodiscard]] ViewerPage& viewer() const { return *viewer_; }
    [[nodiscard]] TeachPanel& panel() const { return *panel_; }
    // The GUI thread's I/O controller (output switching; its model is set by the model
    // identification), the I/O watcher's (refresh) and the I/O page's switches and paging.
    [[nodiscard]] IOSet& io() const { return *io_; }
    [[nodiscard]] IOSet& io_refresh() const { return *io_refresh_; }
    [[nodiscard]] IoPage& io_page() const { return *io_page_; }
    [[nodiscard]] JogPanelLink& jog() const { return *jog_; }

private:
    std::unique_ptr<PanelJogState> own_jog_;
    JogPanelLink* jog_;
    TeachPanel* panel_ = nullptr;
    TeachingPage* teaching_ = nullptr;
    ViewerPage* viewer_ = nullptr;
    std::unique_ptr<io::IoMaps> io_maps_;
    std::unique_ptr<IoPageIndicators> io_indicators_;
    std::unique_ptr<IOSet> io_;
    std::unique_ptr<IOSet> io_refresh_;
    std::unique_ptr<IoPage> io_page_;
};

// Creates the controllers (with the jog engine's link, or a stand-in when `jog` is null) and
// installs the window's hooks for them. Returns them; the window owns them.
TeachingPages& install_teaching_pages(WindowFrame& window, JogPanelLink* jog = nullptr);

// The window's controllers, or nullptr when they were not installed.
[[nodiscard]] TeachingPages* teaching_pages_of(const WindowFrame& window);

}  // namespace pendant
