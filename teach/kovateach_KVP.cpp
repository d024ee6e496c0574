#include "teach/kovateach_KVP.h"

#include "common/atomic_file.h"
#include "teach/python_json_writer.h"
#include "teach/teach_labels.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace pendant::teach {
namespace {

// A teach file's bytes followed by a NUL, ready to be parsed in place.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    [[nodiscard]] std::string_view view() const { return {bytes.get(), size}; }
};

FileText read_teach_file_text(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw TeachFileError("cannot read teach file " + path + ": " + file.errorString().toStdString());
    }
    const qint64 size = file.size();
    if (size > MAX_TEACH_FILE_BYTES) {
        throw TeachFileError("teach file " + path + " is " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(MAX_TEACH_FILE_BYTES) +
                             " bytes a teach file may have; it is not a teach file or it is damaged");
    }
    // Read straight into the buffer that is parsed: a teach file can be megabytes, and every
    // copy or zero-fill of it costs time on the pendant. One byte more than the limit shows
    // whether the file grew past it since its size was taken.
    const qint64 capacity = MAX_TEACH_FILE_BYTES + 1;
    std::size_t room = static_cast<std::size_t>(std::clamp<qint64>(size + 1, 1, capacity));
    FileText text{std::make_unique_for_overwrite<char[]>(room + 1), 0};
    for (;;) {
        if (text.size == room) {
            // The file grew while it was read.
            const std::size_t larger = std::min(room * 2, static_cast<std::size_t>(capacity));
            auto bytes = std::make_unique_for_overwrite<char[]>(larger + 1);
            std::memcpy(bytes.get(), text.bytes.get(), text.size);
            text.bytes = std::move(bytes);
            room = larger;
        }
        const qint64 got = file.read(text.bytes.get() + text.size, static_cast<qint64>(room - text.size));
        if (got < 0) {
            throw TeachFileError("cannot read teach file " + path + ": " + file.errorString().toStdString());
        }
        if (got == 0) break;
        text.size += static_cast<std::size_t>(got);
        if (text.size > static_cast<std::size_t>(MAX_TEACH_FILE_BYTES)) {
            throw TeachFileError("teach file " + path + " is larger than the " + std::to_string(MAX_TEACH_FILE_BYTES) +
                                 " bytes a teach file may have");
        }
    }
    text.bytes[text.size] = '\0';
    return text;
}

// The text goes to the file as it is made, so a save never holds a second copy of a large
// file in memory; the old file stays until the whole text is on disk.
void save_teach_file(const TeachFileContents& contents, const std::string& path) {
    try {
        AtomicFileWriter file(QString::fromStdString(path));
        // Pieces small enough to stay in the cache while they are made and written.
        constexpr std::size_t PIECE_BYTES = 256 * 1024;
        std::string piece;
        PythonJsonWriter writer(
            piece, [&](std::string_view text) { file.write(text.data(), text.size()); }, PIECE_BYTES);
        write_teach_file_text(writer, contents, path);
        writer.finish();
        file.commit();
    } catch (const FileWriteError& error) {
        throw TeachWriteError(error.what());
    }
}

void save_text(const std::string& path, const std::string& text) {
    try {
        // The text outlives the call, so Qt may use it where it is instead of copying it.
        write_file_atomically(QString::fromStdString(path),
                              QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const FileWriteError& error) {
        throw TeachWriteError(error.what());
    }
}

double number_field(const rapidjson::Value& record, std::string_view key) {
    if (!record.IsObject()) throw TeachFileError("a teach record is not a JSON object");
    const auto found = record.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (found == record.MemberEnd()) throw TeachFileError("the teach record lacks \"" + std::string(key) + "\"");
    if (!found->value.IsNumber()) {
        throw TeachFileError("the teach record's \"" + std::string(key) + "\" is " +
                             TeachCell::from_json(found->value).describe() + ", not a number");
    }
    return found->value.GetDouble();
}

}  // namespace

KovaTeachFile::KovaTeachFile(std::string input_file, std::optional<std::string> output_file)
    : input_(std::move(input_file)), output_(output_file ? std::move(*output_file) : input_) {}

rapidjson::Document& KovaTeachFile::readDict() {
    FileText text = read_teach_file_text(input_);
    rapidjson::Document document;
    if (!parse_teach_json_in_place(text.bytes.get(), text.size, document)) {
        // Parsing in place may have changed the text. The careful parse of a fresh copy either
        // says what is wrong and where or reads what the quick one cannot (a number beyond
        // the double range, a lone high surrogate escape); its document holds its own strings.
        document_ = parse_teach_json(read_teach_file_text(input_).view(), "teach file " + input_);
        text_.reset();
        return document_;
    }
    document_ = std::move(document);
    text_ = std::move(text.bytes);
    return document_;
}

void KovaTeachFile::writeDict() const { save_text(output_, document_text(document_, output_)); }

rapidjson::Value* KovaTeachFile::get_dictPosRec(std::string_view name, std::int64_t array) {
    if (!document_.IsObject()) return nullptr;
    const auto records = document_.FindMember(rapidjson::StringRef(LBL_TEACH_DATA.data(), LBL_TEACH_DATA.size()));
    if (records == document_.MemberEnd() || !records->value.IsArray()) return nullptr;
    for (auto& record : records->value.GetArray()) {
        if (!record.IsObject()) continue;
        const auto record_name =
            record.FindMember(rapidjson::StringRef(LBLPositionName.data(), LBLPositionName.size()));
        const auto record_array = record.FindMember(rapidjson::StringRef(LBLArrayIndex.data(), LBLArrayIndex.size()));
        if (record_name == record.MemberEnd() || record_array == record.MemberEnd()) continue;
        if (!record_name->value.IsString() || !record_array->value.IsNumber()) continue;
        if (std::string_view(record_name->value.GetString(), record_name->value.GetStringLength()) == name &&
            record_array->value.GetDouble() == static_cast<double>(array)) {
            return &record;
        }
    }
    return nullptr;
}

Position KovaTeachFile::getPosition(const rapidjson::Value& record) {
    Position position;
    for (std::size_t i = 0; i < 6; ++i) position.pos[i] = number_field(record, POSITION_LABELS[i]);
    position.pos[7] = number_field(record, LBLPosPosture);
    position.pos[8] = number_field(record, LBLPosMulti);
    return position;
}

Joint KovaTeachFile::getJoint(const rapidjson::Value& record) {
    Joint joint;
    for (std::size_t i = 0; i < 6; ++i) joint.jnt[i] = number_field(record, JOINT_LABELS[i]);
    return joint;
}

const TeachFileContents& KovaTeachFile::readDataFrame() {
    readDict();
    contents_ = contents_from_document(document_, "teach file " + input_);
    return contents_;
}

void KovaTeachFile::writeDataFrame() const { save_teach_file(contents_, output_); }

}  // namespace pendant::teach
