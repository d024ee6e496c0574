// IOSet: bit access through ioctrl, the model's address maps, output switching and the history line.
#include "io/IO_Control.h"

#include "common/app_log.h"
#include "device/history.h"
#include "link/rblib3.h"
#include "device/device.h"

namespace pendant {

namespace {

// As an ioctrl mask, a set bit means "leave this output alone", so passing it in every argument
// turns the write call into a pure read.
constexpr std::int64_t kAllOnes = 0xFFFFFFFF;

// The mask also drops the sign extension: an answer of -1 becomes 0xFFFFFFFF.
std::uint32_t word_of(const CommandResult& result, std::size_t element) {
    // The controller answers unsigned 32-bit words; a negative one is the same bits.
    return static_cast<std::uint32_t>(result.integer(element) & kAllOnes);
}

}  // namespace

IOSet::IOSet(ControllerLink& link, io::IoMaps& maps, io::IoIndicatorView* view, History* history,
             std::function<QString()> clock)
    : link_(link),
      maps_(maps),
      view_(view),
      history_(history),
      clock_(std::move(clock)),
      model_(std::make_shared<const QString>()) {
    if (!clock_) clock_ = pendant_clock_text;
    // Neither start value equals a real reading ('0' or '1', 0 or 1), so the first refresh counts
    // every input it reads as changed and shows it.
    previous_di_.fill('\0');
    previous_ai_.fill(-1);
}

IOSet::~IOSet() = default;

std::array<std::uint32_t, 2> IOSet::read_window(int word) {
    // The local copy keeps the client alive through the exchange even if the link is given up
    // meanwhile.
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) throw IoError("I/O read of word " + std::to_string(word) + ": no command channel to the controller");
    const CommandResult result = robot->ioctrl(word, kAllOnes, kAllOnes, kAllOnes, kAllOnes);
    // Elements 1 and 2 carry the requested word and the one after it, so a shorter answer is
    // unusable even when its status is good.
    if (!result.ok() || result.size() < 3) {
        throw IoError("I/O read of word " + std::to_string(word) + " failed: " + result.to_json());
    }
    return {word_of(result, 1), word_of(result, 2)};
}

// The higher word goes first, so bit i of the window stands at character 63 - i; din relies on
// this order.
std::string IOSet::rcvd(int word) {
    const auto [low, high] = read_window(word);
    return io::i2bs(high) + io::i2bs(low);
}

std::string IOSet::din(int a) { return din(a, a); }

// Cuts the run out of the 64-character window. For a = 40 and b = 43 the word is 1, the offsets
// are 8 and 11, and characters 52 to 55 come back, address 43 first.
std::string IOSet::din(int a, int b) {
    const int word = a / 32;
    // A run may cross into the next word but not past it, because one read covers just two words.
    // Negative addresses need their own test, since -5 / 32 is 0 and would look like word 0.
    if (a < 0 || b < a || b / 32 > word + 1) {
        throw IoError("input data type is not invalid! (addresses " + std::to_string(a) + " to " + std::to_string(b) +
                      ")");
    }
    const std::string window = rcvd(word);
    const auto first = static_cast<std::size_t>(63 - (b - 32 * word));
    const auto last = static_cast<std::size_t>(63 - (a - 32 * word));
    return window.substr(first, last - first + 1);
}

bool IOSet::dout(int a, const std::string& pattern) {
    const std::string bits = io::remove_blanks(pattern);
    if (const auto error = io::check_pattern(bits)) {
        LOG_WARNING("{}", error->message);
        return false;
    }
    if (a < 0) {
        LOG_WARNING("IO write: address {} does not exist", a);
        return false;
    }
    const io::WindowWrite write = io::window_write(a, bits);
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) {
        LOG_WARNING("IO write at {}: no command channel to the controller", a);
        return false;
    }
    const CommandResult result = robot->ioctrl(write.word, write.dataL, write.maskL, write.dataH, write.maskH);
    if (!result.ok()) LOG_WARNING("IO write of \"{}\" at {} refused: {}", bits, a, result.to_json());
    return result.ok();
}

void IOSet::set_model(const QString& code) {
    // The code must be stored before the maps are set, because match_IOType reads it back through
    // model().
    model_.store(std::make_shared<const QString>(code));
    match_IOType();
}

QString IOSet::model() const { return *model_.load(); }

void IOSet::match_IOType() { maps_.apply_model_maps(model().toStdString()); }

// The stored status is only read here; the refresh updates it. A second call before the next
// refresh therefore sends the same level again instead of toggling back. An n outside the status
// table makes at() throw std::out_of_range before anything is written.
QString IOSet::switch_output(OutputKind kind, int n) {
    const auto slot = static_cast<std::size_t>(n - 1);
    const bool arm = kind == OutputKind::Arm;
    const std::atomic<int>& status = arm ? maps_.AO_Status.at(slot) : maps_.DO_Status.at(slot);
    const int address = arm ? maps_.AOArr.at(slot).load() : maps_.DOArr.at(slot).load();
    const bool switch_on = status.load() != 1;
    const QString mode = switch_on ? QStringLiteral("ON") : QStringLiteral("OFF");
    const bool accepted = dout(address, switch_on ? "1" : "0");
    // A write the controller did not take is said so, rather than claimed done; the
    // indicator shows the controller's real state at the next refresh either way.
    const QString outcome = accepted ? mode : mode + QStringLiteral(" failed");
    set_IOHistory(QStringLiteral("%1%2").arg(arm ? QStringLiteral("AO") : QStringLiteral("DO")).arg(n), outcome);
    return outcome;
}

void IOSet::set_IOHistory(const QString& name, const QString& mode) {
    if (history_ == nullptr) return;
    const QString line = QStringLiteral("io %1 %2").arg(name, mode);
    // The clock is read once so that the view and the file carry the same time.
    const QString time = clock_();
    history_->set_historyFile(line, time);
    // The view already has the line at this point, so a failed save costs only the file entry and
    // is logged, not passed on to the switching.
    try {
        history_->save_historyFile(line, time);
    } catch (const std::exception& e) {
        LOG_WARNING("IOSet::set_IOHistory: {}", e.what());
    }
}

}  // namespace pendant
