// The plant link's session against a real mosquitto broker of each test's own, watched by a
// Python host application that decodes every payload: births and deaths with their numbers,
// data on change, sequence numbers, rebirth, refused commands, a wrong password or CA, store-
// and-forward across a broker restart, and the will when the pendant's process is killed.
#include <gtest/gtest.h>

#include "plant/plant_node.h"
#include "tests/plant/plant_fixture.h"
#include "tests/support/sqlite_lock_holder.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <set>

namespace pendant::plant {
namespace {

using test::Broker;
using test::HostApp;
using test::HostMessage;

constexpr const char* kGroup = "cell-7";  // as plant_node_child.cpp names them
constexpr const char* kEdge = "tp-test";

PlantConfig config_for(const Broker& broker, const QString& folder, const QString& password) {
    PendantSettings settings;
    settings.platform = Platform::Desktop;
    settings.plant.broker = broker.url();
    settings.plant.group_id = QString::fromLatin1(kGroup);
    settings.plant.edge_node_id = QString::fromLatin1(kEdge);
    settings.plant.username = test::kBrokerUser;
    settings.plant.tls_ca_file = broker.ca_file();
    PlantConfig c = plant_config(settings, password, folder);
    c.publish_period = std::chrono::milliseconds(50);
    c.retry_min = std::chrono::milliseconds(200);
    c.retry_max = std::chrono::milliseconds(1000);
    c.status_stale = std::chrono::milliseconds(1500);
    return c;
}

RobotState robot(double x) {
    RobotState s;
    s.coords = {x, 10, 600, 180, 0, 180};
    s.joints = {1, 2, 3, 4, 5, 6};
    s.serial = "R1234";
    s.status_text = "RUN";
    s.record_ms = QDateTime::currentMSecsSinceEpoch();
    return s;
}

auto of_type(const char* type) {
    return [type](const HostMessage& m) { return m.type == QString::fromLatin1(type); };
}

qint64 metric_long(const HostMessage& m, const char* name) {
    return static_cast<qint64>(m.metric(QString::fromLatin1(name)).value(QStringLiteral("value")).toDouble());
}

using test::wait_until;

TEST(PlantLink, NodeAndDeviceAreBornThenOnlyChangesAreSentInSequence) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    PlantConfig c = config_for(broker, dir.path(), broker.password());
    c.publish_period = std::chrono::milliseconds(1);  // many data messages in little time
    PlantNode node(c);

    const int nbirth = host.wait_for(of_type("NBIRTH"), 10000);
    ASSERT_GE(nbirth, 0) << "no node birth";
    const HostMessage& birth = host.messages()[static_cast<std::size_t>(nbirth)];
    EXPECT_EQ(birth.topic, QStringLiteral("spBv1.0/cell-7/NBIRTH/tp-test"));
    EXPECT_EQ(birth.seq, 0);
    EXPECT_TRUE(birth.has_metric(QStringLiteral("bdSeq")));
    EXPECT_EQ(birth.metric(QStringLiteral("Node Control/Rebirth")).value(QStringLiteral("value")).toBool(), false);
    EXPECT_EQ(birth.metric(QStringLiteral("Properties/Platform")).value(QStringLiteral("value")).toString(),
              QStringLiteral("desktop"));

    node.status(robot(500));
    const int dbirth = host.wait_for(of_type("DBIRTH"), 5000);
    ASSERT_GE(dbirth, 0) << "no device birth";
    const HostMessage& device = host.messages()[static_cast<std::size_t>(dbirth)];
    EXPECT_EQ(device.topic, QStringLiteral("spBv1.0/cell-7/DBIRTH/tp-test/R1234")) << "the serial names the device";
    EXPECT_EQ(device.json.value(QStringLiteral("metrics")).toArray().size(), 24);
    struct Typed {
        const char* name;
        int datatype;  // Sparkplug B data type numbers
    };
    for (const Typed& t : {Typed{"Position/X", 10}, Typed{"Joint/J6", 10}, Typed{"Position/Multi-turn", 4},
                           Typed{"Servo", 11}, Typed{"Emergency Stop", 11}, Typed{"Key Switch Mode", 12},
                           Typed{"System Status/Code", 4}, Typed{"System Status/Text", 12}, Typed{"Speed %", 3},
                           Typed{"Active Alarms", 12}, Typed{"Status Age ms", 4}}) {
        EXPECT_EQ(device.metric(QString::fromLatin1(t.name)).value(QStringLiteral("datatype")).toInt(), t.datatype)
            << t.name;
    }

    node.status(robot(500.004));  // within the dead band: nothing to send
    node.status(robot(512.5));
    const int data = host.wait_for(of_type("DDATA"), 5000, dbirth);
    ASSERT_GE(data, 0);
    const HostMessage& changed = host.messages()[static_cast<std::size_t>(data)];
    EXPECT_DOUBLE_EQ(changed.metric(QStringLiteral("Position/X")).value(QStringLiteral("value")).toDouble(), 512.5);
    EXPECT_FALSE(changed.has_metric(QStringLiteral("Position/Y"))) << "an unchanged value was sent again";

    // Sequence numbers count every message after the node's birth, 0 to 255 and round again.
    for (int i = 0; i < 3000 && node.counters().device_data < 270; ++i) {
        node.status(robot(600 + i));
        host.collect(2);
    }
    ASSERT_GE(node.counters().device_data, 270);
    host.collect(300);
    std::optional<qint64> previous;
    bool wrapped = false;
    for (std::size_t i = static_cast<std::size_t>(nbirth); i < host.messages().size(); ++i) {
        const HostMessage& m = host.messages()[i];
        ASSERT_TRUE(m.seq.has_value()) << m.topic.toStdString();
        if (previous) {
            EXPECT_EQ(*m.seq, (*previous + 1) % 256) << "message " << i << " " << m.topic.toStdString();
        }
        wrapped = wrapped || (previous && *previous == 255);
        previous = m.seq;
    }
    EXPECT_TRUE(wrapped) << "the sequence number never went from 255 to 0";
}

TEST(PlantLink, RebirthOnRequestAndStaleStatusKillsTheDevice) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    PlantNode node(config_for(broker, dir.path(), broker.password()));
    node.status(robot(1));
    const int first = host.wait_for(of_type("DBIRTH"), 10000);
    ASSERT_GE(first, 0);
    const qint64 bd =
        metric_long(host.messages()[static_cast<std::size_t>(host.wait_for(of_type("NBIRTH"), 0))], "bdSeq");

    host.send(QStringLiteral("rebirth %1 %2").arg(QString::fromLatin1(kGroup), QString::fromLatin1(kEdge)));
    const int reborn = host.wait_for(of_type("NBIRTH"), 5000, first + 1);
    ASSERT_GE(reborn, 0) << "no rebirth";
    EXPECT_EQ(host.messages()[static_cast<std::size_t>(reborn)].seq, 0);
    EXPECT_EQ(metric_long(host.messages()[static_cast<std::size_t>(reborn)], "bdSeq"), bd)
        << "a rebirth is the same session";
    ASSERT_GE(host.wait_for(of_type("DBIRTH"), 5000, reborn), 0) << "the device was not born again";

    // No record for longer than the stale limit: the device dies; a record brings it back.
    const int dead = host.wait_for(of_type("DDEATH"), 5000, reborn);
    ASSERT_GE(dead, 0) << "no device death for a stale status";
    EXPECT_EQ(host.messages()[static_cast<std::size_t>(dead)].topic,
              QStringLiteral("spBv1.0/cell-7/DDEATH/tp-test/R1234"));
    node.status(robot(2));
    EXPECT_GE(host.wait_for(of_type("DBIRTH"), 5000, dead), 0);
}

// A robot standing still with a live status: the link sends nothing and sleeps between records
// (a handful of wake-ups a second, not a loop spinning until the next change).
TEST(PlantLink, AStandingRobotCostsOnlyAFewWakeUps) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    PlantNode node(config_for(broker, dir.path(), broker.password()));
    node.status(robot(1));
    const int birth = host.wait_for(of_type("DBIRTH"), 10000);
    ASSERT_GE(birth, 0);
    RobotState standing = robot(1);
    host.collect(300);
    const std::int64_t before = node.counters().passes;
    for (int i = 0; i < 10; ++i) {  // 2 s of records at the poller's rate
        standing.record_ms = QDateTime::currentMSecsSinceEpoch();
        node.status(standing);
        host.collect(200);
    }
    const std::int64_t passes = node.counters().passes - before;
    EXPECT_LT(passes, 60) << "the link's loop spun while nothing changed";
    EXPECT_LT(host.wait_for(of_type("DDATA"), 0, birth), 0) << "data sent for a robot standing still";
}

// Nothing the plant sends moves the robot or changes anything: every command but a rebirth is
// refused (and logged), whichever metric it names.
TEST(PlantLink, DeviceAndNodeCommandsAreRefused) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    PlantNode node(config_for(broker, dir.path(), broker.password()));
    node.status(robot(1));
    ASSERT_GE(host.wait_for(of_type("DBIRTH"), 10000), 0);
    const QString node_path = QStringLiteral("%1 %2").arg(QString::fromLatin1(kGroup), QString::fromLatin1(kEdge));
    const QString lines[] = {QStringLiteral("dcmd %1 R1234 Servo").arg(node_path),
                             QStringLiteral("dcmd %1 R1234 Position/X").arg(node_path),
                             QStringLiteral("dcmd %1 other-device Open Program").arg(node_path),
                             QStringLiteral("ncmd %1 Node Control/Reboot").arg(node_path)};
    const auto before = host.messages().size();
    for (const QString& line : lines) host.send(line);
    ASSERT_TRUE(wait_until([&] { return node.counters().refused_commands == 4; }, 5000))
        << node.counters().refused_commands;
    host.collect(300);
    for (std::size_t i = before; i < host.messages().size(); ++i) {
        EXPECT_NE(host.messages()[i].type, QStringLiteral("NBIRTH")) << "a refused command caused a rebirth";
    }
}

TEST(PlantLink, AWrongPasswordOrCertificateIsSaidAndTheNodeKeepsTrying) {
    struct Row {
        const char* what;
        bool tls;
        bool wrong_password;
        bool wrong_ca;
        const char* said;
    };
    for (const Row& row : {Row{"wrong password", false, true, false, "refused the login"},
                           Row{"untrusted certificate", true, false, true, "TLS"},
                           Row{"TLS with its own CA", true, false, false, nullptr}}) {
        SCOPED_TRACE(row.what);
        Broker broker(row.tls);
        HostApp host(broker);
        test::TempDir dir;
        PlantConfig c = config_for(broker, dir.path(), row.wrong_password ? QStringLiteral("nope") : broker.password());
        if (row.wrong_ca) c.ca_file = broker.other_ca_file().toStdString();
        PlantNode node(c);
        if (row.said == nullptr) {
            EXPECT_GE(host.wait_for(of_type("NBIRTH"), 10000), 0);
            EXPECT_TRUE(node.online());
            EXPECT_EQ(node.problem(), "");
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return !node.problem().empty(); }, 10000));
        EXPECT_NE(node.problem().find(row.said), std::string::npos) << node.problem();
        EXPECT_EQ(node.problem().find(broker.password().toStdString()), std::string::npos);
        host.collect(1500);
        EXPECT_LT(host.wait_for(of_type("NBIRTH"), 0), 0) << "a refused node was born";
        EXPECT_FALSE(node.online());
    }
}

// Events made while the broker is away wait in the store and arrive after it is back: flagged
// historical, in the order made, each exactly once, and never again after a restart.
TEST(PlantLink, EventsWaitWhileTheBrokerIsAwayAndArriveOnceInOrder) {
    Broker broker;
    HostApp host(broker, QStringLiteral("scada-%1").arg(QCoreApplication::applicationPid()));
    test::TempDir dir;
    const PlantConfig c = config_for(broker, dir.path(), broker.password());
    const auto event = [](int i) {
        events::EventRecord e;
        e.start_ms = 1700000000000 + i;
        e.end_ms = e.start_ms;
        e.kind = events::EventKind::Refusal;
        e.code = QStringLiteral("3-%1").arg(i);
        e.text = QStringLiteral("refused %1").arg(i);
        e.operator_name = QStringLiteral("EXPERT admin");
        return e;
    };
    {
        PlantNode node(c);
        ASSERT_GE(host.wait_for(of_type("NBIRTH"), 10000), 0);
        node.event(event(0), false);
        const int live = host.wait_for(of_type("NDATA"), 5000);
        ASSERT_GE(live, 0);
        EXPECT_FALSE(host.messages()[static_cast<std::size_t>(live)]
                         .metric(QStringLiteral("Event/Code"))
                         .value(QStringLiteral("historical"))
                         .toBool());

        ASSERT_TRUE(wait_until([&] { return node.counters().stored_sent == 1; }, 5000));
        broker.stop();
        ASSERT_TRUE(wait_until([&] { return !node.online(); }, 15000));
        for (int i = 1; i <= 20; ++i) node.event(event(i), false);
        TeachChange taught;
        taught.program = "pick";
        taught.version = 12;
        taught.action = "Replace";
        taught.upload = "sent";
        taught.changes = "pick [2] PosX 500.000 -> 512.500";
        taught.operator_ = "EXPERT admin";
        taught.time_ms = 1700000001000;
        node.teach_change(taught);
        QThread::msleep(300);
        ASSERT_TRUE(broker.start());
        ASSERT_TRUE(wait_until([&] { return node.counters().stored_sent >= 22; }, 20000))
            << node.counters().stored_sent;
        EXPECT_EQ(node.counters().stored_published, 22) << "a stored message was sent twice";
    }
    {
        PlantNode again(c);  // the next run sends nothing that was already taken
        ASSERT_TRUE(wait_until([&] { return again.online(); }, 10000));
        host.collect(1000);
        EXPECT_EQ(again.counters().stored_published, 0);
    }
    std::vector<int> codes;
    std::set<qint64> ids;
    int teach_messages = 0;
    for (const HostMessage& m : host.messages()) {
        if (m.type != QStringLiteral("NDATA")) continue;
        // The broker may hand its persistent subscriber a message again after its own restart;
        // the Message Id tells the copy, as it tells a host.
        if (!ids.insert(metric_long(m, "Message Id")).second) continue;
        if (m.has_metric(QStringLiteral("Teach/Program"))) {
            ++teach_messages;
            EXPECT_EQ(codes.size(), 21U) << "the teach change overtook the events before it";
            EXPECT_EQ(m.metric(QStringLiteral("Teach/Changes")).value(QStringLiteral("value")).toString(),
                      QStringLiteral("pick [2] PosX 500.000 -> 512.500"));
            EXPECT_TRUE(m.metric(QStringLiteral("Teach/Program")).value(QStringLiteral("historical")).toBool());
            EXPECT_EQ(metric_long(m, "Teach/Time"), 1700000001000);
            continue;
        }
        const int i = m.metric(QStringLiteral("Event/Code")).value(QStringLiteral("value")).toString().mid(2).toInt();
        codes.push_back(i);
        EXPECT_EQ(m.metric(QStringLiteral("Event/Code")).value(QStringLiteral("historical")).toBool(), i > 0) << i;
        EXPECT_EQ(m.metric(QStringLiteral("Event/Operator")).value(QStringLiteral("value")).toString(),
                  QStringLiteral("EXPERT admin"));
    }
    std::vector<int> expected(21);
    for (int i = 0; i <= 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(teach_messages, 1);
}

// A "broker" that takes the connection and closes it at once: the link says so and tries again
// with its back-off, not in a tight loop.
TEST(PlantLink, ABrokerThatHangsUpIsTriedAgainWithBackOff) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++accepted;
            socket->close();
            socket->deleteLater();
        }
    });
    Broker broker;  // for its URL's form only; the node is pointed at the server above
    test::TempDir dir;
    PlantConfig c = config_for(broker, dir.path(), broker.password());
    c.broker.port = server.serverPort();
    PlantNode node(c);
    wait_until([] { return false; }, 2500);
    EXPECT_GE(accepted, 1);
    EXPECT_LE(accepted, 6) << "tried again without back-off";
    EXPECT_NE(node.problem().find("trying again"), std::string::npos) << node.problem();
    EXPECT_FALSE(node.online());
}

// A broker frozen under an open session: the link gives the session up after its keep-alive, and
// once the broker is back it is born again with the next birth-death number, so the will of the
// frozen session, published late, names a session that is already over. An event made meanwhile
// arrives after the new birth.
TEST(PlantLink, AFrozenBrokerEndsTheSessionAndANewOneIsBornWhenItThaws) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    PlantConfig c = config_for(broker, dir.path(), broker.password());
    c.keepalive_s = 5;  // the least libmosquitto takes
    c.connect_timeout = std::chrono::milliseconds(1500);
    PlantNode node(c);
    const int first = host.wait_for(of_type("NBIRTH"), 10000);
    ASSERT_GE(first, 0);
    const qint64 first_bd = metric_long(host.messages()[static_cast<std::size_t>(first)], "bdSeq");

    broker.freeze();
    ASSERT_TRUE(wait_until([&] { return !node.online(); }, 20000)) << "a frozen broker was not noticed";
    events::EventRecord e;
    e.start_ms = 1700000000000;
    e.kind = events::EventKind::Alarm;
    e.code = QStringLiteral("E07");
    node.event(e, false);
    broker.thaw();

    const int second = host.wait_for(of_type("NBIRTH"), 20000, first + 1);
    ASSERT_GE(second, 0) << "no new birth after the broker thawed";
    const qint64 second_bd = metric_long(host.messages()[static_cast<std::size_t>(second)], "bdSeq");
    EXPECT_NE(second_bd, first_bd);
    const int event = host.wait_for(of_type("NDATA"), 10000, second);
    ASSERT_GE(event, 0) << "the event made while frozen did not arrive";
    EXPECT_TRUE(host.messages()[static_cast<std::size_t>(event)]
                    .metric(QStringLiteral("Event/Code"))
                    .value(QStringLiteral("historical"))
                    .toBool());
    host.collect(1500);
    for (std::size_t i = static_cast<std::size_t>(second); i < host.messages().size(); ++i) {
        const HostMessage& m = host.messages()[i];
        if (m.type == QStringLiteral("NDEATH")) {
            EXPECT_NE(metric_long(m, "bdSeq"), second_bd) << "a late will named the living session";
        }
    }
    EXPECT_TRUE(node.online());
}

// A store that cannot be written (another process holds its lock): events still reach the plant
// while the broker is there, and the session goes on undisturbed.
TEST(PlantLink, AStoreThatCannotBeWrittenStillLetsLiveEventsThrough) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    const PlantConfig c = config_for(broker, dir.path(), broker.password());
    PlantNode node(c);
    ASSERT_GE(host.wait_for(of_type("NBIRTH"), 10000), 0);
    test::SqliteLockHolder holder;
    ASSERT_TRUE(holder.lock(c.store_path));
    for (int i = 1; i <= 3; ++i) {
        events::EventRecord e;
        e.start_ms = 1700000000000 + i;
        e.kind = events::EventKind::Alarm;
        e.code = QStringLiteral("E0%1").arg(i);
        node.event(e, false);
    }
    int seen = 0;
    for (int from = 0; seen < 3; ++seen) {
        const int at = host.wait_for(of_type("NDATA"), 15000, from);
        if (at < 0) break;
        EXPECT_EQ(host.messages()[static_cast<std::size_t>(at)]
                      .metric(QStringLiteral("Event/Code"))
                      .value(QStringLiteral("value"))
                      .toString(),
                  QStringLiteral("E0%1").arg(seen + 1));
        from = at + 1;
    }
    EXPECT_EQ(seen, 3) << "events were lost while the store was locked";
    EXPECT_EQ(node.counters().connects, 1) << "the session was broken off";
    EXPECT_TRUE(node.online());
}

// The pendant's process killed outright: the broker publishes the will, the node's death with the
// birth-death number of its birth.
TEST(PlantLink, KilledPendantDiesByItsWillWithTheBirthsNumber) {
    Broker broker;
    HostApp host(broker);
    test::TempDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLANT_CHILD_BROKER"), broker.url());
    env.insert(QStringLiteral("PLANT_CHILD_PASSWORD"), broker.password());
    env.insert(QStringLiteral("PLANT_CHILD_FOLDER"), dir.path());
    child.setProcessEnvironment(env);
    child.start(qEnvironmentVariable("PENDANT_PLANT_CHILD"), QStringList());
    ASSERT_TRUE(child.waitForStarted(5000));
    const int birth = host.wait_for(of_type("NBIRTH"), 15000);
    ASSERT_GE(birth, 0);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    const int death = host.wait_for(of_type("NDEATH"), 10000, birth);
    ASSERT_GE(death, 0) << "no death certificate after SIGKILL";
    EXPECT_EQ(metric_long(host.messages()[static_cast<std::size_t>(death)], "bdSeq"),
              metric_long(host.messages()[static_cast<std::size_t>(birth)], "bdSeq"));
}

}  // namespace
}  // namespace pendant::plant
