// CodeBars: the Events page's counts per code as a bar chart under its count table, one bar per
// code in the table's order, drawn with QPainter. It follows the table: whenever the table is
// filled again, the bars are too.
// Thread rules: GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QTableWidget;

namespace pendant::plots {

class CodeBars : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarHeight = 18;
    static constexpr QRgb kBarColour = 0xff4472c4;

    // Reads codes from `counts`' column 0 and counts from its column 1.
    explicit CodeBars(QTableWidget* counts, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<std::pair<QString, long long>>& bars() const { return bars_; }
    // Where the bar of row `index` ends on the widget (its length shows the count).
    [[nodiscard]] QRectF bar_rect(std::size_t index) const;
    [[nodiscard]] QImage render_frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void read_table();
    void draw(QPainter& painter) const;

    QTableWidget* counts_;
    std::vector<std::pair<QString, long long>> bars_;
    bool read_pending_ = false;
};

// Puts a CodeBars under `counts` in the layout that holds it; returns it (owned by the layout's
// widget), or nullptr when `counts` is in no layout.
CodeBars* attach_code_bars(QTableWidget* counts);

}  // namespace pendant::plots
