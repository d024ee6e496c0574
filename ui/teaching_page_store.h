// Saving the current teach data to its local copy and sending that copy to the controller,
// with the operator told plainly when either step fails, so a taught value either reaches the
// controller or the operator knows it did not. GUI thread only.
#pragma once

#include "teach/teach_document.h"

#include <QString>

#include <cstdint>
#include <string>

namespace pendant {

class MainWindow;

enum class StoreOutcome { Stored, SaveFailed, UploadFailed, NoFile };

// The texts the operator sees when a step fails.
[[nodiscard]] QString save_failed_text(const QString& reason);
[[nodiscard]] QString upload_failed_text(const QString& file_name);

// The previous content of a teach file, kept as a version before the file is written.
struct KeptVersion {
    std::string file;  // empty: nothing was kept
    std::int64_t number = 0;
    teach::TeachFileContents before;  // the teach data as it was, to tell what changed
};

// Keeps the local copy of `file_name` as a version of it before `action` ("Replace", ...)
// changes the window's teach data; call it before the data is touched. Nothing is kept (and
// the change goes on) when no teach file is open or the store cannot keep it (logged).
[[nodiscard]] KeptVersion keep_previous_version(MainWindow& window, const std::string& file_name, const char* action);

// Writes the window's teach data to its local copy (when `save` is true) and uploads the copy
// `file_name`. A failing step is shown in the message box and logged with `place`; NoFile
// when no teach file has been opened (nothing to upload to). With `kept`, the version records
// what changed and how the upload ended; a copy that reached the controller becomes the copy
// the controller is known to hold.
StoreOutcome save_and_upload(MainWindow& window, const std::string& file_name, bool save, const char* place,
                             const KeptVersion* kept = nullptr);

// Completes the kept version with what changed and how the store ended; a store that cannot
// be written never stops a teach (logged).
void record_outcome(MainWindow& window, const KeptVersion& kept, StoreOutcome outcome);

// Who is at the pendant, as versions record it: "EXPERT admin", or "GUEST".
[[nodiscard]] std::string operator_text(const MainWindow& window);

}  // namespace pendant
