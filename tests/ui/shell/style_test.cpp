// TriggerSignal's dispatch, the message boxes and the worker threads' ways to reach them.
#include <QEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QSignalSpy>
#include <atomic>
#include <thread>

#include "tests/ui/ui_test_support.h"
#include "ui/shell/style.h"

namespace pendant::ui {
namespace {

using test::box_button;
using test::run_until;
using test::StageTest;
using test::when_box_opens;

// One count for each signal of the carrier. A default value, all zeros, means that no signal came
// at all.
struct Emitted {
    int plain = 0, str = 0, int_int = 0, str_str = 0, tuple = 0;
    // Compares all five counts, so a case fails on an extra or doubled emission as well as on a
    // missing one.
    bool operator==(const Emitted&) const = default;
};

// Runs a fresh carrier once and reports which signals came out. The lambdas are connected without
// a context object, so they run directly inside the emission, and the counts are read as soon as
// run() returns.
Emitted count_run(const QVariant& first, const QVariant& second) {
    TriggerSignal carrier;
    Emitted e;
    QObject::connect(&carrier, &TriggerSignal::triggered, [&] { ++e.plain; });
    QObject::connect(&carrier, &TriggerSignal::triggered_str, [&](const QString&) { ++e.str; });
    QObject::connect(&carrier, &TriggerSignal::triggered_int_int, [&](int, int) { ++e.int_int; });
    QObject::connect(&carrier, &TriggerSignal::triggered_str_str, [&](const QString&, const QString&) { ++e.str_str; });
    QObject::connect(&carrier, &TriggerSignal::triggered_tuple, [&](const QVariantList&) { ++e.tuple; });
    carrier.run(first, second);
    return e;
}

TEST(TriggerSignalRun, EmitsByWhatIsGiven) {
    // A default QVariant is invalid; here it stands for an argument that was not given.
    const QVariant none;
    const QVariant text(QStringLiteral("a"));
    const QVariant number(3);
    const QVariant list(QVariantList{1, QStringLiteral("b")});
    struct Case {
        const char* what;
        QVariant first, second;
        Emitted expected;
    };
    // The expected counts follow the order of the fields in Emitted: {0, 0, 1, 0, 0} is one
    // triggered_int_int and nothing else. An empty {} marks the combinations that must emit
    // nothing: a lone integer, mixed types, a second argument without a first, and a list with
    // company.
    const Case cases[] = {
        {"nothing", none, none, {1, 0, 0, 0, 0}},
        {"one text", text, none, {0, 1, 0, 0, 0}},
        {"one tuple", list, none, {0, 0, 0, 0, 1}},
        {"two integers", number, QVariant(4), {0, 0, 1, 0, 0}},
        {"two texts", text, QVariant(QStringLiteral("b")), {0, 0, 0, 1, 0}},
        {"one integer", number, none, {}},
        {"text and integer", text, number, {}},
        {"integer and text", number, text, {}},
        {"only the second", none, text, {}},
        {"tuple and text", list, text, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(count_run(c.first, c.second), c.expected) << c.what;
}

TEST(TriggerSignalRun, ArgumentsArriveInTheGuiThreadInPostingOrder) {
    TriggerSignal carrier;
    QStringList received;
    // The context object lives in the test's thread, so emissions from the worker are queued to
    // that thread. Without it the lambda would run in the worker and touch received from there.
    QObject context;
    QObject::connect(&carrier, &TriggerSignal::triggered_str_str, &context, [&](const QString& a, const QString& b) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        received << a + b;
    });
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) carrier.run(QStringLiteral("n"), QString::number(i));
    });
    // Joining first means that all fifty emissions are over, so a list that is still empty shows
    // that they are waiting in the event queue.
    worker.join();
    EXPECT_TRUE(received.isEmpty());  // queued, not run in the worker
    ASSERT_TRUE(run_until([&] { return received.size() == 50; }));
    // Each text carries its number, so received[7] must be "n7"; a swapped or lost call shows up
    // at its index.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(received[i], QStringLiteral("n%1").arg(i));
}

class MessageBoxes : public StageTest {};

TEST_F(MessageBoxes, WorkerNoticesWaitForTheGuiThreadAndShareOneBox) {
    MsgBox box;
    int shows = 0;
    // Counts how often the box is shown. It is declared after the box and so is destroyed before
    // it, which also takes the filter off.
    struct ShowCounter : QObject {
        int* count;
        explicit ShowCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) ++*count;
            // Returning false passes the event on; true would swallow it, and the box would not
            // handle its own show.
            return false;
        }
    } counter(&shows);
    box.installEventFilter(&counter);

    // Both notices have the same title and differ in text, so the text seen later tells which of
    // them the box holds.
    std::thread worker([&] {
        box.popup_msgbox_show.run(QStringLiteral("Key Switch"), QStringLiteral("first notice"));
        box.popup_msgbox_show.run(QStringLiteral("Key Switch"), QStringLiteral("Turn to AUTO Mode"));
    });
    worker.join();
    EXPECT_FALSE(box.isVisible());  // the GUI thread has not been free yet

    QString text_when_seen;
    bool closed = false;
    when_box_opens([&](QMessageBox& shown) {
        // Both posts have been handled inside the box's own loop by now.
        QTimer::singleShot(100, [&] {
            // The text is read before the click, while the box is still open.
            text_when_seen = shown.text();
            shown.button(QMessageBox::Ok)->click();
            closed = true;
        });
    });
    ASSERT_TRUE(run_until([&] { return closed && !box.isVisible(); }));
    // The later notice has replaced the text of the earlier one, and the single show counted below
    // means the box stayed open for it.
    EXPECT_EQ(text_when_seen, QStringLiteral("Turn to AUTO Mode"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Key Switch"));
    EXPECT_EQ(shows, 1);
    // Centred across the screen, at least 192 px high, ending where the OK and question boxes
    // end, so that its OK sits where theirs does.
    EXPECT_EQ(box.geometry().x(), 320);
    // With x at 320 this leaves 320 px on the right as well: 320 + 640 + 320 = 1280, the screen's
    // width.
    EXPECT_EQ(box.geometry().width(), 640);
    EXPECT_GE(box.geometry().height(), 192);
    // QRect::bottom() is top + height - 1, so a box at y 272 that is 256 px high ends at 527. A
    // notice of another height must still end there.
    EXPECT_EQ(box.geometry().bottom(), 272 + 256 - 1);
}

QMessageBox::StandardButton answer_with(MsgBox& box, const std::function<void(QMessageBox&)>& act) {
    // The action has to be registered first, because the call below returns only once the question
    // has been answered.
    when_box_opens(act);
    return box.Popup_MsgBox_Choice(QStringLiteral("Question"),
                                   QStringLiteral("Are you sure to save Current Position?"));
}

TEST_F(MessageBoxes, ChoiceIsYesOnlyForTheYesButton) {
    MsgBox box;
    QRect seen;
    EXPECT_EQ(answer_with(box,
                          [&](QMessageBox& b) {
                              // Taken while the question is open, before the click closes it.
                              seen = b.geometry();
                              box_button(b, QStringLiteral("&YES"))->click();
                          }),
              QMessageBox::Yes);
    // The member keeps the same answer that the call returned, and the next question overwrites
    // it.
    EXPECT_EQ(box.reply, QMessageBox::Yes);
    EXPECT_EQ(seen, QRect(320, 272, 640, 256));
    EXPECT_EQ(answer_with(box, [](QMessageBox& b) { box_button(b, QStringLiteral("&NO"))->click(); }), QMessageBox::No);
    EXPECT_EQ(box.reply, QMessageBox::No);
    // Leaving the question without pressing a button, by reject() here or close() below, counts as
    // No.
    EXPECT_EQ(answer_with(box, [](QMessageBox& b) { b.reject(); }), QMessageBox::No);
    EXPECT_EQ(answer_with(box, [](QMessageBox& b) { b.close(); }), QMessageBox::No);
    EXPECT_EQ(box.reply, QMessageBox::No);
}

TEST_F(MessageBoxes, OkBoxReturnsWhenOkIsPressed) {
    MsgBox box;
    QString button_text;
    when_box_opens([&](QMessageBox& b) {
        button_text = b.buttons().value(0)->text();
        // The click ends the call below; the label has been stored by then, so it can be checked
        // after the box is gone.
        b.buttons().value(0)->click();
    });
    box.Popup_MsgBox(QStringLiteral("ERR!"), QStringLiteral("Select Your Data"));
    EXPECT_EQ(button_text, QStringLiteral("&OK"));
}

TEST_F(MessageBoxes, WorkerAsksAndWaitsForTheAnswer) {
    MsgBox box;
    // -1 means no answer yet. The worker writes it while the GUI thread polls it, hence the
    // atomic.
    std::atomic<int> answer{-1};
    std::atomic<bool> asked_from_gui_thread{true};
    when_box_opens([&](QMessageBox& b) {
        asked_from_gui_thread = QThread::currentThread() == qApp->thread();
        box_button(b, QStringLiteral("&YES"))->click();
    });
    // The jthread hands in its own stop token, and its destructor requests a stop and joins. If an
    // assertion leaves the test early, the waiting worker is released and does not block the exit.
    std::jthread worker([&](std::stop_token stop) {
        answer = ask_question_and_wait(&box, QStringLiteral("Home Position"),
                                       QStringLiteral("Are you sure to\nMove to Home Position?"), stop);
    });
    // The GUI thread has to keep handling events here, since it shows the question; a plain join
    // would leave both threads waiting for each other.
    ASSERT_TRUE(run_until([&] { return answer != -1; }));
    EXPECT_EQ(answer, QMessageBox::Yes);
    EXPECT_TRUE(asked_from_gui_thread);
}

TEST_F(MessageBoxes, WaitingWorkerStopsAtShutdownWithNo) {
    MsgBox box;
    std::atomic<int> answer{-1};
    std::jthread worker([&](std::stop_token stop) {
        answer =
            ask_question_and_wait(&box, QStringLiteral("Path Check (Cycle)"), QStringLiteral("Are you sure?"), stop);
    });
    QThread::msleep(50);  // the GUI thread stays busy: the question is not shown
    // Still -1: the worker is waiting for the answer and has not given up by itself.
    EXPECT_EQ(answer, -1);
    worker.request_stop();
    // The join can finish only because the stop request ends the wait, with no event handled in
    // the GUI thread.
    worker.join();
    EXPECT_EQ(answer, QMessageBox::No);
    // The question is still queued; let it open and dismiss it so no box outlives the test.
    bool dismissed = false;
    when_box_opens([&](QMessageBox& b) {
        b.reject();
        dismissed = true;
    });
    ASSERT_TRUE(run_until([&] { return dismissed; }));
}

// The style of platform themes whose dialog buttons carry pictures (the desktop's X11 theme);
// the pendant's boxes must show their text only, whatever the theme says.
class ButtonsWithPictures : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Only this hint is overridden; all others go to the base style, so the boxes are
        // otherwise laid out as usual.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Every kind of box the pendant makes, with a short and a long text: frameless and on top, 640
// wide and centred on the screen, buttons without pictures, and the whole text readable.
TEST_F(MessageBoxes, EveryKindHasThePendantLookAndWrapsLongTexts) {
    // The name is kept, not the pointer, because setStyle() deletes the style it replaces.
    const QString style_before = QApplication::style()->objectName();
    QApplication::setStyle(new ButtonsWithPictures);
    const QString long_text = QStringLiteral(
        "Please check your Python Teaching Data.\n=the record named target_with_a_long_name in the file "
        "program_for_the_second_cell has a value that is not a whole number in its posture column, so the file was not opened");
    struct Kind {
        const char* what;
        std::function<void(const QString&)> open;  // opens a box of this kind with the text
    };
    // These three boxes serve both texts in turn, so the long text meets a box that has already
    // been laid out for the short one.
    MsgBox shared;
    PendantBox login(BoxLook::Login);
    login.setStandardButtons(QMessageBox::Ok);
    PendantBox file(BoxLook::File);
    file.setIcon(QMessageBox::Critical);
    file.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    const Kind kinds[] = {
        {"shared notice", [&](const QString& text) { shared.Popup_MsgBox_show(QStringLiteral("Key Switch"), text); }},
        {"OK box", [&](const QString& text) { shared.Popup_MsgBox(QStringLiteral("ERR!"), text); }},
        {"question", [&](const QString& text) { shared.Popup_MsgBox_Choice(QStringLiteral("Question"), text); }},
        {"login look",
         [&](const QString& text) {
             login.setText(text);
             login.exec();
         }},
        {"file look",
         [&](const QString& text) {
             file.setText(text);
             file.exec();
         }},
    };
    for (const Kind& kind : kinds) {
        for (const QString& text : {QStringLiteral("Select Your Data"), long_text}) {
            // The same checks run ten times, five kinds with two texts each; the trace tells which
            // run failed.
            SCOPED_TRACE(std::string(kind.what) + ": " + text.left(20).toStdString());
            bool checked = false;
            when_box_opens([&](QMessageBox& box) {
                run_until([] { return false; }, 50);  // let the box settle in its place
                EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
                EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_EQ(box.width(), PendantBox::kWidth);
                // Both centres come to 639 in whole pixels: (0 + 1279) / 2 for the screen and (320
                // + 959) / 2 for a box 640 px wide at x 320.
                EXPECT_EQ(box.geometry().center().x(), QRect(0, 0, 1280, 800).center().x());
                EXPECT_LE(box.geometry().bottom(), 800);
                for (QAbstractButton* button : box.buttons()) {
                    EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
                    // mapTo() gives the button's corner in the box's own coordinates, so a button
                    // pushed past the edge by a long text fails here.
                    EXPECT_TRUE(box.rect().contains(QRect(button->mapTo(&box, QPoint()), button->size())));
                }
                // The name QMessageBox itself gives to the label that holds its text.
                const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_TRUE(label->wordWrap());
                EXPECT_TRUE(box.rect().contains(QRect(label->mapTo(&box, QPoint()), label->size())));
                // heightForWidth() is the height the wrapped text needs at the label's actual
                // width; a lower label would hide its last lines.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "text cut off";
                // The click closes the box and lets a blocking open() return, so it comes after
                // all the checks.
                box.buttons().value(0)->click();
                checked = true;
            });
            kind.open(text);
            // Holds the loop until the checks have run, whether or not open() waited for the box
            // to close.
            ASSERT_TRUE(run_until([&] { return checked; }));
        }
    }
    // Replaces the picture style again, so that later tests in this process do not run under it.
    QApplication::setStyle(style_before);
}

}  // namespace
}  // namespace pendant::ui
