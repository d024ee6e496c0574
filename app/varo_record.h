// The status record: the one comma-separated line the controller's status script prints each
// poll, parsed into typed fields with the bit fields of its input and output bytes. Pure code.
#pragma once

#include "teach/temp_teach_data.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendant {

// A line that is not a status record; the text says which field is wrong and why.
class StatusRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controller's alarm indications (fields 14-16): true while raised.
struct AlarmFlags {
    bool singular = false;
    bool speed_limit = false;
    bool angle_limit = false;
    bool operator==(const AlarmFlags&) const = default;
};

// The input and output bytes of fields 24-28 decoded into their named bit fields.
struct StatusBits {
    int I_ID10 = 0;        // IN_RL bits 0-1
    int I_ENABLE = 0;      // IN_RH bit 0
    int I_SVON21 = 0;      // IN_RH bits 1-2
    int I_EMS21 = 0;       // IN_RH bits 3-4
    int I_CPU_MODE21 = 0;  // IN_RH bits 5-6: key switch, 0 automatic, 3 teach
    int I_JOG_REMOTE = 0;  // IN_X2 bit 2
    int I_JOG_TEACH = 0;   // IN_X2 bit 3
    int I_DOOR21 = 0;      // IN_X2 bits 4-5
    int I_MODE21 = 0;      // IN_X2 bits 6-7
    int O_HS_EN21 = 0;     // OUT_RL bits 0-1
    int O_SVEN = 0;        // OUT_RL bit 2
    int O_READY = 0;       // OUT_RL bit 3
    // Hardware version bits 0-3 as '0'/'1': IN_RL bits 0 and 1, IN_X1 bit 0, IN_X2 bit 0.
    char hw_bit0 = '0', hw_bit1 = '0', hw_bit2 = '0', hw_bit3 = '0';
};

struct StatusRecord {
    static constexpr int kFieldCount = 33;

    teach::RobotPosition position;                               // fields 0-13
    AlarmFlags alarms;                                           // fields 14-16
    int svon = 0;                                                // field 17 bit 0
    int emo = 0;                                                 // field 17 bit 1
    int system_status = 0;                                       // field 18 bits 4-7
    int error_code = 0;                                          // field 18 bits 8-15
    std::int64_t arm_io = 0;                                     // field 19 (AIO_Arr)
    std::string model_name;                                      // field 20
    std::string serial;                                          // field 21
    std::string version;                                         // field 22 as sent
    std::string build;                                           // field 23
    int in_rl = 0, in_rh = 0, in_x1 = 0, in_x2 = 0, out_rl = 0;  // fields 24-28, 8 bits each
    StatusBits bits;
    std::int64_t digital_io = 0;    // field 29
    std::string teach_mode_file;    // field 30 (TEACHMODEFILE)
    std::int64_t external_in = 0;   // field 31, TQW only
    std::int64_t external_out = 0;  // field 32, TQW only, may be negative

    // The first three characters of the model name ("" while shorter).
    [[nodiscard]] std::string model_code() const;
    // Field 22 up to its first "-", with every "." removed ("V1.5.3-sim" gives "V153").
    [[nodiscard]] std::string kept_version() const;
};

// Parses one status record. Throws StatusRecordError for fewer than 33 fields or a field that
// does not hold the number its place needs, a coordinate or joint that is not a finite number
// among them (fields after the 33rd are ignored).
[[nodiscard]] StatusRecord parse_status_record(std::string_view line);

// The digital I/O word for the model: the external output word for a TQW, else field 29.
[[nodiscard]] std::int64_t matchDIOShmAddr(std::string_view model_name, std::int64_t normal,
                                           std::int64_t external_input, std::int64_t external_output);

// The model code of a model name: its first three characters, "" while shorter.
[[nodiscard]] std::string model_code_of(std::string_view model_name);

}  // namespace pendant
