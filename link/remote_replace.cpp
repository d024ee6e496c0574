#include "link/remote_replace.h"

#include "common/app_log.h"
#include "common/quoted_bytes.h"
#include "common/shell_quote.h"

#include <charconv>
#include <vector>
#include <random>

namespace pendant {

std::string temporary_name_beside(const std::string& remote_path) {
    const std::size_t slash = remote_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : remote_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? remote_path : remote_path.substr(slash + 1);
    // A fixed temporary name would let a leftover of an earlier broken copy stand in for this one.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char tag[17];
    const auto [end, ec] = std::to_chars(tag, tag + sizeof tag - 1, random(), 16);
    *end = '\0';
    return folder + "." + name + "." + tag + ".part";
}

void replace_remote_file(SshSession& session, const std::string& temporary, const std::string& remote_path,
                         const std::string& step) {
    // One plain command at a time: the controller's shell may be a small one.
    const ExecResult moved = session.run("mv -f -- " + shell_quote(temporary) + " " + shell_quote(remote_path));
    if (moved.exit_status != 0) {
        throw SshError(step + " failed: the finished copy could not be renamed onto " + remote_path + ": " +
                       (moved.err.empty() ? "mv ended with status " + std::to_string(moved.exit_status)
                                          : quoted_bytes(moved.err, 200)));
    }
    const ExecResult seen = session.run("ls " + shell_quote(remote_path));
    if (seen.exit_status != 0 || seen.out_lines() != std::vector<std::string>{remote_path}) {
        throw SshError(step + " failed: after the rename " + remote_path +
                       " is not there as a file: " + quoted_bytes(seen.err.empty() ? seen.out : seen.err, 200));
    }
}

void remove_remote_leftover(SshSession& session, const std::string& temporary) noexcept {
    try {
        (void)session.run("rm -f -- " + shell_quote(temporary));
    } catch (const std::exception& e) {
        LOG_WARNING("A broken copy left {} on the controller: {}", quoted_bytes(temporary, 200), e.what());
    } catch (...) {
        LOG_WARNING("A broken copy left {} on the controller", quoted_bytes(temporary, 200));
    }
}

}  // namespace pendant
