// Release safety of hold-to-run buttons: a held motion button that cannot get its release
// event any more (a modal box or dialog opens during the hold, the window loses focus, the
// button is disabled or hidden) is treated as released at once.
// Thread rules: GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

namespace pendant {

class HoldReleaseGuard : public QObject {
    Q_OBJECT

public:
    explicit HoldReleaseGuard(QObject* parent = nullptr) : QObject(parent) {}

    // A hold of `button` begins. If the hold is lost, `stop` runs at once (it must only stop
    // the robot) and `release` runs next in the event loop (the button's own release).
    void begin(QAbstractButton* button, std::function<void()> stop, std::function<void()> release);
    // The press turned out not to start a hold (an arming question): nothing to guard.
    void cancel(QAbstractButton* button);
    // The button's release event arrived. True when the hold was still guarded, so the
    // caller runs its release; false when it was already released by the guard.
    bool end(QAbstractButton* button);
    [[nodiscard]] QAbstractButton* held() const { return held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release_lost_hold(const char* why);
    void unwatch();

    QPointer<QAbstractButton> held_;
    QPointer<QWidget> window_;
    std::function<void()> stop_;
    std::function<void()> release_;
};

}  // namespace pendant
