// The plant link's store-and-forward: every event and teach change for the plant is kept here
// (SQLite, WAL, full sync) before it is sent, and sent in order from a high-water mark that
// moves only once the broker has acknowledged a message, so a message the broker never took is
// sent again after a reconnection and one it took is never sent twice. Bounded: beyond its
// bound the oldest messages go. It also keeps the node's birth-death sequence number.
// Thread rules: one PlantOutbox per thread; construct, use and destroy it in that thread.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace pendant::plant {

class OutboxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredMessage {
    std::int64_t id = 0;
    std::int64_t created_ms = 0;
    std::string metrics;  // the metrics as payload bytes (encode_payload without time stamp or seq)
};

class PlantOutbox {
public:
    static constexpr const char* kFileName = "plant_outbox.db";

    // Opens (creating) the store at `path`, keeping at most `max_messages`. OutboxError names the
    // file and what failed.
    PlantOutbox(const QString& path, std::int64_t max_messages);
    ~PlantOutbox();
    PlantOutbox(const PlantOutbox&) = delete;
    PlantOutbox& operator=(const PlantOutbox&) = delete;

    // Keeps one message; returns its id (ids only grow). Drops the oldest beyond the bound.
    std::int64_t add(std::int64_t created_ms, const std::string& metrics);
    // The oldest message after the high-water mark, or nothing.
    [[nodiscard]] std::optional<StoredMessage> next_unsent() const;
    // The broker took every message up to `id`.
    void mark_sent(std::int64_t id);
    [[nodiscard]] std::int64_t sent_mark() const;
    // How many messages wait to be sent.
    [[nodiscard]] std::int64_t waiting() const;
    // Messages dropped unsent because of the bound, over the store's life.
    [[nodiscard]] std::int64_t dropped() const;

    // The birth-death sequence number of the next connection (0 to 255).
    [[nodiscard]] std::int64_t bd_seq() const;
    void set_bd_seq(std::int64_t value);

private:
    [[nodiscard]] std::int64_t meta(const char* key) const;
    void set_meta(const char* key, std::int64_t value);
    void exec(const QString& sql, const char* what) const;

    QString path_;
    QString connection_;
    std::int64_t max_messages_;
};

}  // namespace pendant::plant
