// Help for each code of the event log: what it means and what to do, in plain words, for every
// controller error code (refused commands and system errors) and the pendant's own conditions.
// Constant data; safe from any thread.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace pendant::events {

struct CodeHelp {
    QString code;     // as stored in the log: "E05", "C12", "3-15", "EMS", ...
    QString title;    // the text the operator is shown for it
    QString meaning;  // what happened
    QString action;   // what to do
};

// The help of one code; std::nullopt for a code nobody knows yet (a later controller's).
[[nodiscard]] std::optional<CodeHelp> code_help(const QString& code);
// Every code with help: the pendant's own first, then system errors, then command errors.
[[nodiscard]] const std::vector<CodeHelp>& all_code_help();
// The help as one plain text for a panel: title, meaning and action; for an unknown code a
// text that says so and what to do.
[[nodiscard]] QString code_help_text(const QString& code);
// The code's "What to do: ..." line; empty for a code without help.
[[nodiscard]] QString what_to_do_line(const QString& code);
// `text` as it stands with the code's what-to-do line below it; `text` alone for a code
// without help.
[[nodiscard]] QString with_what_to_do(const QString& text, const QString& code);

}  // namespace pendant::events
