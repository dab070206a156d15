// Renderings of a calculated case: the text report a process engineer reads, the same results
// as JSON, the profile as CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/case_file.h"
#include "refhost/app/pipeline.h"
#include "refhost/app/relief.h"
#include "refhost/app/segment.h"

namespace pipeseg::cli {

// What the program calculated for a case: the line (one segment for a [pipe]), the flow-rate
// solve that found its flow, and the screening figures of a relief line.
struct Calculation {
    refhost::app::PipelineResult line;
    std::optional<refhost::app::FlowSolveResult> solve;
    std::optional<refhost::app::ReliefLineResult> relief;
    // The flow found by the solve as a standard volume flow, m3/s at the reference conditions of
    // the case's flow (FlowInput): when the fluid is a gas at the inlet, or the case states
    // standard_temperature or standard_pressure.
    std::optional<double> standard_volume_flow;
};

// Calculates the case: the line, after the flow-rate solve when the case asks for one, or the
// relief line. A failure to hand the case to the engine comes back as the error.
refhost::app::Result<Calculation> calculate(const CaseFile& c);

struct ReportOptions {
    bool verbose = false;   // the engine's message lines as it wrote them, and its diagnostic output
};

// The text report: the case in brief, the status in words, both ends of the line (pressure,
// temperature, vapour fraction, velocities, regime, ...), the parts of the pressure drop,
// holdup, liquid volume, heat and the highest velocity and Mach number, a table of the
// segments of a line, the trials of a flow-rate solve, a short profile table (at most 11
// points), and what the engine reported, each message as one plain sentence.
std::string text_report(std::string_view path, const CaseFile& c, const Calculation& k,
                        const ReportOptions& options = {});

// The results as one JSON object, schema_version 2 (docs/result-schema.json): the case echoed,
// the line's ends and totals, every segment, the profile, the messages as objects and the
// engine's status words under "diagnostics"; SI units, listed under "units"; values that do not
// exist are null.
inline constexpr int kJsonSchemaVersion = 2;
std::string json_report(std::string_view path, const CaseFile& c, const Calculation& k);
// The same document written to a sink (cli/json_writer.h).
class JsonSink;
void write_json_report(JsonSink& sink, std::string_view path, const CaseFile& c, const Calculation& k);

// The profile along the line as CSV: a header row "name [unit]" for each column, then one row
// per profile point, inlet to outlet, SI; a quantity that was not recorded is an empty field.
// After the numeric columns: the regime's name, the segment's number and "choke" on the row of
// a choke.
std::string profile_csv(const Calculation& k);

// The calculated pressure drop of a line, the difference of its end pressures (Pa; NaN when the
// line was not calculated to its end), beside the sum of the parts that the engine adds up along
// each segment; note is the plain sentence that says so when the two differ by more than
// kPartsTolerance of the drop (and 1 Pa), empty otherwise.
inline constexpr double kPartsTolerance = 0.005;
struct DropCheck {
    double calculated = 0.0;
    std::string note;
};
DropCheck drop_check(const CaseFile& c, const refhost::app::PipelineResult& l);

// Each message of the engine for one segment as one plain sentence, SI, where the program can
// say what happened (the message's own words otherwise).
std::vector<std::string> plain_messages(const refhost::app::SegmentResult& r);

}  // namespace pipeseg::cli
