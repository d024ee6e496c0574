// plantctl: command-line tool for engineers to see what the pendant publishes to the plant's
// broker and to test the connection with the configured settings.
#include "tools/plantctl/plantctl_commands.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt SQL finds its SQLite driver through it
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pendant::plantctl::run_plantctl(arguments, std::cout, std::cerr);
}
