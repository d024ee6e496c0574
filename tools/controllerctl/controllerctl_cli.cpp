/*
 * Turns the argument list into one Invocation: leading options are read first, then the remaining
 * words are matched against a table of command forms. The caller gets either an Invocation it can
 * act on or a UsageError whose text can be shown as it is. The help text is a separate constant,
 * so a change to the table has to be made there by hand as well.
 */
#include "tools/controllerctl/controllerctl_cli.h"

namespace pendant::controllerctl {

namespace {

// The words must open the command; takes_name means exactly one more word follows them. Such a
// form needs two words of its own, because the error text for a missing name reads both.
struct Form {
    std::vector<std::string> words;
    Command command;
    bool takes_name;
};

// The first form whose words match decides, and a wrong word count then raises instead of trying
// the next form. A form whose words begin another one must therefore not stand before it.
const std::vector<Form>& forms() {
    static const std::vector<Form> table = {
        {{"status"}, Command::Status, false},
        {{"tools", "check"}, Command::ToolsCheck, false},
        {{"tools", "update"}, Command::ToolsUpdate, false},
        {{"teach", "pull"}, Command::TeachPull, true},
        {{"teach", "push"}, Command::TeachPush, true},
        {{"clock", "set"}, Command::ClockSet, false},
        {{"known-host", "add"}, Command::KnownHostAdd, false},
    };
    return table;
}

}  // namespace

Invocation parse_command_line(const std::vector<std::string>& arguments) {
    Invocation inv;
    std::size_t i = 0;
    // Options count only before the command: in "status --settings x" the last two are extra words
    // and are refused.
    for (; i < arguments.size() && arguments[i].starts_with("--"); ++i) {
        const std::string& arg = arguments[i];
        // The default command is Help, so returning here asks for the help text and leaves the
        // later arguments unread.
        if (arg == "--help") return inv;
        if (arg == "--settings" || arg.starts_with("--settings=")) {
            if (arg == "--settings" && i + 1 >= arguments.size()) throw UsageError("--settings needs a file");
            // The separate form takes the next argument too, so it is not read again as an option
            // or command. The prefix "--settings=" is 11 characters long: "--settings=a.ini" gives
            // "a.ini".
            inv.settings_file = arg == "--settings" ? arguments[++i] : arg.substr(11);
        } else if (arg.find("password") != std::string::npos) {
            // The text does not repeat the argument, which may hold the password itself.
            throw UsageError(
                "a password is never taken from the command line (every user can read it): put the "
                "controller's passwords in the credentials file named by the settings");
        } else {
            throw UsageError("unknown option " + arg + " (see controllerctl --help)");
        }
    }
    const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    if (rest.empty()) throw UsageError("no command given (see controllerctl --help)");
    for (const Form& form : forms()) {
        // The size test comes first because std::equal reads as many words from rest as the form
        // has.
        if (rest.size() < form.words.size() || !std::equal(form.words.begin(), form.words.end(), rest.begin()))
            continue;
        // "teach pull a b" has 4 words against the form's 2, so extra is 2 and the name check
        // refuses it.
        const std::size_t extra = rest.size() - form.words.size();
        if (form.takes_name && extra != 1) throw UsageError(rest[0] + " " + rest[1] + " takes one teach file name");
        if (!form.takes_name && extra != 0) throw UsageError("unexpected word '" + rest.back() + "'");
        inv.command = form.command;
        if (form.takes_name) inv.teach_name = rest.back();
        return inv;
    }
    throw UsageError("unknown command '" + rest[0] + "' (see controllerctl --help)");
}

std::string help_text() {
    return "controllerctl: commissioning and service of the robot controller, with the pendant's own code.\n"
           "\n"
           "usage: controllerctl [--settings FILE] COMMAND\n"
           "  status              one status record, every field named\n"
           "  tools check         compare the controller's tool version with the pendant's\n"
           "  tools update        the version check and, when they differ, the tool update\n"
           "  teach pull NAME     run the teach preprocessor on NAME and download its teach file\n"
           "  teach push NAME     upload the pendant's copy of the teach file NAME\n"
           "  clock set           set the controller's clock from this machine's (the pendant's) clock\n"
           "  known-host add      print the controller's host key lines to add to the known-hosts\n"
           "                      file, after checking them; nothing is trusted or written\n"
           "\n"
           "The settings file is --settings, else $PENDANT_SETTINGS, else ./pendant.ini; the\n"
           "controller's passwords come from its credentials file, never from the command line.\n"
           "Exit status: 0 done, 1 the controller refused or the check failed, 2 usage or\n"
           "connection error.\n";
}

}  // namespace pendant::controllerctl
