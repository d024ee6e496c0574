#include "shell_quote.h"

namespace pendant {

std::string shell_quote(std::string_view value) {
    // Inside single quotes nothing is special except the quote itself, which is written
    // as: close the quote, an escaped quote, open the quote again.
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back('\'');
    for (char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

}  // namespace pendant
