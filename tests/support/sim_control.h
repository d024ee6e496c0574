// Access to the simulator started by the CTest fixture `sim`: its settings, its sandbox
// (the controller's "/"), and its control port (JSON lines) for faults and the received log.
#pragma once

#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace pendant::test {

class SimControl {
public:
    SimControl() : SimControl(QString::fromLocal8Bit(std::getenv("PENDANT_SIM_FIXTURE_DIR"))) {}
    // The simulator whose fixture folder (ports.json, pendant.ini, root/) is `dir`.
    explicit SimControl(QString dir) : dir_(std::move(dir)) {
        if (dir_.isEmpty()) throw std::runtime_error("PENDANT_SIM_FIXTURE_DIR is not set: run this test through ctest");
        QFile ports(QDir(dir_).filePath(QStringLiteral("ports.json")));
        if (!ports.open(QIODevice::ReadOnly)) throw std::runtime_error("no ports.json in " + dir_.toStdString());
        control_port_ = QJsonDocument::fromJson(ports.readAll()).object().value(QStringLiteral("control")).toInt();
    }

    [[nodiscard]] QString settings_file() const { return QDir(dir_).filePath(QStringLiteral("pendant.ini")); }
    [[nodiscard]] PendantSettings settings() const { return load_settings(settings_file()); }
    [[nodiscard]] QString fixture_dir() const { return dir_; }
    // The host path of a path on the controller.
    [[nodiscard]] QString sandbox(const QString& controller_path) const {
        return QDir(dir_).filePath(QStringLiteral("root") + controller_path);
    }

    QJsonObject request(const QJsonObject& request) {
        if (socket_.state() != QAbstractSocket::ConnectedState) {
            socket_.connectToHost(QStringLiteral("127.0.0.1"), quint16(control_port_));
            if (!socket_.waitForConnected(5000)) throw std::runtime_error("control port: cannot connect");
        }
        socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        socket_.waitForBytesWritten(5000);
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(10000)) throw std::runtime_error("control port: no reply");
        }
        const QJsonObject reply = QJsonDocument::fromJson(socket_.readLine()).object();
        if (!reply.value(QStringLiteral("ok")).toBool()) {
            throw std::runtime_error("control port: " + reply.value(QStringLiteral("error")).toString().toStdString());
        }
        return reply;
    }

    // Entries of one channel ("ssh", "ftp", "sftp", "command") received since the last clear.
    QJsonArray log(const QString& channel) {
        return request({{"op", "log"}, {"channel", channel}}).value(QStringLiteral("entries")).toArray();
    }
    // The shell lines received over SSH, in order.
    QStringList ssh_commands() {
        QStringList commands;
        for (const auto& entry : log(QStringLiteral("ssh"))) {
            commands << entry.toObject().value(QStringLiteral("command")).toString();
        }
        return commands;
    }
    void clear_log() { request({{"op", "clear_log"}}); }
    void clear_faults() { request({{"op", "clear_faults"}}); }
    void refuse(const QString& service, const QString& mode) {
        request({{"op", "refuse"}, {"service", service}, {"mode", mode}});
    }

private:
    QString dir_;
    int control_port_ = 0;
    QTcpSocket socket_;
};

}  // namespace pendant::test
