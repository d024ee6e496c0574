// Entry point of the teach pendant program. The exit code is the result of the last event loop.
#include "app/startup.h"
#include "app/startup_screenshots.h"
#include "app/startup_signals.h"

#include <QApplication>
#include <QDir>

#include <memory>

int main(int argc, char** argv) {
    pendant::ensure_data_files(QDir::currentPath());
    QApplication app(argc, argv);

    pendant::StartupOptions options;
    options.arguments = QApplication::arguments();
    pendant::Startup startup(std::move(options));
    pendant::SignalEnd signal_end([&startup] { startup.request_end(); });

    // Without a display the run command asks for pictures of the screen instead.
    std::unique_ptr<pendant::ScreenRecorder> recorder;
    const QString screenshots = qEnvironmentVariable("PENDANT_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) recorder = std::make_unique<pendant::ScreenRecorder>(screenshots);

    return startup.run();
}
