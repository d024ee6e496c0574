// IOSet: bit access to the controller's I/O words through ioctrl (reads of single bits and
// runs, pattern writes, the per-model address maps, the history line of an output change),
// the I/O page and teaching-page output switches, and the refresh of their indicators.
// Thread rules: one instance per thread. The GUI thread's instance runs the switch handlers
// and the paging; the I/O watcher's instance runs the refresh, which posts every widget change
// to the GUI thread. Both must be built in the GUI thread.
#pragma once

#include "io/io_bits.h"
#include "link/controller_link.h"
#include "io/io_maps.h"

#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace pendant {

class History;

// A read the controller did not answer with its two words, or addresses that do not fit.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IOSet {
public:
    // The pages of the teaching page's output panel, by tchOutPage_CHECK.
    enum TchOutPage { TCH_DO_PAGE1 = 0, TCH_DO_PAGE2 = 1, TCH_DO_PAGE3 = 2, TCH_DO_PAGE4 = 3, TCH_AO_PAGE1 = 4 };

    // `form` is the main form's top widget (its I/O and teaching pages are looked up there);
    // `statusLbl` and `history` may be null (the refresh instance needs neither). `clock` gives
    // the time text of history lines (default: the pendant clock).
    // `link` must outlive this object.
    IOSet(ControllerLink& link, QWidget* form, QLabel* statusLbl, History* history, std::function<QString()> clock = {});
    ~IOSet();
    IOSet(const IOSet&) = delete;
    IOSet& operator=(const IOSet&) = delete;

    // --- bit access ---
    // "0" or "1" for bit `a`; throws IoError when the controller gives no words.
    [[nodiscard]] std::string din(int a);
    // Bits b down to a (b first); a and b in the window of word a / 32, b not below a.
    [[nodiscard]] std::string din(int a, int b);
    // Writes `pattern` so that its last character lands on address a, in one ioctrl. False when
    // the pattern is refused (the reason is logged) or the controller did not accept the write.
    bool dout(int a, const std::string& pattern);
    // The 64-character window text of word `word` and the next one.
    [[nodiscard]] std::string rcvd(int word);
    [[nodiscard]] static io::ParsedPattern pars(const std::string& pattern) { return io::pars(pattern); }
    [[nodiscard]] static std::string repl(const std::string& text, const std::string& insert, std::size_t n) {
        return io::repl(text, insert, n);
    }
    [[nodiscard]] static std::string i2bs(std::uint64_t n) { return io::i2bs(n); }

    // The three-letter model code; setting it also sets the shared address maps.
    void set_model(const QString& code);
    [[nodiscard]] QString model() const;
    void match_IOType();
    // "io NAME MODE" in the history view and file, stamped with the clock.
    void set_IOHistory(const QString& name, const QString& mode);

    // --- I/O page and teaching-page switches (GUI instance) ---
    // Input indicators disabled, unchecked, checkable; the I/O page's outputs and the extended
    // output button connected; DO1to16Widget shown.
    void IO_init();
    // The teaching page's 36 output check boxes and the AO buttons checkable; the check boxes
    // and the two paging buttons connected; panel on its first page.
    void Tch_IO_init();
    // The output handler of that name ("clicked_DO5_Btn", "clicked_tchOutBtn_12", ...), or an
    // empty function. All 72 come from one table.
    [[nodiscard]] std::function<void()> output_handler(const QString& handler_name);
    [[nodiscard]] std::vector<QString> output_handler_names() const;
    void DOExtendOutputPushBtn_clicked();
    void IObtn_Up_select();
    void IObtn_Down_select();
    [[nodiscard]] int tchOutPage_CHECK() const { return tch_out_page_; }

    // --- refresh (I/O watcher instance, in the watcher thread) ---
    // Reads DI1-DI16 and sets the indicators that changed, pausing `delay_s` after each.
    bool check_DI(double delay_s);
    void check_AI(std::int64_t arm_io_word);
    void check_DO(std::int64_t digital_io_word);
    void check_AO(std::int64_t arm_io_word);

    // One family of output switches (table in io_page.cpp).
    struct OutputFamily;

private:
    void clicked_output(const OutputFamily& family, int n);
    void show_tch_out_page(int state);
    void set_check_later(QAbstractButton* button, bool on);
    [[nodiscard]] std::array<std::uint32_t, 2> read_window(int word);

    ControllerLink& link_;
    QPointer<QWidget> form_;
    QPointer<QLabel> statusLbl_;
    History* history_;
    std::function<QString()> clock_;
    std::atomic<std::shared_ptr<const QString>> model_;
    int tch_out_page_ = TCH_DO_PAGE1;

    // Widgets looked up once in the GUI thread; the refresh only posts changes to them.
    std::array<QPointer<QAbstractButton>, io::kDigitalInputs> di_buttons_;
    std::array<QPointer<QAbstractButton>, io::kArmInputs> ai_buttons_;
    std::array<QPointer<QAbstractButton>, io::kDigitalOutputs> do_buttons_, tch_out_buttons_;
    std::array<QPointer<QAbstractButton>, io::kArmOutputs> ao_buttons_, tch_aout_buttons_;
    std::array<char, io::kDigitalInputs> previous_di_{};  // '\0' before the first reading
    std::array<int, io::kArmInputs> previous_ai_{};       // -1 before the first reading
    std::map<QString, std::function<void()>> handlers_;
};

}  // namespace pendant
