/*
 * Answers queries about an event log from a temporary copy, so that the live file is open only
 * while it is being copied. Control runs from the command word through the options and path checks
 * to the copy, and then to one of three readers that write to the given stream. An Options value
 * carries the path, filter, limit and output target along that way. Usage problems end before any
 * file is touched, and exceptions from the later steps become EXIT_FAILED with one line on the
 * error stream. The help command branches off early and needs no log.
 */
#include "tools/eventlog/eventlog_commands.h"

#include "common/atomic_file.h"
#include "common/file_kind.h"
#include "device/event_export.h"
#include "device/event_help.h"
#include "device/event_log.h"
#include "device/event_store.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <optional>

namespace pendant::eventlog {

namespace {

using namespace pendant::events;

const char* const kUsage =
    "usage: eventlog list   [--db FILE] [--kind KIND] [--since TIME] [--until TIME] [--limit N]\n"
    "       eventlog counts [--db FILE] [--kind KIND] [--since TIME] [--until TIME]\n"
    "       eventlog export [--db FILE] [--kind KIND] [--since TIME] [--until TIME] --out FILE\n"
    "       eventlog help CODE\n"
    "\n"
    "Reads the pendant's event log (default: events.db in the current folder, the pendant's\n"
    "working folder). The log is first copied in one read transaction, so a running pendant\n"
    "goes on writing undisturbed; the commands then read the copy.\n"
    "\n"
    "  list    events newest first (default limit 50): start, duration, kind, code, text,\n"
    "          page, operator, command\n"
    "  counts  events and summed duration per code, most frequent first\n"
    "  export  the events as CSV, oldest first (--out - writes to standard output)\n"
    "  help    what a code means and what to do (E05, C12, 3-15, EMS, LINK LOST, ...)\n"
    "\n"
    "KIND is one of: alarm, \"emergency stop\", servo, \"refused motion\", link, login.\n"
    "TIME is local time \"YYYY-MM-DD\" or \"YYYY-MM-DD hh:mm[:ss]\".\n"
    "Exit status: 0 done, 1 the log cannot be read or written, 2 usage error.\n";

// Returns the exit status so that a caller can report and leave in one statement.
int usage_error(std::ostream& err, const std::string& problem) {
    err << "eventlog: " << problem << "\n" << kUsage;
    return EXIT_USAGE;
}

// The initial values hold for options that are not given. The three log commands accept the same
// options, even one they make no use of: counts and export ignore limit.
struct Options {
    QString db = QString::fromLatin1(EventLog::kFileName);
    EventFilter filter;
    int limit = 50;
    std::optional<QString> out;
};

// The formats are tried from longest to shortest, and each must fit the whole text. "2024-05-01"
// fits only the last and gives 00:00 local time, so --until with a bare date means the start of
// that day, not its end.
std::optional<qint64> parse_time(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime at = QDateTime::fromString(t, QString::fromLatin1(format));
        if (at.isValid()) return at.toMSecsSinceEpoch();
    }
    return std::nullopt;
}

// Parses the options after the command; an error text when they do not fit.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& o) {
    // Index 0 is the command itself. Each round uses up a name and its value, and when an option
    // is repeated the last value stays.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        // This comes before the name is looked at, so an unknown option in last place is also
        // reported as lacking a value.
        if (i + 1 >= args.size()) return name + " needs a value";
        // The next argument is taken whatever it looks like: "--out --limit" makes "--limit" the
        // file name.
        const std::string& value = args[++i];
        if (name == "--db") {
            o.db = QString::fromStdString(value);
        } else if (name == "--kind") {
            const auto kind = parse_kind(QString::fromStdString(value));
            if (!kind) return "unknown kind \"" + value + "\"";
            o.filter.kind = kind;
        } else if (name == "--since" || name == "--until") {
            const auto at = parse_time(value);
            if (!at) return name + " takes YYYY-MM-DD or YYYY-MM-DD hh:mm[:ss], not \"" + value + "\"";
            (name == "--since" ? o.filter.from_ms : o.filter.to_ms) = *at;
        } else if (name == "--limit") {
            bool ok = false;
            o.limit = QString::fromStdString(value).toInt(&ok);
            // ok is also false for a number too large for int, such as 3000000000, so that is
            // refused like 0 or plain text.
            if (!ok || o.limit < 1) return "--limit takes a whole number of at least 1";
        } else if (name == "--out") {
            o.out = QString::fromStdString(value);
        } else {
            return "unknown option \"" + name + "\"";
        }
    }
    return std::nullopt;
}

// An event without an end time is still going on. Otherwise the milliseconds become seconds with
// one decimal: from 1000 to 3500 gives "2.5 s".
std::string duration(const EventRecord& e) {
    if (!e.end_ms) return "active";
    return QString::number(double(*e.end_ms - e.start_ms) / 1000.0, 'f', 1).toStdString() + " s";
}

// The order and the limit are the store's work; this only formats. simplified() turns line breaks
// in the event text into single spaces, so the text cannot split an event over several lines.
void list(const EventStore& store, const Options& o, std::ostream& out) {
    for (const EventRecord& e : store.list(o.filter, o.limit)) {
        out << event_time_text(e.start_ms).toStdString() << "  " << duration(e) << "  "
            << kind_name(e.kind).toStdString() << "  " << e.code.toStdString() << "  "
            << e.text.simplified().toStdString();
        // These three may be empty and are then left out, so each carries a label to tell which
        // one is present.
        if (!e.page.isEmpty()) out << "  page=" << e.page.toStdString();
        if (!e.operator_name.isEmpty()) out << "  operator=" << e.operator_name.toStdString();
        if (!e.command.isEmpty()) out << "  command=" << e.command.toStdString();
        out << "\n";
    }
}

// Columns are separated by tabs. simplified() also replaces tabs inside the text, which would
// otherwise look like further columns. A total of 90500 ms prints as "90.5 s".
void counts(const EventStore& store, const Options& o, std::ostream& out) {
    for (const CodeCount& c : store.counts(o.filter)) {
        out << c.count << "\t" << c.code.toStdString() << "\t" << kind_name(c.kind).toStdString() << "\t"
            << QString::number(double(c.total_ms) / 1000.0, 'f', 1).toStdString() << " s\t"
            << c.text.simplified().toStdString() << "\n";
    }
}

// False as well when no --out was given. The path check and the export both ask here, so they
// agree on what "-" means.
bool to_standard_output(const Options& o) { return o.out && *o.out == QLatin1String("-"); }

// Needs o.out to be set, which run_eventlog ensures before calling. The whole CSV is built first,
// so an exception while reading the events leaves the output untouched.
void export_csv(const EventStore& store, const Options& o, std::ostream& out) {
    const QByteArray csv = events_csv(store, o.filter);
    if (to_standard_output(o)) {
        out.write(csv.constData(), csv.size());
        return;
    }
    // Whole or not at all: a full disk leaves the earlier export as it was.
    write_file_atomically(*o.out, csv);
}

}  // namespace

int run_eventlog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usage_error(err, "no command given");
    const std::string& command = arguments[0];
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return EXIT_DONE;
    }
    // Handled before the option parser, which expects name and value pairs and would take the code
    // for an option.
    if (command == "help") {
        if (arguments.size() != 2) return usage_error(err, "help takes one CODE");
        out << code_help_text(QString::fromStdString(arguments[1])).toStdString() << "\n";
        return EXIT_DONE;
    }
    // Checked before the options, so a mistyped command is reported as such. It also ensures that
    // exactly one of the three branches at the end runs.
    if (command != "list" && command != "counts" && command != "export") {
        return usage_error(err, "unknown command \"" + command + "\"");
    }
    Options options;
    if (const auto problem = parse_options(arguments, options)) return usage_error(err, *problem);
    if (command == "export" && !options.out) return usage_error(err, "export needs --out FILE");
    try {
        // Both are refused before the copy is taken: a named pipe would never answer, and the
        // export would put a plain file in place of a device or a link.
        require_plain_input(options.db, "event log");
        if (options.out && !to_standard_output(options)) require_replaceable(*options.out);
        // The folder and the copy in it are removed when the try block ends, also after an
        // exception. It is declared before the store so that the store is destroyed first and no
        // longer uses the file.
        const QTemporaryDir scratch;
        if (!scratch.isValid()) throw EventStoreError("no temporary folder for the copy of the event log");
        const QString copy = scratch.filePath(QStringLiteral("events-copy.db"));
        {
            // The inner block ends the use of the live log before the queries start, so a long
            // listing or export does not keep it open.
            const EventStore live(options.db, EventStore::Access::ReadOnly);
            live.copy_to(copy);
        }
        const EventStore store(copy, EventStore::Access::ReadOnly);
        if (command == "list") list(store, options, out);
        if (command == "counts") counts(store, options, out);
        if (command == "export") export_csv(store, options, out);
    } catch (const std::exception& e) {
        // The usage text is left out here, since the command line itself was in order.
        err << "eventlog: " << e.what() << "\n";
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

}  // namespace pendant::eventlog
