// IOSet: bit access to the controller's I/O words through ioctrl (reads of single bits and
// runs, pattern writes, the per-model address maps, the history line of an output change),
// the switching of one output and the refresh decisions of the I/O indicators.
// Thread rules: one instance per thread. The screen's instance switches outputs on the
// controller service's command lane; the I/O watcher's instance runs the refresh and reaches
// the indicators only through its view.
#pragma once

#include "io/io_bits.h"
#include "io/io_maps.h"
#include "io/io_view.h"
#include "link/controller_link.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace pendant {

class History;

// A read the controller did not answer with its two words, or addresses that do not fit.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IOSet {
public:
    // Digital outputs (DOArr, DO_Status) or arm outputs (AOArr, AO_Status).
    enum class OutputKind { Digital, Arm };

    // `maps` is shared by every instance; `view` receives the refresh's indicator changes and
    // `history` the output changes' lines (either may be null). `clock` gives the time text of
    // history lines (default: the pendant clock). `link`, `maps` and `view` must outlive this.
    IOSet(ControllerLink& link, io::IoMaps& maps, io::IoIndicatorView* view, History* history,
          std::function<QString()> clock = {});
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

    // --- output switching (GUI instance) ---
    // Switches output n (from 1) to the opposite of the state the refresh last saw and writes
    // its history line. Returns "ON" or "OFF", with " failed" when the write was not taken.
    QString switch_output(OutputKind kind, int n);

    // --- refresh (I/O watcher instance, in the watcher thread) ---
    // Reads DI1-DI16 and shows the indicators that changed, pausing `delay_s` after each.
    bool check_DI(double delay_s);
    void check_AI(std::int64_t arm_io_word);
    void check_DO(std::int64_t digital_io_word);
    void check_AO(std::int64_t arm_io_word);

    [[nodiscard]] io::IoMaps& maps() const { return maps_; }
    // The link its exchanges go over (the screen sends its switching through its service).
    [[nodiscard]] ControllerLink& link() const { return link_; }

private:
    void show(io::Indicator family, int n, bool on);
    [[nodiscard]] std::array<std::uint32_t, 2> read_window(int word);

    ControllerLink& link_;
    io::IoMaps& maps_;
    io::IoIndicatorView* view_;
    History* history_;
    std::function<QString()> clock_;
    std::atomic<std::shared_ptr<const QString>> model_;
    std::array<char, io::kDigitalInputs> previous_di_{};  // '\0' before the first reading
    std::array<int, io::kArmInputs> previous_ai_{};       // -1 before the first reading
};

}  // namespace pendant
