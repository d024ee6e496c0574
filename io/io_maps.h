// IoMaps: the I/O address maps and output states shared by the GUI's and the I/O watcher's
// IOSet: which controller bit address each digital output, arm output and digital input has
// for the robot model, and the output states the I/O watcher last saw. Created once by the
// composition and passed by reference to both.
// Thread rules: every value is an atomic read and written whole; the watcher thread writes
// the states and may set the maps, the GUI thread reads them.
#pragma once

#include <array>
#include <atomic>
#include <string_view>
#include <utility>

namespace pendant::io {

inline constexpr int kDigitalOutputs = 32;
inline constexpr int kArmOutputs = 4;
inline constexpr int kDigitalInputs = 16;
inline constexpr int kArmInputs = 8;

[[nodiscard]] inline bool is_tqw(std::string_view model) { return model == "TQW"; }

namespace detail {
// Atomics cannot be copied: build the table in place, entry I holding start + I.
template <std::size_t... I>
std::array<std::atomic<int>, sizeof...(I)> counting_from(int start, std::index_sequence<I...>) {
    return {{std::atomic<int>(start + static_cast<int>(I))...}};
}
}  // namespace detail

class IoMaps {
public:
    IoMaps() = default;
    IoMaps(const IoMaps&) = delete;
    IoMaps& operator=(const IoMaps&) = delete;

    // Sets the maps for the model code (three letters; "TQW" has its own address layout).
    void apply_model_maps(std::string_view model);

    // DOArr[n - 1] is the address of DO n; 33 entries (the last one is never switched).
    std::array<std::atomic<int>, 33> DOArr = detail::counting_from(16, std::make_index_sequence<33>{});
    // AOArr[n - 1] is the address of AO n.
    std::array<std::atomic<int>, kArmOutputs> AOArr =
        detail::counting_from(48, std::make_index_sequence<kArmOutputs>{});
    std::atomic<int> DIStartAddr{0};
    std::atomic<int> DIEndAddr{15};

    // DO_Status[n - 1] is DOn_Status: 1 while the refresh last saw DO n on.
    std::array<std::atomic<int>, kDigitalOutputs> DO_Status{};
    std::array<std::atomic<int>, kArmOutputs> AO_Status{};
};

}  // namespace pendant::io
