// Round trip of syssts(5) through Robot against an in-process responder, measured next to a
// raw socket ping-pong of the same request and reply bytes in the same run. Prints both and
// the ratio; the client should add no more than 30 % to the raw round trip.
#include "common/app_log.h"
#include "link/rblib3.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The responder finds the id by the exact text of the quoted cmd key, a colon and one space, so
// the spacing here has to stay in step with the search in request_id.
const std::string kRequest = R"({"cmd": 19, "params": [5]})";
// The responder sends this text for command 19, and the raw client takes its length as the sign
// that a reply is complete, so both must keep using the same constant.
const std::string kReply = R"({"cmd": 19, "results": [true, 0]})";

// Switches off Nagle's algorithm, so a short message leaves at once instead of waiting for an
// acknowledgement of earlier data. Without it such waits could hide the cost being measured.
void set_nodelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The id of a request, read without a JSON parser so that the responder costs both sides
// the same.
int request_id(const std::string& request) {
    // The search text is seven characters long, so at + 7 is the first digit. In kRequest the
    // match is at index 1 and atoi reads from index 8, giving 19 and stopping at the comma. A
    // request without the key gives 0.
    const auto at = request.find("\"cmd\": ");
    return at == std::string::npos ? 0 : std::atoi(request.c_str() + at + 7);
}

std::string reply_to(int cmd) {
    if (cmd == 19) return kReply;
    if (cmd == 30) return R"({"cmd": 30, "results": [true, 0, 8]})";
    // Other ids, 0 included, get a bare success, so a client that sends something else is answered
    // rather than left waiting.
    return "{\"cmd\": " + std::to_string(cmd) + ", \"results\": [true]}";
}

// Answers every request on every connection until the process ends.
class Responder {
public:
    // Listening starts before the constructor returns, so port() is valid by then and a client may
    // connect even before the thread reaches accept4; the connection waits in the backlog.
    Responder() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets the kernel pick a free one; getsockname then writes the
        // chosen port back into addr.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_fd_, 4) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("responder: cannot listen on loopback");
        }
        port_ = ntohs(addr.sin_port);
        // The detached thread reads listen_fd_ through this and nothing joins it, so the object
        // has to live as long as connections are to be accepted.
        std::thread([this] { accept_loop(); }).detach();
    }
    [[nodiscard]] int port() const { return port_; }

private:
    void accept_loop() {
        for (;;) {
            const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            set_nodelay(client);
            // Each connection needs its own thread because the raw client and the Robot stay
            // connected at the same time, and serve blocks in recv until its peer sends or closes.
            std::thread([client] { serve(client); }).detach();
        }
    }

    static void serve(int client) {
        try {
            // TCP keeps no message boundaries: a request may arrive in pieces, or several in one
            // read. Bytes that do not yet form a whole object stay here for the next recv.
            std::string pending;
            char buffer[1024];
            for (;;) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                // Zero means that the peer has closed the connection, a negative value that the
                // read failed; both end the service.
                if (n <= 0) break;
                pending.append(buffer, static_cast<std::size_t>(n));
                while (const auto length = pendant::complete_json_object_length(pending)) {
                    const std::string reply = reply_to(request_id(pending.substr(0, *length)));
                    pending.erase(0, *length);
                    if (::send(client, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
                }
            }
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole process through
            // std::terminate, so it is reported here instead.
            std::fprintf(stderr, "responder: %s\n", e.what());
        }
        ::close(client);
    }

    int listen_fd_ = -1;
    int port_ = 0;
};

// The baseline: the same bytes over a plain connected socket, one send and reads until the
// whole reply is in.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("raw client: cannot connect");
        }
        set_nodelay(fd_);
    }
    ~RawClient() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void round_trip() {
        // A short send is treated as a failure rather than continued, which keeps the baseline at
        // one send per call.
        if (::send(fd_, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kRequest.size())) {
            throw std::runtime_error("raw client: send failed");
        }
        std::size_t got = 0;
        char buffer[1024];
        // Bytes are counted, not parsed: the reply has 33, so a first read of 20 leads to another
        // for the remaining 13. This works because only one request is outstanding at a time.
        while (got < kReply.size()) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) throw std::runtime_error("raw client: connection ended");
            got += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_ = -1;
};

// The clock is read only before and after the whole batch, so its own cost is spread over the
// calls. The count must be above zero, which parse_count ensures for the command line.
template <typename F>
double mean_microseconds(int calls, F&& round_trip) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) round_trip();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

// Takes a copy, so the caller's order survives the sort. With 15 values it returns index 7, the
// middle one; an even count gives the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int parse_count(const char* text, const char* what) {
    // Text that does not start with a number gives 0 and is refused together with zero and
    // negatives, while 12x passes as 12.
    const int value = std::atoi(text);
    if (value <= 0) throw std::runtime_error(std::string(what) + " must be a positive number");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        int rounds = 15;
        int calls = 2000;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // An option given last, without its value, fails this test and ends in the usage text
            // with exit code 2; run-time failures return 1.
            if (arg == "--rounds" && i + 1 < argc) {
                rounds = parse_count(argv[++i], "--rounds");
            } else if (arg == "--calls" && i + 1 < argc) {
                calls = parse_count(argv[++i], "--calls");
            } else {
                std::fprintf(stderr, "usage: rblib3_roundtrip [--rounds N] [--calls N]\n");
                return 2;
            }
        }
        pendant::configure_app_log(pendant::AppLogConfig{.file = "", .console = true});

        Responder responder;
        RawClient raw(responder.port());
        pendant::Robot robot("127.0.0.1", responder.port());
        if (!robot.open()) throw std::runtime_error(robot.last_connect_error());

        const auto robot_round_trip = [&robot] {
            const pendant::CommandResult r = robot.syssts(5);
            // Each reply is checked inside the timed call, so a quick failure cannot pass for a
            // fast round trip.
            if (!r.ok() || r.size() != 2) throw std::runtime_error("unexpected reply " + r.to_json());
        };
        const auto raw_round_trip = [&raw] { raw.round_trip(); };

        // Warm up both paths, then alternate rounds so that both see the same machine load.
        mean_microseconds(calls, raw_round_trip);
        mean_microseconds(calls, robot_round_trip);
        std::vector<double> raw_times;
        std::vector<double> robot_times;
        for (int r = 0; r < rounds; ++r) {
            raw_times.push_back(mean_microseconds(calls, raw_round_trip));
            robot_times.push_back(mean_microseconds(calls, robot_round_trip));
        }
        const double raw_us = median(raw_times);
        const double robot_us = median(robot_times);
        // A ratio of 1.25 is printed as the client adding +25.0 %.
        const double ratio = robot_us / raw_us;
        std::printf("syssts(5) round trip over loopback, median of %d rounds of %d calls\n", rounds, calls);
        std::printf("  raw socket ping-pong : %8.2f us\n", raw_us);
        std::printf("  Robot::syssts(5)     : %8.2f us\n", robot_us);
        std::printf("  ratio                : %8.3f  (client adds %+.1f %%; goal <= 30 %%)\n", ratio,
                    (ratio - 1.0) * 100.0);
        robot.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rblib3_roundtrip: %s\n", e.what());
        return 1;
    }
}
