// Turns SIGINT and SIGTERM into the program's orderly end (permission released, terminate
// screen closed) instead of an abrupt exit. An orderly end that has not finished
// kEndDeadlineSeconds after the first signal (a call stuck on a silent controller), or a
// third signal, ends the process at once.
// Thread rules: construct and destroy in the GUI thread; `on_signal` runs there.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace pendant {

class SignalEnd : public QObject {
    Q_OBJECT

public:
    static constexpr int kSignalsBeforeHardExit = 3;
    static constexpr unsigned kEndDeadlineSeconds = 8;

    explicit SignalEnd(std::function<void()> on_signal, QObject* parent = nullptr);
    ~SignalEnd() override;
    SignalEnd(const SignalEnd&) = delete;
    SignalEnd& operator=(const SignalEnd&) = delete;

private:
    std::function<void()> on_signal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pendant
