/*
 * Checks the six typed clock fields in two passes, first text lengths and then values, and returns
 * the numbers or one operator message. Both passes read kRules by the same index as the texts, so
 * the table has to stay in the order year to second.
 */
#include "ui/settings/clock_fields.h"

#include <QRegularExpression>

namespace pendant::ui {
namespace {

struct FieldRule {
    const char* error;
    int min_length;
    int max_length;
    int low;
    int high;
};

constexpr FieldRule kRules[6] = {
    {"Please check the Year!", 4, 4, 2021, 2121}, {"Please check the Month!", 1, 2, 1, 12},
    {"Please check the Day!", 1, 2, 1, 31},       {"Please check the Hour!", 1, 2, 0, 23},
    {"Please check the Minute!", 1, 2, 0, 59},    {"Please check the Second!", 1, 2, 0, 59},
};

}  // namespace

ClockFieldCheck check_clock_fields(const std::array<QString, 6>& texts) {
    ClockFieldCheck check;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int length = int(texts[i].size());
        if (length < kRules[i].min_length || length > kRules[i].max_length) {
            check.error_text = QString::fromLatin1(kRules[i].error);
            // Leaves only the first pass. Year "21" fails here and again on its range; day "007"
            // passes the range as 7, but the message kept from here still makes the result not ok.
            break;
        }
    }
    static const QRegularExpression whole_number(QStringLiteral("^[+-]?[0-9]+$"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bool number = whole_number.match(texts[i]).hasMatch();
        // toInt clears number when the digits overflow an int, so such a text ends in the
        // Date/Time message too.
        const int value = number ? texts[i].toInt(&number) : 0;
        if (!number) {
            check.error_text = QStringLiteral("Please check the Date/Time!");
            return check;
        }
        if (value < kRules[i].low || value > kRules[i].high) {
            check.error_text = QString::fromLatin1(kRules[i].error);
            return check;
        }
        check.values[i] = value;
    }
    // Passing every range is not enough: a length error from the first pass is still in
    // error_text.
    check.ok = check.error_text.isEmpty();
    return check;
}

}  // namespace pendant::ui
