// The refresh decisions without any widget: which indicators the I/O words turn on or off,
// through a recording view, and the output states they leave in the shared maps.
#include "io/IO_Control.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace pendant::io {
namespace {

class RecordingView final : public IoIndicatorView {
public:
    void set_indicator(Indicator family, int n, bool on) override { shown.emplace_back(family, n, on); }
    [[nodiscard]] std::vector<int> on(Indicator family) const {
        std::vector<int> numbers;
        for (const auto& [f, n, lit] : shown) {
            if (f == family && lit) numbers.push_back(n);
        }
        return numbers;
    }
    std::vector<std::tuple<Indicator, int, bool>> shown;
};

struct RefreshFixture {
    ControllerLink link;
    IoMaps maps;
    RecordingView view;
    IOSet io{link, maps, &view, nullptr, [] { return QString(); }};
};

TEST(IoRefresh, OutputWordsSetIndicatorsAndStates) {
    RefreshFixture f;
    f.io.set_model(QStringLiteral("HXK"));
    f.io.check_DO(0x00050000);  // other models: DO1-DO16 are bits 16-31
    EXPECT_EQ(f.view.shown.size(), 16u);
    EXPECT_EQ(f.view.on(Indicator::DigitalOutput), (std::vector<int>{1, 3}));
    EXPECT_EQ(f.maps.DO_Status[2].load(), 1);
    EXPECT_EQ(f.maps.DO_Status[1].load(), 0);

    f.view.shown.clear();
    f.io.set_model(QStringLiteral("TQW"));
    f.io.check_DO(-1);  // TQW: all 32 on
    EXPECT_EQ(f.view.on(Indicator::DigitalOutput).size(), 32u);
    EXPECT_EQ(f.maps.DO_Status[31].load(), 1);
    EXPECT_EQ(f.maps.DOArr[0].load(), 768);  // the model set the shared maps

    f.io.check_AO(std::int64_t{1} << 19);
    EXPECT_EQ(f.view.on(Indicator::ArmOutput), (std::vector<int>{4}));
    EXPECT_EQ(f.maps.AO_Status[3].load(), 1);
}

TEST(IoRefresh, ArmInputsShowOnlyChanges) {
    RefreshFixture f;
    f.io.check_AI(0b101);
    EXPECT_EQ(f.view.shown.size(), 8u);  // the first reading shows every indicator
    EXPECT_EQ(f.view.on(Indicator::ArmInput), (std::vector<int>{1, 3}));
    f.view.shown.clear();
    f.io.check_AI(0b100);
    ASSERT_EQ(f.view.shown.size(), 1u);
    EXPECT_EQ(f.view.shown[0], std::make_tuple(Indicator::ArmInput, 1, false));
}

TEST(IoRefresh, SwitchWithoutChannelIsReportedFailed) {
    RefreshFixture f;
    EXPECT_EQ(f.io.switch_output(IOSet::OutputKind::Digital, 3), QStringLiteral("ON failed"));
    f.maps.AO_Status[0].store(1);
    EXPECT_EQ(f.io.switch_output(IOSet::OutputKind::Arm, 1), QStringLiteral("OFF failed"));
}

}  // namespace
}  // namespace pendant::io
