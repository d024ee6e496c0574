/*
 * Parses one comma-separated status line into a StatusRecord. The line is split into views, the
 * field count is checked, and each field is then converted by its fixed zero-based index. The
 * numeric and alarm helpers throw StatusRecordError through bad_field, so a caller gets either a
 * complete record or an exception, not a half-filled one. The input and output bytes are stored
 * first and then decoded into named bits. The model code taken from the name later decides which
 * digital I/O word applies.
 */
#include "app/varo_record.h"

#include "common/quoted_bytes.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace pendant {
namespace {

// Returns views into the caller's buffer, which must outlive them. Empty fields are kept so that
// later indexes do not shift: "a,,b" gives three fields, and an empty line gives one empty field.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Reports the zero-based index, matching the field numbers in the header. It does not return, so
// the callers can go on as if the value were good.
[[noreturn]] void bad_field(int index, std::string_view text, const char* expected) {
    throw StatusRecordError("status record field " + std::to_string(index) + " \"" + quoted_bytes(text) + "\" is not " +
                            expected);
}

// Like the controller tools' own reading: blanks around the number and a leading "+" are fine.
std::string_view number_text(std::string_view text) {
    std::string_view t = trimmed(text);
    // from_chars does not accept a leading "+", so one is dropped. "+-5" keeps its plus and is
    // therefore refused, as is a lone "+".
    if (t.size() > 1 && t.front() == '+' && t[1] != '-') t.remove_prefix(1);
    return t;
}

double real_field(const std::vector<std::string_view>& fields, int index) {
    const std::string_view t = number_text(fields[std::size_t(index)]);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The end check refuses trailing characters: "1.5x" would otherwise be read as 1.5.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        bad_field(index, fields[std::size_t(index)], "a number");
    }
    // from_chars reads "nan" and "inf" too: a position made of them would be shown and taught.
    if (!std::isfinite(value)) bad_field(index, fields[std::size_t(index)], "a finite number");
    return value;
}

std::int64_t integer_field(const std::vector<std::string_view>& fields, int index) {
    const std::string_view t = number_text(fields[std::size_t(index)]);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // A fraction such as "1.0" stops at the point and is refused, and so is a value too large for
    // 64 bits.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        bad_field(index, fields[std::size_t(index)], "a whole number");
    }
    return value;
}

// The alarm flags are read from the field's first character only.
bool alarm_field(const std::vector<std::string_view>& fields, int index) {
    const std::string_view t = fields[std::size_t(index)];
    // The field is not trimmed, so a leading blank is an error here, unlike in the number fields.
    if (t.empty() || t.front() < '0' || t.front() > '9') bad_field(index, t, "an alarm flag digit");
    return t.front() != '0';
}

int byte_field(const std::vector<std::string_view>& fields, int index) {
    // Only the low eight bits are kept, without a range error: -1 becomes 255 and 256 becomes 0.
    return int(integer_field(fields, index) & 0xFF);
}

// Shifts the field down to bit 0 and masks it to count bits. With in_rh = 96, bits(96, 5, 2) gives
// 3, the teach position of the key switch.
int bits(int value, int first, int count) { return (value >> first) & ((1 << count) - 1); }

char bit_char(int value, int bit) { return ((value >> bit) & 1) != 0 ? '1' : '0'; }

// Reads the byte members of the record, so these must be filled in before the call.
StatusBits decode_bits(const StatusRecord& r) {
    StatusBits b;
    b.I_ID10 = bits(r.in_rl, 0, 2);
    b.I_ENABLE = bits(r.in_rh, 0, 1);
    b.I_SVON21 = bits(r.in_rh, 1, 2);
    b.I_EMS21 = bits(r.in_rh, 3, 2);
    b.I_CPU_MODE21 = bits(r.in_rh, 5, 2);
    b.I_JOG_REMOTE = bits(r.in_x2, 2, 1);
    b.I_JOG_TEACH = bits(r.in_x2, 3, 1);
    b.I_DOOR21 = bits(r.in_x2, 4, 2);
    b.I_MODE21 = bits(r.in_x2, 6, 2);
    b.O_HS_EN21 = bits(r.out_rl, 0, 2);
    b.O_SVEN = bits(r.out_rl, 2, 1);
    b.O_READY = bits(r.out_rl, 3, 1);
    b.hw_bit0 = bit_char(r.in_rl, 0);
    b.hw_bit1 = bit_char(r.in_rl, 1);
    b.hw_bit2 = bit_char(r.in_x1, 0);
    b.hw_bit3 = bit_char(r.in_x2, 0);
    return b;
}

}  // namespace

std::string model_code_of(std::string_view model_name) {
    return model_name.size() < 3 ? std::string() : std::string(model_name.substr(0, 3));
}

std::string StatusRecord::model_code() const { return model_code_of(model_name); }

std::string StatusRecord::kept_version() const {
    // Without a "-", find returns npos and the whole version is kept. The cut comes first, so dots
    // after the dash play no part.
    std::string kept(std::string_view(version).substr(0, version.find('-')));
    std::erase(kept, '.');
    return kept;
}

StatusRecord parse_status_record(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::vector<std::string_view> f = split_fields(line);
    // The helpers and the copies below index the fields without a bounds check, so this test must
    // come before them.
    if (f.size() < std::size_t(StatusRecord::kFieldCount)) {
        throw StatusRecordError("status record has " + std::to_string(f.size()) + " fields, at least " +
                                std::to_string(StatusRecord::kFieldCount) + " are needed: \"" +
                                quoted_bytes(line, 200) + "\"");
    }
    StatusRecord r;
    for (int i = 0; i < 6; ++i) r.position.pose.coords[std::size_t(i)] = real_field(f, i);
    r.position.pose.posture = integer_field(f, 6);
    r.position.pose.multi_turn = integer_field(f, 7);
    for (int i = 0; i < 6; ++i) r.position.joints[std::size_t(i)] = real_field(f, 8 + i);
    r.alarms = {alarm_field(f, 14), alarm_field(f, 15), alarm_field(f, 16)};
    // Two flags share this word: 3 means servo on and emergency stop active, 1 means servo on
    // alone.
    const std::int64_t servo_word = integer_field(f, 17);
    r.svon = int(servo_word & 1);
    r.emo = int((servo_word >> 1) & 1);
    // For example 1440 (0x5A0) gives system status 10 and error code 5, which the display shows as
    // "E05".
    const std::int64_t status_word = integer_field(f, 18);
    r.system_status = int((status_word >> 4) & 0xF);
    r.error_code = int((status_word >> 8) & 0xFF);
    r.arm_io = integer_field(f, 19);
    // The text fields are copied because the views end with the caller's line. They are not
    // trimmed, so a leading blank in the name would become part of the model code.
    r.model_name = std::string(f[20]);
    r.serial = std::string(f[21]);
    r.version = std::string(f[22]);
    r.build = std::string(f[23]);
    r.in_rl = byte_field(f, 24);
    r.in_rh = byte_field(f, 25);
    r.in_x1 = byte_field(f, 26);
    r.in_x2 = byte_field(f, 27);
    r.out_rl = byte_field(f, 28);
    // Must follow the five byte fields above: decoded earlier, the bits would all come from zeros.
    r.bits = decode_bits(r);
    r.digital_io = integer_field(f, 29);
    r.teach_mode_file = std::string(f[30]);
    // Both external words are parsed for every model, so a malformed one rejects the record even
    // where the value is not used.
    r.external_in = integer_field(f, 31);
    r.external_out = integer_field(f, 32);
    return r;
}

std::int64_t matchDIOShmAddr(std::string_view model_name, std::int64_t normal, std::int64_t /*external_input*/,
                             std::int64_t external_output) {
    // The comparison is exact and case-sensitive. A name shorter than three characters has an
    // empty code and so gets the normal word.
    return model_code_of(model_name) == "TQW" ? external_output : normal;
}

}  // namespace pendant
