// The teaching page's texts: program list entries, preprocessor messages, cell texts.
#include "ui/teaching/teaching_page_texts.h"
#include "ui/teaching/viewer_page.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <rapidjson/document.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pendant {
namespace {

// Numbers go to the kept names, not to input positions: "d.py\n" is fourth in the input but
// becomes "02.", and its trailing newline is dropped with the suffix. A name that still holds
// ".py" before its last suffix, such as "e.py.py", is left out.
TEST(TeachingTexts, ProgramListKeepsOnlyProgramsAndSortsAsText) {
    int count = 0;
    const auto entries = program_list_entries({"a.py", "b.pyc", "c.py.bak", "d.py\n", "e.py.py", "teach_data"}, count);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(QStringLiteral("01."), QStringLiteral("a")));
    EXPECT_EQ(entries[1], std::make_pair(QStringLiteral("02."), QStringLiteral("d")));
    EXPECT_EQ(count, 2);

    QStringList many;
    for (int n = 0; n < 120; ++n) many << QStringLiteral("p%1.py").arg(n, 3, 10, QLatin1Char('0'));
    count = 0;
    QTreeWidget tree;
    for (const auto& [number, name] : program_list_entries(many, count)) new QTreeWidgetItem(&tree, {number, name});
    tree.sortItems(0, Qt::AscendingOrder);
    QStringList order;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) order << tree.topLevelItem(i)->text(0);
    // The tree compares the number column as text, and '.' sorts before '0'. So "10." comes
    // directly before "100.", and "109." directly before "11.", although the program list counted
    // them in numeric order.
    EXPECT_EQ(order.indexOf(QStringLiteral("100.")), order.indexOf(QStringLiteral("10.")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("11.")), order.indexOf(QStringLiteral("109.")) + 1);
}

TEST(TeachingTexts, PreprocessorMessagesInBothForms) {
    // A number without a message gives an empty optional, so it is tested with has_value; the
    // calls below dereference theirs. The flag picks the layout: false breaks the first sentence
    // over two lines, true keeps it on one.
    EXPECT_FALSE(preprocessor_message(3001, false).has_value());
    EXPECT_EQ(*preprocessor_message(3003, false),
              QStringLiteral("The total size of\nPython teaching data exceeds 100.\nPlease change it."));
    EXPECT_EQ(*preprocessor_message(3004, true), QStringLiteral("Python Teaching name is the same. Please change it."));
    EXPECT_EQ(*preprocessor_message(3007, false),
              QStringLiteral("Please check your\nPython Teaching Data.\nPreMsg=3007"));
    EXPECT_EQ(*preprocessor_message(3007, true),
              QStringLiteral("Please check your Python Teaching Data.\nPreMsg=3007"));
    EXPECT_EQ(opening_failure_message(QStringLiteral("boom"), true),
              QStringLiteral("Please check your Python Teaching Data.\n=boom"));
}

TEST(TeachingTexts, CellAndFieldTexts) {
    EXPECT_EQ(position_cell_text("idx", teach::TeachCell(7)), QStringLiteral("0007"));
    // The hexadecimal digits are padded to six, not counting the "0x".
    EXPECT_EQ(position_cell_text("PosMulti", teach::TeachCell(0xF1F0)), QStringLiteral("0x00F1F0"));
    EXPECT_EQ(position_cell_text("PosX", teach::TeachCell(3.0)), QStringLiteral("3.0"));
    EXPECT_EQ(position_cell_text("DataType", teach::TeachCell(2)), QStringLiteral("Joint"));
    // The viewer rounds to three decimals and gives integers decimals too, while the position
    // table above shows 3.0 as "3.0".
    EXPECT_EQ(viewer_cell_text("PosX", teach::TeachCell(12.3456)), QStringLiteral("12.346"));
    EXPECT_EQ(viewer_cell_text("Jnt6", teach::TeachCell(-1)), QStringLiteral("-1.000"));
    // The sign survives rounding to zero.
    EXPECT_EQ(coordinate_text(-0.0004), QStringLiteral("-0.000"));
    EXPECT_EQ(tool_number_from_text(QStringLiteral("Tool 12")), 12);
    EXPECT_EQ(tool_number_from_text(QStringLiteral("No Tool")), 0);
}

// A table's cells read one after another through one room come out as each cell alone does,
// whatever the cell before left in the room.
TEST(TeachingTexts, CellTextsThroughOneRoomForAWholeTable) {
    rapidjson::Document list;
    list.Parse("[1,2]");
    struct Case {
        std::string_view label;
        teach::TeachCell value;
        const char* text;
    };
    // Padding counts the sign: -7 at width four is "-007", and -0xF1 at width six is "-000F1"
    // behind the "0x". The smallest 64-bit integer is here because its magnitude does not fit the
    // signed type, so plain negation would overflow. Its 19 characters are followed by shorter
    // texts, which would show leftovers.
    const Case cases[] = {
        {"idx", 7, "0007"},
        {"idx", -7, "-007"},
        {"idx", 12345, "12345"},
        {"idx", "ab", "00ab"},
        {"idx", 3.5, "03.5"},
        {"PosMulti", 0xF1F0, "0x00F1F0"},
        {"PosMulti", -0xF1, "0x-000F1"},
        {"PosMulti", std::numeric_limits<std::int64_t>::min(), "0x-8000000000000000"},
        {"PosMulti", 0x1234567, "0x1234567"},
        {"Array", 2, "[2]"},
        {"Array", "x", "[x]"},
        {"Array", teach::TeachCell::from_json(list), "[[1,2]]"},
        {"PosX", teach::TeachCell(), "nan"},
        {"PosX", std::numeric_limits<double>::infinity(), "inf"},
        {"PosX", 1e-05, "1e-05"},
        {"PosX", -250.12512345678, "-250.12512345678"},
        {"Description", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"Description", teach::TeachCell::from_json(list), "[1,2]"},
        {"DataType", 1, "Position"},
    };
    // Declared outside the loop on purpose: a new room for each case would no longer test reuse.
    teach::TeachCell::TextRoom room;
    for (const Case& c : cases) {
        const std::string_view text = position_cell_chars(c.label, c.value, room);
        EXPECT_EQ(std::string(text), c.text) << c.label << " " << c.value.describe();
        // The expected text is decoded as UTF-8, since the accented letter takes two bytes.
        EXPECT_EQ(position_cell_text(c.label, c.value), QString::fromUtf8(c.text)) << c.label;
    }
    EXPECT_EQ(multiturn_text(-0xF1), QStringLiteral("0x-000F1"));
}

TEST(TeachingTexts, ViewerValues) {
    EXPECT_EQ(*ViewerPage::value_from_text(5, QStringLiteral("12.3456")), teach::TeachCell(12.346));
    // Column 12 reads hexadecimal: 15 * 65536 + 15 * 256 + 15 = 986895.
    EXPECT_EQ(*ViewerPage::value_from_text(12, QStringLiteral("0x0F0F0F")), teach::TeachCell(std::int64_t{986895}));
    EXPECT_EQ(*ViewerPage::value_from_text(11, QStringLiteral("5")), teach::TeachCell(std::int64_t{5}));
    // A decimal comma refuses the whole entry; it is not cut to 12.
    EXPECT_FALSE(ViewerPage::value_from_text(5, QStringLiteral("12,5")).has_value());
    EXPECT_FALSE(ViewerPage::value_from_text(11, QStringLiteral("x")).has_value());
}

}  // namespace
}  // namespace pendant
