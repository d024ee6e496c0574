// eventlog: command-line tool for engineers to list, count and export the pendant's event log.
#include "tools/eventlog/eventlog_commands.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt SQL finds its SQLite driver through it
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pendant::eventlog::run_eventlog(arguments, std::cout, std::cerr);
}
