#include "common/gui_post.h"

#include "common/guarded.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace pendant {

void post_to_gui(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !work) return;
    // Queued calls to one receiver are delivered in the order they were posted.
    QMetaObject::invokeMethod(
        app, [work = std::move(work)]() { run_guarded("post_to_gui: posted work", work); }, Qt::QueuedConnection);
}

}  // namespace pendant
