// The controller's error tables and the texts shown for keys they do not hold.
#include "link/err.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pendant {
namespace {

// Inserting into a set returns false in second when the key is already there, so a duplicate entry
// fails with its own key in the message.
TEST(ErrTables, KeysAreUniqueAndEveryEntryHasAText) {
    std::set<std::pair<int, int>> keys;
    for (const auto& e : _errcode) {
        EXPECT_TRUE(keys.insert({e.category, e.code}).second) << e.category << ", " << e.code;
        EXPECT_FALSE(e.message.empty()) << e.category << ", " << e.code;
        EXPECT_TRUE(e.detail.empty()) << e.category << ", " << e.code;
    }
    // Entries that share a key count once here; adding or removing a table entry means changing
    // this number.
    EXPECT_EQ(keys.size(), 92u);
    // Emptied so that the second count covers _syserr_msg alone and not the 92 keys above.
    keys.clear();
    for (const auto& e : _syserr_msg) {
        EXPECT_TRUE(keys.insert({e.status, e.code}).second) << e.status << ", " << e.code;
        EXPECT_TRUE(e.status == 10 || e.status == 11) << e.status;
        EXPECT_FALSE(e.message.empty()) << e.status << ", " << e.code;
    }
    EXPECT_EQ(keys.size(), 85u);
}

TEST(ErrTables, SeveritiesFollowTheKindOfFault) {
    // The keys whose severity is not 4; any key left out of this map must have 4. So 3-99 and 4-99
    // need 5, while 5-99, which the table also holds, needs 4.
    const std::map<std::pair<int, int>, int> not_four = {{{3, 0}, 0},  {{3, 15}, 1}, {{3, 16}, 1}, {{3, 24}, 1},
                                                         {{3, 19}, 3}, {{3, 99}, 5}, {{4, 99}, 5}};
    for (const auto& e : _errcode) {
        const auto it = not_four.find({e.category, e.code});
        EXPECT_EQ(e.severity, it == not_four.end() ? 4 : it->second) << e.category << ", " << e.code;
    }
}

TEST(ErrTables, TextsStandExactlyAsTheControllerGivesThem) {
    struct Case {
        int category, code;
        std::string_view text;
    };
    // Compared character for character, so the line break and trailing space in 3-15 count, as
    // does the double space of 11-20 in the second list.
    for (const Case& c : std::vector<Case>{
             {1, 1, "Unable to allocate memory."},
             {3, 15, "Emergency Stop \n(or Enable Switch disabled) "},
             {3, 18, "unable to obtain authorization for robot operation."},
             {3, 34, "(Reserved)"},
             {3, 36, "(Reserved)"},
             {4, 98, "Unprocessed error"},
             {4, 99, "Unprocessed error"},
             {5, 99, "Unprocessed error"},
             {4, 28, "teach_data is too old! Please convert it."},
             {5, 7, "Stopped by force sensor detection."},
         }) {
        const auto entry = find_errcode(c.category, c.code);
        // Ends the test on an absent key, because the entry is dereferenced next.
        ASSERT_TRUE(entry) << c.category << ", " << c.code;
        EXPECT_EQ(entry->message, c.text);
        EXPECT_EQ(command_error_text(c.category, c.code), c.text);
    }
    struct SysCase {
        int status, code;
        std::string_view text;
    };
    for (const SysCase& c : std::vector<SysCase>{
             {10, 1, "\"init.py\" not found."},
             {10, 53, "Used size under /home/k730usr exceeds limit"},
             {11, 20, "(Joint) ABS  lost: Over speed error during power shut-off"},
             {11, 40, "Duplication signal inconsistency in the \"door circuit.\""},
             {11, 99, "Other types of error"},
         }) {
        EXPECT_EQ(find_syserr_msg(c.status, c.code), c.text);
        EXPECT_EQ(system_error_text(c.status, c.code), c.text);
    }
}

TEST(ErrTables, MissingKeysAreReportedAndStillGetASpecificText) {
    EXPECT_FALSE(find_errcode(99, 1));
    EXPECT_FALSE(find_errcode(3, 5));
    EXPECT_FALSE(find_syserr_msg(10, 22));

    const std::string channel = command_error_text(99, 1);
    EXPECT_NE(channel.find("did not answer"), std::string::npos) << channel;
    // The result of a failed exchange carries category 99 and code 1, so both calls reach the same
    // text.
    EXPECT_EQ(command_error_text(channel_failure_result()), channel);

    // A known category with an unknown code still shows the key, here 3-77, and words for the
    // category.
    const std::string unknown = command_error_text(3, 77);
    EXPECT_NE(unknown.find("3-77"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("robot control"), std::string::npos) << unknown;

    const std::string not_sent = command_error_text(CommandResult::not_sent());
    EXPECT_NE(not_sent.find("could not be sent"), std::string::npos) << not_sent;
    // A bare [false] has no category or code to look up; in [false, 3, 1] the category stands at
    // position 1 and the code at position 2.
    const std::string no_reason = command_error_text(CommandResult(JsonArray{JsonValue(false)}));
    EXPECT_NE(no_reason.find("without giving a reason"), std::string::npos) << no_reason;
    EXPECT_EQ(command_error_text(CommandResult(JsonArray{JsonValue(false), JsonValue(3), JsonValue(1)})),
              "Robot operation not permitted.");

    // Status 10 puts an E before the code, status 11 a C.
    EXPECT_NE(system_error_text(10, 22).find("E22"), std::string::npos);
    EXPECT_NE(system_error_text(11, 45).find("C45"), std::string::npos);
}

}  // namespace
}  // namespace pendant
