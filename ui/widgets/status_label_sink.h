// The status line's label as the sink of its texts: they come from any thread in the order they
// were decided and are shown in the GUI thread, never an older one after a newer one.
#pragma once

#include <QLabel>

#include <functional>
#include <string>

namespace pendant::ui {

// `label` may go before the sink does; its texts are dropped then.
[[nodiscard]] std::function<void(const std::string&)> status_label_sink(QLabel* label);

}  // namespace pendant::ui
