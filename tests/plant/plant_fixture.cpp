/*
 * Runs the external programs of a plant link test as child processes and turns the host's output
 * into messages a test can search. A Broker first puts its password file and, for TLS, its
 * certificates into its own temporary folder; start() then writes the configuration that names
 * them and polls the port until a connection succeeds. A HostApp gets the broker's port, password
 * and CA on its command line, so the broker must be up before it is built. The messages it gathers
 * are only ever appended, so an index from wait_for() stays good as the start of a later search.
 */
#include "tests/plant/plant_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace pendant::test {

namespace {

// Listening on port 0 lets the system choose. The server closes on return, which frees the port
// for mosquitto but also for any other process, so the constructor tries several times. 0 means
// none was found.
int free_port() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    return server.serverPort();
}

// Shows only that something listens on the port. No login or TLS handshake is made, so it serves
// both kinds of listener.
bool accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(200);
}

void run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    p.waitForFinished(30000);
    if (p.exitCode() != 0) {
        // Adds a test failure with the program's own error text, but does not stop the caller,
        // which goes on to its next step.
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    }
}

}  // namespace

Broker::Broker(bool tls) : tls_(tls) {
    password_ = QString::number(QRandomGenerator::global()->generate64(), 36);
    run(QStringLiteral("mosquitto_passwd"),
        {QStringLiteral("-b"), QStringLiteral("-c"), dir_.file("passwd"), kBrokerUser, password_}, dir_.path());
    // Before the first start, because the TLS configuration names these files.
    if (tls_) make_certificates();
    for (int attempt = 0; attempt < 5 && process_ == nullptr; ++attempt) {
        port_ = free_port();
        // A failed start() leaves process_ set. Clearing it ends that child and keeps the loop
        // going with a fresh port.
        if (!start()) process_.reset();
    }
    EXPECT_NE(process_, nullptr) << "mosquitto did not start";
}

Broker::~Broker() { stop(); }

QString Broker::url() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("mqtts") : QStringLiteral("mqtt")).arg(port_);
}

void Broker::make_certificates() {
    const QString openssl = QStringLiteral("openssl");
    const QString folder = dir_.path();
    // Both authorities are made the same way, but only "ca" signs the server's certificate below;
    // "other_ca" is there for a client that must not accept the broker.
    for (const char* ca : {"ca", "other_ca"}) {
        const QString name = QString::fromLatin1(ca);
        run(openssl,
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=plant test " + name,
             "-keyout", name + ".key", "-out", name + ".crt"},
            folder);
    }
    QFile ext(dir_.file("server.ext"));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    run(openssl,
        {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out",
         "server.csr"},
        folder);
    run(openssl,
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
         "-extfile", "server.ext", "-out", "server.crt"},
        folder);
}

// Port, password file and persistence folder are the same on each call, so a restarted broker is
// found at the same URL with its accounts and stored sessions.
bool Broker::start() {
    QFile conf(dir_.file("mosquitto.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QString text = QStringLiteral(
                       "user root\nlistener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n"
                       "persistence true\npersistence_location %3/\nautosave_interval 1\n"
                       "log_dest stdout\nlog_type all\n")
                       .arg(port_)
                       .arg(dir_.file("passwd"), dir_.path());
    if (tls_) {
        text += QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
                    .arg(ca_file(), dir_.file("server.crt"), dir_.file("server.key"));
    }
    conf.write(text.toUtf8());
    // Closed before the launch, so that mosquitto reads the whole text and not a part still in the
    // buffer.
    conf.close();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Appended, so the log keeps what was written before a restart.
    process_->setStandardOutputFile(dir_.file("mosquitto.log"), QIODevice::Append);
    process_->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), dir_.file("mosquitto.conf")});
    if (!process_->waitForStarted(5000)) return false;
    QElapsedTimer clock;
    clock.start();
    // A started process does not yet listen, so the port is tried for up to 10 s. A child that has
    // already exited, for instance because its port was taken, ends the wait at once.
    while (clock.elapsed() < 10000) {
        if (process_->state() != QProcess::Running) return false;
        if (accepts(port_)) return true;
        QThread::msleep(20);
    }
    return false;
}

void Broker::stop() {
    if (!process_) return;
    // A process stopped by SIGSTOP does not act on SIGTERM until it is continued; without the thaw
    // the wait would run its full 5 s and end in a kill.
    if (frozen_) thaw();
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    // A null process_ marks the broker as stopped, and makes another stop(), freeze() or thaw() do
    // nothing.
    process_.reset();
}

// The process still exists and the kernel keeps its connections open, so clients see silence and
// not a hang-up as after stop().
void Broker::freeze() {
    if (!process_) return;
    ::kill(static_cast<pid_t>(process_->processId()), SIGSTOP);
    frozen_ = true;
}

void Broker::thaw() {
    if (!process_) return;
    ::kill(static_cast<pid_t>(process_->processId()), SIGCONT);
    frozen_ = false;
}

// The first metric of that name wins. has_metric() relies on the empty object returned when there
// is none.
QJsonObject HostMessage::metric(const QString& name) const {
    for (const QJsonValue& m : json.value(QStringLiteral("metrics")).toArray()) {
        if (m.toObject().value(QStringLiteral("name")).toString() == name) return m.toObject();
    }
    return {};
}

HostApp::HostApp(const Broker& broker, const QString& client_id) {
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), qEnvironmentVariable("PENDANT_PLANT_PYTHON_DIR"));
    process_->setProcessEnvironment(env);
    QStringList args{qEnvironmentVariable("PENDANT_SOURCE_DIR") + QStringLiteral("/tests/plant/host_app.py"),
                     QStringLiteral("--port"),
                     QString::number(broker.port()),
                     QStringLiteral("--user"),
                     kBrokerUser,
                     QStringLiteral("--password"),
                     broker.password()};
    if (broker.url().startsWith(QLatin1String("mqtts"))) args << QStringLiteral("--ca") << broker.ca_file();
    if (!client_id.isEmpty()) args << QStringLiteral("--client-id") << client_id;
    // Errors go straight to the test's own output, which leaves standard output for the JSON lines
    // read() parses.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    QElapsedTimer clock;
    clock.start();
    // Ends when the host reports ready, when 15 s are over, or when the process has exited, so a
    // script that fails early costs no full wait.
    while (!ready_ && clock.elapsed() < 15000 && process_->state() != QProcess::NotRunning) {
        process_->waitForReadyRead(100);
        read();
    }
    EXPECT_TRUE(ready_) << "the host application did not subscribe";
}

HostApp::~HostApp() {
    // Closing its input comes first, and only a child still running 3 s later is killed.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

void HostApp::send(const QString& line) {
    process_->write((line + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten(1000);
}

void HostApp::read() {
    // Output arrives in arbitrary pieces. A line cut in the middle stays in pending_ until a later
    // read brings its line break.
    pending_ += process_->readAllStandardOutput();
    for (int nl = pending_.indexOf('\n'); nl >= 0; nl = pending_.indexOf('\n')) {
        const QByteArray line = pending_.left(nl);
        pending_.remove(0, nl + 1);
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("ready")).toBool()) {
            ready_ = true;
            continue;
        }
        // A line that is not a JSON object parses to an empty one and is dropped here too.
        if (!o.contains(QStringLiteral("topic"))) continue;
        HostMessage m;
        m.topic = o.value(QStringLiteral("topic")).toString();
        m.type = o.value(QStringLiteral("type")).toString();
        // Left unset when absent, because 0 is a real sequence number, the one a node birth
        // carries.
        if (o.value(QStringLiteral("seq")).isDouble())
            m.seq = static_cast<qint64>(o.value(QStringLiteral("seq")).toDouble());
        m.timestamp = static_cast<qint64>(o.value(QStringLiteral("timestamp")).toDouble());
        m.received_ms = o.value(QStringLiteral("received_ms")).toDouble();
        m.json = o;
        messages_.push_back(std::move(m));
    }
}

// Output is read and searched before the clock is checked, so a timeout of 0 still finds what has
// already arrived. Each round searches again from `from`, so `match` may see a message many times
// and should have no side effects.
int HostApp::wait_for(const std::function<bool(const HostMessage&)>& match, int timeout_ms, int from) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        read();
        for (int i = from; i < static_cast<int>(messages_.size()); ++i) {
            if (match(messages_[static_cast<std::size_t>(i)])) return i;
        }
        if (clock.elapsed() >= timeout_ms || process_->state() == QProcess::NotRunning) return -1;
        // Lets Qt objects living in the test's thread, such as a server it opened, work during the
        // wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process_->waitForReadyRead(20);
    }
}

// A match that accepts nothing makes wait_for() run its full time, unless the host exits first.
// Starting at the current end avoids searching older messages each round.
void HostApp::collect(int ms) {
    wait_for([](const HostMessage&) { return false; }, ms, static_cast<int>(messages_.size()));
}

}  // namespace pendant::test
