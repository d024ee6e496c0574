/*
 * Compares the text made for a double with a fixed table, then checks that such text reads back to
 * the same double. The table pins the format, including where exponents begin: 1e15 is written
 * out, 1e16 becomes "1e+16".
 */
#include "common/python_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Case {
    double value;
    const char* text;
};

// GoogleTest finds this by argument lookup and uses it to show a failing parameter as its text
// instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.text; }

class PythonFloatRepr : public ::testing::TestWithParam<Case> {};

// Comparing texts and not values lets the NaN row work and tells -0.0 from 0.0.
TEST_P(PythonFloatRepr, MatchesPythonRepr) { EXPECT_EQ(pendant::python_float_repr(GetParam().value), GetParam().text); }

// Expected texts are what CPython's repr() prints for the same doubles.
INSTANTIATE_TEST_SUITE_P(
    Table, PythonFloatRepr,
    ::testing::Values(Case{2.0, "2.0"}, Case{0.04, "0.04"}, Case{0.4, "0.4"}, Case{0.1, "0.1"},
                      Case{1.5707963267948966, "1.5707963267948966"}, Case{3.141592653589793, "3.141592653589793"},
                      Case{0.0, "0.0"}, Case{-0.0, "-0.0"}, Case{100000.0, "100000.0"}, Case{1e-05, "1e-05"},
                      Case{0.0001, "0.0001"}, Case{0.00012345, "0.00012345"}, Case{1e15, "1000000000000000.0"},
                      Case{1e16, "1e+16"}, Case{1.5e16, "1.5e+16"},
                      Case{123456789012345678.0, "1.2345678901234568e+17"}, Case{-273.15, "-273.15"},
                      Case{1e300, "1e+300"}, Case{5e-324, "5e-324"}, Case{0.30000000000000004, "0.30000000000000004"},
                      Case{-1.25e-7, "-1.25e-07"}, Case{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      Case{std::numeric_limits<double>::infinity(), "Infinity"},
                      Case{-std::numeric_limits<double>::infinity(), "-Infinity"}));

TEST(PythonFloatRoundTrip, ReadsBackToTheSameDouble) {
    // 0.1 + 0.2 needs 17 digits to survive, and -1e-310 is subnormal.
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 6.02214076e23, 299792.458, -1e-310}) {
        EXPECT_EQ(std::strtod(pendant::python_float_repr(v).c_str(), nullptr), v) << v;
    }
}

}  // namespace
