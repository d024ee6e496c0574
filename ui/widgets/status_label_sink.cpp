#include "ui/widgets/status_label_sink.h"

#include "common/gui_post.h"
#include "common/gui_thread_guard.h"

#include <QFontMetrics>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>

namespace pendant::ui {

namespace {

// Marks the rule show_fitted appends, so that it alone is replaced or taken away.
const QString kFitRule = QStringLiteral("\n/* fitted */ QLabel { font-size: %1pt; }");

bool fits(const QLabel& label, const QFont& font, const QString& text) {
    const QRect room = label.contentsRect().adjusted(2, 2, -2, -2);
    const QRect needed = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap | int(label.alignment()), text);
    return needed.height() <= room.height() && needed.width() <= room.width();
}

struct Shown {
    std::atomic<std::uint64_t> decided{0};
    std::uint64_t applied = 0;  // GUI thread
};

}  // namespace

std::function<void(const std::string&)> status_label_sink(QLabel* label) {
    auto shown = std::make_shared<Shown>();
    QPointer<QLabel> target(label);
    return [shown, target](const std::string& text) {
        const std::uint64_t number = ++shown->decided;
        // A text posted from a worker may arrive after a newer one set in the GUI thread.
        const auto apply = [shown, target, number, text] {
            if (number <= shown->applied) return;
            shown->applied = number;
            if (target) show_fitted(*target, QString::fromStdString(text));
        };
        if (on_gui_thread()) {
            apply();
        } else {
            post_to_gui(apply);
        }
    };
}

void show_fitted(QLabel& label, const QString& text) {
    QString sheet = label.styleSheet();
    const int fitted_at = sheet.indexOf(QStringLiteral("\n/* fitted */"));
    if (fitted_at >= 0) {
        sheet.truncate(fitted_at);
        label.setStyleSheet(sheet);
        label.ensurePolished();
    }
    label.setText(text);
    QFont font = label.font();
    if (!label.wordWrap() || fits(label, font, text)) return;
    int size = font.pointSize();
    if (size <= 0) return;  // a size in pixels: left as it is
    while (size > 8) {
        font.setPointSize(--size);
        if (fits(label, font, text)) break;
    }
    label.setStyleSheet(sheet + kFitRule.arg(size));
}

}  // namespace pendant::ui
