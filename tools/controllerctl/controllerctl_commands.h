// controllerctl's commands, each over the same code the pendant runs (status script call, tool
// check and update, teach data exchange). Each returns the exit status; errors raise.
// Thread rules: the tool's one thread.
#pragma once

#include "common/settings.h"

#include <QString>

#include <string>

namespace pendant::controllerctl {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsageOrConnection = 2;

// What every command works with: the settings and the pendant's working folder (the settings
// file's folder).
struct Context {
    PendantSettings settings;
    QString working_folder;
};

int print_status(const Context& context);
int check_tools(const Context& context, bool update);
int pull_teach_file(const Context& context, const std::string& name);
int push_teach_file(const Context& context, const std::string& name);
int set_controller_clock(const Context& context);
int print_known_host_lines(const Context& context);

}  // namespace pendant::controllerctl
