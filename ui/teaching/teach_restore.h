// The operator's way back: the Changes dialog of the open teach file, putting a kept version
// back (asked first, saved and sent like a Replace, itself kept as a version; the dialog offers no
// second Restore until the controller has answered the first), and the check
// that the controller still holds the copy this pendant last sent when a teach file is opened.
// GUI thread only.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QWidget;

namespace pendant {

class WindowFrame;

// Adds the "Changes" button `object_name` to `parent` at `place`; pressing it opens the Changes
// dialog of the teach file `file_name()` names.
QPushButton* add_changes_button(WindowFrame& window, QWidget* parent, const QRect& place, const char* object_name,
                                std::function<std::string()> file_name);

namespace ui {
class TeachChangesDialog;
}

// Opens the Changes dialog of `file_name` with `notice` above the list (may be empty) and
// `selected` chosen, and runs it until it is closed. Tells the operator when no teach file is open.
void open_teach_changes(WindowFrame& window, const std::string& file_name, const QString& notice = {},
                        std::optional<std::int64_t> selected = std::nullopt);

// Puts version `number` of `file_name` back: asks first, needs a logged-in operator (as
// Replace does), keeps the current content as a version, writes the kept bytes to the local
// copy, reloads the teach data from it (the chosen record stays chosen by its name) and has it
// sent on the controller service. True when the values were put back (whether or not the
// upload goes through: the version records that); `answered` then runs on the GUI thread once
// the upload has ended, or at once when nothing was sent.
bool restore_teach_version(WindowFrame& window, const std::string& file_name, std::int64_t number,
                           std::function<void()> answered = {});

// The text the operator sees when the controller's copy differs from the one this pendant knows.
[[nodiscard]] QString drift_notice_text(const QString& file_name);

// Compares the just downloaded local copy of `file_name` with the copy the controller is known
// to hold. When they differ, the known copy is kept as a version (so it can be put back) and
// its number returned; the downloaded copy becomes the known one. Nothing when they agree or
// nothing is known yet (the download then becomes the known copy).
std::optional<std::int64_t> check_controller_drift(WindowFrame& window, const std::string& file_name);

}  // namespace pendant
