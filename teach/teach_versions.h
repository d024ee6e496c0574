// TeachVersions: the pendant's own store of earlier contents of each teach file, so that a
// taught position overwritten by mistake can be seen and put back. Per program a folder of
// numbered versions: the file's content before a change (NNNNNNNN.teach) and what is known
// of the change (NNNNNNNN.json: time, operator, action, changed fields, upload result), plus
// the copy the controller is known to hold (controller.teach).
// Every file is written whole by rename, so a power cut leaves each one old or new; a version
// counts only once its description exists, and anything else left over is removed by the next
// keep. Bounded in number and bytes per program. Not thread-safe; GUI thread only.
#pragma once

#include "teach/teach_diff.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant::teach {

class TeachVersionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class UploadResult { Pending, Sent, Failed, NotSaved, LocalOnly };

// "pending", "sent", "failed", "not saved", "not sent"
[[nodiscard]] std::string upload_result_text(UploadResult result);

struct TeachVersion {
    std::int64_t number = 0;
    std::string time;       // pendant clock, YYYY-MM-DD hh:mm:ss
    std::string operator_;  // authority word and account, "EXPERT admin"; "GUEST" when nobody
    std::string action;     // "Replace", "Viewer edit", "Tool offset", "Restore", "Changed outside"
    std::vector<FieldChange> changes;
    UploadResult upload = UploadResult::Pending;
    std::int64_t size = 0;  // bytes of the kept content
};

class TeachVersions {
public:
    static constexpr int kDefaultMaxVersions = 100;
    static constexpr int kMinVersions = 1;
    static constexpr int kMaxVersions = 10000;
    // Beyond this many bytes of kept content per program the oldest versions go, whatever
    // the count allows (the newest is always kept).
    static constexpr std::int64_t kDefaultMaxBytes = 256LL * 1024 * 1024;

    // `root` is the store's folder (created on the first keep).
    explicit TeachVersions(QString root, int max_versions = kDefaultMaxVersions,
                           std::int64_t max_bytes = kDefaultMaxBytes);

    [[nodiscard]] const QString& root() const { return root_; }
    [[nodiscard]] int max_versions() const { return max_versions_; }

    // Keeps the file at `current_file` (the local copy before it is written) as the next version
    // of `program`. The file is linked, not copied, where the file system allows: every writer of
    // local copies replaces them by rename, so a link keeps the old content as it was.
    // Returns the version's number. Throws TeachVersionError when it cannot be kept.
    std::int64_t keep_file(const std::string& program, const QString& current_file, TeachVersion info);
    // The same for content held in memory.
    std::int64_t keep_content(const std::string& program, const QByteArray& content, TeachVersion info);

    // Told of each version whose description is complete (set_outcome), with that description
    // (the plant link). Must be cheap and must not throw.
    using Follower = std::function<void(const std::string& program, const TeachVersion& version)>;
    void follow(Follower follower) { follower_ = std::move(follower); }

    // Completes a version's description once the change is written and sent.
    void set_outcome(const std::string& program, std::int64_t number, std::vector<FieldChange> changes,
                     UploadResult upload);

    // The versions of `program`, newest first. Damaged or half-written entries are skipped.
    [[nodiscard]] std::vector<TeachVersion> history(const std::string& program) const;
    // One version's description, or nothing.
    [[nodiscard]] std::optional<TeachVersion> version(const std::string& program, std::int64_t number) const;
    // The content kept as version `number`. Throws TeachVersionError when it is missing or damaged.
    [[nodiscard]] QByteArray content(const std::string& program, std::int64_t number) const;
    // The path of that content, for readers that open files.
    [[nodiscard]] QString content_path(const std::string& program, std::int64_t number) const;

    // The copy the controller is known to hold: the last one this pendant sent, or the one it
    // found there and showed to the operator.
    void set_controller_copy_file(const std::string& program, const QString& file);
    void set_controller_copy(const std::string& program, const QByteArray& content);
    [[nodiscard]] std::optional<QByteArray> controller_copy(const std::string& program) const;

    // A program name that can only name a folder inside the store.
    [[nodiscard]] static bool is_safe_program(const std::string& program);

private:
    Follower follower_;
    [[nodiscard]] QString folder(const std::string& program) const;
    [[nodiscard]] QString make_folder(const std::string& program) const;
    std::int64_t add(const std::string& program, const QString& folder, std::int64_t number, TeachVersion info);
    [[nodiscard]] std::int64_t next_number(const QString& folder) const;
    void write_description(const QString& folder, const TeachVersion& info) const;
    void make_room(const QString& folder) const;
    // Removes leftovers of cut-off writes and the oldest versions until at most `limit`
    // versions (the newest always stays) and the byte bound remain.
    void prune(const QString& folder, int limit) const;

    QString root_;
    int max_versions_;
    std::int64_t max_bytes_;
};

}  // namespace pendant::teach
