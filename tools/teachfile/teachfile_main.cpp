// teachfile: command-line tool for engineers to check, convert and dump teach data files.
#include "tools/teachfile/teachfile_commands.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pendant::teachfile::run_teachfile(arguments, std::cout, std::cerr);
}
