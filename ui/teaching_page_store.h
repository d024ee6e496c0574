// Saving the current teach data to its local copy and sending that copy to the controller,
// with the operator told plainly when either step fails, so a taught value either reaches the
// controller or the operator knows it did not. GUI thread only.
#pragma once

#include <QString>

#include <string>

namespace pendant {

class MainWindow;

enum class StoreOutcome { Stored, SaveFailed, UploadFailed, NoFile };

// The texts the operator sees when a step fails.
[[nodiscard]] QString save_failed_text(const QString& reason);
[[nodiscard]] QString upload_failed_text(const QString& file_name);

// Writes the window's teach data to its local copy (when `save` is true) and uploads the copy
// `file_name`. A failing step is shown in the message box and logged with `place`; NoFile
// when no teach file has been opened (nothing to upload to).
StoreOutcome save_and_upload(MainWindow& window, const std::string& file_name, bool save, const char* place);

}  // namespace pendant
