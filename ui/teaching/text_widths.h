// TextWidths: the widths of many short texts in one font, from the widths of their characters
// and of their neighbouring pairs, each measured once; for finding a column's widest texts
// without laying out every one. GUI thread only (font metrics).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace pendant {

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    struct Estimate {
        qreal width;
        // The text's laid-out width, or one that misses only what the font does across three
        // or more characters (a ligature of three, contextual forms): a few pixels at most.
        bool exact;
    };
    // A text of characters that are drawn on their own (printable, below the combining
    // marks) is its characters' widths with each neighbouring pair's kerning or ligature,
    // exact when no pair has any. Any other text (marks, scripts whose letters join, control
    // characters) is laid out whole, once for each distinct text.
    [[nodiscard]] Estimate of(const QString& text);
    // The text laid out as a whole.
    [[nodiscard]] qreal exact(const QString& text) const { return metrics_.horizontalAdvance(text); }

private:
    qreal character(char16_t c);
    // What the pair laid out together differs from its two characters side by side.
    qreal pair_adjustment(char16_t first, char16_t second);

    // Characters from U+0300 on (combining marks, scripts whose letters join) are laid out
    // with their text.
    static constexpr char16_t kAloneEnd = 0x300;
    // Pairs of ASCII characters, the most common, in a table; others in a hash.
    static constexpr char16_t kAsciiEnd = 0x80;

    QFontMetricsF metrics_;
    std::array<qreal, kAloneEnd> widths_;
    std::vector<qreal> ascii_pairs_;
    QHash<quint32, qreal> other_pairs_;
    QHash<QString, qreal> laid_out_;
};

}  // namespace pendant
