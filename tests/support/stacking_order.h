// Which top-level window is on top, as X11 without a window manager stacks them: a window goes
// on top when it is first shown and whenever it is raised; showing it again keeps its place.
// GUI thread only.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QSet>
#include <QWidget>

namespace pendant::test {

class StackingOrder : public QObject {
public:
    StackingOrder() { qApp->installEventFilter(this); }
    ~StackingOrder() override { qApp->removeEventFilter(this); }
    StackingOrder(const StackingOrder&) = delete;
    StackingOrder& operator=(const StackingOrder&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow()) return false;
        const bool first_show = event->type() == QEvent::Show && !order_.contains(widget);
        if (first_show || event->type() == QEvent::ZOrderChange) {
            order_.removeAll(widget);
            order_.push_back(widget);
        }
        return false;
    }
    // Both windows known and `upper` above `lower`.
    [[nodiscard]] bool above(QWidget* upper, QWidget* lower) const {
        const int upper_place = order_.indexOf(upper);
        return upper_place >= 0 && upper_place > order_.indexOf(lower);
    }

private:
    QList<QWidget*> order_;
};

}  // namespace pendant::test
