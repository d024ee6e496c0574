// The date and time field check of the settings page: digit counts, ranges, field order.
#include "ui/settings/clock_fields.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using pendant::ui::check_clock_fields;

// Runs rows of six texts, year down to second, through check_clock_fields() and compares the ok
// flag and the message. A row with two bad fields pins down which one is reported. A last call
// checks the numbers handed back for a row that passes.
TEST(ClockFields, FirstFailingFieldInOrderGivesTheMessage) {
    struct Case {
        std::array<QString, 6> fields;
        const char* error;  // "" when the fields pass
    };
    // The year rows fix both ends of the range: 2021 and 2121 pass, 2020 and 2122 fail. Month 13
    // before an empty day gives the Month message, since the range fails before the day is
    // reached. Month "012" before day "x" gives Date/Time, so a wrong digit count does not stop
    // the later fields from being read as numbers.
    const Case cases[] = {
        {{"2024", "3", "5", "9", "7", "30"}, ""},
        {{"2024", "02", "31", "00", "00", "00"}, ""},  // the clocks take 31 February as it is
        {{"2021", "1", "1", "0", "0", "0"}, ""},
        {{"2121", "12", "31", "23", "59", "59"}, ""},
        {{"20", "3", "5", "9", "7", "30"}, "Please check the Year!"},
        {{"2020", "13", "5", "9", "7", "30"}, "Please check the Year!"},  // ranges in field order
        {{"2122", "3", "5", "9", "7", "30"}, "Please check the Year!"},
        {{"2024", "012", "5", "9", "7", "30"}, "Please check the Month!"},  // three characters
        {{"2024", "0", "5", "9", "7", "30"}, "Please check the Month!"},
        {{"2024", "3", "32", "9", "7", "30"}, "Please check the Day!"},
        {{"2024", "3", "5", "24", "7", "30"}, "Please check the Hour!"},
        {{"2024", "3", "5", "9", "60", "30"}, "Please check the Minute!"},
        {{"2024", "3", "5", "9", "7", "60"}, "Please check the Second!"},
        {{"2024", "3", "5", "9", "", "30"}, "Please check the Date/Time!"},
        {{"2024", "3", "x", "9", "7", "30"}, "Please check the Date/Time!"},
        {{"2024", "3", "5", "9", "7", "3.5"}, "Please check the Date/Time!"},
        {{"2024", "13", "", "9", "7", "30"}, "Please check the Month!"},        // out of range first
        {{"2024", "012", "x", "9", "7", "30"}, "Please check the Date/Time!"},  // a non-number reached
    };
    for (const Case& c : cases) {
        const auto check = check_clock_fields(c.fields);
        // Joins the six texts, such as 2024,13,,9,7,30, so a failure names its row.
        SCOPED_TRACE(QStringList(c.fields.begin(), c.fields.end()).join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(check.ok, QString::fromLatin1(c.error).isEmpty());
        EXPECT_EQ(check.error_text, QString::fromLatin1(c.error));
    }
    // Leading zeros are dropped, "02" becoming 2 and "00" becoming 0.
    EXPECT_EQ(check_clock_fields({"2024", "02", "31", "00", "00", "00"}).values,
              (std::array<int, 6>{2024, 2, 31, 0, 0, 0}));
}

}  // namespace
