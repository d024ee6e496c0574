#include "gui_post.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>
#include <iostream>

namespace pendant {

void post_to_gui(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !work) return;
    // Queued calls to one receiver are delivered in the order they were posted.
    QMetaObject::invokeMethod(
        app,
        [work = std::move(work)]() {
            try {
                work();
            } catch (const std::exception& e) {
                std::cerr << "post_to_gui: posted work failed: " << e.what() << '\n';
            } catch (...) {
                std::cerr << "post_to_gui: posted work failed with an unknown error\n";
            }
        },
        Qt::QueuedConnection);
}

}  // namespace pendant
