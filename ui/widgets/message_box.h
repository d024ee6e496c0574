// The one kind of message box every pendant box is made of: frameless and on top, 640 pixels
// wide, centred across the screen and ending at one height, plain text that wraps, buttons
// without pictures and of one size (200 x 60) in every look.
// Thread rules: GUI thread only.
#pragma once

#include <QMessageBox>

namespace pendant::ui {

enum class BoxLook {
    Common,  // grey, bold 15 pt text, primary buttons at 24 pt (notices, questions, error notice)
    Login,   // the login dialog's: grey, 24 px text, primary buttons at 20 pt
    File,    // the teach file messages': light blue, 24 px text, dark blue round buttons
};

// The style sheet of a look.
[[nodiscard]] QString message_box_style(BoxLook look);

class PendantBox : public QMessageBox {
    Q_OBJECT

public:
    static constexpr int kWidth = 640;
    static constexpr int kNoticeHeight = 192;

    // A box of `look` at least `min_height` pixels high; it grows with a text that wraps.
    explicit PendantBox(BoxLook look, QWidget* parent = nullptr, int min_height = kNoticeHeight);

protected:
    // QMessageBox sizes itself to its text and turns wrapping off for plain text whenever its
    // text changes; the box is put back in its place and look after each such event.
    bool event(QEvent* event) override;

private:
    void keep_look();

    int min_height_;
};

}  // namespace pendant::ui
