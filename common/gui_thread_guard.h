// The debug check that the GUI thread never waits for the controller: every controller exchange
// (a command, a shell command, a file copy, an FTP transfer) calls check_not_gui_thread first.
// Off by default it logs the offending exchange once per place; with the check armed (the
// environment variable PENDANT_GUI_THREAD_CHECK=abort, which the test suite sets) it aborts the
// program with the place, so no test passes with an exchange left on the GUI thread.
// Thread rules: any thread.
#pragma once

namespace pendant {

// True on the thread of the application object (false when there is none).
[[nodiscard]] bool on_gui_thread();

// Reports `what` (for example "command channel: abortm") when called on the GUI thread.
void check_not_gui_thread(const char* what);

// Arms or disarms the abort for the rest of the process (tests that prove the check itself).
void set_gui_thread_check_aborts(bool aborts);

}  // namespace pendant
