// Quantities with units: conversions to SI, and the refusals with their reasons.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "cli/units.h"

namespace pipeseg::cli {
namespace {

struct Good {
    const char* text;
    Kind kind;
    double si;
};

void PrintTo(const Good& g, std::ostream* os) { *os << '"' << g.text << '"'; }

class UnitsGood : public ::testing::TestWithParam<Good> {};

TEST_P(UnitsGood, ConvertsToSi) {
    static const Units units;
    ASSERT_TRUE(units.ok()) << units.load_error();
    const Good& g = GetParam();
    const Conversion c = units.to_si(g.text, g.kind);
    ASSERT_TRUE(c.value) << g.text << ": " << c.error;
    EXPECT_NEAR(*c.value, g.si, 1e-12 * std::fabs(g.si) + 1e-15) << g.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnitsGood,
    ::testing::Values(Good{"80 bar", Kind::Pressure, 8.0e6}, Good{"  +80bar ", Kind::Pressure, 8.0e6},
                      Good{"1000 psi", Kind::Pressure, 6894757.29316836}, Good{"1 atm", Kind::Pressure, 101325.0},
                      Good{"40 degC", Kind::Temperature, 313.15}, Good{"-40 degF", Kind::Temperature, 233.15},
                      Good{"40 °C", Kind::Temperature, 313.15}, Good{"300 K", Kind::Temperature, 300.0},
                      Good{"10 km", Kind::Length, 1.0e4}, Good{"12 in", Kind::Length, 0.3048},
                      Good{"0.05 mm", Kind::Length, 5.0e-5}, Good{"-3 m", Kind::Length, -3.0},
                      Good{"540 t/h", Kind::MassFlow, 150.0}, Good{"1 lb/s", Kind::MassFlow, 0.45359237},
                      Good{"8 kmol/s", Kind::MolarFlow, 8.0}, Good{"3600 mol/h", Kind::MolarFlow, 1.0e-3},
                      Good{"5 W/(m2 K)", Kind::HeatTransfer, 5.0}, Good{"5 W/(m^2.K)", Kind::HeatTransfer, 5.0},
                      Good{"2 kW/m", Kind::LinearHeat, 2000.0}, Good{"90 deg", Kind::Angle, M_PI / 2},
                      Good{"45 degree", Kind::Angle, M_PI / 4}, Good{"0.1 rad", Kind::Angle, 0.1},
                      Good{"95 %", Kind::Dimensionless, 0.95}, Good{"1e-3 km", Kind::Length, 1.0}));

struct Bad {
    const char* text;
    Kind kind;
    const char* error;
};

void PrintTo(const Bad& b, std::ostream* os) { *os << '"' << b.text << '"'; }

class UnitsBad : public ::testing::TestWithParam<Bad> {};

TEST_P(UnitsBad, RefusedWithTheReason) {
    static const Units units;
    const Bad& b = GetParam();
    const Conversion c = units.to_si(b.text, b.kind);
    EXPECT_FALSE(c.value) << b.text;
    EXPECT_EQ(c.error, b.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnitsBad,
    ::testing::Values(
        Bad{"80", Kind::Pressure, "\"80\" has no unit; write a pressure with its unit, or as a plain number in Pa"},
        Bad{"0.9", Kind::Dimensionless, "\"0.9\" has no unit; write a dimensionless number as a plain number"},
        Bad{"80 kg", Kind::Pressure, "\"80 kg\" is not a pressure (\"kg\" does not convert to Pa)"},
        Bad{"40 degC", Kind::Length, "\"40 degC\" is not a length (\"degC\" does not convert to m)"},
        Bad{"80 barr", Kind::Pressure, "unknown unit \"barr\" in \"80 barr\""},
        Bad{"bar", Kind::Pressure, "\"bar\" does not start with a number"},
        Bad{"", Kind::Temperature,
            "is an empty string; write a number with a unit, such as \"40 degC\", or a plain number in SI units"},
        Bad{"1e400 m", Kind::Length, "the number of \"1e400 m\" is out of range"},
        Bad{"inf m", Kind::Length, "\"inf m\" is not a finite number"},
        Bad{"nan bar", Kind::Pressure, "\"nan bar\" is not a finite number"},
        Bad{"1e308 km", Kind::Length, "\"1e308 km\" is out of range in m"},
        Bad{"5 W/m", Kind::HeatTransfer,
            "\"5 W/m\" is not a heat-transfer coefficient (\"W/m\" does not convert to W/(m2 K))"}));

// A unit read once is kept: read again it converts the same, and what depends on the quantity,
// its kind or the atmosphere is still checked every time.
TEST(Units, AUnitReadAgainConvertsTheSameAndIsCheckedAgain) {
    const Units units;
    ASSERT_TRUE(units.ok()) << units.load_error();
    const auto value = [&](const char* text, Kind kind, std::optional<double> atmosphere = std::nullopt) {
        const Conversion c = units.to_si(text, kind, atmosphere);
        return c.value ? std::to_string(*c.value) + (c.gauge ? " gauge" : "") : c.error;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(units.to_si("80 bar", Kind::Pressure).value, 8.0e6);
        EXPECT_EQ(units.to_si("-40 degF", Kind::Temperature).value, 233.15);
        EXPECT_EQ(value("3 barg", Kind::Pressure, 1.0e5), "400000.000000 gauge");
        EXPECT_EQ(value("3 barg", Kind::Pressure), "\"3 barg\" is a gauge pressure: state the atmospheric pressure it "
                                                   "is measured from (atmospheric_pressure = \"1.01325 bar\" at the "
                                                   "top of the case file), or write the absolute pressure");
        EXPECT_EQ(value("2 bara", Kind::Pressure), "200000.000000");
        EXPECT_EQ(value("10 km", Kind::Length), "10000.000000");
        EXPECT_EQ(value("1e308 km", Kind::Length), "\"1e308 km\" is out of range in m");
        EXPECT_EQ(value("5 %", Kind::Dimensionless), "0.050000");
        EXPECT_EQ(value("5 %", Kind::Grade), "0.050000");
        EXPECT_EQ(value("5 %", Kind::Angle), "\"5 %\" is not an angle: write it in deg or rad (a slope as a grade is "
                                             "grade = \"5 %\")");
        EXPECT_EQ(value("1 deg", Kind::Angle), std::to_string(M_PI / 180));
        EXPECT_EQ(value("1 deg", Kind::Grade), "\"1 deg\" is not a grade: write a percentage or a ratio of lengths "
                                               "(\"2 %\", \"0.02 m/m\"); an angle is inclination");
    }
}

}  // namespace
}  // namespace pipeseg::cli
