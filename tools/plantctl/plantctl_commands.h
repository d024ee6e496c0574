// The commands of the plantctl tool: what the pendant would publish to the plant's broker with
// the configured settings, and a test of the connection (login and TLS) that publishes nothing.
// Each returns the process exit status (0 done, 1 the broker refused or could not be reached,
// 2 usage or settings) and writes its report to the given streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pendant::plantctl {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Runs the command line given without the program name. Needs a QCoreApplication.
int run_plantctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace pendant::plantctl
