// The operator sees what the pendant waits for: a small "Waiting for the controller..." line
// with the operation's name while a request to the controller service has gone 0.3 s without
// its result, hidden again as soon as nothing is pending that long.
// Thread rules: GUI thread only; it reads the service's pending list every 100 ms.
#pragma once

#include "link/controller_service.h"

#include <QLabel>
#include <QTimer>

#include <chrono>

namespace pendant::ui {

class PendingIndicator : public QLabel {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShownAfter{300};
    static constexpr const char* kWaitingText = "Waiting for the controller...";

    // Shown centred across `parent`, its top edge `top` pixels below the parent's.
    PendingIndicator(ControllerService& service, QWidget* parent, int top = 6);

    // Reads the pending list now (the timer does it every 100 ms).
    void refresh();

private:
    ControllerService& service_;
    int top_;
    QTimer timer_;
};

}  // namespace pendant::ui
