/*
 * Carries the poller's decisions onto the main form. Widget changes are packed as closures that
 * post() queues, so they run later in the GUI thread in the order they were queued. Position,
 * status and liveness share no_data_ and last_view_: show_no_data() raises the flag, a new
 * position lowers it and brings the kept status view back. A timer started by watch_liveness()
 * checks the age of the last record in the GUI thread itself, so a silent poller is noticed
 * without any call from it.
 */
#include "app/varo_screen.h"

#include "common/app_log.h"
#include "device/device.h"
#include "ui/widgets/form_loader.h"
#include "ui/shell/style.h"
#include "ui/login/style_sheet.h"

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace pendant {
namespace {

template <class T>
T* lookup(QWidget* form, const QString& name) {
    // The search covers the form's whole widget tree. A null form ends in the same FormError as a
    // missing widget, so callers may use the result without a null test.
    T* found = form ? form->findChild<T*>(name) : nullptr;
    if (found == nullptr) {
        throw ui::FormError("status display: the main form has no " + std::string(T::staticMetaObject.className()) +
                            " named " + name.toStdString());
    }
    return found;
}

// The desktop has no board to measure: one text across the Pendant panel's three figures.
void show_load_not_measured(QLabel& temperature, QLabel& cpu, QLabel& memory) {
    temperature.setText(QString::fromLatin1(kLoadNotMeasuredText));
    temperature.setToolTip(QStringLiteral("Temperature, CPU and memory are measured on the pendant's board only"));
    // QRect::right() is left + width - 1, hence the + 1. With temperature starting at 10 and
    // memory covering 110 to 149, the new width is 149 - 10 + 1 = 140. geometry() is relative to
    // the parent, so the labels must share one parent, with memory on the right.
    const QRect first = temperature.geometry();
    temperature.setGeometry(first.left(), first.top(), memory.geometry().right() - first.left() + 1, first.height());
    cpu.hide();
    memory.hide();
}

void trigger(QWidget* form, const char* action) {
    if (auto* found = form->findChild<QAction*>(QString::fromLatin1(action))) found->trigger();
}

}  // namespace

VaroScreen::VaroScreen(VaroScreenSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), load_measured_(device().is_pendant()) {
    // The index alone ties label to text: the widget named by entry i of kPositionWidgets receives
    // texts[i] in show_position(), so both orders must change together.
    for (std::size_t i = 0; i < position_labels_.size(); ++i) {
        position_labels_[i] = lookup<QLabel>(setup_.form, QString::fromLatin1(kPositionWidgets[i]));
    }
    auto* temperature = lookup<QLabel>(setup_.form, QStringLiteral("TempertureStat"));
    auto* cpu = lookup<QLabel>(setup_.form, QStringLiteral("CPUStat"));
    auto* memory = lookup<QLabel>(setup_.form, QStringLiteral("MemoryStat"));
    if (!load_measured_) show_load_not_measured(*temperature, *cpu, *memory);
    temperature_ = temperature;
    cpu_ = cpu;
    memory_ = memory;
    live_timer_.setInterval(500);
    connect(&live_timer_, &QTimer::timeout, this, [this] { check_live(); });
}

void VaroScreen::watch_liveness(const ControllerHealth& health) {
    // Only the address is kept and check_live() reads through it, so `health` must stay alive
    // while the timer runs. Call this in the GUI thread, because a QTimer has to be started in the
    // thread it lives in.
    health_ = &health;
    live_timer_.start();
}

void VaroScreen::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        this,
        [work = std::move(work)] {
            // An exception must not escape into Qt's event loop, so a FormError from lookup() ends
            // here as a warning. The rest of that step is skipped; steps queued after it still
            // run.
            try {
                work();
            } catch (const std::exception& e) {
                LOG_WARNING("status display: {}", e.what());
            }
        },
        Qt::QueuedConnection);
}

void VaroScreen::show_position(const teach::RobotPosition& position, const std::array<QString, 14>& texts) {
    // The list and the labels change together in one GUI step, so they never disagree.
    post([this, position, texts] {
        if (setup_.set_position) setup_.set_position(position);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (position_labels_[i]) position_labels_[i]->setText(texts[i]);
        }
        // The flag must be down before the replay runs, since show_system_status() shows nothing
        // while it is set. With no kept view the status label waits for the next one.
        if (no_data_) {
            no_data_ = false;
            if (last_view_) show_system_status(*last_view_);
        }
    });
}

void VaroScreen::set_servo(bool on) {
    if (on) {
        device().Servo_ON();
    } else {
        device().Servo_OFF();
    }
    if (setup_.style != nullptr) setup_.style->setServo(on);
}

void VaroScreen::show_status_message(const QString& text) {
    if (setup_.status_line != nullptr) setup_.status_line->show(text.toStdString());
}

void VaroScreen::hand_over_model(const ModelHandover& identity) {
    post([this, identity] {
        if (setup_.style == nullptr) return;
        setup_.style->set_manipSerial(identity.serial);
        setup_.style->set_manipType(identity.model_name);
        setup_.style->parsingHWVersion(identity.hw_bits[0], identity.hw_bits[1], identity.hw_bits[2],
                                       identity.hw_bits[3]);
        setup_.style->set_robotVersion(identity.version, identity.build);
        setup_.style->check_Version(identity.model_name, identity.version);
    });
    // Releases the servo watcher once the identification is posted.
    if (setup_.style != nullptr) setup_.style->session().ServoFlag.store(0);
}

void VaroScreen::print_date_time() {
    if (setup_.print_dateTime) post([this] { setup_.print_dateTime(); });
}

void VaroScreen::set_key_mode(int mode) {
    if (setup_.set_key_mode) setup_.set_key_mode(mode);
}

void VaroScreen::show_system_status(const SystemStatusView& view) {
    post([this, view] {
        // The view is kept even while "NO DATA" stands, so the latest one is there to restore when
        // a position arrives. Until then the reset button stays disabled.
        last_view_ = view;
        if (no_data_) return;  // shown again once records are live
        if (setup_.controllerStatusLbl) setup_.controllerStatusLbl->setText(view.text);
        if (setup_.controllerResetBtn) setup_.controllerResetBtn->setEnabled(view.reset_enabled);
    });
}

void VaroScreen::trigger_home() {
    post([this] { trigger(setup_.form, "actionHome"); });
}

void VaroScreen::lock_down() {
    post([this] {
        // The dialogs are closed before the lookups because a missing widget throws and ends the
        // step in post(). Nothing after a failing lookup is carried out.
        if (setup_.style) setup_.style->close_login_dialog();
        if (setup_.msgbox) setup_.msgbox->close();
        lookup<QStackedWidget>(setup_.form, QStringLiteral("pageList"))
            ->setCurrentWidget(lookup<QWidget>(setup_.form, QStringLiteral("errorPage")));
        lookup<QToolBar>(setup_.form, QStringLiteral("menu"))->setEnabled(false);
        if (setup_.homeToolbar) setup_.homeToolbar->hide();
    });
}

void VaroScreen::show_encoder_resetter() {
    if (setup_.show_encoder_resetter) {
        setup_.show_encoder_resetter();
    } else {
        LOG_WARNING("Encoder reset needed (system status INC), but the encoder reset wizard is not available");
    }
}

void VaroScreen::check_logout(int mode) {
    post([this, mode] {
        if (setup_.style) setup_.style->check_logout(mode);
    });
}

void VaroScreen::show_notice(const QString& title, const QString& text) {
    if (setup_.msgbox) setup_.msgbox->popup_msgbox_show.run(title, text);
}

void VaroScreen::close_notice() {
    post([this] {
        if (setup_.msgbox) setup_.msgbox->close();
    });
}

void VaroScreen::controller_reset() {
    if (setup_.controller_reset) post([this] { setup_.controller_reset(); });
}

void VaroScreen::trigger_login() {
    post([this] { trigger(setup_.form, "actionLogin"); });
}

std::array<QString, 4> VaroScreen::pendant_load() { return device().TP_information(); }

void VaroScreen::show_pendant_load(const PendantLoadTexts& texts) {
    // The desktop's figures are zeros that measure nothing.
    if (!load_measured_) return;
    post([this, texts] {
        if (temperature_) temperature_->setText(texts.temperature);
        if (cpu_) cpu_->setText(texts.cpu);
        if (memory_) memory_->setText(texts.memory);
    });
}

void VaroScreen::show_status_lost(const QString& reason) {
    post([this, reason] {
        show_no_data();
        if (setup_.status_line != nullptr) setup_.status_line->show(kStatusLostText);
        LOG_WARNING("status display: controller status no longer live: {}", reason.toStdString());
    });
}

void VaroScreen::show_no_data() {
    // Writes the widgets directly, so it may run in the GUI thread only; its callers are a posted
    // step and the timer. last_view_ is left alone for show_position() to restore.
    no_data_ = true;
    if (setup_.controllerStatusLbl) setup_.controllerStatusLbl->setText(QString::fromLatin1(kNoDataText));
    if (setup_.controllerResetBtn) setup_.controllerResetBtn->setEnabled(false);
    for (const QPointer<QLabel>& label : position_labels_) {
        if (label) label->setText(QString::fromLatin1(kNoPositionText));
    }
}

void VaroScreen::check_live() {
    // The early return while no_data_ is set keeps one loss from being logged on every tick; the
    // timer itself runs on, ready for the next loss.
    if (health_ == nullptr || no_data_) return;
    // Before the first record nothing is known yet; a failed record shows its own loss.
    const auto age = health_->record_age();
    // An age equal to kStaleAfter already counts as stale. With a tick every 500 ms the display
    // can follow the limit by about half a second, or more when the GUI thread is busy.
    if (age && *age >= ControllerHealth::kStaleAfter) {
        LOG_WARNING("status display: no status record for {} ms; showing {}",
                    std::chrono::duration_cast<std::chrono::milliseconds>(*age).count(), kNoDataText);
        show_no_data();
    }
}

void VaroScreen::show_program_lists(const std::vector<ProgramEntry>& programs, const ProgramEntry& default_entry) {
    post([this, programs, default_entry] {
        // The same flat list the teaching page's program refresh builds, listed in the
        // numbered order already: a text sort would put "100." before "11.".
        auto* program_tree = lookup<QTreeWidget>(setup_.form, QStringLiteral("treeWidget"));
        // clear() deletes the old items and addTopLevelItem() gives the new ones to the tree, so
        // nothing here has to free them.
        program_tree->clear();
        for (const ProgramEntry& entry : programs) {
            program_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{entry.number, entry.name}));
        }
        auto* default_tree = lookup<QTreeWidget>(setup_.form, QStringLiteral("treeWidget_2"));
        default_tree->clear();
        default_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{default_entry.number, default_entry.name}));
    });
}

}  // namespace pendant
