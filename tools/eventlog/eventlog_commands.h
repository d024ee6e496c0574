// The commands of the eventlog tool: list, count and export the pendant's event log. Each works
// on a consistent copy of the database taken first, so a running pendant is never held up.
// Each returns the process exit status (0 done, 1 the log cannot be read or written, 2 usage)
// and writes its report to the given streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pendant::eventlog {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Runs the command line given without the program name. Needs a QCoreApplication.
int run_eventlog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace pendant::eventlog
