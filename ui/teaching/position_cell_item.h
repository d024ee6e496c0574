// PositionCellItem: one cell of the teaching page's position table, holding its text, its
// alignment and the refusal of its record (a record that cannot be a motion target) in
// three small fields rather than a list of values: ten thousand records make two hundred
// thousand cells, made on every opening. GUI thread only.
#pragma once

#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

namespace pendant {

class PositionCellItem : public QTableWidgetItem {
public:
    // `refusal` null for a record that can be a motion target; shown in red with the refusal
    // as its tool tip otherwise.
    PositionCellItem(QString text, bool centred, QString refusal);

    // What is set on the item later (setText, setToolTip, ...) is shown instead.
    [[nodiscard]] QVariant data(int role) const override;
    [[nodiscard]] QTableWidgetItem* clone() const override;
    // As the table compares cells (their texts, locale-aware), without the values in between.
    bool operator<(const QTableWidgetItem& other) const override;

private:
    QString text_;
    QString refusal_;
    bool centred_;
};

}  // namespace pendant
