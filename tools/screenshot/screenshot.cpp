// Renders one form or message box of the pendant offscreen, at its real size, into a PNG file:
// for reviewing the screens and for the help pictures.
//
//   pendant_screenshot --root STAGE --out FILE.png (--form NAME.ui | --message notice|ok|choice)
//       [--show STACK=PAGE]... [--tab TABS=INDEX]... [--set NAME=TEXT]... [--check NAME]...
//       [--hide NAME]... [--disable NAME]... [--toolbar home|teaching|none] [--menu ACTION]
//       [--demo] [--title TEXT] [--text TEXT]
//
// STAGE holds _uiFiles, image and Font (the staged run-time tree); the tool works from
// STAGE/dist like the pendant. For the main form, --toolbar adds the side toolbar and the right
// end of the top menu as the main window builds them, and --menu checks a top menu entry.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "common/atomic_file.h"
#include "ui/header/status_header.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/form_loader.h"
#include "ui/widgets/resource_paths.h"
#include "ui/shell/style.h"

namespace {

using pendant::ui::image_path;

// Reports to standard error and ends the process at once, without running the destructors of the
// callers' local objects. Being noreturn, it lets callers use a pointer after their null check
// without an else branch.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "pendant_screenshot: %s\n", qPrintable(message));
    std::exit(1);
}

// Searches all levels below root, but not root itself. The result is never null, because a missing
// name ends the program; use findChild directly where a widget may be absent.
QWidget* named(QWidget* root, const QString& name) {
    auto* widget = root->findChild<QWidget*>(name);
    if (widget == nullptr) fail(QStringLiteral("no widget named %1").arg(name));
    return widget;
}

// Builds a menu icon from files sharing one stem: home gives button_icon_menu_home.png and, for
// the checked state, button_icon_menu_home_sel.png. Without with_disabled no picture is registered
// for the disabled state, and Qt derives one from the normal picture.
QIcon menu_icon(const QString& base, bool with_disabled) {
    QIcon icon;
    const QString stem = image_path(QStringLiteral("Button_icon/button_icon_menu_%1").arg(base));
    icon.addFile(stem + QStringLiteral(".png"), {}, QIcon::Normal, QIcon::Off);
    icon.addFile(stem + QStringLiteral("_sel.png"), {}, QIcon::Normal, QIcon::On);
    if (with_disabled) icon.addFile(stem + QStringLiteral("_disable.png"), {}, QIcon::Disabled, QIcon::Off);
    return icon;
}

// The side toolbar and the right end of the top menu, as the main window builds them.
void add_main_window_chrome(QMainWindow& window, const QString& toolbar, const QString& checked_menu) {
    // Each entry is the action's object name, the base name of its picture, and whether a _disable
    // picture is to be loaded too.
    const std::pair<const char*, std::pair<const char*, bool>> icons[] = {
        {"actionHome", {"home", false}},      {"actionTeaching", {"teaching", true}},
        {"actionSetting", {"setting", true}}, {"actionTch", {"teaching_jog", false}},
        {"actionIO", {"teaching_IO", false}}, {"actionViewer", {"teaching_viewer", true}}};
    for (const auto& [name, icon] : icons) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        // The On picture shows only for a checked action, and an action has to be checkable for
        // that.
        action->setCheckable(true);
        action->setIcon(menu_icon(QString::fromLatin1(icon.first), icon.second));
    }
    window.findChild<QAction*>(QStringLiteral("actionLogin"))
        ->setIcon(QIcon(image_path(QStringLiteral("Button_icon/button_icon_menu_home_login.png"))));
    window.findChild<QAction*>(QStringLiteral("actionHelp"))
        ->setIcon(QIcon(image_path(QStringLiteral("Button_icon/button_icon_menu_home_help.png"))));
    // Stays after the loop, which is what makes the actions checkable.
    if (!checked_menu.isEmpty()) window.findChild<QAction*>(checked_menu)->setChecked(true);

    // Widgets are appended to this bar from left to right, so the order of the addWidget calls
    // below is the order on the picture.
    auto* menu = window.findChild<QToolBar*>(QStringLiteral("menu"));
    // The status header as a live run in teach mode shows it.
    auto* header = new pendant::ui::StatusHeader(menu);
    // Fixed values stand in for a controller, so the same command line draws the same header each
    // time.
    pendant::ui::HeaderState state;
    state.live = true;
    state.servo_on = true;
    state.emergency_stop = false;
    state.key_mode = 3;
    state.controller_status = pendant::ui::HeaderControllerStatus{QStringLiteral("TCH"), {}, {}};
    state.record_age_s = 0.1;
    state.speed_percent = 40;
    state.tool = QStringLiteral("No Tool");
    header->show_state(state);
    menu->addWidget(header);
    // A tool bar has no call for adding bare space, so an empty widget 4 pixels wide keeps the
    // header and the next box apart.
    auto* header_gap = new QWidget(menu);
    header_gap->setFixedWidth(4);
    menu->addWidget(header_gap);
    auto* status = new QLabel(menu);
    // The label has no text; its fixed size keeps the empty box at full width instead of letting
    // it shrink.
    status->setFixedSize(350, 70);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    status->setStyleSheet(
        QStringLiteral("background: #FFFFFF; color: #000000; font-family: \"esamanru\"; font-weight: bold;"
                       " font-size: 12pt; border: 2px solid #000000; border-radius: 10px;"));
    menu->addWidget(status);
    // Caption and value are stacked in one widget so that the bar treats them as a single item.
    // Its size comes from the fixed children: 14 + 2 + 60 = 76 pixels high and 6 + 150 + 6 = 162
    // wide.
    auto* box = new QWidget(menu);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Controller Status"), box);
    caption->setFixedSize(150, 14);
    caption->setStyleSheet(
        QStringLiteral("font-family: \"esamanru\"; font-weight: bold; font-size: 8pt; color: #2E5599;"));
    auto* controller = new QLabel(QStringLiteral("TCH"), box);
    controller->setFixedSize(150, 60);
    controller->setAlignment(Qt::AlignCenter);
    controller->setStyleSheet(
        QStringLiteral("background: #FFFFFF; color: #000000; font-family: \"esamanru\"; font-weight: bold;"
                       " font-size: 8pt; border: 2px solid #000000; border-radius: 10px;"));
    column->addWidget(caption);
    column->addWidget(controller);
    menu->addWidget(box);
    // One letter to a line fits the word into a button 30 pixels wide.
    auto* reset = new QPushButton(QStringLiteral("R\nS\nT"), menu);
    reset->setFixedSize(30, 70);
    // The disabled state selects the grey rule of the style sheet below.
    reset->setEnabled(false);
    reset->setStyleSheet(QStringLiteral(
        "QPushButton { background: #3672DF; color: #FFFFFF; border: 3px solid #2E5599; border-radius: 5px;"
        " font-family: \"esamanru\"; font-weight: bold; font-size: 12pt; }"
        "QPushButton:disabled { background: #D6D6D6; border-color: #B3B3B3; color: #8C8C8C; }"));
    menu->addWidget(reset);

    // The top menu is complete by now; none leaves out just the side toolbar.
    if (toolbar == QLatin1String("none")) return;
    auto* side = new QToolBar(&window);
    side->setMovable(false);
    side->setIconSize(QSize(65, 65));
    side->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Equal minimum and maximum widths pin the bar to 86 pixels, whatever the length of the action
    // texts.
    side->setStyleSheet(
        QStringLiteral("QToolBar { background: #2E5599; border: none; min-width: 86px; max-width: 86px; }"
                       "QToolButton { color: #FFFFFF; font-family: \"esamanru\"; font-weight: bold; font-size: 12pt;"
                       " border: none; min-width: 82px; padding: 6px 0; }"
                       "QToolButton:checked { background: #203864; }"
                       "QToolButton:disabled { color: #3672D9; }"));
    // Any name other than home and none gives the three teaching actions.
    const QStringList actions =
        toolbar == QLatin1String("home")
            ? QStringList{QStringLiteral("actionLogin"), QStringLiteral("actionHelp")}
            : QStringList{QStringLiteral("actionTch"), QStringLiteral("actionIO"), QStringLiteral("actionViewer")};
    // These are the same action objects as above, not copies, so their pictures show here and an
    // entry checked through --menu appears pressed on this bar as well.
    for (const QString& name : actions) side->addAction(window.findChild<QAction*>(name));
    window.addToolBar(Qt::LeftToolBarArea, side);
}

// Makes a centred item without an owner; the table that receives it through setItem takes it over
// and deletes it.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Sample content so that the tables and lists of a screenshot are not empty.
void fill_demo(QWidget* root) {
    // The first letter decides the kind of row: a name starting with j is shown as a joint point,
    // the rest as positions. Here that is j_ready alone.
    const QStringList names = {QStringLiteral("home_pos"), QStringLiteral("pick [0]"), QStringLiteral("pick [1]"),
                               QStringLiteral("place"),    QStringLiteral("approach"), QStringLiteral("j_ready"),
                               QStringLiteral("conveyor"), QStringLiteral("inspect")};
    for (const char* table_name : {"tchFileTblWgt", "tchFileTblWgt_View"}) {
        auto* table = root->findChild<QTableWidget*>(QString::fromLatin1(table_name));
        // Sample content is optional for each widget, so a form without this table is passed over,
        // where named() would end the program.
        if (table == nullptr) continue;
        table->setRowCount(names.size());
        for (int r = 0; r < names.size(); ++r) {
            const bool joint = names[r].startsWith(QLatin1Char('j'));
            // Numbers vary with the row so that the table looks taught. Row index 1 reads 0002,
            // pick [0], 09:11:30, 362.750, -80.000, 395.000. The minute is 10 + r and remains a
            // valid two-digit one as long as there are fewer than 50 names.
            const QStringList row = {QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0')),
                                     names[r],
                                     joint ? QStringLiteral("ready pose") : QStringLiteral("taught"),
                                     joint ? QStringLiteral("Joint") : QStringLiteral("Position"),
                                     QStringLiteral("2024-03-05 09:%1:30").arg(10 + r),
                                     QString::number(350.5 + r * 12.25, 'f', 3),
                                     QString::number(-120.0 + r * 40, 'f', 3),
                                     QString::number(410.0 - r * 15, 'f', 3),
                                     QStringLiteral("180.000"),
                                     QStringLiteral("0.000"),
                                     QStringLiteral("180.000"),
                                     QStringLiteral("5"),
                                     QStringLiteral("0x000000"),
                                     QStringLiteral("0.000"),
                                     QString::number(15.5 + r, 'f', 3),
                                     QStringLiteral("90.000"),
                                     QStringLiteral("0.000"),
                                     QStringLiteral("45.000"),
                                     QStringLiteral("0.000"),
                                     QString::number(r)};
            // Stops at the shorter of the table's columns and the 20 texts, so a table with fewer
            // columns shows just the leading ones.
            for (int c = 0; c < table->columnCount() && c < row.size(); ++c) table->setItem(r, c, cell(row[c]));
        }
        // Measures the cells, so it has to follow the filling.
        table->resizeColumnsToContents();
    }
    if (auto* records = root->findChild<QTableWidget*>(QStringLiteral("tchRecordTable"))) {
        // The coordinates repeat those computed above for pick [0] and place: for place, index 3,
        // 350.5 + 3 * 12.25 = 387.250, -120 + 3 * 40 = 0.000 and 410 - 3 * 15 = 365.000. Change
        // both together, or the two tables of sample data disagree.
        const QStringList rows[] = {
            {QStringLiteral("pick [0]"), QStringLiteral("Position"), QStringLiteral("PTP"), QStringLiteral("362.750"),
             QStringLiteral("-80.000"), QStringLiteral("395.000"), QStringLiteral("180.000"), QStringLiteral("0.000"),
             QStringLiteral("180.000"), QStringLiteral("5"), QStringLiteral("0x000000")},
            {QStringLiteral("place"), QStringLiteral("Position"), QStringLiteral("Linear"), QStringLiteral("387.250"),
             QStringLiteral("0.000"), QStringLiteral("365.000"), QStringLiteral("180.000"), QStringLiteral("0.000"),
             QStringLiteral("180.000"), QStringLiteral("5"), QStringLiteral("0x000000")}};
        records->setRowCount(2);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < rows[r].size(); ++c) records->setItem(r, c, cell(rows[r][c]));
        }
        // One width for each of the 11 texts in a row, 875 pixels in all; the loop bound below has
        // to match the length of this array.
        const int widths[] = {100, 75, 60, 80, 80, 80, 80, 80, 80, 60, 100};
        for (int c = 0; c < 11; ++c) records->setColumnWidth(c, widths[c]);
    }
    // The bar separates the tree's columns: 01.|palletize puts 01. in the first and palletize in
    // the second.
    const std::pair<const char*, QStringList> trees[] = {
        {"treeWidget",
         {QStringLiteral("01.|palletize"), QStringLiteral("02.|pick_place"), QStringLiteral("03.|welding_seam"),
          QStringLiteral("04.|inspection")}},
        {"treeWidget_2", {QStringLiteral("1.|teach_data")}}};
    for (const auto& [tree_name, entries] : trees) {
        auto* tree = root->findChild<QTreeWidget*>(QString::fromLatin1(tree_name));
        // The entries go below the tree's first top-level item, so a tree without one is skipped.
        if (tree == nullptr || tree->topLevelItemCount() == 0) continue;
        QTreeWidgetItem* top = tree->topLevelItem(0);
        // Constructing an item with a parent appends it there and hands it to that parent, so the
        // pointer need not be kept.
        for (const QString& entry : entries) new QTreeWidgetItem(top, entry.split(QLatin1Char('|')));
        tree->expandAll();
        tree->header()->resizeSection(0, 120);
    }
    // Covers the remaining trees of the form too, so that no branch is drawn closed.
    for (QTreeWidget* tree : root->findChildren<QTreeWidget*>()) tree->expandAll();
    if (auto* history = root->findChild<QPlainTextEdit*>(QStringLiteral("historyLine"))) {
        history->setPlainText(
            QStringLiteral("2024-03-05 09:02:11 login ENGINEER admin\n"
                           "2024-03-05 09:05:40 jog +X Button Pressed\n"
                           "2024-03-05 09:05:41 jog Button Released\n"
                           "2024-03-05 09:07:02 DO5 ON\n"
                           "2024-03-05 09:08:15 tool Changed to 2"));
    }
    if (auto* memo = root->findChild<QPlainTextEdit*>(QStringLiteral("memoEdit"))) {
        memo->setPlainText(QStringLiteral("Gripper pads replaced on 2024-03-04.\nCheck J3 cable at the next service."));
    }
}

// Applies the edits by kind, in the order of the loops below, not in the order typed. Repeats of
// one option keep their own order, so the last --show for a stack decides its page. An unknown
// widget name, or a widget of the wrong type for show, tab, set or check, ends the program before
// a picture is written.
void apply_edits(QWidget* root, const QCommandLineParser& args) {
    for (const QString& entry : args.values(QStringLiteral("show"))) {
        const QStringList parts = entry.split(QLatin1Char('='));
        auto* stack = qobject_cast<QStackedWidget*>(named(root, parts.value(0)));
        if (stack == nullptr) fail(QStringLiteral("%1 is not a stacked widget").arg(parts.value(0)));
        // Pages are chosen by object name, so reordering the pages in the form does not change
        // what a command line shows.
        stack->setCurrentWidget(named(root, parts.value(1)));
    }
    for (const QString& entry : args.values(QStringLiteral("tab"))) {
        const QStringList parts = entry.split(QLatin1Char('='));
        auto* tabs = qobject_cast<QTabWidget*>(named(root, parts.value(0)));
        if (tabs == nullptr) fail(QStringLiteral("%1 is not a tab widget").arg(parts.value(0)));
        // Tabs are chosen by position counted from 0: tabs=1 shows the second one.
        tabs->setCurrentIndex(parts.value(1).toInt());
    }
    for (const QString& entry : args.values(QStringLiteral("set"))) {
        // Splits at the first equals sign only, so the text may contain more of them: speed=a=b
        // sets a=b on the widget speed.
        const int eq = entry.indexOf(QLatin1Char('='));
        QWidget* widget = named(root, entry.left(eq));
        // A shell passes \n as two characters; they become a real line break here.
        const QString text = entry.mid(eq + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // The three types share no setText in a common base class, hence a cast for each.
        // QAbstractButton covers push buttons, check boxes and radio buttons together.
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(widget)) line->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
        else fail(QStringLiteral("cannot set the text of %1").arg(entry.left(eq)));
    }
    for (const QString& name : args.values(QStringLiteral("check"))) {
        auto* button = qobject_cast<QAbstractButton*>(named(root, name));
        if (button == nullptr) fail(QStringLiteral("%1 is not a button").arg(name));
        // A button that is not checkable ignores setChecked, so this comes first.
        button->setCheckable(true);
        button->setChecked(true);
    }
    for (const QString& name : args.values(QStringLiteral("hide"))) named(root, name)->hide();
    for (const QString& name : args.values(QStringLiteral("disable"))) named(root, name)->setEnabled(false);
}

// Draws the widget with its children into a picture and writes it as PNG, encoding in memory first
// so that a failed encoding touches no file. It returns false instead of calling fail, which lets
// shoot_message close its box after a failed save.
bool save(QWidget* widget, const QString& path) {
    const QPixmap shot = widget->grab();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "PNG")) {
        std::fprintf(stderr, "pendant_screenshot: cannot encode the picture for %s\n", qPrintable(path));
        return false;
    }
    try {
        // Whole or not at all, and never in place of a device, a named pipe or a link.
        pendant::write_file_atomically(path, png);
    } catch (const pendant::FileWriteError& e) {
        std::fprintf(stderr, "pendant_screenshot: %s\n", e.what());
        return false;
    }
    // Reports the size of the grabbed pixmap in pixels, which can differ from the widget's own
    // size on a scaled display.
    std::printf("%s %dx%d\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

// Shows one message box and photographs it from a timer. The timer is set up first because a modal
// box runs its own event loop and returns only once closed; the callback fires inside that loop
// while the box is on screen.
int shoot_message(const QCommandLineParser& args, const QString& out) {
    pendant::ui::MsgBox box;
    const QString kind = args.value(QStringLiteral("message"));
    const QString title = args.value(QStringLiteral("title"));
    const QString text = args.value(QStringLiteral("text")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // Stays false when no modal widget is found after 300 ms or when saving fails, and the exit
    // status is then 1.
    bool ok = false;
    QTimer::singleShot(300, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown != nullptr) {
            ok = save(shown, out);
            // Closes the box even after a failed save, as nobody is there to press its button and
            // the call that opened it would wait on.
            shown->close();
        }
    });
    if (kind == QLatin1String("notice")) {
        box.Popup_MsgBox_show(title, text);
    } else if (kind == QLatin1String("ok")) {
        box.Popup_MsgBox(title, text);
    } else if (kind == QLatin1String("choice")) {
        box.Popup_MsgBox_Choice(title, text);
    } else {
        // Ends the program before the timer can fire, so no picture is attempted for an unknown
        // kind.
        fail(QStringLiteral("--message takes notice, ok or choice"));
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin when constructed, so the variable has to be set
    // before it. A platform already named in the environment is kept, for example to watch the
    // form on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    for (const char* option : {"root", "out", "form", "message", "show", "tab", "set", "check", "hide", "disable",
                               "toolbar", "menu", "title", "text"}) {
        // Each of these takes a value. Where one is given repeatedly, values() returns all of them
        // and value() the last.
        args.addOption({QString::fromLatin1(option), QString::fromLatin1(option), QStringLiteral("value")});
    }
    args.addOption({QStringLiteral("demo"), QStringLiteral("fill tables and lists with sample content")});
    args.process(app);
    const QString root = args.value(QStringLiteral("root"));
    // Resolved before the working directory changes below; otherwise a relative name such as
    // shot.png would end up in STAGE/dist.
    const QString out = QDir::current().absoluteFilePath(args.value(QStringLiteral("out")));
    // Tests the option itself, because the resolved path is not empty even when --out is missing.
    if (root.isEmpty() || args.value(QStringLiteral("out")).isEmpty())
        fail(QStringLiteral("--root and --out are required"));
    // Succeeds as well when the folder already exists; if it cannot be made, entering it fails
    // next.
    QDir(root).mkpath(QStringLiteral("dist"));
    if (!QDir::setCurrent(QDir(root).filePath(QStringLiteral("dist"))))
        fail(QStringLiteral("cannot enter %1/dist").arg(root));
    const auto fonts = pendant::ui::register_pendant_fonts(pendant::ui::font_dir());
    // Stops here because a substitute font would change the text widths and the picture would no
    // longer match the pendant.
    if (!fonts.failures.isEmpty()) fail(fonts.failures.join(QStringLiteral("; ")));

    // A message box takes precedence over --form, and the form options such as --demo, --set and
    // --toolbar are then not applied.
    if (args.isSet(QStringLiteral("message"))) return shoot_message(args, out);
    try {
        pendant::ui::Form form = pendant::ui::Form::load(args.value(QStringLiteral("form")));
        QWidget* widget = form.root();
        // Forms that are not main windows have no tool bars to fill, so --toolbar and --menu have
        // no effect on them.
        if (auto* window = qobject_cast<QMainWindow*>(widget)) {
            const QString toolbar = args.value(QStringLiteral("toolbar"));
            add_main_window_chrome(*window, toolbar.isEmpty() ? QStringLiteral("none") : toolbar,
                                   args.value(QStringLiteral("menu")));
        }
        if (args.isSet(QStringLiteral("demo"))) fill_demo(widget);
        // Follows the sample content so that an explicit --set replaces a sample text, not the
        // reverse.
        apply_edits(widget, args);
        // Done before show(), since changing the flags of a visible widget hides it again.
        widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
        widget->show();
        // The application's event loop is never started for a form, so pending layout and paint
        // events are handled here before the picture is taken.
        QApplication::processEvents();
        return save(widget, out) ? 0 : 1;
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
}
