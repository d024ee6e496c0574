// Teach files the pendant writes read the same in the controller's teach variable library,
// and files the library writes read the same in the pendant, in both layouts. The library
// runs in its own /usr/bin/python3 process on files in a temporary folder, as robot programs
// and controller tools run it.
#include "teach/kovateach_KVP.h"
#include "teach/number_text.h"
#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pendant::teach {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

QString source_path(const QString& relative) {
    const char* source = std::getenv("PENDANT_SOURCE_DIR");
    return QDir(QString::fromUtf8(source ? source : ".")).filePath(relative);
}

// Runs /usr/bin/python3 in `folder` with the controller's tools on the module path. Fails
// the test with Python's error output when the process does not end well.
QByteArray run_controller_python(const QString& folder, const QStringList& arguments) {
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), source_path(QStringLiteral("controller")));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    python.setProcessEnvironment(environment);
    python.setWorkingDirectory(folder);
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    const bool finished = python.waitForFinished(120000);
    EXPECT_TRUE(finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        << "python3 " << arguments.join(' ').toStdString() << ":\n"
        << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

QByteArray run_probe(const QString& folder, const QStringList& arguments) {
    return run_controller_python(
        folder, QStringList{source_path(QStringLiteral("tests/teach/teach_library_probe.py"))} + arguments);
}

// The version and the teach records as the library reads the file.
rapidjson::Document library_view(const QString& folder, const QString& name) {
    return parse_teach_json(run_probe(folder, {QStringLiteral("read"), name}).toStdString(), "library view");
}

// Every record the library sees holds exactly the cells of the pendant's table row.
void expect_same_records(const TeachTable& table, const rapidjson::Value& records) {
    ASSERT_EQ(records.Size(), table.row_count());
    for (rapidjson::SizeType row = 0; row < records.Size(); ++row) {
        const rapidjson::Value& record = records[row];
        EXPECT_EQ(record.MemberCount(), table.column_count()) << "row " << row;
        for (const auto& field : record.GetObject()) {
            const std::string key = field.name.GetString();
            ASSERT_TRUE(table.has_column(key)) << "row " << row << " key " << key;
            EXPECT_EQ(table.at(row, key), TeachCell::from_json(field.value))
                << "row " << row << " key " << key << ": pendant " << table.at(row, key).describe();
        }
    }
}

// The place of the teach record with this name and element number.
std::size_t row_of(const TeachTable& table, std::string_view name, std::int64_t array) {
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        if (table.at(row, LBLPositionName) == TeachCell(std::string(name)) &&
            table.at(row, LBLArrayIndex) == TeachCell(array)) {
            return row;
        }
    }
    ADD_FAILURE() << "no record " << name << " [" << array << "]";
    return 0;
}

// The position a robot program gets for a row: coordinates, parent 1, posture, multi-turn.
std::vector<double> position_of(const TeachTable& table, std::size_t row) {
    std::vector<double> values;
    for (const auto label : POSITION_LABELS) values.push_back(*table.at(row, label).number());
    values.push_back(1.0);
    values.push_back(*table.at(row, LBLPosPosture).number());
    values.push_back(*table.at(row, LBLPosMulti).number());
    return values;
}

std::vector<double> joints_of(const TeachTable& table, std::size_t row) {
    std::vector<double> values;
    for (const auto label : JOINT_LABELS) values.push_back(*table.at(row, label).number());
    return values;
}

std::vector<double> numbers_of(const rapidjson::Value& list) {
    std::vector<double> values;
    for (const auto& item : list.GetArray()) values.push_back(item.GetDouble());
    return values;
}

// A robot program in `folder` whose teach file is `teach_name`: it declares the variables
// and prints their values as JSON lists.
rapidjson::Document run_robot_program(const QString& folder, const QString& teach_name, const QString& body) {
    const QString program = teach_name + QStringLiteral(".py");
    write_bytes(
        QDir(folder).filePath(program).toStdString(),
        (QStringLiteral("import json\nfrom kovateach_KVP import KovaTeach\ntv = KovaTeach()\n") + body).toUtf8());
    return parse_teach_json(run_controller_python(folder, {program}).toStdString(), "robot program output");
}

double random_finite_double(std::mt19937_64& random) {
    for (;;) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) return value;
    }
}

// A table with every kind of record, a name that comes back later, a non-ASCII text, an
// empty cell, and reals of every exponent.
TeachFileContents pendant_sample(TeachCell version) {
    TeachFileContents contents;
    contents.version = std::move(version);
    TeachTable& table = contents.teach_data;
    std::mt19937_64 random(20240305);
    auto add = [&](const char* name, std::int64_t array, std::int64_t type) {
        const std::size_t row = table.append_row();
        table.set(row, LBLSourceIndex, static_cast<std::int64_t>(row + 1));
        table.set(row, LBLPositionName, name);
        table.set(row, LBLArrayIndex, array);
        table.set(row, LBLDataType, type);
        table.set(row, LBLReplace, 0);
        table.set(row, LBLDateTime, "2024-03-05 09:07:30");
        for (const auto label : POSITION_LABELS) table.set(row, label, random_finite_double(random));
        table.set(row, LBLPosPosture, static_cast<std::int64_t>(row % 8));
        table.set(row, LBLPosMulti, row % 2 == 0 ? std::int64_t{0x1F0} : std::int64_t{0xFF00000000});
        for (const auto label : JOINT_LABELS) {
            table.set(row, label, std::round(std::uniform_real_distribution<>(-360, 360)(random) * 1e4) / 1e4);
        }
        for (const auto label : PULSE_LABELS) table.set(row, label, static_cast<std::int64_t>(random() >> 2));
        table.set(row, LBLVarInt, -3);
        table.set(row, LBLVarFloat, -3.7);
        table.set(row, LBLFrameNo, 2);
        table.set(row, LBLToolNo, 1);
        table.set(row, LBLRobotNo, 1);
        table.set(row, LBLDescription, row == 0 ? "caf\xC3\xA9 \xE2\x86\x92 A \xF0\x9F\xA4\x96" : "");
        return row;
    };
    add("home", -1, DATATYPE_Pos);
    for (std::int64_t i = 0; i < 3; ++i) add("grid", i, DATATYPE_Pos);
    add("park", -1, DATATYPE_Jnt);
    add("count", -1, DATATYPE_Flt);
    add("spare", -1, DATATYPE_UDf);
    for (std::int64_t i = 0; i < 40; ++i) add("noise", i, 1 + i % 2);
    add("spare", -1, DATATYPE_Int);
    table.set(table.row_count() - 1, LBLPosX, TeachCell());  // an empty cell is written as NaN

    for (TeachTable* offsets : {&contents.frame_offset, &contents.tool_offset}) {
        for (std::int64_t i = 1; i <= 2; ++i) {
            const std::size_t row = offsets->append_row();
            offsets->set(row, LBLSourceIndex, i);
            for (const auto label : OFFSET_LABELS) offsets->set(row, label, random_finite_double(random) / 1e300);
            offsets->set(row, LBLRobotNo, 1);
            offsets->set(row, LBLDescription, "offset");
        }
    }
    return contents;
}

TEST(TeachLibraryCrossCheck, PendantFilesOfBothLayoutsReadTheSameInTheLibrary) {
    for (const TeachCell& version : {TeachCell(100), TeachCell("100"), TeachCell(1)}) {
        SCOPED_TRACE(version.describe());
        const bool old_layout = version == TeachCell(1);
        TempDir dir;
        KovaTeachFile written(dir.file_std("pick"));
        written.set_contents(pendant_sample(version));
        written.writeDataFrame();

        KovaTeachFile pendant(dir.file_std("pick"));
        const TeachFileContents& mine = pendant.readDataFrame();
        const rapidjson::Document theirs = library_view(dir.path(), "pick");
        EXPECT_EQ(TeachCell::from_json(theirs["version"]), version);
        expect_same_records(mine.teach_data, theirs["records"]);

        // The library writes the document back byte for byte as the pendant wrote it.
        run_probe(dir.path(), {QStringLiteral("rewrite"), QStringLiteral("pick"), QStringLiteral("copy")});
        EXPECT_EQ(read_bytes(dir.file_std("copy")).toStdString(), read_bytes(dir.file_std("pick")).toStdString());

        // A robot program declaring its variables gets the values the pendant holds. In the
        // older layout a single variable is the only element of its entry.
        const std::int64_t single = old_layout ? 0 : -1;
        const rapidjson::Document values =
            run_robot_program(dir.path(), "pick",
                              "home = tv.TPosition()\ngrid = tv.TPosition(3)\npark = tv.TJoint()\n"
                              "print(json.dumps([home.pos, [g.pos for g in grid], park.jnt]))\n");
        const TeachTable& table = mine.teach_data;
        EXPECT_EQ(numbers_of(values[0]), position_of(table, row_of(table, "home", single)));
        for (rapidjson::SizeType i = 0; i < 3; ++i) {
            EXPECT_EQ(numbers_of(values[1][i]), position_of(table, row_of(table, "grid", i)));
        }
        EXPECT_EQ(numbers_of(values[2]), joints_of(table, row_of(table, "park", single)));
    }
}

TEST(TeachLibraryCrossCheck, LibraryFilesOfBothLayoutsReadTheSameInThePendant) {
    TempDir dir;
    run_probe(dir.path(),
              {QStringLiteral("write-current"), QStringLiteral("current"), QStringLiteral("7"), QStringLiteral("200")});
    run_probe(dir.path(), {QStringLiteral("write-old"), QStringLiteral("old")});
    for (const char* name : {"current", "old"}) {
        SCOPED_TRACE(name);
        KovaTeachFile pendant(dir.file_std(name), dir.file_std(QStringLiteral("%1.pendant").arg(name)));
        const TeachFileContents& mine = pendant.readDataFrame();
        const rapidjson::Document theirs = library_view(dir.path(), name);
        EXPECT_EQ(mine.version, TeachCell::from_json(theirs["version"]));
        expect_same_records(mine.teach_data, theirs["records"]);

        // Written back from the tables, the file is the library's file byte for byte.
        pendant.writeDataFrame();
        const QByteArray expected = read_bytes(dir.file_std(name));
        EXPECT_EQ(read_bytes(dir.file_std(QStringLiteral("%1.pendant").arg(name))).toStdString(),
                  expected.toStdString());
    }
    // The record the library changed in place.
    KovaTeachFile changed(dir.file_std("current"));
    const TeachTable& table = changed.readDataFrame().teach_data;
    EXPECT_EQ(table.at(row_of(table, "p0", 1), LBLPosX), TeachCell(0.1 + 0.2));
    EXPECT_EQ(table.at(row_of(table, "p0", 1), LBLDescription), TeachCell("changed \xC3\xA9"));
    KovaTeachFile old_file(dir.file_std("old"));
    const TeachTable& old_table = old_file.readDataFrame().teach_data;
    EXPECT_EQ(old_table.at(row_of(old_table, "grid", 0), LBLPosMulti), TeachCell(std::int64_t{0xFF00000000}));
    EXPECT_EQ(old_table.at(row_of(old_table, "count", 0), LBLVarInt), TeachCell(-3));
}

// The teach data model reads its file relative to the working folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : previous_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString previous_;
};

TEST(TeachLibraryCrossCheck, PositionTaughtOnThePendantReachesTheRobotProgram) {
    TempDir dir;
    const WorkingFolder working_folder(dir.path());
    run_probe(dir.path(),
              {QStringLiteral("write-current"), QStringLiteral("current"), QStringLiteral("11"), QStringLiteral("8")});
    run_probe(dir.path(), {QStringLiteral("write-old"), QStringLiteral("old")});
    RobotPosition robot;
    robot.pose = CartesianPose{{123.456, -0.1, 1e-05, 179.999, -45.5, 90.0}, 5, 0x1F0};
    robot.joints = {10.5, -20.25, 30.125, 0.0, 90.0, -180.0};
    for (const char* name : {"current", "old"}) {
        SCOPED_TRACE(name);
        const bool old_layout = std::string_view(name) == "old";
        tempTeachData model(name);
        model.setCurPositionList(robot);
        model.setCurIndex(row_of(model.get_dataFrame(), "home", old_layout ? 0 : -1));
        model.replace(3);

        const rapidjson::Document values =
            run_robot_program(dir.path(), name, "home = tv.TPosition()\nprint(json.dumps([home.pos]))\n");
        std::vector<double> expected;
        // The older layout keeps two decimals of a position.
        for (const double coord : robot.pose.coords) {
            expected.push_back(old_layout ? *parse_decimal_text(fixed_point_text(coord, 2)) : coord);
        }
        expected.insert(expected.end(), {1.0, 5.0, double{0x1F0}});
        EXPECT_EQ(numbers_of(values[0]), expected);

        KovaTeachFile reread(name);
        expect_same_records(reread.readDataFrame().teach_data, library_view(dir.path(), name)["records"]);
    }
}

}  // namespace
}  // namespace pendant::teach
