// The jog engine as part of the main window: builds `jog` on the window's teaching page, lends
// it to the teaching page and the teach panel through JogPanelLink, gives it the screen's message
// boxes and choosers (ui::JogDialogBoxes), and plugs its choosers and set-up into the window's
// hooks. GUI thread only.
#pragma once

#include "ui/teaching/teach_panel_link.h"

#include <QString>

#include <memory>

namespace pendant {

class MainWindow;
class jog;

// For MainWindowSetup::make_jog: builds the engine (waiting for the motion permission) and
// installs the window's jog set-up and posture/multi-turn hooks. The window owns the result.
[[nodiscard]] std::unique_ptr<JogPanelLink> make_window_jog(MainWindow& window);

// The window's jog engine, or nullptr when the window was built without one.
[[nodiscard]] jog* jog_engine_of(const MainWindow& window);

}  // namespace pendant
