/*
 * Polls the service for its oldest pending request and shows or hides a label to match. The
 * constructor starts the timer, and each tick calls refresh() through run_guarded; refresh()
 * compares against the label's own text and visibility, so an unchanged state causes no update.
 */
#include "ui/widgets/pending_indicator.h"

#include "common/guarded.h"

namespace pendant::ui {

PendingIndicator::PendingIndicator(ControllerService& service, QWidget* parent, int top)
    : QLabel(parent), service_(service), top_(top) {
    setObjectName(QStringLiteral("pendingLbl"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(
        QStringLiteral("QLabel { background-color: rgb(255, 230, 140); color: black; "
                       "border: 1px solid rgb(160, 120, 0); border-radius: 6px; font-size: 16px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without an explicit hide, showing the parent would show this empty label too.
    hide();
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { run_guarded("pending indicator", [this] { refresh(); }); });
    timer_.start();
}

void PendingIndicator::refresh() {
    const std::optional<PendingRequest> pending = service_.oldest_pending();
    if (!pending || pending->age < kShownAfter) {
        if (isVisible()) hide();
        return;
    }
    const QString text =
        QString::fromLatin1(kWaitingText) + QStringLiteral("\n") + QString::fromStdString(pending->name);
    if (text != this->text()) setText(text);
    if (!isVisible()) {
        // Placed only when it appears; a parent 1280 wide gives x = 430.
        if (parentWidget() != nullptr) {
            const int width = 420;
            setGeometry((parentWidget()->width() - width) / 2, top_, width, 54);
        }
        show();
        raise();
    }
}

}  // namespace pendant::ui
