// Saves a picture of the screen every few seconds: how the pendant is watched when it runs
// without a display (the run command on a headless machine).
// Thread rules: GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace pendant {

class ScreenRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr int DEFAULT_INTERVAL_MS = 3000;

    // Writes <folder>/screen.png (replaced each time) every `interval_ms`.
    explicit ScreenRecorder(QString folder, int interval_ms = DEFAULT_INTERVAL_MS, QObject* parent = nullptr);

    [[nodiscard]] QString file() const;
    // Takes one picture now; false (and logged) when it could not be written.
    bool save();

private:
    QString folder_;
    QTimer timer_;
    bool announced_ = false;
};

}  // namespace pendant
