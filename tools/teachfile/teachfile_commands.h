// The commands of the teachfile tool: check, convert and dump a teach data file, and read the
// versions the pendant kept of one (history, diff, restore). Each
// returns the process exit status (0 done, 1 bad file, 2 usage) and writes its report to
// the given streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pendant::teachfile {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_BAD_FILE = 1;
inline constexpr int EXIT_USAGE = 2;

// Runs the command line given without the program name.
int run_teachfile(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace pendant::teachfile
