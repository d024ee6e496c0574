// The status record: all 33 fields with their bit fields, the display formats, the 7-segment
// and controller status texts, the program list, and lines that are not status records.
#include "link/err.h"
#include "app/varo_display.h"
#include "app/varo_record.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace pendant {
namespace {

// A record as the controller's status script prints it; `fields` replaces single fields.
std::string record_line(const std::map<int, std::string>& fields = {}) {
    // Indexes here are the field numbers the tests use: 0-5 the pose, 6 posture, 7 multi-turn,
    // 8-13 the joints, 14-16 alarms, 17 servo, 18 status, 20-23 identity, 24-28 the I/O words, 29
    // digital I/O, 30-32 teach file and external I/O. Moving a value shifts every test that
    // replaces a field by number.
    std::vector<std::string> f = {"558.7012",   "-0.5",       "717.9",    "180", "-5.25", "179.9999", "5",
                                  "65809",      "0",          "10",       "95",  "0",     "75.0004",  "-0.0001",
                                  "0",          "1",          "0",        "1",   "1344",  "196609",   "HXK0605P",
                                  "SIM-000001", "V1.5.3-sim", "20240501", "3",   "104",   "1",        "201",
                                  "13",         "2147549184", "",         "7",   "-2"};
    // The key is used as an index without a check, so it must be 0 to 32; a negative key would
    // turn into a huge index.
    for (const auto& [index, text] : fields) f[std::size_t(index)] = text;
    std::string line;
    // The comma goes in front of each field but the first, so the empty field 30 still counts and
    // the line has 33 fields. A replacement that itself holds commas adds fields, which the
    // lenient test uses to get 35.
    for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    return line;
}

TEST(StatusRecord, ParsesEveryFieldAndBitField) {
    const StatusRecord r = parse_status_record(record_line() + "\n");
    EXPECT_DOUBLE_EQ(r.position.pose.coords[0], 558.7012);
    EXPECT_DOUBLE_EQ(r.position.pose.coords[4], -5.25);
    EXPECT_EQ(r.position.pose.posture, 5);
    EXPECT_EQ(r.position.pose.multi_turn, 65809);
    EXPECT_DOUBLE_EQ(r.position.joints[2], 95.0);
    EXPECT_DOUBLE_EQ(r.position.joints[5], -0.0001);
    // Fields 14, 15 and 16 fill the three flags in that order; the record sets the middle one.
    EXPECT_EQ(r.alarms, (AlarmFlags{false, true, false}));
    EXPECT_EQ(r.svon, 1);
    EXPECT_EQ(r.emo, 0);
    // 1344 = 0x540: status 4 in bits 4-7, code 5 in bits 8-15.
    EXPECT_EQ(r.system_status, 4);
    EXPECT_EQ(r.error_code, 5);
    EXPECT_EQ(r.arm_io, 196609);
    EXPECT_EQ(r.model_name, "HXK0605P");
    EXPECT_EQ(r.model_code(), "HXK");
    EXPECT_EQ(r.serial, "SIM-000001");
    // The kept version drops the part from "-" on and then the dots: "V1.5.3-sim" becomes "V153".
    EXPECT_EQ(r.kept_version(), "V153");
    EXPECT_EQ(r.build, "20240501");
    // 2147549184 is 0x80010000, beyond a signed 32-bit integer, so a field parsed or stored as one
    // would lose the top bit.
    EXPECT_EQ(r.digital_io, 2147549184);
    EXPECT_EQ(r.teach_mode_file, "");
    EXPECT_EQ(r.external_in, 7);
    EXPECT_EQ(r.external_out, -2);

    // IN_RL 3 = 0b11, IN_RH 104 = 0b1101000, IN_X1 1, IN_X2 201 = 0b11001001, OUT_RL 13 = 0b1101.
    const StatusBits& b = r.bits;
    EXPECT_EQ(b.I_ID10, 3);
    EXPECT_EQ(b.I_ENABLE, 0);
    EXPECT_EQ(b.I_SVON21, 0);
    EXPECT_EQ(b.I_EMS21, 1);
    EXPECT_EQ(b.I_CPU_MODE21, 3);
    EXPECT_EQ(b.I_JOG_REMOTE, 0);
    EXPECT_EQ(b.I_JOG_TEACH, 1);
    EXPECT_EQ(b.I_DOOR21, 0);
    EXPECT_EQ(b.I_MODE21, 3);
    EXPECT_EQ(b.O_HS_EN21, 1);
    EXPECT_EQ(b.O_SVEN, 1);
    EXPECT_EQ(b.O_READY, 1);
    // The hardware bits are characters, '0' or '1', gathered from three words. The next test shows
    // the pairs: IN_RL 1 with IN_X2 1 gives bits 0 and 3, IN_RL 2 with IN_X1 1 gives bits 1 and 2;
    // here IN_RL 3, IN_X1 1 and IN_X2 201 give all four.
    EXPECT_EQ(std::string({b.hw_bit0, b.hw_bit1, b.hw_bit2, b.hw_bit3}), "1111");
}

TEST(StatusRecord, ServoEmergencyStatusAndHardwareBitsFromTheirWords) {
    struct Case {
        std::string servo, status, in_rl, in_x1, in_x2;
        int svon, emo, system_status, error_code;
        std::string hw;  // bit3 bit2 bit1 bit0 as HWVersion shows them
    };
    // Servo field: bit 0 is servo on, bit 1 the emergency stop, so "3" is both. Status field: 176
    // = 0xB0 is status 11 with code 0, and 2720 = 0xAA0 is status 10 with code 10.
    const std::vector<Case> cases = {
        {"2", "176", "0", "0", "0", 0, 1, 11, 0, "0000"},      // emergency bit alone; status 11
        {"3", "65535", "1", "0", "1", 1, 1, 15, 255, "1001"},  // bits 0-3 of field 18 are not read
        {"0", "2720", "2", "1", "0", 0, 0, 10, 10, "0110"},
    };
    for (const Case& c : cases) {
        const StatusRecord rec = parse_status_record(
            record_line({{17, c.servo}, {18, c.status}, {24, c.in_rl}, {26, c.in_x1}, {27, c.in_x2}}));
        EXPECT_EQ(rec.svon, c.svon) << c.servo;
        EXPECT_EQ(rec.emo, c.emo) << c.servo;
        EXPECT_EQ(rec.system_status, c.system_status) << c.status;
        EXPECT_EQ(rec.error_code, c.error_code) << c.status;
        EXPECT_EQ(std::string({rec.bits.hw_bit3, rec.bits.hw_bit2, rec.bits.hw_bit1, rec.bits.hw_bit0}), c.hw);
    }
}

TEST(StatusRecord, MalformedLinesAreRefusedWithTheFieldNamed) {
    // `says` is a part the message must contain, not the whole message, so the wording around it
    // may change but the field number or field count may not.
    struct Case {
        std::string line;
        std::string says;
    };
    // Even an empty line counts as one field. Whole-number fields take decimal digits only, so
    // "1.5" and "0x10" are refused; twenty nines overflow 64 bits, and "1e999" overflows a double
    // to infinity, which is refused like a written "inf".
    const std::vector<Case> cases = {
        {"", "1 fields"},
        {"1,2,3", "3 fields"},
        {record_line().substr(0, record_line().rfind(',')), "32 fields"},
        {record_line({{0, "abc"}}), "field 0 \"abc\" is not a number"},
        {record_line({{3, ""}}), "field 3"},
        {record_line({{6, "1.5"}}), "field 6"},
        {record_line({{7, "0x10"}}), "field 7"},
        {record_line({{14, ""}}), "field 14"},
        {record_line({{16, "x"}}), "field 16"},
        {record_line({{18, "12a"}}), "field 18"},
        {record_line({{32, "99999999999999999999"}}), "field 32"},
        {"Traceback (most recent call last):", "1 fields"},
        // A position that is not a number would be shown and taught as one.
        {record_line({{0, "nan"}}), "field 0 \"nan\" is not a finite number"},
        {record_line({{2, "-nan"}}), "field 2"},
        {record_line({{3, "inf"}}), "field 3 \"inf\" is not a finite number"},
        {record_line({{5, "-Infinity"}}), "field 5"},
        {record_line({{8, "NaN"}}), "field 8"},
        {record_line({{13, "1e999"}}), "field 13"},
        // A controller's bytes reach the message as printable text only.
        {record_line({{0, "\x1b]0;owned\x07\x1b[2J\xff"}}),
         "field 0 \"\\x1b]0;owned\\x07\\x1b[2J\\xff\" is not a number"},
        {"\x1b[2J\x1b]0;x\x07,2", "2 fields, at least 33 are needed: \"\\x1b[2J\\x1b]0;x\\x07,2\""},
    };
    for (const Case& c : cases) {
        try {
            (void)parse_status_record(c.line);
            // Reached only when the parser throws nothing. An exception of another type passes the
            // handler below and fails the test as well, so callers may rely on catching
            // StatusRecordError alone.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const StatusRecordError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // Checked on every message, not just the escape cases: control characters, line breaks
            // and bytes from 0x7f up must have been written out as \x.. before the text is built.
            EXPECT_TRUE(std::all_of(what.begin(), what.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; })) << what;
        }
    }
}

TEST(StatusRecord, LenientWhereTheControllerToolsAre) {
    // Blanks around numbers, a leading "+", an alarm field read by its first digit, extra fields.
    const StatusRecord r =
        parse_status_record(record_line({{0, " +12.5 "}, {6, " 3"}, {14, "10"}, {32, "-2,extra,fields"}}));
    // The count of 33 is a minimum: this line has 35 fields, and field 32 is still read as -2 with
    // the rest left alone.
    EXPECT_DOUBLE_EQ(r.position.pose.coords[0], 12.5);
    EXPECT_EQ(r.position.pose.posture, 3);
    EXPECT_TRUE(r.alarms.singular);
    EXPECT_EQ(r.external_out, -2);
    // A version without "-" keeps all of it.
    EXPECT_EQ(parse_status_record(record_line({{22, "V1.2.4"}})).kept_version(), "V124");
}

TEST(StatusRecord, DigitalWordChosenByModel) {
    // The third word is taken for TQW0200, the first for the other models. "TQ" and the empty name
    // guard the comparison against names shorter than the model code; -7 shows that a negative
    // word passes through unchanged.
    EXPECT_EQ(matchDIOShmAddr("TQW0200", 5, 6, -7), -7);
    EXPECT_EQ(matchDIOShmAddr("HXK0605P", 5, 6, -7), 5);
    EXPECT_EQ(matchDIOShmAddr("TQ", 5, 6, -7), 5);
    EXPECT_EQ(matchDIOShmAddr("", 5, 6, -7), 5);
}

TEST(StatusDisplay, PositionTexts) {
    teach::RobotPosition p;
    p.pose.coords = {558.70125, -0.0004, 1.0, 180.0, -5.25, 179.99999};
    p.pose.posture = 5;
    p.pose.multi_turn = 0x10011;
    p.joints = {0, 10, 95, -0.5, 75.0004, 359.9999};
    // The order is the six coordinates, posture, multi-turn, then the six joints, the same order
    // as kPositionWidgets. Three decimals are rounded, not cut, and nothing is wrapped or tidied:
    // 359.9999 becomes "360.000", and -0.0004 keeps its sign as "-0.000".
    const std::array<QString, 14> t = position_texts(p);
    const QStringList expected = {"558.701",  "-0.000", "1.000",  "180.000", "-5.250", "180.000", "5",
                                  "0x010011", "0.000",  "10.000", "95.000",  "-0.500", "75.000",  "360.000"};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], expected[int(i)]) << kPositionWidgets[i];
    EXPECT_EQ(multi_turn_text(0), "0x000000");
    EXPECT_EQ(multi_turn_text(0xFF000000), "0xFF000000");
    // The number is padded to six places and the minus sign takes one of them, so -1 has five
    // digits. Longer values are not cut, as the eight digits above show.
    EXPECT_EQ(multi_turn_text(-1), "0x-00001");
}

TEST(StatusDisplay, SevenSegmentAndControllerStatusBox) {
    struct Case {
        int status, code;
        QString text;
        bool reset, critical, encoder, unknown;
    };
    // The code is padded to two digits and may grow to three: 5 gives "05", 250 gives "250". Reset
    // belongs to status 10, lockdown to 11 and the encoder reset to 3. Status 8 has an empty text
    // yet does not count as unknown.
    const std::vector<Case> cases = {
        {0, 0, "---", false, false, false, false},
        {1, 0, "INI", false, false, false, false},
        {2, 0, "AUTO", false, false, false, false},
        {3, 0, "INC", false, false, true, false},
        {4, 0, "TCH", false, false, false, false},
        {7, 0, "PAU", false, false, false, false},
        {8, 0, "", false, false, false, false},
        {9, 0, "CON", false, false, false, false},
        {12, 5, "U05", false, false, false, false},
        {13, 5, "R05", false, false, false, false},
        {10, 250, "E250\nUnknown error", true, false, false, true},
        {11, 254, "C254\nUnknown error", false, true, false, true},
        {14, 3, "S14 E03\nUnknown error", false, false, false, true},
        {15, 0, "S15 E00\nUnknown error", false, false, false, true},
    };
    for (const Case& c : cases) {
        const SystemStatusView v = system_status_view(c.status, c.code);
        EXPECT_EQ(v.text, c.text) << c.status;
        EXPECT_EQ(v.reset_enabled, c.reset) << c.status;
        EXPECT_EQ(v.critical, c.critical) << c.status;
        EXPECT_EQ(v.encoder_reset, c.encoder) << c.status;
        EXPECT_EQ(v.unknown, c.unknown) << c.status;
    }
    // Known codes carry the controller's own text on the second line.
    const auto e05 = find_syserr_msg(10, 5);
    ASSERT_TRUE(e05.has_value());
    // The expected text is taken from the message table, so rewording a message there does not
    // break this test. The explicit length means the table text need not end in a zero byte.
    EXPECT_EQ(system_status_view(10, 5).text, "E05\n" + QString::fromUtf8(e05->data(), int(e05->size())));
    EXPECT_TRUE(system_status_view(10, 5).reset_enabled);
    EXPECT_FALSE(system_status_view(10, 5).unknown);
    EXPECT_EQ(SS_7seg(10, 5), "E05");
    // Status 14 has no 7-segment form, although the status box does show it, as "S14 E03" for code
    // 3.
    EXPECT_EQ(SS_7seg(14, 5), "");
}

TEST(StatusDisplay, ProgramListFromTheHomeFolder) {
    const std::vector<ProgramEntry> entries =
        program_entries({"pick", "pick.py", "place.py\r", "weld.py.py", "notes.pyc", "a.py.bak", "z.py", "teach_data"});
    // Only names with a single, final ".py" are programs; a trailing carriage return is dropped
    // first. Numbers count the entries kept, not the listing: z.py is seventh in the folder and
    // third here.
    const std::vector<ProgramEntry> expected = {{"01.", "pick"}, {"02.", "place"}, {"03.", "z"}};
    EXPECT_EQ(entries, expected);
    std::vector<std::string> many;
    for (int i = 0; i < 10; ++i) many.push_back("p" + std::to_string(i) + ".py");
    // Numbers are padded to two digits, so the tenth entry has no leading zero; the default entry
    // below is not padded at all.
    EXPECT_EQ(program_entries(many).back().number, "10.");
    EXPECT_EQ(default_list_entry(), (ProgramEntry{"1.", "teach_data"}));
}

TEST(StatusDisplay, PendantLoadShowsMemoryInItsRealUnit) {
    const PendantLoadTexts t = pendant_load_texts("48.31", "12.5", "0.05");
    EXPECT_EQ(t.temperature, QStringLiteral("48.31℃"));
    EXPECT_EQ(t.cpu, "12.5%");
    EXPECT_EQ(t.memory, "0.05 GiB");
}

}  // namespace
}  // namespace pendant
