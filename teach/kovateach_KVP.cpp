#include "teach/kovateach_KVP.h"

#include "common/atomic_file.h"
#include "teach/teach_labels.h"

#include <QFile>

#include <algorithm>

namespace pendant::teach {
namespace {

std::string read_teach_file_text(const std::string& path) {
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
    // Read straight into the text that is parsed: a teach file can be megabytes, and every
    // extra copy of it costs time on the pendant. One byte more than the limit shows whether
    // the file grew past it since its size was taken.
    std::string content(static_cast<std::size_t>(std::max<qint64>(size, 0)) + 1, '\0');
    qint64 total = 0;
    for (;;) {
        if (static_cast<std::size_t>(total) == content.size()) content.resize(content.size() * 2);
        const qint64 got = file.read(content.data() + total, static_cast<qint64>(content.size()) - total);
        if (got < 0) {
            throw TeachFileError("cannot read teach file " + path + ": " + file.errorString().toStdString());
        }
        if (got == 0) break;
        total += got;
        if (total > MAX_TEACH_FILE_BYTES) {
            throw TeachFileError("teach file " + path + " is larger than the " + std::to_string(MAX_TEACH_FILE_BYTES) +
                                 " bytes a teach file may have");
        }
    }
    content.resize(static_cast<std::size_t>(total));
    return content;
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
    const std::string text = read_teach_file_text(input_);
    document_ = parse_teach_json(text, "teach file " + input_);
    return document_;
}

void KovaTeachFile::writeDict() const { save_text(output_, document_text(document_, output_)); }

rapidjson::Value* KovaTeachFile::get_dictPosRec(std::string_view name, std::int64_t array) {
    if (!document_.IsObject()) return nullptr;
    const auto records = document_.FindMember(rapidjson::StringRef(LBL_TEACH_DATA.data(), LBL_TEACH_DATA.size()));
    if (records == document_.MemberEnd() || !records->value.IsArray()) return nullptr;
    for (auto& record : records->value.GetArray()) {
        if (!record.IsObject()) continue;
        const auto record_name = record.FindMember(rapidjson::StringRef(LBLPositionName.data(), LBLPositionName.size()));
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

void KovaTeachFile::writeDataFrame() const { save_text(output_, teach_file_text(contents_, output_)); }

}  // namespace pendant::teach
