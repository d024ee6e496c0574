// What the terminate screen says under its message, in plain words: what happened and what to
// do next, for each way the program can end.
// Constant texts; safe from any thread.
#pragma once

#include <QString>

namespace pendant {

enum class TerminateCause {
    Closed,          // the operator or the system closed the program the orderly way
    LinkLost,        // the link watcher lost the controller
    AddressMissing,  // the pendant's network address never came
    Failed,          // an error ended start-up or the run
};

// "What happened: ...\nWhat to do: ..." for `cause`; `address` is the pendant's required
// address (AddressMissing only).
[[nodiscard]] QString terminate_advice(TerminateCause cause, const QString& address = {});

// The message of a lost link: the controller's address and, when known, why.
[[nodiscard]] QString lost_link_message(const QString& host, const QString& why);

}  // namespace pendant
