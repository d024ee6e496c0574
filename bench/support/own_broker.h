// A mosquitto broker of a benchmark's own on a free loopback port (anonymous, no persistence),
// stopped when the object goes; it can be frozen (SIGSTOP) and thawed.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <stdexcept>

namespace pendant::bench {

// Start-up happens wholly in the constructor: it picks a port, writes a configuration naming it,
// launches mosquitto and returns once a TCP connection succeeds, so port() is usable at once.
// Failure at any of these steps throws. freeze() and thaw() signal the process directly, leaving
// its sockets open while it is stopped.
class OwnBroker {
public:
    OwnBroker() {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port for the broker");
        port_ = probe.serverPort();
        // Released before the launch, since mosquitto has to bind this same port itself.
        probe.close();
        QFile conf(QDir(dir_.path()).filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the broker's configuration");
        conf.write(QStringLiteral("user root\nlistener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"
                                  "max_connections -1\nlog_type none\n")
                       .arg(port_)
                       .toUtf8());
        conf.close();
        process_.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
        // 200 tries with 50 ms pauses: about 10 s when connections are refused at once, 30 s at
        // most.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            if (socket.waitForConnected(100)) return;
            QThread::msleep(50);
        }
        throw std::runtime_error("mosquitto did not start (is it installed? scripts/setup)");
    }
    ~OwnBroker() {
        // A stopped process acts on SIGTERM only after SIGCONT; still frozen, it would sit out the
        // 5 s wait and be killed.
        thaw();
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    OwnBroker(const OwnBroker&) = delete;
    OwnBroker& operator=(const OwnBroker&) = delete;

    [[nodiscard]] int port() const { return port_; }
    void freeze() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    void thaw() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }

private:
    // Declared before process_, so the configuration's folder is removed last.
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace pendant::bench
