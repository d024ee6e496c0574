// The status label shows a text too long for it at a smaller size, first line included, and
// goes back to its own size for a text that fits.
#include "ui/widgets/status_label_sink.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

namespace pendant::ui {
namespace {

TEST(StatusLabelSink, ALongTextIsShownSmallerSoItsFirstLineStaysAndAShortOneAtTheLabelsSize) {
    QLabel label;
    label.setFixedSize(350, 70);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignCenter);
    const QString own = QStringLiteral("QLabel { font-weight: bold; font-size: 12pt; border: 2px solid #000000; }");
    label.setStyleSheet(own);
    label.show();
    label.ensurePolished();
    const int own_size = label.font().pointSize();
    ASSERT_EQ(own_size, 12);

    const QString refusal = QStringLiteral(
        "Unreachable point error\nWhat to do: Choose a target inside the robot's working range (check the taught "
        "position, its posture and multi-turn value), or jog the robot closer first, then move again.");
    show_fitted(label, refusal);
    EXPECT_EQ(label.text(), refusal);
    EXPECT_LT(label.font().pointSize(), own_size);
    const QRect needed = QFontMetrics(label.font())
                             .boundingRect(label.contentsRect(), int(Qt::TextWordWrap) | int(Qt::AlignCenter), refusal);
    EXPECT_LE(needed.height(), label.contentsRect().height()) << "the text still does not fit";

    show_fitted(label, QStringLiteral("MOVE"));
    EXPECT_EQ(label.font().pointSize(), own_size);
    EXPECT_EQ(label.styleSheet(), own);
}

}  // namespace
}  // namespace pendant::ui
