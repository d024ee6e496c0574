// The plant side of the plant link's tests: a real mosquitto broker of the test's own on a free
// loopback port (a password file, optionally TLS with a CA made for the run, persistence so a
// host's session survives a restart), and the Python host application that subscribes to
// spBv1.0/# and decodes every payload. Each test has its own of both.
// GUI thread only (they pump the event loop while they wait).
#pragma once

#include "tests/support/temp_dir.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pendant::test {

inline const QString kBrokerUser = QStringLiteral("pendant");

class Broker {
public:
    // Starts mosquitto on a free port with the account kBrokerUser / password(); with `tls` the
    // listener takes TLS only, its certificate signed by ca_file().
    explicit Broker(bool tls = false);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] QString url() const;
    [[nodiscard]] const QString& password() const { return password_; }
    [[nodiscard]] QString ca_file() const { return dir_.file(QStringLiteral("ca.crt")); }
    // A CA that signed nothing the broker shows.
    [[nodiscard]] QString other_ca_file() const { return dir_.file(QStringLiteral("other_ca.crt")); }
    [[nodiscard]] QString folder() const { return dir_.path(); }

    void stop();
    // Starts it again on the same port (false when it could not).
    bool start();
    void freeze();  // SIGSTOP
    void thaw();    // SIGCONT

private:
    void make_certificates();
    TempDir dir_;
    bool tls_ = false;
    int port_ = 0;
    QString password_;
    std::unique_ptr<QProcess> process_;
    bool frozen_ = false;
};

// One decoded message as the host application printed it.
struct HostMessage {
    QString topic;
    QString type;  // NBIRTH, DDATA, ...
    std::optional<qint64> seq;
    qint64 timestamp = 0;
    double received_ms = 0;
    QJsonObject json;

    // The metric called `name`, or an empty object.
    [[nodiscard]] QJsonObject metric(const QString& name) const;
    [[nodiscard]] bool has_metric(const QString& name) const { return !metric(name).isEmpty(); }
};

class HostApp {
public:
    // Connects to `broker` (as kBrokerUser) and waits for its subscription; a `client_id` keeps
    // its session on the broker across restarts.
    explicit HostApp(const Broker& broker, const QString& client_id = {});
    ~HostApp();
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    // Sends a command line (see host_app.py).
    void send(const QString& line);
    // Waits up to `timeout_ms` for a message (after those already taken by `from`) that
    // `match` accepts; its index, or -1.
    int wait_for(const std::function<bool(const HostMessage&)>& match, int timeout_ms, int from = 0);
    [[nodiscard]] const std::vector<HostMessage>& messages() const { return messages_; }
    // Collects for `ms` milliseconds.
    void collect(int ms);

private:
    void read();
    std::unique_ptr<QProcess> process_;
    std::vector<HostMessage> messages_;
    bool ready_ = false;
    QByteArray pending_;
};

}  // namespace pendant::test
