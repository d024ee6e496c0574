#include "io/io_maps.h"

namespace pendant::io {

void IoMaps::apply_model_maps(std::string_view model) {
    if (is_tqw(model)) {
        for (int i = 0; i < kDigitalOutputs; ++i) DOArr[static_cast<std::size_t>(i)].store(768 + i);
        DIStartAddr.store(512);
        DIEndAddr.store(527);
    } else {
        // DO17-DO32 keep their addresses: only TQW has them.
        for (int i = 0; i < 16; ++i) DOArr[static_cast<std::size_t>(i)].store(16 + i);
        DIStartAddr.store(0);
        DIEndAddr.store(15);
    }
}

}  // namespace pendant::io
