#include "ui/widgets/status_label_sink.h"

#include "common/gui_post.h"
#include "common/gui_thread_guard.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>

namespace pendant::ui {

namespace {

struct Shown {
    std::atomic<std::uint64_t> decided{0};
    std::uint64_t applied = 0;  // GUI thread
};

}  // namespace

std::function<void(const std::string&)> status_label_sink(QLabel* label) {
    auto shown = std::make_shared<Shown>();
    QPointer<QLabel> target(label);
    return [shown, target](const std::string& text) {
        const std::uint64_t number = ++shown->decided;
        // A text posted from a worker may arrive after a newer one set in the GUI thread.
        const auto apply = [shown, target, number, text] {
            if (number <= shown->applied) return;
            shown->applied = number;
            if (target) target->setText(QString::fromStdString(text));
        };
        if (on_gui_thread()) {
            apply();
        } else {
            post_to_gui(apply);
        }
    };
}

}  // namespace pendant::ui
