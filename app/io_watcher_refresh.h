// The I/O watcher's view of an IOSet: the refresh operations it calls once a second, run on
// the watcher's own IOSet (the window's io_refresh()). Header only; it must outlive the watcher.
#pragma once

#include "app/watchers_io.h"
#include "io/IO_Control.h"

namespace pendant {

class IoWatcherRefresh final : public IoRefresh {
public:
    explicit IoWatcherRefresh(IOSet& io) : io_(io) {}
    bool check_DI(double delay_s) override { return io_.check_DI(delay_s); }
    void check_AI(std::int64_t arm_io_word) override { io_.check_AI(arm_io_word); }
    void set_model(const QString& code) override { io_.set_model(code); }
    void check_DO(std::int64_t digital_io_word) override { io_.check_DO(digital_io_word); }
    void check_AO(std::int64_t arm_io_word) override { io_.check_AO(arm_io_word); }

private:
    IOSet& io_;
};

}  // namespace pendant
