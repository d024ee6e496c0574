// Shared set-up of the pendant's input dialogs: frameless, always on top, modal, fixed size;
// the run that keeps a keypad or keyboard above the window of the field it fills; and the keys
// of a physical keyboard, for desktops, handed to the dialog's own key handlers.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>

namespace pendant::ui {

// Makes `dialog` frameless, on top and modal, fixes it to the size of its form and places it.
void make_pendant_dialog(QDialog& dialog, QPoint position);

// Where a dialog of `size` goes: at `preferred` unless it would cover `keep_visible` (a field on
// the screen) or leave the screen; then beside the field (right, left, below or above it),
// inside the screen. An empty `keep_visible` keeps `preferred`, moved inside the screen.
[[nodiscard]] QPoint place_clear_of(QSize size, QPoint preferred, QRect keep_visible);

// Runs `dialog` modally for the field `opener` (may be null), at `position` or, where that
// would cover `keep_visible` (the field on the screen), beside it. While it runs it stays
// above the opener's window: raised again whenever that window is shown or raised, and
// rejected when that window hides, since its field is then out of reach.
int run_input_dialog(QDialog& dialog, QPoint position, QWidget* opener, QRect keep_visible = {});

// Shows `caption` (the name of the field the dialog fills) in the dialog's caption label
// "inputFieldCaption", when its form has one.
void show_field_caption(QDialog& dialog, const QString& caption);

// What a dialog does with the keys typed on a physical keyboard.
struct PhysicalKeyHandlers {
    std::function<void(const QString&)> text;  // one typed character
    std::function<void()> backspace;
    std::function<void()> enter;  // Return and the keypad's Enter
    std::function<void()> clear;  // Delete; may be empty
};

// Typed keys go to `handlers` instead of to the dialog's widgets: no key, line or text of the
// dialog takes the focus, so Return never presses an on-screen key. Escape keeps its meaning
// (the dialog is rejected). `accepts` picks the characters the dialog takes.
void take_physical_keys(QDialog& dialog, std::function<bool(QChar)> accepts, PhysicalKeyHandlers handlers);

}  // namespace pendant::ui
