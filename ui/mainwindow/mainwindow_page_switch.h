// The deferred page switch of the teaching and viewer pages: the loading page is shown first,
// and the heavier page is built on the first tick of a 100 ms timer, so the loading page gets
// painted meanwhile. The style object takes these two operations over once it exists.
// Thread rules: GUI thread only.
#pragma once

#include <QObject>
#include <QTimer>

namespace pendant {

class MainWindow;

class DeferredPageSwitch : public QObject {
    Q_OBJECT

public:
    static constexpr int INTERVAL_MS = 100;

    explicit DeferredPageSwitch(MainWindow& window);

    // Starts the repeating timer; its first tick runs MoveStart.
    void LoadingSet();
    [[nodiscard]] bool pending() const { return timer_.isActive(); }

public slots:
    // Stops the timer and shows the page that check_jog_view names: "jog" the position table,
    // "jog_fail" and "view_fail" the teaching page without the viewer, "view" the viewer page.
    // Any other state leaves the loading page up.
    void MoveStart();

private:
    MainWindow& window_;
    QTimer timer_;
};

}  // namespace pendant
