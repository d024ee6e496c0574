/*
 * Runs a TCP server on its own thread, one client at a time. The thread cuts the received bytes
 * into whole JSON requests, records each one and plays the script's steps back on the socket. The
 * script and the recorded requests are shared with the test's thread under one mutex. The
 * destructor wakes the thread by shutting its sockets down.
 */
#include "tests/link/fake_controller.h"

#include "link/rblib3_ids.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pendant::test {
namespace {

std::vector<ReplyStep> default_reply(int cmd, const JsonArray& /*params*/) {
    if (cmd == _VERSION) return {send_step(reply_text(cmd, "[true, 0, 8]"))};
    return {send_step(reply_text(cmd, "[true]"))};
}

}  // namespace

std::string reply_text(int cmd, const std::string& results_json) {
    return "{\"cmd\": " + std::to_string(cmd) + ", \"results\": " + results_json + "}";
}

// Commands other than cmd get the default, so a test that scripts syssts alone still gives
// Robot::open its version reply.
ReplyScript answer(int cmd, std::function<std::vector<ReplyStep>(const JsonArray& params)> steps) {
    return [cmd, steps = std::move(steps)](int id, const JsonArray& params) -> std::vector<ReplyStep> {
        return id == cmd ? steps(params) : default_reply(id, params);
    };
}

ReplyScript answer(int cmd, std::function<std::vector<ReplyStep>()> steps) {
    return answer(cmd, [steps = std::move(steps)](const JsonArray&) { return steps(); });
}

FakeController::FakeController(ReplyScript script) : script_(script ? std::move(script) : default_reply) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("fake controller: cannot listen on loopback");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, since the thread needs the listening socket; a client that connects before
    // accept4 runs waits in the backlog.
    thread_ = std::thread([this] { serve(); });
}

FakeController::~FakeController() {
    // Set before the shutdowns, so that a thread woken from recv finds it; the listening
    // descriptor is closed only after the join, when the thread no longer uses it.
    stopping_.store(true);
    ::shutdown(listen_fd_, SHUT_RDWR);
    const int client = client_fd_.load();
    if (client >= 0) ::shutdown(client, SHUT_RDWR);
    thread_.join();
    ::close(listen_fd_);
}

std::vector<std::string> FakeController::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeController::set_script(ReplyScript script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void FakeController::serve() {
    while (!stopping_.load()) {
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Without this, Nagle's algorithm could hold a small chunk back and merge it with the next
        // one, and a split reply would arrive whole.
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        client_fd_.store(client);
        std::string pending;
        bool open = true;
        while (open && !stopping_.load()) {
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            // One recv may bring several requests or part of one; an incomplete rest stays in
            // pending.
            while (const auto length = complete_json_object_length(pending)) {
                const std::string request = pending.substr(0, *length);
                pending.erase(0, *length);
                {
                    std::lock_guard lock(mutex_);
                    // Recorded before the answer goes out, so a client that has its reply finds
                    // its request in requests().
                    requests_.push_back(request.substr(request.find('{')));
                }
                if (!answer(client, request)) {
                    open = false;  // the script closes the connection
                    break;
                }
            }
        }
        client_fd_.store(-1);
        ::close(client);
    }
}

bool FakeController::answer(int client, const std::string& request) {
    const JsonValue value = parse_json(request);
    ReplyScript script;
    {
        // Copied, then run without the lock, so a pausing script does not block requests() or
        // set_script().
        std::lock_guard lock(mutex_);
        script = script_;
    }
    const auto steps = script(static_cast<int>(value.member("cmd")->as_integer()), value.member("params")->as_array());
    for (const auto& step : steps) {
        if (step.pause.count() > 0) std::this_thread::sleep_for(step.pause);
        switch (step.kind) {
        // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
        // SIGPIPE.
        case ReplyStep::Kind::Send: ::send(client, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL); break;
        case ReplyStep::Kind::Close: return false;
        case ReplyStep::Kind::Silent: break;
        }
    }
    return true;
}

}  // namespace pendant::test
