// Saving the current teach data to its local copy and sending that copy to the controller on
// the controller service's remote lane, with the operator told plainly when either step fails,
// so a taught value either reaches the controller or the operator knows it did not and the
// pendant keeps it. GUI thread only.
#pragma once

#include "teach/teach_document.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace pendant {

class WindowFrame;

// Uploading: saved, the upload asked for and not answered yet.
enum class StoreOutcome { Stored, SaveFailed, UploadFailed, NoFile, Uploading };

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
[[nodiscard]] KeptVersion keep_previous_version(WindowFrame& window, const std::string& file_name, const char* action);

// Writes the window's teach data to its local copy (when `save` is true) and has the copy
// `file_name` uploaded on the controller service's remote lane: the GUI thread never waits for
// the transfer. Returns SaveFailed, NoFile (no teach file open: nothing to upload to) or
// UploadFailed (the saved copy could not be read) at once, else Uploading; only then `uploaded`
// runs later on the GUI thread with Stored or UploadFailed, once the controller answered. A failing step is shown in
// the message box and logged with `place`. With `kept`, the version records what changed (at once, upload pending) and
// how the upload ended. A copy that reached the controller becomes the copy the controller is known to hold; one that
// did not is kept as a version of its own ("Not sent"), so a later download of the controller's
// copy cannot take what was taught.
StoreOutcome save_and_upload(WindowFrame& window, const std::string& file_name, bool save, const char* place,
                             const KeptVersion* kept = nullptr, std::function<void(StoreOutcome)> uploaded = {});

// Completes the kept version with what changed and how the store ended; a store that cannot
// be written never stops a teach (logged).
void record_outcome(WindowFrame& window, const KeptVersion& kept, StoreOutcome outcome);

// Who is at the pendant, as versions record it: "EXPERT admin", or "GUEST".
[[nodiscard]] std::string operator_text(const WindowFrame& window);

}  // namespace pendant
