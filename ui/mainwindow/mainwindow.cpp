/*
 * Builds the pendant's main window and ties its parts together. The constructor runs build, which
 * takes the widgets out of the loaded form, creates the helper objects, sets up the tool bars and
 * pages and calls the optional hooks from the setup. The steps depend on each other's results, so
 * their order matters, and an exception in one of them skips the rest but leaves a window that can
 * still be shown. The destructor stops the helpers in a set order before Qt deletes the child
 * widgets.
 */
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/status_label_sink.h"

#include "ui/widgets/pending_indicator.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/guarded.h"
#include "device/device.h"
#include "device/history.h"
#include "device/history_view.h"
#include "ui/encoder/encoder_resetter.h"
#include "teach/teaching.h"
#include "teach/teach_versions.h"
#include "teach/temp_teach_data.h"
#include "ui/widgets/form_loader.h"
#include "ui/header/status_header.h"
#include "ui/help/help.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"
#include "ui/mainwindow/mainwindow_page_switch.h"
#include "ui/mainwindow/mainwindow_reset.h"
#include "ui/mainwindow/mainwindow_style.h"
#include "ui/widgets/resource_paths.h"
#include "ui/settings/setting_page.h"
#include "ui/shell/style.h"
#include "ui/teaching/teaching_page_wiring.h"

namespace pendant {

namespace style = mainwindow_style;

// Afterwards `setup` is moved from, so the code reads setup_ instead. The page switch receives a
// reference to a window that has no widgets yet. An exception from the template data below leaves
// the constructor, and then the destructor does not run; an exception from build is caught, and
// the object counts as fully constructed.
MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent)
    : WindowFrame(parent), setup_(std::move(setup)), page_switch_(std::make_unique<DeferredPageSwitch>(*this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setGeometry(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    setFixedSize(SCREEN_WIDTH, SCREEN_HEIGHT);

    // Without the template teach file nothing can be taught: this failure ends start-up.
    td = std::make_unique<teach::tempTeachData>(
        QDir(setup_.working_folder).filePath(QStringLiteral("org")).toStdString(), pendant_clock_stamp);
    flag = false;
    mode = QStringLiteral("advanced");
    check_jog_view.clear();
    I_CPU_MODE21.store(3);

    // Whatever build did before the exception stays in place, and whatever comes later in build is
    // absent. Code that can run after a stopped build must therefore check the objects it uses, as
    // show_error_notice does.
    try {
        build();
    } catch (const std::exception& e) {
        // The operator still gets a window, as far as it was built; the log says what is missing.
        construction_error_ = QString::fromStdString(e.what());
        LOG_WARNING("MainWindow: construction stopped: {}", e.what());
    }
}

// Child widgets are deleted by the base class after this body and after the members are gone, so
// they still exist while the workers stop. Resetting an empty pointer does nothing, which lets
// this run after a build that stopped early.
MainWindow::~MainWindow() {
    // Stop the workers before the widgets and the message box they reach go away.
    jog_.reset();
    controller_reset_.reset();
    setting_page_.reset();
    encoder_resetter_.reset();
    // Empty when build stopped before create_owned_objects reached it, for example because the
    // command channel was not open.
    if (teach_data_) teach_data_->abort();
    // Work on the controller service that reaches this window's objects ends before they go.
    link().service().forget(this);
    // The bound sink writes to statusLbl, which is deleted along with the window's widgets;
    // without this, a later status text would reach a deleted label.
    motion_status().status_line.bind({});
}

// The form comes first because the later steps use its widgets and actions. The status label and
// the waiting indicator come before the channel check, so they exist even when that check ends the
// build.
void MainWindow::build() {
    take_main_form();
    create_status_label();
    // Below the top bar: the status header and the status line stay in sight while the pendant
    // waits, since they tell whether the robot stopped.
    pending_ = new ui::PendingIndicator(link().service(), this, mainwindow_style::kTopBarHeight + 4);
    reset_menuStyle();
    require_command_channel();
    create_owned_objects();
    order_pages();
    // Must run before ToolBar_init, which looks at actionEvents_ once to decide whether the side
    // bar gets an Events button.
    install_events_page();

    ToolBar_init();
    run_hook(setup_.hooks.teaching_page_setup, "teaching page set-up");
    run_hook(setup_.hooks.jog_setup, "jog set-up");
    run_hook(setup_.hooks.io_page_setup, "I/O page set-up");
    // Needs the tool bars, their actions and history_ from the steps above, since it disables menu
    // entries, goes to the home page and connects the history's clear button.
    Main_init();
    setting_page_ = std::make_unique<SettingPage>(*this);
    setting_page_->Setting_init();

    setWindowTitle(QStringLiteral("Teaching Pendant"));
    // Changing a window flag hides a window that is already visible; here the window has not been
    // shown yet, so nothing flickers. On a desktop the normal frame stays.
    if (setup_.settings.on_pendant_hardware()) setWindowFlag(Qt::FramelessWindowHint, true);
    show_page(mainPage_);
}

// Loads the form as a separate main window and moves its contents into this one. `form` is local,
// so whatever is still owned by its window when this method returns is deleted with it; a new
// element in the form that sits outside the central widget has to be moved here explicitly.
void MainWindow::take_main_form() {
    ui::Form form = ui::Form::load(QStringLiteral("TP_9.ui"));
    auto* form_window = qobject_cast<QMainWindow*>(form.root());
    // A style sheet applies to the children of the widget that holds it. The moved widgets would
    // lose the form's look without this copy.
    setStyleSheet(form_window->styleSheet());

    menu_ = form.get<QToolBar>(QStringLiteral("menu"));
    form_window->removeToolBar(menu_);
    menu_->setParent(this);
    // Only direct children of the form window whose names start with "action" change owner. An
    // action named differently stays behind and is deleted with the form.
    for (QAction* action : form_window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->objectName().startsWith(QLatin1String("action"))) action->setParent(this);
    }
    // takeCentralWidget gives up the form window's ownership and setCentralWidget takes it over,
    // so the whole page tree moves in one step.
    setCentralWidget(form_window->takeCentralWidget());
    // The form's own window goes with `form`; everything this window needs has moved here.

    pageList_ = widget<QStackedWidget>(QStringLiteral("pageList"));
    mainPage_ = widget<QWidget>(QStringLiteral("mainPage"));
    teachingPage_ = widget<QWidget>(QStringLiteral("teachingPage"));
    IOPage_ = widget<QWidget>(QStringLiteral("IOPage"));
    viewerPage_ = widget<QWidget>(QStringLiteral("viewerPage"));
    settingPage_ = widget<QWidget>(QStringLiteral("settingPage"));
    loadingPage_ = widget<QWidget>(QStringLiteral("loadingPage"));
    tchPosBox_ = widget<QStackedWidget>(QStringLiteral("tchPosBox"));
    tchFilePage_ = widget<QWidget>(QStringLiteral("tchFilePage"));
    page_ = widget<QWidget>(QStringLiteral("page"));
    tchPosPage_ = widget<QWidget>(QStringLiteral("tchPosPage"));
    tchPosSelectBtn_ = widget<QPushButton>(QStringLiteral("tchPosSelectBtn"));
    tchAdvanceModeBtn_ = widget<QRadioButton>(QStringLiteral("tchAdvanceModeBtn"));
    memoEdit_ = widget<QPlainTextEdit>(QStringLiteral("memoEdit"));
    actionHome_ = widget<QAction>(QStringLiteral("actionHome"));
    actionTeaching_ = widget<QAction>(QStringLiteral("actionTeaching"));
    actionSetting_ = widget<QAction>(QStringLiteral("actionSetting"));
    actionLogin_ = widget<QAction>(QStringLiteral("actionLogin"));
    actionHelp_ = widget<QAction>(QStringLiteral("actionHelp"));
    actionTch_ = widget<QAction>(QStringLiteral("actionTch"));
    actionIO_ = widget<QAction>(QStringLiteral("actionIO"));
    actionViewer_ = widget<QAction>(QStringLiteral("actionViewer"));
}

// The indicator is made in build after the form and the status label, so there is none if either
// of those steps threw.
ui::PendingIndicator* MainWindow::pending_indicator() const { return pending_; }

// The label starts as a child of the window and moves into the menu bar in build_menu_right_end.
// Until then it already receives status texts through the sink.
void MainWindow::create_status_label() {
    statusLbl = new QLabel(this);
    statusLbl->setObjectName(QStringLiteral("statusLbl"));
    statusLbl->setFixedSize(350, 70);
    statusLbl->setWordWrap(true);
    // Keeps characters such as < and & in a status text from being read as markup.
    statusLbl->setTextFormat(Qt::PlainText);
    statusLbl->setAlignment(Qt::AlignCenter);
    statusLbl->setStyleSheet(style::status_label_style(12));
    // Every text for the line goes through the motion status's status line, which keeps a
    // condition's text up for as long as the condition lasts.
    motion_status().status_line.bind(ui::status_label_sink(statusLbl));
}

// The exception ends build and is caught in the constructor, which keeps the text in
// construction_error_ and logs it. The teaching, jog and I/O hooks are then not called.
void MainWindow::require_command_channel() const {
    // Start-up opens the channel on its init thread before it builds this window; waiting for
    // it here would freeze the screen, so a window without one stops its build.
    if (!link().rb_opened.load()) {
        throw std::runtime_error("the command channel to the controller " +
                                 setup_.settings.controller_host.toStdString() + " is not open: restart the pendant");
    }
}

// Objects that need another one are created after it: the encoder resetter takes msg_box_, and the
// teaching pages take the jog engine. Those given `this` as parent are deleted by Qt with the
// window, while those in unique pointers belong to the members.
void MainWindow::create_owned_objects() {
    msg_box_ = new ui::MsgBox(this);
    error_notice_ = new ui::PendantBox(ui::BoxLook::Common, this);
    error_notice_->setWindowTitle(QStringLiteral("ERR!"));
    error_notice_->setStandardButtons(QMessageBox::Ok);
    error_notice_->setObjectName(QStringLiteral("errorNotice"));

    history_ = std::make_unique<History>(history_view_for(widget<QPlainTextEdit>(QStringLiteral("historyLine"))),
                                         setup_.working_folder);
    teach_versions_ = std::make_unique<teach::TeachVersions>(
        QDir(setup_.working_folder).filePath(QStringLiteral("teach_versions")), setup_.settings.teach_versions);
    // The jog engine takes the motion permission before the window goes on; the Style_sheet
    // follows with supervision, after the window shows.
    if (setup_.make_jog) jog_ = setup_.make_jog(*this);
    encoder_resetter_ = std::make_unique<EncoderResetter>(link(), msg_box_);
    teach_data_ = std::make_unique<Teaching_data>(setup_.settings, setup_.working_folder);
    help_ = new ui::Help(actionHelp_, this);
    keypad_ = new ui::KeyPad(this);
    keyboard_ = new ui::Keyboard(this);
    keyboard_qline_ = new ui::Keyboard_qline(this);
    memo_keyboard_ = new ui::Memo_Keyboard(memoEdit_, this);
    install_teaching_pages(*this, jog_.get());
}

// Brings the stack into the fixed order main 0, teaching 1, I/O 2, viewer 3, settings 4, whatever
// order the form had. If I/O stood at 1 and teaching at 2, teaching is taken out and put in at 1,
// which pushes I/O to 2, so the next round finds it in place. Any further page of the stack ends
// up behind these five.
void MainWindow::order_pages() {
    int index = 0;
    for (QWidget* page : {mainPage_, teachingPage_, IOPage_, viewerPage_, settingPage_}) {
        if (pageList_->indexOf(page) != index) {
            // removeWidget takes the page out of the stack without deleting it, so the pointer can
            // be inserted again.
            pageList_->removeWidget(page);
            pageList_->insertWidget(index, page);
        }
        ++index;
    }
}

// Puts the menu along the top and two side bars on the left, then connects the actions. It relies
// on help_ from create_owned_objects. The bars show the actions without owning them; those from
// the form belong to the window since take_main_form.
void MainWindow::ToolBar_init() {
    home_toolbar_ = new QToolBar(QStringLiteral("Home"), this);
    home_toolbar_->setObjectName(QStringLiteral("homeToolBar"));
    teaching_toolbar_ = new QToolBar(QStringLiteral("Teaching"), this);
    teaching_toolbar_->setObjectName(QStringLiteral("teachingToolBar"));

    addToolBar(Qt::TopToolBarArea, menu_);
    menu_->setMovable(false);
    menu_->setFloatable(false);
    menu_->show();
    for (QToolBar* side : {home_toolbar_, teaching_toolbar_}) {
        addToolBar(Qt::LeftToolBarArea, side);
        side->setMovable(false);
        side->setFloatable(false);
        side->setIconSize(QSize(65, 65));
        side->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    build_menu_right_end();

    // Qt flips the checked state of a checkable action before it emits triggered, so each handler
    // starts with the state already changed.
    for (QAction* action : {actionHome_, actionTeaching_, actionSetting_, actionLogin_, actionHelp_, actionTch_,
                            actionIO_, actionViewer_}) {
        action->setCheckable(true);
    }
    connect(actionHome_, &QAction::triggered, this, &MainWindow::Action_home);
    connect(actionTeaching_, &QAction::triggered, this, &MainWindow::Action_teaching);
    connect(actionSetting_, &QAction::triggered, this, &MainWindow::Action_setting);
    connect(actionTch_, &QAction::triggered, this, &MainWindow::Action_tchPage);
    connect(actionIO_, &QAction::triggered, this, &MainWindow::Action_IOPage);
    connect(actionViewer_, &QAction::triggered, this, &MainWindow::Action_viewerPage);
    connect(actionLogin_, &QAction::triggered, this, [this] {
        if (setup_.hooks.Login_Open) {
            setup_.hooks.Login_Open();
        } else {
            // The tap has already checked the action; without a dialog to open, it would stay
            // marked as active.
            actionLogin_->setChecked(false);
            LOG_WARNING("MainWindow: the login dialog is not part of this build");
        }
    });
    connect(actionHelp_, &QAction::triggered, help_, &ui::Help::open_help);

    home_toolbar_->addAction(actionLogin_);
    home_toolbar_->addAction(actionHelp_);
    if (actionEvents_ != nullptr) {
        actionEvents_->setCheckable(true);
        connect(actionEvents_, &QAction::triggered, this, &MainWindow::Action_eventsPage);
        home_toolbar_->addAction(actionEvents_);
    }
    teaching_toolbar_->addAction(actionTch_);
    teaching_toolbar_->addAction(actionIO_);
    teaching_toolbar_->addAction(actionViewer_);
    actionViewer_->setIcon(style::viewer_icon());
    install_page_help();
    home_toolbar_->hide();
    teaching_toolbar_->hide();
    navigation_ready_ = true;
    reset_toolbarStyle();
}

// Fills the menu bar with the status header, the status line, the controller's state and the reset
// button. Must run after create_status_label, whose label is placed here.
void MainWindow::build_menu_right_end() {
    blank_label_ = new QLabel(menu_);
    blank_label_->setObjectName(QStringLiteral("menuBlankLbl"));
    blank_label_->setFixedWidth(205);

    auto* status_box = new QWidget(menu_);
    status_box->setObjectName(QStringLiteral("controllerStatusBox"));
    auto* box_layout = new QVBoxLayout(status_box);
    box_layout->setContentsMargins(0, 0, 0, 0);
    box_layout->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Controller Status"), status_box);
    caption->setObjectName(QStringLiteral("controllerStatusCaption"));
    caption->setFixedSize(150, 10);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral(
        "QLabel { background: #FFFFFF; color: #000000; font-family: \"esamanru\"; font-weight: bold; font-size: 8pt; }"));
    controllerStatusLbl = new QLabel(status_box);
    controllerStatusLbl->setObjectName(QStringLiteral("controllerStatusLbl"));
    controllerStatusLbl->setFixedSize(150, 60);
    controllerStatusLbl->setWordWrap(true);
    controllerStatusLbl->setTextFormat(Qt::PlainText);
    controllerStatusLbl->setAlignment(Qt::AlignCenter);
    controllerStatusLbl->setStyleSheet(style::status_label_style(8));
    box_layout->addWidget(caption);
    box_layout->addWidget(controllerStatusLbl);

    // The line breaks stack the letters so that the caption fits the narrow, tall button.
    controllerResetBtn = new QPushButton(QStringLiteral("R\nS\nT"), menu_);
    controllerResetBtn->setObjectName(QStringLiteral("controllerResetBtn"));
    controllerResetBtn->setFixedSize(56, 70);  // wide enough for a gloved finger
    controllerResetBtn->setStyleSheet(style::reset_button_style());
    // Usable only while the controller reports an error; the status poller enables it.
    controllerResetBtn->setEnabled(false);
    connect(controllerResetBtn, &QPushButton::clicked, this, &MainWindow::controllerResetBtn_clicked);

    // The status header takes the room of the blank label and the logo: the robot's state
    // matters more to the operator than the maker's name. The blank label stays, hidden, for
    // the login's width setting.
    blank_label_->hide();
    status_header_ = new ui::StatusHeader(menu_);
    connect(status_header_, &ui::StatusHeader::alarms_tapped, this, [this] {
        run_guarded("header alarms tapped", [this] {
            // As the operator would go: Home, then Events; never while the menu is locked
            // (a critical error, a software update, a page being built).
            if (eventsPage_ == nullptr || !menu_->isEnabled()) return;
            // A TOOLBAR_INDEX of 0 skips the step to Home.
            if (TOOLBAR_INDEX != 0) Action_home();
            Action_eventsPage();
        });
    });
    auto* gap = new QWidget(menu_);
    gap->setFixedWidth(4);

    // The order of these calls is the order from left to right. addWidget also makes the menu bar
    // the parent, so statusLbl now belongs to the bar instead of directly to the window.
    menu_->addWidget(status_header_);
    menu_->addWidget(gap);
    menu_->addWidget(statusLbl);
    menu_->addWidget(status_box);
    menu_->addWidget(controllerResetBtn);
}

// Prepares the main page. The memo is filled before its change signal is connected, the menu
// entries that need a login are locked, and then the home page is chosen.
void MainWindow::Main_init() {
    get_asInfo();
    set_memoFile();
    connect(widget<QPushButton>(QStringLiteral("memoClearBtn")), &QPushButton::clicked, this,
            &MainWindow::clear_memoFile);
    // The lambda reads history_ at the moment of the click, so the object has to live as long as
    // the button can be pressed.
    connect(widget<QPushButton>(QStringLiteral("historyClearBtn")), &QPushButton::clicked, this,
            [this] { history_->clear_historyFile(); });

    // The same page that model_entry names for an unknown code, shown until a model has been
    // identified.
    widget<QStackedWidget>(QStringLiteral("modelWidget"))
        ->setCurrentWidget(widget<QWidget>(QStringLiteral("NonePage")));

    // In a scroll area such as this editor, mouse events go to the viewport; a filter on memoEdit_
    // itself would miss the taps on the text.
    memoEdit_->viewport()->installEventFilter(this);
    // Connected after set_memoFile, so that text loaded into the editor there does not trigger a
    // save.
    connect(memoEdit_, &QPlainTextEdit::textChanged, this, &MainWindow::save_memoFile);
    install_input_routing();

    connect(widget<QPushButton>(QStringLiteral("tempTeachModeBtn")), &QPushButton::clicked, this,
            &MainWindow::tempTeachModeBtn_clicked);
    connect(widget<QPushButton>(QStringLiteral("tempAutoModeBtn")), &QPushButton::clicked, this,
            &MainWindow::tempAutoModeBtn_clicked);

    // Usable once someone has logged in.
    actionTeaching_->setEnabled(false);
    actionTeaching_->setIcon(style::menu_icon(QStringLiteral("teaching_disable")));
    actionSetting_->setEnabled(false);
    actionSetting_->setIcon(style::menu_icon(QStringLiteral("setting_disable")));

    blank_label_->setFixedWidth(205);
    Action_home();
    widget<QLabel>(QStringLiteral("versionNumber"))->setText(QString::fromLatin1(VERSION));
}

// Calling an empty std::function throws, which would stop build, so an absent hook is just logged.
// An exception from inside a hook is not caught here and does end the build.
void MainWindow::run_hook(const std::function<void()>& hook, const char* what) {
    if (hook) {
        hook();
    } else {
        LOG_INFO("MainWindow: {}: not part of this build", what);
    }
}

// One box serves all notices: a second call while it is open replaces the text, so the operator
// sees the latest one. If build stopped before the box was made, the text goes to the log.
void MainWindow::show_error_notice(const QString& text) {
    if (error_notice_ == nullptr) {
        LOG_WARNING("MainWindow: ERR! {} (the notice box was not built)", text.toStdString());
        return;
    }
    error_notice_->setText(text);
    error_notice_->open();
}

// The base class handles the event first, since only then is it known whether the close was
// accepted. Listeners of closed() therefore hear nothing about a refused close.
void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

// The page switch is made in the constructor's initialiser list, so it exists here and in
// page_switch_pending even after a build that stopped early.
void MainWindow::switch_page_after_loading() { page_switch_->LoadingSet(); }

bool MainWindow::page_switch_pending() const { return page_switch_->pending(); }

}  // namespace pendant
