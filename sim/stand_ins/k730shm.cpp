// The simulator's version of the controller's shared-memory library libk730shm.so. The
// controller tools of this repository read the state the simulator publishes instead of the
// controller's shared memory; this library hands that published state to C callers, so the
// tool update installs a loadable library where the controller keeps its own. On a real
// controller the maker's library is installed in its place.
#include <cstdio>

namespace {
constexpr const char* kStateFile = "/var/run/k730/state.json";
}

extern "C" {

// The stand-in marker the tool update looks for: this library never goes to a real controller.
__attribute__((used, visibility("default"))) extern const char k730shm_stand_in[] =
    "K730-SIMULATOR-STAND-IN: the simulator's libk730shm.so";

// Where the controller state is published.
__attribute__((visibility("default"))) const char* k730shm_state_file() { return kStateFile; }

// Copies the published state (JSON text) into `buffer`, NUL-terminated; returns the number of
// bytes copied, or -1 when the state cannot be read or does not fit.
__attribute__((visibility("default"))) long k730shm_read_state(char* buffer, long size) {
    if (buffer == nullptr || size <= 0) return -1;
    std::FILE* file = std::fopen(kStateFile, "rb");
    if (file == nullptr) return -1;
    const std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(size - 1), file);
    const bool complete = std::feof(file) != 0 || std::fgetc(file) == EOF;
    std::fclose(file);
    if (!complete) return -1;
    buffer[read] = '\0';
    return static_cast<long>(read);
}
}
