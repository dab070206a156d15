// The renderings of a result: the JSON reads back to the same values (strict reader), values
// that do not exist are null, text is escaped; the text report carries the status, both ends
// and every engine message as a sentence, its own lines under --verbose; files are written
// whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/report.h"
#include "cli_fixture.h"
#include "json_reader.h"

namespace pipeseg::cli::testing {
namespace {

namespace app = refhost::app;

CaseFile a_case() {
    CaseFile c;
    c.title = "quote \" backslash \\ newline \n tab \t bell \x07 degree \xc2\xb0";
    c.segment.fluid.components = {"methane"};
    c.segment.fluid.mole_fractions = {1.0};
    c.segment.known = {app::KnownEnd::Outlet, 50e5, 300.0, 10.0, app::FlowBasis::Mass};
    c.segment.pipe.diameter = 0.3;
    c.segment.pipe.length = 1000.0;
    return c;
}

app::SegmentResult a_result() {
    app::SegmentResult r;
    r.known_end = app::KnownEnd::Outlet;
    r.stored = true;
    r.inlet = {51.25e5, 301.5, -1234.5678901234567, 1.0, 40.1, 3.5, 16.0, 1.25e6, 0.0, 1.0, 11};
    r.outlet = {50e5, 300.0, -1300.0, 0.75, 39.9, 3.6, 15.9, 1.26e6, 0.125, 0.875, 4};
    r.dp_friction = 1.0e5;
    r.dp_elevation = 0.2e5;
    r.dp_acceleration = 0.05e5;
    r.dp_total = 1.25e5;
    r.holdup = 0.3;
    r.mass_flow = 10.0;
    r.ierr = 0;
    r.istat = -44;
    r.status_cell = -9999;
    r.status = "calculated; superficial velocities outside the range of the flow-regime map";
    for (size_t i = 0; i < r.result_words.size(); ++i) r.result_words[i] = 0.1 * static_cast<double>(i);
    r.result_words[3] = std::numeric_limits<double>::quiet_NaN();
    r.messages = {"      FIRST LINE", "      SECOND \"QUOTED\" LINE", "      THIRD LINE"};
    r.reports = {{"PIPCAL", 3, 5, {r.messages[0], r.messages[1]}}, {"PIPXYZ", 2, 7, {r.messages[2]}}};
    return r;
}

Calculation of(const CaseFile& c, const app::SegmentResult& r) { return {app::line_of_one(c.segment, r), {}, {}, {}}; }

// The property model in the report: what ran, the grid of the tables, why tables were given up.
TEST(Report, PropertiesLineSaysWhichModelRan) {
    CaseFile c = a_case();
    app::SegmentResult r = a_result();
    auto properties = [&]() {
        const std::string t = text_report("case.toml", c, of(c, r));
        const size_t at = t.find("Properties  ");
        return at == std::string::npos ? std::string() : t.substr(at, t.find("\n\n", at) - at);
    };
    EXPECT_EQ(properties(), "Properties  a flash at every point");
    c.segment.properties.model = app::PropertyModel::Tables;
    r.properties.abandoned = "a flash failed while the table was built";
    EXPECT_EQ(properties(), "Properties  a flash at every point: the tables were given up (a flash failed while the "
                            "table was built)");
    r.properties = {};
    r.properties.tables = r.properties.reloaded = r.properties.single_component = true;
    r.properties.grid = {{5e5, 7e5, 10.5e5}, {425.0, 438.15, 455.15}};
    EXPECT_EQ(properties(), "Properties  tables reloaded from host workspace, single-component model on the saturation curve\n"
                            "            3 pressures 5 to 10.5 bar x 3 temperatures 151.85 degC to 182.00 degC");
    const JsonValue d = read_json(json_report("case.toml", c, of(c, r)));
    const JsonValue& p = d["segments"].array()[0]["properties"];
    EXPECT_EQ(p["asked"].string(), "tables");
    EXPECT_EQ(p["temperatures"].array().size(), 3u);
    EXPECT_TRUE(p["reloaded"].boolean());
}

// A line whose segments ran differently: each run of alike segments, the common grid once; a
// segment not reached is left out.
TEST(Report, PropertiesLineOfALineSaysWhatRanOnEverySegment) {
    CaseFile c = a_case();
    c.layout = Layout::Segments;
    c.segment.properties.model = app::PropertyModel::Tables;
    app::SegmentResult built = a_result();
    built.properties.tables = true;
    built.properties.grid = {{5e5, 10.5e5}, {425.0, 455.15}};
    app::SegmentResult reloaded = built;
    reloaded.properties.reloaded = true;
    app::SegmentResult flashed = a_result();
    flashed.properties.abandoned = "a flash failed while the table was built";
    auto properties = [&](const std::vector<app::SegmentResult>& segments, size_t reached) {
        Calculation k = of(c, segments[0]);
        for (size_t i = 1; i < segments.size(); ++i) {
            k.line.segments.push_back(k.line.segments[0]);
            k.line.segments.back().result = segments[i];
            k.line.segments.back().calculated = i < reached;
        }
        const std::string t = text_report("case.toml", c, k);
        const size_t at = t.find("Properties  ");
        return at == std::string::npos ? std::string() : t.substr(at, t.find("\n\n", at) - at);
    };
    const std::string grid = "2 pressures 5 to 10.5 bar x 2 temperatures 151.85 degC to 182.00 degC";
    EXPECT_EQ(properties({built, built}, 2), "Properties  tables built by flashes on a grid\n            " + grid);
    EXPECT_EQ(properties({built, reloaded, reloaded}, 3),
              "Properties  segment 1: tables built by flashes on a grid\n"
              "            segments 2 to 3: tables reloaded from host workspace\n"
              "            " + grid + " (the grid of every segment on tables)");
    EXPECT_EQ(properties({built, flashed, built, built}, 3),
              "Properties  segment 1: tables built by flashes on a grid\n"
              "            segment 2: a flash at every point: the tables were given up (a flash failed while the "
              "table was built)\n"
              "            segment 3: tables built by flashes on a grid\n"
              "            " + grid + " (the grid of every segment on tables)");
    app::SegmentResult other = built;
    other.properties.grid.pressures[0] = 6e5;
    EXPECT_EQ(properties({built, other}, 2),
              "Properties  segment 1: tables built by flashes on a grid\n"
              "              " + grid + "\n"
              "            segment 2: tables built by flashes on a grid\n"
              "              2 pressures 6 to 10.5 bar x 2 temperatures 151.85 degC to 182.00 degC");
}

TEST(Report, JsonReadsBackToTheSameValues) {
    const CaseFile c = a_case();
    const app::SegmentResult r = a_result();
    const JsonValue d = read_json(json_report("dir/case.toml", c, of(c, r)));
    EXPECT_EQ(d["schema_version"].number(), 2.0);
    EXPECT_EQ(d["program"]["name"].string(), "pipeseg");
    EXPECT_EQ(d["case"]["file"].string(), "dir/case.toml");
    EXPECT_EQ(d["case"]["title"].string(), c.title);
    EXPECT_EQ(d["case"]["known"]["end"].string(), "outlet");
    EXPECT_EQ(d["case"]["segments"].array().size(), 1u);
    EXPECT_TRUE(d["status"]["ok"].boolean());
    EXPECT_EQ(d["status"]["text"].string(), r.status);
    EXPECT_EQ(d["known_end"].string(), "outlet");
    EXPECT_EQ(d["inlet"]["pressure"].number(), r.inlet.pressure);
    EXPECT_EQ(d["inlet"]["enthalpy"].number(), r.inlet.enthalpy);   // every digit comes back
    EXPECT_EQ(d["outlet"]["vapour_molar_fraction"].number(), 0.75);
    EXPECT_EQ(d["outlet"]["vapour_volume_fraction"].number(), 0.875);
    EXPECT_EQ(d["outlet"]["regime"]["code"].number(), 4.0);
    EXPECT_EQ(d["outlet"]["regime"]["name"].string(), "slug or intermittent");
    EXPECT_EQ(d["totals"]["pressure_drop"]["total"].number(), 1.25e5);
    const JsonValue& seg = d["segments"].array()[0];
    EXPECT_EQ(seg["holdup"].number(), 0.3);
    EXPECT_TRUE(seg["liquid_volume"].is_null());
    // The engine's status words, grouped.
    const JsonValue& diag = d["diagnostics"]["segments"].array()[0];
    EXPECT_EQ(diag["istat"].number(), -44.0);
    EXPECT_EQ(diag["status_cell"].number(), -9999.0);
    ASSERT_EQ(diag["result_words"].array().size(), 16u);
    EXPECT_TRUE(diag["result_words"].array()[3].is_null());   // NaN is no JSON number
    EXPECT_EQ(diag["result_words"].array()[15].number(), 1.5);
    // The messages as objects, their lines as written.
    ASSERT_EQ(d["messages"].array().size(), 2u);
    const JsonValue& m = d["messages"].array()[0];
    EXPECT_EQ(m["routine"].string(), "PIPCAL");
    EXPECT_EQ(m["severity"].string(), "warning");
    EXPECT_EQ(m["number"].number(), 5.0);
    EXPECT_EQ(m["segment"].number(), 1.0);
    EXPECT_EQ(m["text"].string(), r.messages[0] + "\n" + r.messages[1]);
    EXPECT_NE(m["plain"].string().find("flow-regime map"), std::string::npos);
    EXPECT_EQ(d["messages"].array()[1]["severity"].string(), "error");
    EXPECT_EQ(d["units"]["pressure"].string(), "Pa");
}

TEST(Report, JsonOfAFailedRunHasNullsWhereNothingWasCalculated) {
    app::SegmentResult r;
    r.ierr = 24;
    r.istat = -24;
    r.stored = false;
    r.inlet.pressure = 70e5;
    r.outlet.pressure = std::numeric_limits<double>::quiet_NaN();
    r.dp_total = std::numeric_limits<double>::infinity();
    r.status = "the method asked for is not available in this engine";
    const CaseFile c = a_case();
    const JsonValue d = read_json(json_report("c.toml", c, of(c, r)));
    EXPECT_FALSE(d["status"]["ok"].boolean());
    EXPECT_EQ(d["status"]["failed_segment"].number(), 1.0);
    EXPECT_FALSE(d["segments"].array()[0]["results_stored"].boolean());
    EXPECT_TRUE(d["outlet"]["pressure"].is_null());
    EXPECT_TRUE(d["totals"]["pressure_drop"]["total"].is_null());
    EXPECT_TRUE(d["inlet"]["regime"].is_null());
    EXPECT_EQ(d["inlet"]["pressure"].number(), 70e5);
    EXPECT_TRUE(d["messages"].array().empty());
    EXPECT_TRUE(d["flow_solve"].is_null());
}

// An engine's message in capitals reads as a sentence: its first letter in capitals, the
// rest in lower case but for the units after numbers.
TEST(Report, EngineMessageReadsAsASentenceWithItsUnits) {
    const std::pair<const char*, const char*> cases[] = {
        {"  TEMPERATURE 50 K BELOW THE LOWEST OF THE HOST", "Temperature 50 K below the lowest of the host."},
        {"PRESSURE 1.0E+05 PA OR 14.5 PSIA. RISE 3 FT", "Pressure 1.0E+05 Pa or 14.5 psia. Rise 3 ft."},
        {"NOT CONVERGED AFTER 20 ITERATIONS, K NOT SET", "Not converged after 20 iterations, k not set."},
    };
    for (const auto& [line, expected] : cases) {
        app::SegmentResult r;
        r.reports = {{.routine = "PIPXYZ", .severity = 3, .number = 9, .lines = {line}}};
        const std::vector<std::string> s = plain_messages(r);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0], std::string("PIPXYZ warning 9: ") + expected);
    }
}

TEST(Report, TextReportCarriesStatusEndsAndEveryMessage) {
    const app::SegmentResult r = a_result();
    const CaseFile c = a_case();
    const std::string t = text_report("case.toml", c, of(c, r));
    EXPECT_NE(t.find("Status      " + r.status), std::string::npos);
    EXPECT_NE(t.find("(error code 0, block status -44: superficial velocities outside the range of the flow-regime "
                     "map)"),
              std::string::npos);
    EXPECT_NE(t.find("Inlet (calculated)"), std::string::npos);
    EXPECT_NE(t.find("Outlet (known)"), std::string::npos);
    EXPECT_NE(t.find("slug or intermittent (4)"), std::string::npos);
    EXPECT_NE(t.find("51.2500"), std::string::npos);   // inlet pressure, bar
    // Each message as a sentence; the engine's lines only under --verbose, in order.
    EXPECT_NE(t.find("Messages from the engine (2):"), std::string::npos) << t;
    EXPECT_NE(t.find("  The superficial velocities at the ends lie outside the range"), std::string::npos) << t;
    EXPECT_NE(t.find("  PIPXYZ error 7: Third line."), std::string::npos) << t;
    EXPECT_EQ(t.find(r.messages[0]), std::string::npos);
    const std::string v = text_report("case.toml", c, of(c, r), {.verbose = true});
    EXPECT_NE(v.find("The engine's message lines (3 lines):"), std::string::npos) << v;
    const size_t a = v.find(r.messages[0]), b = v.find(r.messages[1]), e = v.find(r.messages[2]);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(e, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, e);
}

}  // namespace
}  // namespace pipeseg::cli::testing
