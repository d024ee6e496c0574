/*
 * Sums a text's width from character widths and pair adjustments, each measured on first use and
 * then kept. The walk in of() gives way to a kept whole-text layout at the first character that
 * does not stand alone. The caches hold for the constructor's font only and are not emptied here.
 */
#include "ui/teaching/text_widths.h"

#include <cmath>

namespace pendant {

namespace {

// Printable and drawn on its own below U+0300: no control character, no soft hyphen (shown
// only at a break).
bool stands_alone(char16_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c != 0xAD && c < 0x300); }

}  // namespace

TextWidths::TextWidths(const QFont& font)
    : metrics_(font), ascii_pairs_(static_cast<std::size_t>(kAsciiEnd) * kAsciiEnd, NAN) {
    // NAN marks an entry as not yet measured; zero could not, being a valid pair adjustment.
    widths_.fill(NAN);
}

qreal TextWidths::character(char16_t c) {
    // Unchecked index: c must be below kAloneEnd, which stands_alone() ensures in of().
    qreal& width = widths_[c];
    if (std::isnan(width)) width = metrics_.horizontalAdvance(QChar(c));
    return width;
}

qreal TextWidths::pair_adjustment(char16_t first, char16_t second) {
    // Font widths are whole 64ths of a pixel: sums and differences are exact.
    const auto measure = [&] {
        const QChar pair[] = {QChar(first), QChar(second)};
        return metrics_.horizontalAdvance(QString(pair, 2)) - character(first) - character(second);
    };
    if (first < kAsciiEnd && second < kAsciiEnd) {
        // Order matters: 'A' then 'V' is entry 65 * 128 + 86 = 8406, 'V' then 'A' another.
        qreal& known = ascii_pairs_[static_cast<std::size_t>(first) * kAsciiEnd + second];
        if (std::isnan(known)) known = measure();
        return known;
    }
    const quint32 key = (quint32{first} << 16) | second;
    auto found = other_pairs_.find(key);
    if (found == other_pairs_.end()) found = other_pairs_.insert(key, measure());
    return *found;
}

TextWidths::Estimate TextWidths::of(const QString& text) {
    Estimate estimate{0.0, true};
    char16_t before = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!stands_alone(code)) {
            // The partial sum is dropped, so this width is exact.
            auto found = laid_out_.constFind(text);
            if (found == laid_out_.constEnd()) found = laid_out_.insert(text, exact(text));
            return {*found, true};
        }
        estimate.width += character(code);
        if (before != 0) {
            const qreal adjustment = pair_adjustment(before, code);
            estimate.width += adjustment;
            if (adjustment != 0) estimate.exact = false;
        }
        before = code;
    }
    return estimate;
}

}  // namespace pendant
