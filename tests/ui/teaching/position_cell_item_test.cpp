// The position table's cells: what each shows as made, what is set on it later, its copies and
// its sorting, in a real table.
#include "ui/teaching/position_cell_item.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QTableWidget>

#include <memory>

namespace pendant {
namespace {

TEST(PositionCellItem, ShowsItsTextAlignmentAndRefusal) {
    struct Case {
        bool centred;
        QString refusal;
    };
    // A null refusal stands for an accepted cell; the third case has a refusal text, which must
    // appear as the tooltip.
    const Case cases[] = {{false, QString()}, {true, QString()}, {true, QStringLiteral("Record \"p\" cannot be ...")}};
    for (const Case& c : cases) {
        QTableWidget table(1, 1);
        // The table takes ownership of the item, so it is not deleted here.
        table.setItem(0, 0, new PositionCellItem(QStringLiteral("0012"), c.centred, c.refusal));
        const QModelIndex index = table.model()->index(0, 0);
        // The leading zeros must survive: the cell holds the text "0012", not the number 12, for
        // showing and for editing alike.
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("0012"));
        EXPECT_EQ(index.data(Qt::EditRole).toString(), QStringLiteral("0012"));
        EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("0012"));
        EXPECT_EQ(table.item(0, 0)->textAlignment(), c.centred ? int(Qt::AlignCenter) : 0);
        // A cell that is not centred has no alignment value in the model at all, although
        // textAlignment() reads as 0.
        EXPECT_EQ(index.data(Qt::TextAlignmentRole).isValid(), c.centred);
        EXPECT_EQ(table.item(0, 0)->toolTip(), c.refusal);
        if (c.refusal.isNull()) {
            // With no colour of its own, an accepted cell is drawn in the table's normal text
            // colour; a refused one is dark red.
            EXPECT_FALSE(index.data(Qt::ForegroundRole).isValid());
        } else {
            EXPECT_EQ(table.item(0, 0)->foreground().color(), QColor(0xC0, 0x00, 0x00));
        }
    }
}

TEST(PositionCellItem, WhatIsSetLaterIsShownAndCopied) {
    QTableWidget table(2, 1);
    auto* item = new PositionCellItem(QStringLiteral("b"), true, QStringLiteral("refused"));
    table.setItem(0, 0, item);
    table.setItem(1, 0, new PositionCellItem(QStringLiteral("a"), false, QString()));
    item->setText(QStringLiteral("c"));
    item->setToolTip(QStringLiteral("changed"));
    item->setTextAlignment(Qt::AlignRight);
    // Read through the model, the way a view gets it, to show that the setter reached the data and
    // not just the item.
    EXPECT_EQ(table.model()->index(0, 0).data().toString(), QStringLiteral("c"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("changed"));
    EXPECT_EQ(item->textAlignment(), int(Qt::AlignRight));
    // The red stays when the tooltip is replaced, so the colour does not depend on the current
    // tooltip text.
    EXPECT_EQ(item->foreground().color(), QColor(0xC0, 0x00, 0x00));

    // A clone belongs to no table, so the test has to own and delete it.
    const std::unique_ptr<QTableWidgetItem> copy(item->clone());
    EXPECT_EQ(copy->text(), QStringLiteral("c"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("changed"));
    EXPECT_EQ(copy->foreground().color(), QColor(0xC0, 0x00, 0x00));

    // The table sorts the cells by their texts.
    table.sortItems(0, Qt::AscendingOrder);
    // The rows started as "c", "a"; sorting by the text set later swaps them.
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("a"));
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("c"));
}

// Cells sort as plain table items with the same texts do, either way.
TEST(PositionCellItem, SortsAsPlainItemsDo) {
    // Awkward texts for an ordering: both cases, an accent, an empty string, "a" twice, and
    // numbers, where "10" sorts before "9" as text but not by value.
    const QStringList texts = {QStringLiteral("b"),        QStringLiteral("A"),
                               QStringLiteral("a"),        QStringLiteral("\u00e9"),
                               QStringLiteral("e"),        QStringLiteral("10"),
                               QStringLiteral("9"),        QStringLiteral("-1"),
                               QStringLiteral("0x00F1F0"), QString(),
                               QStringLiteral("B"),        QStringLiteral("a")};
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QTableWidget plain(static_cast<int>(texts.size()), 2);
        QTableWidget cells(static_cast<int>(texts.size()), 2);
        for (int r = 0; r < texts.size(); ++r) {
            plain.setItem(r, 0, new QTableWidgetItem(texts[r]));
            // The second column records the starting row and moves along with its row when the
            // table is sorted.
            plain.setItem(r, 1, new QTableWidgetItem(QString::number(r)));
            cells.setItem(r, 0, new PositionCellItem(texts[r], false, QString()));
            cells.setItem(r, 1, new PositionCellItem(QString::number(r), false, QString()));
        }
        plain.sortItems(0, order);
        cells.sortItems(0, order);
        // Comparing starting rows also checks the order of equal texts: the two "a" cells come
        // from rows 2 and 11 and could not be told apart by their text.
        for (int r = 0; r < texts.size(); ++r) EXPECT_EQ(cells.item(r, 1)->text(), plain.item(r, 1)->text()) << r;
    }
}

}  // namespace
}  // namespace pendant
