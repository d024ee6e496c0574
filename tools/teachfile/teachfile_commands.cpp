#include "tools/teachfile/teachfile_commands.h"

#include "common/atomic_file.h"
#include "common/file_kind.h"
#include "teach/kovateach_KVP.h"
#include "teach/teach_diff.h"
#include "teach/teach_versions.h"
#include "teach/teach_document.h"
#include "teach/target_cells.h"
#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace pendant::teachfile {
namespace {

using teach::KovaTeachFile;
using teach::TeachCell;
using teach::tempTeachData;

// Versions given to converted files: the first version of the current layout, and the
// last of the older one.
constexpr std::int64_t CURRENT_LAYOUT_VERSION = teach::intVerOld;
// One below the threshold, because the layout tests here use a strict "less than intVerOld":
// intVerOld itself already counts as the current layout, and this is the highest number that
// counts as the older one.
constexpr std::int64_t OLD_LAYOUT_VERSION = teach::intVerOld - 1;

// Ends with its own line break, so neither place that prints it adds one.
constexpr const char* USAGE =
    "usage: teachfile check FILE\n"
    "       teachfile convert --to current|old IN OUT\n"
    "       teachfile dump [--csv] FILE\n"
    "       teachfile history DIR NAME\n"
    "       teachfile diff [--store DIR NAME] OLD NEW\n"
    "       teachfile restore DIR NAME VERSION OUT\n"
    "\n"
    "check    loads FILE as the pendant does and reports its layout and record count\n"
    "convert  writes IN to OUT in the current or the older layout\n"
    "dump     prints the display columns of every teach record (aligned, or CSV)\n"
    "history  lists the versions the pendant kept of teach file NAME, newest first, with\n"
    "         every changed field as old -> new; DIR is the pendant's working folder or\n"
    "         its teach_versions folder\n"
    "diff     prints every changed field from OLD to NEW; each is a teach file or, with\n"
    "         --store, @N for version N of NAME\n"
    "restore  writes version VERSION of NAME, byte for byte, to the file OUT\n"
    "Exit status: 0 done, 1 bad file, 2 usage error.\n";

// Returns the status so that a caller can report and leave in one statement.
int usage_error(std::ostream& err, const std::string& problem) {
    err << "teachfile: " << problem << "\n" << USAGE;
    return EXIT_USAGE;
}

// The layout is judged from the version number alone. A version equal to intVerOld is reported as
// "current layout", despite the constant's name.
std::string layout_name(const TeachCell& version) {
    const bool old = teach::version_number(version, "") < teach::intVerOld;
    return std::string(old ? "older layout" : "current layout") + " (version " + version.display_text() + ")";
}

// A cell on one line of the aligned dump: line breaks and tabs as their escapes.
std::string one_line(const std::string& text) {
    // The backslash is escaped too, so the output stays unambiguous: a real line break prints as
    // \n, while a backslash followed by the letter n in the cell prints as \\n.
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        case '\\': line += "\\\\"; break;
        default: line += c;
        }
    }
    return line;
}

// Refused before it is opened: reading a named pipe would wait for ever for a writer.
void require_teach_file(const std::string& path) { require_plain_input(QString::fromStdString(path), "teach file"); }

int check(const std::string& file, std::ostream& out) {
    require_teach_file(file);
    tempTeachData model(file);
    // Showing the table and saving the file are what the pendant does next: both must work.
    static_cast<void>(model.get_dispDataFrame());
    static_cast<void>(teach::teach_file_text(model.get_ztf().contents(), file));
    const auto& contents = model.get_ztf().contents();
    // A record whose coordinates are not all numbers loads, but the pendant refuses every
    // motion to it: each such cell is a fault of the file.
    std::size_t bad_cells = 0;
    for (std::size_t row = 0; row < model.get_dataFrame().row_count(); ++row) {
        const teach::TeachRecord record = model.get_dataFrame().record(row);
        for (const teach::BadTargetCell& bad : teach::bad_target_cells(record)) {
            out << file << ": record " << row + 1 << " \""
                << one_line(tempTeachData::_fn_PositionName(record.at(std::string(teach::LBLPositionName)),
                                                            record.at(std::string(teach::LBLArrayIndex))))
                << "\": " << bad.column << " holds " << one_line(bad.value) << ", not a number\n";
            ++bad_cells;
        }
    }
    out << file << ": " << layout_name(contents.version) << ", " << contents.teach_data.row_count()
        << " teach records, " << contents.frame_offset.row_count() << " frame offsets, "
        << contents.tool_offset.row_count() << " tool offsets: ";
    if (bad_cells > 0) {
        out << bad_cells << " coordinate cells are not numbers\n";
        return EXIT_BAD_FILE;
    }
    out << "OK\n";
    return EXIT_DONE;
}

int convert(const std::string& target_layout, const std::string& input, const std::string& output, std::ostream& out) {
    require_teach_file(input);
    require_replaceable(QString::fromStdString(output));
    KovaTeachFile file(input, output);
    file.readDataFrame();
    teach::TeachFileContents contents = file.contents();
    const bool is_old = teach::version_number(contents.version, input) < teach::intVerOld;
    const bool want_old = target_layout == "old";
    if (is_old != want_old) contents.version = want_old ? OLD_LAYOUT_VERSION : CURRENT_LAYOUT_VERSION;
    file.set_contents(std::move(contents));
    file.writeDataFrame();
    out << input << " -> " << output << ": " << layout_name(file.get_version()) << ", "
        << file.get_dfTeachData().row_count() << " teach records\n";
    return EXIT_DONE;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles each inner quote.
// So 12.5 stays as it is, while a"b becomes "a""b".
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

int dump(const std::string& file, bool csv, std::ostream& out) {
    require_teach_file(file);
    tempTeachData model(file);
    const auto& labels = tempTeachData::get_dispLabels();
    std::vector<std::vector<std::string>> lines;
    lines.emplace_back(labels.begin(), labels.end());
    for (const auto& row : model.get_dispDataFrameList()) {
        std::vector<std::string> texts;
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::string text = tempTeachData::_getDataFrameStrings(labels[column], row[column]);
            texts.push_back(csv ? text : one_line(text));
        }
        lines.push_back(std::move(texts));
    }
    if (csv) {
        for (const auto& line : lines) {
            for (std::size_t column = 0; column < line.size(); ++column) {
                out << (column ? "," : "") << csv_field(line[column]);
            }
            out << "\r\n";
        }
        return EXIT_DONE;
    }
    std::vector<std::size_t> widths(labels.size(), 0);
    for (const auto& line : lines) {
        for (std::size_t column = 0; column < line.size(); ++column) {
            widths[column] = std::max(widths[column], line[column].size());
        }
    }
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t column = 0; column < line.size(); ++column) {
            if (column) text += "  ";
            text += line[column];
            if (column + 1 < line.size()) text.append(widths[column] - line[column].size(), ' ');
        }
        out << text << "\n";
    }
    return EXIT_DONE;
}

// The version store in DIR: the pendant's working folder or the store folder itself.
teach::TeachVersions store_in(const std::string& dir) {
    // A teach_versions folder inside DIR wins; otherwise DIR itself is taken as the store, without
    // a check that it exists. Naming either the working folder or its teach_versions folder thus
    // leads to the same store, as long as the latter holds no folder of that name itself.
    const QString folder = QString::fromStdString(dir);
    const QString inside = QDir(folder).filePath(QStringLiteral("teach_versions"));
    return teach::TeachVersions(QFileInfo(inside).isDir() ? inside : folder);
}

void print_changes(const std::vector<teach::FieldChange>& changes, const std::string& indent, std::ostream& out) {
    for (const teach::FieldChange& c : changes) {
        out << indent << one_line(c.record) << "  " << c.field << ": "
            << (c.old_text.empty() ? "-" : one_line(c.old_text)) << " -> "
            << (c.new_text.empty() ? "-" : one_line(c.new_text)) << "\n";
    }
}

int history(const std::string& dir, const std::string& name, std::ostream& out) {
    const teach::TeachVersions store = store_in(dir);
    const auto versions = store.history(name);
    // Having no versions is an answer, not a failure, so the status is still 0.
    if (versions.empty()) {
        out << name << ": no versions kept in " << store.root().toStdString() << "\n";
        return EXIT_DONE;
    }
    for (const teach::TeachVersion& v : versions) {
        out << v.number << "  " << v.time << "  " << v.action << "  " << v.operator_ << "  upload "
            << teach::upload_result_text(v.upload) << "  " << v.changes.size() << " field(s)\n";
        print_changes(v.changes, "    ", out);
    }
    return EXIT_DONE;
}

// Reads "@N" with N above zero; anything else gives no value instead of an error. diff then takes
// the text as a file path, while restore rejects it.
std::optional<std::int64_t> version_number_of(const std::string& text) {
    if (text.size() < 2 || text[0] != '@') return std::nullopt;
    try {
        std::size_t used = 0;
        const long long number = std::stoll(text.substr(1), &used);
        // stoll stops quietly at the first character that is not a digit, so the whole text must
        // have been used; the 1 stands for the "@". For "@12", used is 2 and the size 3, which
        // fits; for "@12x" the size is 4, and it is refused.
        if (used + 1 != text.size() || number <= 0) return std::nullopt;
        return number;
    } catch (const std::exception&) {
        // stoll throws on text without a number and on one too large for long long. Catching both
        // here keeps them from reaching run_teachfile.
        return std::nullopt;
    }
}

QByteArray read_teach_file(const std::string& path) {
    require_teach_file(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw teach::TeachFileError("cannot read " + path + ": " + file.errorString().toStdString());
    if (file.size() > teach::MAX_TEACH_FILE_BYTES) throw teach::TeachFileError(path + " is too large for a teach file");
    return file.readAll();
}

int diff(const std::optional<std::pair<std::string, std::string>>& store_at, const std::string& old_ref,
         const std::string& new_ref, std::ostream& out) {
    // Turns either kind of reference into parsed contents, so OLD and NEW may be mixed, such as a
    // stored version against a file. Both end in the same parser, with the reference passed along
    // as the name.
    const auto contents_of = [&](const std::string& ref) {
        QByteArray bytes;
        if (const auto number = version_number_of(ref)) {
            // Raised as invalid_argument because the command line is at fault: run_teachfile then
            // prints the usage text and returns 2 instead of 1.
            if (!store_at) throw std::invalid_argument(ref + " names a version: give --store DIR NAME");
            bytes = store_in(store_at->first).content(store_at->second, *number);
        } else {
            bytes = read_teach_file(ref);
        }
        return teach::contents_of_text(std::string_view(bytes.constData(), std::size_t(bytes.size())), ref);
    };
    const auto changes = teach::teach_changes(contents_of(old_ref), contents_of(new_ref));
    if (changes.empty()) {
        out << "no field differs\n";
        return EXIT_DONE;
    }
    print_changes(changes, "", out);
    return EXIT_DONE;
}

int restore(const std::string& dir, const std::string& name, const std::string& version, const std::string& output,
            std::ostream& out) {
    const auto number = version_number_of("@" + version);
    if (!number) throw std::invalid_argument("VERSION must be a version number, not \"" + version + "\"");
    require_replaceable(QString::fromStdString(output));
    const QByteArray bytes = store_in(dir).content(name, *number);
    write_file_atomically(QString::fromStdString(output), bytes);
    out << name << " version " << *number << " -> " << output << " (" << bytes.size() << " bytes)\n";
    return EXIT_DONE;
}

}  // namespace

// Counts include the command word itself, so "check FILE" is 2. Each command requires its exact
// count, and the commands index their arguments on the strength of that.
int run_teachfile(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usage_error(err, "no command given");
    const std::string& command = arguments[0];
    if (command == "-h" || command == "--help") {
        out << USAGE;
        return EXIT_DONE;
    }
    try {
        if (command == "check") {
            if (arguments.size() != 2) return usage_error(err, "check takes one FILE");
            return check(arguments[1], out);
        }
        if (command == "convert") {
            if (arguments.size() != 5 || arguments[1] != "--to") {
                return usage_error(err, "convert takes --to current|old IN OUT");
            }
            if (arguments[2] != "current" && arguments[2] != "old") {
                return usage_error(err, "--to must be current or old, not \"" + arguments[2] + "\"");
            }
            return convert(arguments[2], arguments[3], arguments[4], out);
        }
        if (command == "dump") {
            const bool csv = arguments.size() == 3 && arguments[1] == "--csv";
            if (arguments.size() != 2 && !csv) return usage_error(err, "dump takes [--csv] FILE");
            // FILE is the last argument in both accepted forms.
            return dump(arguments.back(), csv, out);
        }
        if (command == "history") {
            if (arguments.size() != 3) return usage_error(err, "history takes DIR NAME");
            return history(arguments[1], arguments[2], out);
        }
        if (command == "diff") {
            // Without a store, an @N reference passes this point and is refused inside diff.
            if (arguments.size() == 3) return diff(std::nullopt, arguments[1], arguments[2], out);
            if (arguments.size() == 6 && arguments[1] == "--store") {
                return diff(std::make_pair(arguments[2], arguments[3]), arguments[4], arguments[5], out);
            }
            return usage_error(err, "diff takes [--store DIR NAME] OLD NEW");
        }
        if (command == "restore") {
            if (arguments.size() != 5) return usage_error(err, "restore takes DIR NAME VERSION OUT");
            return restore(arguments[1], arguments[2], arguments[3], arguments[4], out);
        }
    } catch (const std::invalid_argument& error) {
        // Has to come before the std::exception handler, which would also match this type and
        // report a bad file. It covers any invalid_argument thrown beneath a command, not only
        // those raised in this file.
        return usage_error(err, error.what());
    } catch (const KVP_Error& error) {
        err << "teachfile: " << error.what() << "\n";
        return EXIT_BAD_FILE;
    } catch (const std::exception& error) {
        err << "teachfile: " << command << " failed: " << error.what() << "\n";
        return EXIT_BAD_FILE;
    }
    // Reached only when no command matched, since every branch above returns or throws.
    return usage_error(err, "unknown command \"" + command + "\"");
}

}  // namespace pendant::teachfile
