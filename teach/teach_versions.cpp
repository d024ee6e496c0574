/*
 * Stores earlier contents of teach files on disk, one folder per program, each version a content
 * file and a JSON description sharing one number. A keep picks the next number, prunes to make
 * room, stores the content, writes the description and prunes again; set_outcome() later rewrites
 * the description with the changes and the upload result. The folder is the only record of what is
 * kept: lookups go back to the files, and a version counts only if both files agree. The known
 * controller copy sits in the same folder under a fixed name that pruning spares.
 */
#include "teach/teach_versions.h"

#include "common/atomic_file.h"
#include "teach/kovateach_KVP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace pendant::teach {
namespace {

constexpr const char* kControllerCopy = "controller.teach";
// A description above this size makes read_all() throw, which read_version() treats as damage, so
// that version is no longer listed.
constexpr std::int64_t kMaxDescriptionBytes = 16 * 1024 * 1024;

// Zero padding keeps name order equal to number order, which history() relies on for its sorting:
// 42 becomes 00000042.
QString stem(std::int64_t number) { return QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')); }
QString content_name(std::int64_t number) { return stem(number) + QStringLiteral(".teach"); }
QString description_name(std::int64_t number) { return stem(number) + QStringLiteral(".json"); }

// Group 1 is the number, group 2 tells content from description. The anchors matter: prune()
// deletes what does not match, apart from the controller copy.
const QRegularExpression& entry_pattern() {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{8})\\.(teach|json)$"));
    return pattern;
}

// One table serves both directions, so a text written into a description can be read back.
// Changing a text here makes stored descriptions with the old text unreadable, and their versions
// drop out of the history.
const std::map<UploadResult, std::string>& result_texts() {
    static const std::map<UploadResult, std::string> texts = {{UploadResult::Pending, "pending"},
                                                              {UploadResult::Sent, "sent"},
                                                              {UploadResult::Failed, "failed"},
                                                              {UploadResult::NotSaved, "not saved"},
                                                              {UploadResult::LocalOnly, "not sent"}};
    return texts;
}

// Unknown text gives nothing rather than a default, and description_of() then rejects the whole
// description.
std::optional<UploadResult> result_of_text(const std::string& text) {
    for (const auto& [result, name] : result_texts()) {
        if (name == text) return result;
    }
    return std::nullopt;
}

// Each change is stored as four strings told apart only by position: record, field, old text, new
// text. description_of() reads them in the same order, so both must change together.
QByteArray description_json(const TeachVersion& info) {
    QJsonArray changes;
    for (const FieldChange& c : info.changes) {
        changes.append(QJsonArray{QString::fromStdString(c.record), QString::fromStdString(c.field),
                                  QString::fromStdString(c.old_text), QString::fromStdString(c.new_text)});
    }
    // JSON numbers are doubles here, exact for whole numbers up to 2^53.
    const QJsonObject object{{QStringLiteral("number"), static_cast<double>(info.number)},
                             {QStringLiteral("time"), QString::fromStdString(info.time)},
                             {QStringLiteral("operator"), QString::fromStdString(info.operator_)},
                             {QStringLiteral("action"), QString::fromStdString(info.action)},
                             {QStringLiteral("upload"), QString::fromStdString(upload_result_text(info.upload))},
                             {QStringLiteral("size"), static_cast<double>(info.size)},
                             {QStringLiteral("changes"), changes}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<TeachVersion> description_of(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    TeachVersion info;
    // A missing or non-numeric value becomes -1, which the check below refuses. Missing time,
    // operator or action merely become empty strings and are accepted.
    info.number = static_cast<std::int64_t>(o.value(QStringLiteral("number")).toDouble(-1));
    info.time = o.value(QStringLiteral("time")).toString().toStdString();
    info.operator_ = o.value(QStringLiteral("operator")).toString().toStdString();
    info.action = o.value(QStringLiteral("action")).toString().toStdString();
    info.size = static_cast<std::int64_t>(o.value(QStringLiteral("size")).toDouble(-1));
    const auto upload = result_of_text(o.value(QStringLiteral("upload")).toString().toStdString());
    // Numbers start at 1, while size 0 is valid because an empty file can be kept.
    if (info.number <= 0 || info.size < 0 || !upload) return std::nullopt;
    info.upload = *upload;
    for (const auto& entry : o.value(QStringLiteral("changes")).toArray()) {
        const QJsonArray c = entry.toArray();
        // One malformed change rejects the entire description instead of listing a version with
        // part of its changes.
        if (c.size() != 4) return std::nullopt;
        info.changes.push_back({c[0].toString().toStdString(), c[1].toString().toStdString(),
                                c[2].toString().toStdString(), c[3].toString().toStdString()});
    }
    return info;
}

QByteArray read_all(const QString& path, std::int64_t limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TeachVersionError("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    // Checked before reading, so an oversized file is never loaded into memory. A file of exactly
    // `limit` bytes is still accepted.
    if (file.size() > limit) throw TeachVersionError(path.toStdString() + " is larger than expected");
    return file.readAll();
}

// Links `from` as `to` (a new name of the same unchanging content); false where the file
// system has no links.
bool link_file(const QString& from, const QString& to) {
    // link() refuses a name that already exists, so a leftover target has to go first.
    QFile::remove(to);
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A version's description when it and its content are whole; a description that does not
// match its content (another number, another size) is damage, not a version.
std::optional<TeachVersion> read_version(const QDir& dir, std::int64_t number) {
    const QString description = dir.filePath(description_name(number));
    const QFileInfo content(dir.filePath(content_name(number)));
    if (!QFileInfo::exists(description) || !content.isFile()) return std::nullopt;
    try {
        auto info = description_of(read_all(description, kMaxDescriptionBytes));
        // The number check catches a description sitting under another version's name. The size
        // check catches cut or replaced content: 1200 bytes described but 1180 on disk gives no
        // version.
        if (!info || info->number != number || info->size != content.size()) return std::nullopt;
        return info;
    } catch (const TeachVersionError&) {
        // An unreadable description counts as damage too, so one bad entry does not stop history()
        // from listing the rest.
        return std::nullopt;
    }
}

// Falls back to a full copy whenever linking fails, whatever the cause. If `from` itself is
// missing, read_all() throws and the caller reports it. The size limit applies to the copy only,
// not to the link.
void keep_file_as(const QString& from, const QString& to) {
    if (link_file(from, to)) return;
    write_file_atomically(to, read_all(from, MAX_TEACH_FILE_BYTES));
}

}  // namespace

// at() throws for a value without a row in the table, so a new UploadResult needs its text there
// as well.
std::string upload_result_text(UploadResult result) { return result_texts().at(result); }

// An out-of-range count is pulled to the nearest bound, so 0 becomes 1; the byte bound is taken as
// given. Nothing on disk is touched yet.
TeachVersions::TeachVersions(QString root, int max_versions, std::int64_t max_bytes)
    : root_(std::move(root)),
      max_versions_(std::clamp(max_versions, kMinVersions, kMaxVersions)),
      max_bytes_(max_bytes) {}

// The name becomes one path component below the root, hence no separators and no "." or "..". The
// 255 limit counts bytes, not characters.
bool TeachVersions::is_safe_program(const std::string& program) {
    if (program.empty() || program == "." || program == ".." || program.size() > 255) return false;
    // The cast keeps UTF-8 bytes from 0x80 up out of the control character range; as signed chars
    // they would be negative and compare below 0x20.
    return std::none_of(program.begin(), program.end(),
                        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

// Program names turn into paths here, so lookups such as version() and history() also throw on a
// refused name instead of returning nothing.
QString TeachVersions::folder(const std::string& program) const {
    if (!is_safe_program(program)) throw TeachVersionError("\"" + program + "\" is not a teach file name");
    return QDir(root_).filePath(QString::fromStdString(program));
}

// Used by the methods that store something; lookups use folder(), so asking about an unknown
// program creates no folder. An existing folder is fine.
QString TeachVersions::make_folder(const std::string& program) const {
    const QString path = folder(program);
    if (!QDir().mkpath(path)) throw TeachVersionError("cannot create the version folder " + path.toStdString());
    return path;
}

// Counts contents and descriptions alike, even without their partner: 00000003.json and
// 00000007.teach give 8. An empty folder gives 1, and gaps left by pruning are not refilled.
std::int64_t TeachVersions::next_number(const QString& path) const {
    std::int64_t last = 0;
    for (const QString& name : QDir(path).entryList(QDir::Files)) {
        const auto match = entry_pattern().match(name);
        if (match.hasMatch()) last = std::max<std::int64_t>(last, match.captured(1).toLongLong());
    }
    return last + 1;
}

// The number and size in `info` are overwritten here and in add(); the caller supplies the rest.
std::int64_t TeachVersions::keep_file(const std::string& program, const QString& current_file, TeachVersion info) {
    const QString path = make_folder(program);
    // Numbered before the room is made: a number a damaged entry had is never given again.
    const std::int64_t number = next_number(path);
    make_room(path);
    try {
        keep_file_as(current_file, QDir(path).filePath(content_name(number)));
    } catch (const std::exception& e) {
        throw TeachVersionError(std::string("cannot keep the previous teach file: ") + e.what());
    }
    // Measured on the kept file, because read_version() later compares this value with that same
    // file.
    info.size = QFileInfo(QDir(path).filePath(content_name(number))).size();
    return add(program, path, number, std::move(info));
}

std::int64_t TeachVersions::keep_content(const std::string& program, const QByteArray& content, TeachVersion info) {
    const QString path = make_folder(program);
    // Numbered before the room is made: a number a damaged entry had is never given again.
    const std::int64_t number = next_number(path);
    make_room(path);
    try {
        write_file_atomically(QDir(path).filePath(content_name(number)), content);
    } catch (const std::exception& e) {
        throw TeachVersionError(std::string("cannot keep the previous teach file: ") + e.what());
    }
    info.size = content.size();
    return add(program, path, number, std::move(info));
}

std::int64_t TeachVersions::add(const std::string& /*program*/, const QString& path, std::int64_t number,
                                TeachVersion info) {
    // If the description cannot be written, the content stays behind alone; it is not listed, and
    // the next keep removes it.
    info.number = number;
    // The content exists in full before its description: a version is never listed without it.
    write_description(path, info);
    // make_room() has already limited the count, so this mainly enforces the byte bound, which the
    // new content may have exceeded. With a maximum of one version it also removes the previous
    // one, which make_room() had to spare.
    prune(path, max_versions_);
    return number;
}

void TeachVersions::write_description(const QString& path, const TeachVersion& info) const {
    try {
        write_file_atomically(QDir(path).filePath(description_name(info.number)), description_json(info));
    } catch (const std::exception& e) {
        throw TeachVersionError(std::string("cannot describe a kept teach file: ") + e.what());
    }
}

// Starts from the description on disk, so time, operator, action and size survive and only the
// changes and upload result are replaced. Throws if the version has been pruned or damaged
// meanwhile.
void TeachVersions::set_outcome(const std::string& program, std::int64_t number, std::vector<FieldChange> changes,
                                UploadResult upload) {
    auto info = version(program, number);
    if (!info) throw TeachVersionError("version " + std::to_string(number) + " of " + program + " is not kept");
    info->changes = std::move(changes);
    info->upload = upload;
    write_description(folder(program), *info);
    // Called only after the write succeeded, so the follower never hears of an outcome that is not
    // on disk.
    if (follower_) follower_(program, *info);
}

std::optional<TeachVersion> TeachVersions::version(const std::string& program, std::int64_t number) const {
    return read_version(QDir(folder(program)), number);
}

std::vector<TeachVersion> TeachVersions::history(const std::string& program) const {
    std::vector<TeachVersion> versions;
    const QDir dir(folder(program));
    if (!dir.exists()) return versions;
    // The wildcard is looser than entry_pattern(), so names are matched again below before a
    // number is taken from them.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name | QDir::Reversed)) {
        const auto match = entry_pattern().match(name);
        if (!match.hasMatch()) continue;
        if (auto info = version(program, match.captured(1).toLongLong())) versions.push_back(std::move(*info));
    }
    return versions;
}

// Only builds the path; it does not check that the version exists or is whole.
QString TeachVersions::content_path(const std::string& program, std::int64_t number) const {
    return QDir(folder(program)).filePath(content_name(number));
}

QByteArray TeachVersions::content(const std::string& program, std::int64_t number) const {
    const auto info = version(program, number);
    if (!info) throw TeachVersionError("version " + std::to_string(number) + " of " + program + " is not kept");
    QByteArray bytes = read_all(content_path(program, number), MAX_TEACH_FILE_BYTES);
    // The file is measured once by version() and read afterwards, so the bytes really read are
    // compared again.
    if (bytes.size() != info->size) {
        throw TeachVersionError("version " + std::to_string(number) + " of " + program + " is damaged");
    }
    return bytes;
}

void TeachVersions::set_controller_copy_file(const std::string& program, const QString& file) {
    const QString path = make_folder(program);
    // Linked or written under a new name first, then renamed: the known copy is replaced whole.
    const QString fresh = QDir(path).filePath(QStringLiteral("controller.new"));
    try {
        keep_file_as(file, fresh);
    } catch (const std::exception& e) {
        throw TeachVersionError(std::string("cannot keep the controller's copy: ") + e.what());
    }
    // rename() replaces an existing target in one step, whereas QFile::rename() refuses to
    // overwrite.
    if (::rename(QFile::encodeName(fresh).constData(),
                 QFile::encodeName(QDir(path).filePath(QLatin1String(kControllerCopy))).constData()) != 0) {
        throw TeachVersionError("cannot keep the controller's copy: " + std::string(std::strerror(errno)));
    }
}

void TeachVersions::set_controller_copy(const std::string& program, const QByteArray& content) {
    const QString path = make_folder(program);
    try {
        write_file_atomically(QDir(path).filePath(QLatin1String(kControllerCopy)), content);
    } catch (const std::exception& e) {
        throw TeachVersionError(std::string("cannot keep the controller's copy: ") + e.what());
    }
}

// An unreadable or oversized copy looks the same to the caller as no copy at all. A refused
// program name still throws, since folder() runs outside the try.
std::optional<QByteArray> TeachVersions::controller_copy(const std::string& program) const {
    const QString path = QDir(folder(program)).filePath(QLatin1String(kControllerCopy));
    if (!QFileInfo::exists(path)) return std::nullopt;
    try {
        return read_all(path, MAX_TEACH_FILE_BYTES);
    } catch (const TeachVersionError&) {
        return std::nullopt;
    }
}

// With 100 versions allowed, this leaves at most 99. With one allowed, that one stays until its
// successor is complete.
void TeachVersions::make_room(const QString& path) const {
    // Room is made before the new version is written: a keep cut off before its own prune
    // (once or many times in a row) never leaves more versions than the bound.
    prune(path, std::max(1, max_versions_ - 1));
}

void TeachVersions::prune(const QString& path, int limit) const {
    QDir dir(path);
    std::map<std::int64_t, std::pair<bool, bool>> entries;  // number -> (content, description)
    // Hidden files are included so that leftovers with a leading dot are found too.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const auto match = entry_pattern().match(name);
        if (!match.hasMatch()) {
            // Leftovers of a write cut short; the known controller copy stays.
            if (name != QLatin1String(kControllerCopy)) dir.remove(name);
            continue;
        }
        auto& entry = entries[match.captured(1).toLongLong()];
        (match.captured(2) == QLatin1String("teach") ? entry.first : entry.second) = true;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;  // number, bytes; oldest first
    std::int64_t bytes = 0;
    for (const auto& [number, entry] : entries) {
        // Half a pair cannot be used, so both names are removed; the one that does not exist is
        // simply not found.
        if (!entry.first || !entry.second) {
            dir.remove(description_name(number));
            dir.remove(content_name(number));
            continue;
        }
        const std::int64_t size = QFileInfo(dir.filePath(content_name(number))).size();
        kept.emplace_back(number, size);
        bytes += size;
    }
    std::size_t count = kept.size();
    // Oldest first, until both bounds hold. With limit 2, a byte bound of 150 and versions 1, 2
    // and 3 of 100 bytes each, 1 goes for the count (200 bytes left) and 2 for the bytes.
    for (const auto& [number, size] : kept) {
        // The newest version stays even when it alone exceeds the byte bound.
        if (count <= 1) break;
        if (count <= static_cast<std::size_t>(limit) && bytes <= max_bytes_) break;
        // The description goes first: a cut here leaves a content file that the next keep removes.
        dir.remove(description_name(number));
        dir.remove(content_name(number));
        bytes -= size;
        --count;
    }
}

}  // namespace pendant::teach
