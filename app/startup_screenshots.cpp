/*
 * Composes one picture from the visible top-level widgets and replaces the same PNG file with it
 * on each timer tick. The widgets render themselves into pixmaps, so the window system's own
 * stacking is not seen; a sort by rank stands in for it.
 */
#include "app/startup_screenshots.h"

#include "common/atomic_file.h"
#include "common/app_log.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace pendant {
namespace {

// Later in the list is painted later: ordinary windows, then windows kept on top, then the
// modal dialog in front.
int stacking_rank(const QWidget* window) {
    // Tested first because the active modal window may also match the next test and would then get
    // only 1.
    if (window == QApplication::activeModalWidget()) return 2;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || window->isModal()) return 1;
    return 0;
}

}  // namespace

ScreenRecorder::ScreenRecorder(QString folder, int interval_ms, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    timer_.setInterval(interval_ms);
    connect(&timer_, &QTimer::timeout, this, [this] { save(); });
    timer_.start();
}

QString ScreenRecorder::file() const { return QDir(folder_).filePath(QStringLiteral("screen.png")); }

bool ScreenRecorder::save() {
    try {
        QList<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) windows << window;
        }
        // Stable, so windows of equal rank keep the order in which Qt listed them.
        std::stable_sort(windows.begin(), windows.end(),
                         [](const QWidget* a, const QWidget* b) { return stacking_rank(a) < stacking_rank(b); });
        QPixmap screen(1280, 800);
        screen.fill(Qt::black);
        QPainter painter(&screen);
        for (QWidget* window : windows) painter.drawPixmap(window->geometry().topLeft(), window->grab());
        // The painter has to let go of the pixmap before it is saved.
        painter.end();

        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        screen.save(&buffer, "PNG");
        QDir().mkpath(folder_);
        write_file_atomically(file(), png);
        if (!announced_) {
            announced_ = true;
            std::printf("pendant: screenshots of the screen every %d s in %s\n", timer_.interval() / 1000,
                        qPrintable(file()));
            std::fflush(stdout);
        }
        return true;
    } catch (const std::exception& e) {
        // save() also runs from the timer's slot, and an exception must not escape into Qt's event
        // loop.
        LOG_WARNING("ScreenRecorder: {}", e.what());
        return false;
    }
}

}  // namespace pendant
