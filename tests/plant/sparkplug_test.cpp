// The plant link's pure parts: Sparkplug B payloads and topics, the robot's metrics and their
// dead band, the broker address, the plant settings and the broker password in the credentials
// file, and the outbox's order, high-water mark and bound.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "plant/plant_config.h"
#include "plant/plant_outbox.h"
#include "plant/robot_state.h"
#include "plant/sparkplug.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <sys/stat.h>

namespace pendant::plant {
namespace {

// Text goes to disk before the mode is set, and chmod ignores the umask, so the file ends with
// exactly `mode`, even when it replaces one with another mode. The default 0600 suits credentials
// files, which are refused when others may read them. A failed ASSERT leaves only this helper; the
// calling test goes on.
void write(const QString& path, const QByteArray& text, int mode = 0600) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
}

TEST(SparkplugPayload, EveryValueKindSurvivesTheWireAndNullStaysNull) {
    // Int32 and Int64 values both travel as std::int64_t and are told apart by their type; the
    // negative ones check the sign. "f" is the one metric with its fourth field set, one above its
    // value, so mixing up the two would show. "g" has a type but no value.
    const Metrics sent{{"a", MetricType::Double, 12.5, {}},
                       {"b", MetricType::Int64, std::int64_t{-7}, {}},
                       {"c", MetricType::Int32, std::int64_t{-3}, {}},
                       {"d", MetricType::Boolean, true, {}},
                       {"e", MetricType::String, std::string("Ä text"), {}},
                       {"f", MetricType::DateTime, std::int64_t{1700000000000}, std::uint64_t{1700000000001}},
                       {"g", MetricType::String, std::monostate{}, {}}};
    const Metrics got = decode_metrics(encode_payload(5, 17, sent));
    EXPECT_EQ(got, sent);
    // Each byte has its top bit set, which in protobuf means that more of the number follows, so
    // the input ends inside its first field tag.
    EXPECT_THROW((void)decode_metrics("\xff\xff\xff"), PayloadError);
}

TEST(SparkplugTopics, NamesAndPartsOfNodeAndDeviceTopics) {
    EXPECT_EQ(topic("cell", MessageType::NBIRTH, "tp1"), "spBv1.0/cell/NBIRTH/tp1");
    EXPECT_EQ(topic("cell", MessageType::DDATA, "tp1", "R42"), "spBv1.0/cell/DDATA/tp1/R42");
    struct Row {
        const char* text;
        bool ok;
        MessageType type;
        const char* device;
    };
    // In the refused rows type and device are only fillers. They cover an unknown message type, a
    // wrong namespace, a missing edge node and one level too many.
    const Row rows[] = {{"spBv1.0/cell/NCMD/tp1", true, MessageType::NCMD, ""},
                        {"spBv1.0/cell/DCMD/tp1/R42", true, MessageType::DCMD, "R42"},
                        {"spBv1.0/cell/XCMD/tp1", false, MessageType::NCMD, ""},
                        {"spBv2.0/cell/NCMD/tp1", false, MessageType::NCMD, ""},
                        {"spBv1.0/cell/NCMD", false, MessageType::NCMD, ""},
                        {"spBv1.0/cell/DCMD/tp1/R42/extra", false, MessageType::NCMD, ""}};
    for (const Row& row : rows) {
        const auto parts = parse_topic(row.text);
        ASSERT_EQ(parts.has_value(), row.ok) << row.text;
        if (!parts) continue;
        EXPECT_EQ(parts->type, row.type) << row.text;
        EXPECT_EQ(parts->device, row.device) << row.text;
        EXPECT_EQ(parts->edge_node, "tp1");
    }
    // The sequence number fits one byte: 254 goes to 255, and 255 wraps to 0.
    EXPECT_EQ(next_seq(254), 255U);
    EXPECT_EQ(next_seq(255), 0U);
}

TEST(RobotMetrics, BirthNamesEveryMetricAndDataOnlyWhatMovedBeyondTheDeadBand) {
    RobotState s;
    s.coords = {500, 10, 600, 180, 0, 180};
    s.record_ms = 1000;
    const Metrics birth = robot_metrics(s, 1250);
    ASSERT_EQ(birth.size(), 24U);
    EXPECT_EQ(birth.front().name, "Position/X");
    EXPECT_EQ(birth.back().name, "Status Age ms");
    // The age is the time passed in less the record's: 1250 - 1000 = 250.
    EXPECT_EQ(birth.back().value, MetricValue(std::int64_t{250}));

    RobotState sent = s;
    RobotState now = s;
    now.coords[0] += 0.004;  // within the dead band
    // The passing of time alone is no change: the record is now 300 ms old, yet nothing is listed.
    EXPECT_TRUE(changed_metrics(sent, now, 1300).empty());
    // This must leave the sent X at 500. If it took over 500.004, the two steps below would make a
    // difference of only 0.008, and a slow drift could go on without ever being reported.
    take_sent(sent, now);
    now.coords[0] += 0.004;
    now.coords[0] += 0.004;  // 0.012 from what was sent: a drift adds up
    const Metrics drift = changed_metrics(sent, now, 1300);
    ASSERT_EQ(drift.size(), 2U);
    EXPECT_EQ(drift[0].name, "Position/X");
    now.servo = true;
    now.alarms = "emergency stop";
    // The drifted X, the servo and the alarm text all count as sent from here, so Position/X no
    // longer leads the next list and switching the servo off is a change.
    take_sent(sent, now);
    now.servo = false;
    const Metrics servo = changed_metrics(sent, now, 1300);
    ASSERT_EQ(servo.size(), 2U);
    EXPECT_EQ(servo[0].name, "Servo");
}

TEST(BrokerAddress, SchemesPortsAndRefusals) {
    struct Row {
        const char* url;
        bool ok;
        const char* host;
        int port;
        bool tls;
    };
    // Without a port the scheme decides: 1883 for mqtt, 8883 for mqtts. Blanks around the address
    // and capitals in the scheme are accepted. User names, paths, other schemes, a missing scheme
    // and an empty host are refused.
    const Row rows[] = {{"mqtt://10.0.0.5:1884", true, "10.0.0.5", 1884, false},
                        {"mqtt://broker.plant", true, "broker.plant", 1883, false},
                        {"mqtts://broker.plant", true, "broker.plant", 8883, true},
                        {" MQTTS://b:9000 ", true, "b", 9000, true},
                        {"http://b:1883", false, "", 0, false},
                        {"mqtt://", false, "", 0, false},
                        {"mqtt://u:p@b:1883", false, "", 0, false},
                        {"mqtt://b:1883/topic", false, "", 0, false},
                        {"b:1883", false, "", 0, false}};
    for (const Row& row : rows) {
        if (!row.ok) {
            EXPECT_THROW((void)parse_broker_address(QString::fromLatin1(row.url)), PlantConfigError) << row.url;
            continue;
        }
        const BrokerAddress a = parse_broker_address(QString::fromLatin1(row.url));
        EXPECT_EQ(a.host, row.host) << row.url;
        EXPECT_EQ(a.port, row.port) << row.url;
        EXPECT_EQ(a.tls, row.tls) << row.url;
    }
}

TEST(PlantSettings, ReadWrittenAndReadBackWithThePasswordOnlyInTheCredentialsFile) {
    test::TempDir dir;
    write(dir.file("pendant.ini"),
          "[plant]\nbroker=mqtts://plant-broker:8883\ngroup_id=line-4\nusername=tp\n"
          "tls_ca_file=ca.crt\npublish_period_ms=250\n");
    PendantSettings s = load_settings(dir.file("pendant.ini"));
    EXPECT_TRUE(s.plant.enabled());
    EXPECT_EQ(s.plant.group_id, QStringLiteral("line-4"));
    // A relative CA file name is resolved against the folder of the settings file.
    EXPECT_EQ(s.plant.tls_ca_file, dir.file("ca.crt"));
    EXPECT_EQ(s.plant.publish_period_ms, 250);
    save_settings(s, dir.file("again.ini"));
    const PendantSettings again = load_settings(dir.file("again.ini"));
    EXPECT_EQ(again.plant.broker, s.plant.broker);
    EXPECT_EQ(again.plant.username, s.plant.username);

    EXPECT_FALSE(PendantSettings{}.plant.enabled()) << "off unless a broker is set";
    write(dir.file("bad.ini"), "[plant]\npublish_period_ms=10\n");
    EXPECT_THROW((void)load_settings(dir.file("bad.ini")), SettingsError);

    // The semicolon must survive as part of the password, although many INI readers start a
    // comment there.
    write(dir.file("credentials.ini"), "controller_user_password=a\ncontroller_root_password=b\nplant_password=p;q\n");
    EXPECT_EQ(load_plant_password(dir.file("credentials.ini")), QStringLiteral("p;q"));
    write(dir.file("credentials.ini"), "plant_password=secret\n", 0644);
    // Caught by hand because the message matters too: it must name the remedy and must not repeat
    // the password.
    try {
        (void)load_plant_password(dir.file("credentials.ini"));
        ADD_FAILURE() << "a credentials file others may read was taken";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << "the password was quoted";
    }

    const PlantConfig c = plant_config(s, QStringLiteral("pw"), dir.path());
    EXPECT_TRUE(c.broker.tls);
    EXPECT_FALSE(c.edge_node_id.empty()) << "the host name is the default edge node";
    // An mqtts broker without a CA file is refused.
    s.plant.tls_ca_file.clear();
    EXPECT_THROW((void)plant_config(s, {}, dir.path()), PlantConfigError);
    // Plain mqtt takes TLS out of the case, leaving the edge node name to be refused: its slash
    // would add a topic level, and "tp/1" would read as node "tp" with device "1".
    s.plant.broker = QStringLiteral("mqtt://b");
    s.plant.edge_node_id = QStringLiteral("tp/1");
    EXPECT_THROW((void)plant_config(s, {}, dir.path()), PlantConfigError);
}

TEST(PlantOutbox, SendsInOrderFromItsMarkKeepsTheMarkAndDropsTheOldestBeyondItsBound) {
    test::TempDir dir;
    const QString path = dir.file("outbox.db");
    {
        PlantOutbox box(path, 100);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(box.add(i, "m" + std::to_string(i)), i);
        EXPECT_EQ(box.next_unsent()->metrics, "m1");
        box.mark_sent(1);
        box.mark_sent(0);  // a late, lower acknowledgement moves nothing back
        EXPECT_EQ(box.next_unsent()->metrics, "m2");
        box.set_bd_seq(7);
    }
    {
        PlantOutbox box(path, 100);  // as after a restart
        EXPECT_EQ(box.sent_mark(), 1);
        // Three were added and the mark stands at 1, so messages 2 and 3 wait.
        EXPECT_EQ(box.waiting(), 2);
        EXPECT_EQ(box.bd_seq(), 7);
        box.mark_sent(3);
        EXPECT_FALSE(box.next_unsent().has_value());
        for (int i = 4; i <= 300; ++i) box.add(i, "m");
        // The bound may be overshot by up to 63 messages, so at most 163 of the 297 added here may
        // wait.
        EXPECT_LE(box.waiting(), 100 + 63);
        EXPECT_GT(box.dropped(), 0);
        // The oldest must go first: with at most 163 kept up to id 300, the next one lies above
        // 137. Had the newest been dropped instead, it would still be 4.
        EXPECT_GT(box.next_unsent()->id, 300 - 100 - 63);
    }
}

}  // namespace
}  // namespace pendant::plant
