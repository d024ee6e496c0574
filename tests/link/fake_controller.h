// A scripted command server on a loopback port for byte-level tests of the command channel:
// each request is answered by a script of byte chunks (sent as separate TCP segments),
// silence, or a closed connection. Records every request it receives.
#pragma once

#include "link/rblib3_json.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pendant::test {

struct ReplyStep {
    enum class Kind { Send, Close, Silent } kind = Kind::Send;
    std::string bytes;                   // for Send
    std::chrono::milliseconds pause{0};  // waited before this step
};

// The reply text {"cmd": id, "results": [...]}.
std::string reply_text(int cmd, const std::string& results_json);

// Steps answering one request. The default answers version with [true, 0, 8] and any other
// command with [true].
using ReplyScript = std::function<std::vector<ReplyStep>(int cmd, const JsonArray& params)>;

inline ReplyStep send_step(std::string bytes, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    return {ReplyStep::Kind::Send, std::move(bytes), pause};
}
inline const ReplyStep kClose{ReplyStep::Kind::Close, {}, {}};
inline const ReplyStep kSilent{ReplyStep::Kind::Silent, {}, {}};

// Answers `cmd` with `steps` (given the request's parameters, or not), version with 0.8 and
// everything else with [true].
ReplyScript answer(int cmd, std::function<std::vector<ReplyStep>(const JsonArray& params)> steps);
ReplyScript answer(int cmd, std::function<std::vector<ReplyStep>()> steps);

class FakeController {
public:
    explicit FakeController(ReplyScript script = {});
    ~FakeController();
    FakeController(const FakeController&) = delete;
    FakeController& operator=(const FakeController&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::vector<std::string> requests() const;
    void set_script(ReplyScript script);

private:
    void serve();
    bool answer(int client, const std::string& request);  // false: close the connection

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> client_fd_{-1};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;  // guards script_ and requests_
    ReplyScript script_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace pendant::test
