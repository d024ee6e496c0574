// What a gloved operator needs of a screen, checked over a widget tree: every visible button at
// least 48 px on both sides, no widget overlapping a sibling or cut off by its parent's edge, no
// label or choice text cut off, and a dialog wholly inside the 1280 x 800 screen. Every page of a stack or tab is
// visited.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTableWidget>
#include <QWidget>

#include <functional>

namespace pendant::test {

inline constexpr int kMinTouch = 48;
inline const QRect kScreen{0, 0, 1280, 800};

// Widgets the overlap check leaves alone: drawings behind or over controls on purpose.
using LayoutExempt = std::function<bool(const QWidget&)>;

// The model's pictures behind the jog keys, the overlays that grey out what the robot cannot
// do now, and the I/O tables whose cells carry the indicator and switch buttons.
inline bool drawn_over_on_purpose(const QWidget& widget) {
    const QString name = widget.objectName();
    if (name.endsWith(QLatin1String("disableLbl")) || name.endsWith(QLatin1String("Picture"))) return true;
    static const QRegularExpression io_table(QStringLiteral("^(DI|DO|AI|AO)Table(_[12])?$"));
    return qobject_cast<const QTableWidget*>(&widget) != nullptr && io_table.match(name).hasMatch();
}

class LayoutChecks {
public:
    explicit LayoutChecks(QString where, LayoutExempt overlay_exempt = {})
        : where_(std::move(where)), overlay_exempt_(std::move(overlay_exempt)) {}

    // A stack whose other pages are not checked now (the window's page list: each page is
    // checked with the toolbars its own entry shows).
    void current_page_only(const QString& stack_name) { current_only_ << stack_name; }

    // Checks `root` and everything below it; stacks show each of their pages in turn and are
    // left on the page they showed.
    void check_tree(QWidget& root) {
        QApplication::processEvents();
        check_children(root);
    }

    // A dialog (or any top-level window) at its place on the screen.
    void check_on_screen(const QWidget& window, const QString& what) {
        const QRect frame = window.frameGeometry();
        if (!kScreen.contains(frame)) {
            add(QStringLiteral("%1 at (%2, %3) %4 x %5 is not inside the 1280 x 800 screen")
                    .arg(what)
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height()));
        }
    }

    // A finding seen again (the same page checked from another entry) is told once.
    void add(const QString& finding) {
        const QString line = where_ + QStringLiteral(": ") + finding;
        if (!findings_.contains(line)) findings_ << line;
    }

    [[nodiscard]] const QStringList& findings() const { return findings_; }
    [[nodiscard]] QString report() const { return findings_.join(QLatin1Char('\n')); }

private:
    // Qt's own parts of a widget (a tab widget's bar is checked as tabs, not as a part).
    static bool internal(const QWidget& widget) {
        return widget.objectName().startsWith(QLatin1String("qt_")) && qobject_cast<const QTabBar*>(&widget) == nullptr;
    }
    static QString name_of(const QWidget& widget) {
        return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                             : widget.objectName();
    }

    void check_children(QWidget& parent) {
        auto* stack = qobject_cast<QStackedWidget*>(&parent);
        if (stack != nullptr && current_only_.contains(stack->objectName())) {
            if (QWidget* page = stack->currentWidget()) {
                check_widget(*page);
                check_children(*page);
            }
            return;
        }
        if (stack != nullptr) {
            const int shown = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                stack->setCurrentIndex(i);
                QApplication::processEvents();
                check_widget(*stack->widget(i));
                check_children(*stack->widget(i));
            }
            stack->setCurrentIndex(shown);
            QApplication::processEvents();
            return;
        }
        QList<QWidget*> visible;
        for (QObject* object : parent.children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child == nullptr || child->isWindow() || !child->isVisibleTo(parent.window())) continue;
            visible << child;
        }
        check_overlaps(parent, visible);
        for (QWidget* child : visible) {
            check_widget(*child);
            check_children(*child);
        }
    }

    void check_overlaps(const QWidget& parent, const QList<QWidget*>& visible) {
        if (qobject_cast<const QStackedWidget*>(&parent) != nullptr) return;
        for (const QWidget* child : visible) {
            // Past its parent's edge a widget is cut off where the operator cannot see it.
            if (!internal(*child) && !parent.rect().contains(child->geometry())) {
                const QRect g = child->geometry();
                add(QStringLiteral("%1 at (%2, %3) %4 x %5 is cut off by the edge of %6 (%7 x %8)")
                        .arg(name_of(*child))
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height())
                        .arg(name_of(parent))
                        .arg(parent.width())
                        .arg(parent.height()));
            }
        }
        for (int i = 0; i < visible.size(); ++i) {
            for (int j = i + 1; j < visible.size(); ++j) {
                const QWidget& a = *visible[i];
                const QWidget& b = *visible[j];
                if (internal(a) || internal(b)) continue;
                if (overlay_exempt_ && (overlay_exempt_(a) || overlay_exempt_(b))) continue;
                const QRect both = a.geometry().intersected(b.geometry());
                if (both.width() > 1 && both.height() > 1) {
                    add(QStringLiteral("%1 and %2 in %3 overlap by %4 x %5")
                            .arg(name_of(a), name_of(b), name_of(parent))
                            .arg(both.width())
                            .arg(both.height()));
                }
            }
        }
    }

    void check_widget(QWidget& widget) {
        if (internal(widget)) return;
        if (auto* button = qobject_cast<QAbstractButton*>(&widget)) check_button(*button);
        if (auto* label = qobject_cast<QLabel*>(&widget)) check_label(*label);
        if (auto* tabs = qobject_cast<QTabBar*>(&widget)) check_tabs(*tabs);
    }

    // A tab is a touch target too.
    void check_tabs(const QTabBar& tabs) {
        for (int i = 0; i < tabs.count(); ++i) {
            const QRect tab = tabs.tabRect(i);
            if (tab.width() < kMinTouch || tab.height() < kMinTouch) {
                add(QStringLiteral("tab \"%1\" of %2 is %3 x %4")
                        .arg(tabs.tabText(i), name_of(*tabs.parentWidget()))
                        .arg(tab.width())
                        .arg(tab.height()));
            }
        }
    }

    void check_button(const QAbstractButton& button) {
        if (button.width() < kMinTouch || button.height() < kMinTouch) {
            add(QStringLiteral("button %1 is %2 x %3").arg(name_of(button)).arg(button.width()).arg(button.height()));
        }
        // A choice's text beside its indicator: its size hint is the indicator and the whole text.
        if ((qobject_cast<const QRadioButton*>(&button) != nullptr ||
             qobject_cast<const QCheckBox*>(&button) != nullptr) &&
            !button.text().isEmpty() && button.sizeHint().width() > button.width()) {
            add(QStringLiteral("choice %1 \"%2\" needs %3 px and has %4")
                    .arg(name_of(button), button.text())
                    .arg(button.sizeHint().width())
                    .arg(button.width()));
        }
        if (qobject_cast<const QPushButton*>(&button) != nullptr && !button.text().isEmpty()) {
            int widest = 0;
            for (const QString& line : button.text().split(QLatin1Char('\n'))) {
                widest =
                    std::max(widest, button.fontMetrics().horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
            }
            if (widest > button.width()) {
                add(QStringLiteral("button %1 \"%2\" needs %3 px and has %4")
                        .arg(name_of(button), button.text())
                        .arg(widest)
                        .arg(button.width()));
            }
        }
    }

    void check_label(const QLabel& label) {
        if (label.text().isEmpty()) return;  // a label shows a text or a picture, never both
        const QSize hint = label.sizeHint();
        const bool too_wide = !label.wordWrap() && hint.width() > label.width();
        const int needed_height = label.wordWrap() ? label.heightForWidth(label.width()) : hint.height();
        // A label's hint carries a little leading; only what would really be cut counts.
        const bool too_high = needed_height > label.height() + 2;
        if (too_wide || too_high) {
            add(QStringLiteral("label %1 \"%2\" needs %3 x %4 and has %5 x %6")
                    .arg(name_of(label), label.text().left(40))
                    .arg(label.wordWrap() ? label.width() : hint.width())
                    .arg(needed_height)
                    .arg(label.width())
                    .arg(label.height()));
        }
    }

    QString where_;
    LayoutExempt overlay_exempt_;
    QStringList current_only_;
    QStringList findings_;
};

}  // namespace pendant::test
