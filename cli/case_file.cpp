// Reading and checking case files (TOML through toml++, quantities through UDUNITS-2).
#include "cli/case_file.h"
#include "cli/case_table.h"

#include <toml++/toml.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <vector>

#include "refhost/thermo/limits.h"
#include "refhost/thermo/thermo.h"

namespace pipeseg::cli {

namespace app = refhost::app;

namespace {

// Largest case file read (a case file is a few kilobytes).
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Plausibility limits of the quantities, SI. Beyond them a value is a typing error, not a pipe.
constexpr double kMaxDiameter = 10.0;        // m
constexpr double kMaxLength = 1.0e7;         // m (10 000 km)
constexpr double kMaxMassFlow = 1.0e6;       // kg/s
constexpr double kMaxMolarFlow = 1.0e5;      // kmol/s
constexpr double kMaxU = 1.0e5;              // W/(m2 K)
constexpr double kMaxHeatAdded = 1.0e8;      // W/m
constexpr double kMaxEfficiency = 10.0;
constexpr double kMaxHazenWilliamsC = 200.0;  // the efficiency is the Hazen-Williams coefficient C
constexpr double kMaxErosionalConstant = 1.0e4;
constexpr int64_t kMaxFittingCount = 10000;
constexpr double kMaxK = 1.0e6;
constexpr double kMaxCv = 1.0e6;

// The keys of a case file, table by table. The [sweep] table is read by `pipeseg sweep` alone
// (cli/sweep.h); the case reader leaves it aside.
constexpr std::string_view kTopKeys[] = {"title",    "kind",    "units",   "atmospheric_pressure", "fluid",
                                         "known",    "relief",  "pipe",    "segment",              "profile",
                                         "fittings", "thermal", "method",  "properties",           "sweep"};
constexpr std::string_view kFluidKeys[] = {"components", "mole_fractions", "phases", "interaction"};
constexpr std::string_view kKnownKeys[] = {"end",        "pressure",    "temperature",          "mass_flow",
                                           "molar_flow", "volume_flow", "standard_volume_flow", "standard_temperature",
                                           "standard_pressure", "outlet_pressure"};
constexpr std::string_view kPipeKeys[] = {"diameter", "inner_pipe_diameter", "length", "inclination",
                                          "rise", "grade", "roughness", "efficiency", "connection"};
constexpr std::string_view kSegmentKeys[] = {"diameter", "inner_pipe_diameter", "length", "inclination", "rise",
                                             "grade", "roughness", "efficiency", "thermal", "method"};
constexpr std::string_view kProfileKeys[] = {"points", "diameter", "diameters", "inner_pipe_diameter",
                                             "roughness", "efficiency", "max_segment_length"};
constexpr std::string_view kReliefKeys[] = {"line", "set_pressure", "relieving_pressure", "relieving_temperature",
                                            "relief_rate", "back_pressure"};
constexpr std::string_view kFittingKeys[] = {"type", "count", "rounding", "k", "diameter", "angle", "thickness", "cv",
                                             "area", "length"};
constexpr std::string_view kThermalKeys[] = {"mode", "end_temperature", "ambient", "ambient_inlet",
                                             "ambient_outlet", "u", "heat_added"};
constexpr std::string_view kPropertiesKeys[] = {"model", "pressures", "temperatures"};
constexpr std::string_view kMethodKeys[] = {"integrator", "holdup", "pressure_drop", "initial_step",
                                            "ode_tolerance", "ode_step_factor", "flash_tolerance",
                                            "flash_iterations", "erosional_constant", "report_warnings",
                                            "message_level", "profile_points", "continue_past_choke", "equation",
                                            "estimate_tolerance"};

// The segment-method keys of the equations and the estimate.
constexpr int kConstantGradient = static_cast<int>(pip::SegmentMethodKey::ConstantGradient);
constexpr int kHazenWilliams = static_cast<int>(pip::SegmentMethodKey::HazenWilliams);

// Most segments a case may make of its line.
constexpr size_t kMaxSegments = 100000;

std::string g(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// A quantity as read: its SI value and how it was written (for messages).
struct Quantity {
    double si;
    std::string shown;
};

// A path of keys, "pipe.length".
std::string join(std::string_view prefix, std::string_view name) {
    if (prefix.empty()) return std::string(name);
    return std::string(prefix) + "." + std::string(name);
}

std::string what_is(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::array: return "an array";
        case toml::node_type::table: return "a table";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        default: return "nothing";
    }
}

struct Failure {
    CaseError error;
};

[[noreturn]] void fail(std::string key, std::string message) { throw Failure{{std::move(key), std::move(message)}}; }

// How the case file reads its quantities: the unit database, whether plain numbers are SI
// (units = "SI"), and the atmospheric pressure of its gauge pressures.
struct Reading {
    const Units& units;
    bool si_numbers = false;
    std::optional<double> atmosphere;
};

// "55 degC" or "328.15 K": a plain number written with the unit of the key's example, and the
// same in SI.
std::string written_with_units(const Reading& r, double v, Kind kind, std::string_view example) {
    // A temperature of some hundreds is most likely in kelvin, a pressure of thousands in pascal.
    if (kind == Kind::Temperature && std::fabs(v) >= 200.0)
        return "\"" + g(v) + " K\" or \"" + g(v - 273.15) + " degC\"";
    if (kind == Kind::Pressure && std::fabs(v) >= 2000.0)
        return "\"" + g(v) + " Pa\" or \"" + g(v / 1e5) + " bar\"";
    std::string_view unit = example;
    while (!unit.empty() && unit.front() != ' ') unit.remove_prefix(1);
    const std::string as_example = g(v) + std::string(unit);
    const std::string si(si_unit(kind));
    const Conversion c = r.units.to_si(as_example, kind);
    if (!c.value || unit.substr(1) == si) return "\"" + as_example + "\"";
    return "\"" + as_example + "\" or \"" + g(*c.value) + " " + si + "\"";
}

// Reads the keys of one table, refusing any key it was not asked about.
class Section {
public:
    Section(const toml::table& t, std::string prefix, const Reading& reading)
        : t_(t), prefix_(std::move(prefix)), reading_(reading) {}

    // Every key of the table must be one of these.
    void allow(std::span<const std::string_view> names) const {
        for (const auto& [k, v] : t_) {
            bool known = false;
            for (std::string_view n : names) known = known || k.str() == n;
            if (!known) {
                std::string list;
                for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
                fail(join(prefix_, k.str()), "unknown key (the keys of " +
                                                 (prefix_.empty() ? std::string("a case file") : "[" + prefix_ + "]") +
                                                 " are " + list + ")");
            }
        }
    }

    const toml::node* get(std::string_view name) const { return t_.get(name); }
    bool has(std::string_view name) const { return t_.contains(name); }
    std::string key(std::string_view name) const { return join(prefix_, name); }
    const Reading& reading() const { return reading_; }
    const std::string& prefix() const { return prefix_; }

    // A quantity: a string with a unit, or a plain number where it has no unit or the case file
    // reads plain numbers as SI.
    std::optional<Quantity> quantity(std::string_view name, Kind kind, std::string_view example) const {
        const toml::node* n = get(name);
        if (!n) return std::nullopt;
        return quantity_of(*n, key(name), kind, example);
    }
    Quantity required_quantity(std::string_view name, Kind kind, std::string_view example,
                               std::string_view meaning) const {
        std::optional<Quantity> q = quantity(name, kind, example);
        if (!q) fail(key(name), "missing (" + std::string(meaning) + ", such as \"" + std::string(example) + "\")");
        return *q;
    }

    Quantity quantity_of(const toml::node& n, const std::string& k, Kind kind, std::string_view example) const {
        const bool unitless = si_unit(kind).empty();
        if (const auto* s = n.as_string()) {
            Conversion c = reading_.units.to_si(s->get(), kind, reading_.atmosphere);
            if (!c.value) fail(k, c.error);
            return {*c.value, s->get()};
        }
        if (n.is_number()) {
            const double v = n.value<double>().value_or(0.0);
            const std::string unit(si_unit(kind));
            const std::string shown = g(v) + (unit.empty() ? "" : " " + unit);
            if (!std::isfinite(v)) fail(k, "must be a finite number (got " + g(v) + ")");
            // Zero is zero in every unit but those of temperature.
            const bool zero = v == 0.0 && kind != Kind::Temperature;
            if (!unitless && !reading_.si_numbers && !zero)
                fail(k, "the plain number " + g(v) + " has no unit: write " + std::string(kind_name(kind)) +
                            " with its unit, such as " + written_with_units(reading_, v, kind, example) +
                            " (or put units = \"SI\" at the top of the case file to read plain numbers in SI "
                            "units)");
            return {v, shown};
        }
        if (unitless)
            fail(k, "must be " + std::string(kind_name(kind)) + ": a number or a string such as \"" +
                        std::string(example) + "\" (got " + what_is(n) + ")");
        fail(k, "must be " + std::string(kind_name(kind)) + ": a string with a unit such as \"" + std::string(example) +
                    "\"" + (reading_.si_numbers ? ", or a number in " + std::string(si_unit(kind)) : std::string()) +
                    " (got " + what_is(n) + ")");
    }

    std::optional<std::string> string(std::string_view name) const {
        const toml::node* n = get(name);
        if (!n) return std::nullopt;
        const auto* s = n->as_string();
        if (!s) fail(key(name), "must be a string (got " + what_is(*n) + ")");
        return s->get();
    }

    std::optional<bool> boolean(std::string_view name) const {
        const toml::node* n = get(name);
        if (!n) return std::nullopt;
        const auto* b = n->as_boolean();
        if (!b) fail(key(name), "must be true or false (got " + what_is(*n) + ")");
        return b->get();
    }

    std::optional<int64_t> integer(std::string_view name, int64_t lo, int64_t hi) const {
        const toml::node* n = get(name);
        if (!n) return std::nullopt;
        const auto* i = n->as_integer();
        if (!i) fail(key(name), "must be a whole number (got " + what_is(*n) + ")");
        const int64_t v = i->get();
        if (v < lo || v > hi)
            fail(key(name), "must lie between " + std::to_string(lo) + " and " + std::to_string(hi) + " (got " +
                                std::to_string(v) + ")");
        return v;
    }

    // A plain number (no unit).
    std::optional<double> number(std::string_view name) const {
        const toml::node* n = get(name);
        if (!n) return std::nullopt;
        if (!n->is_number()) fail(key(name), "must be a number (got " + what_is(*n) + ")");
        const double v = n->value<double>().value_or(0.0);
        if (!std::isfinite(v)) fail(key(name), "must be a finite number (got " + g(v) + ")");
        return v;
    }

    // A list of quantities of one kind, N to MAX entries, each above the one before.
    std::optional<std::vector<Quantity>> ascending_list(std::string_view name, Kind kind, std::string_view example,
                                                        size_t n, size_t max) const {
        const toml::node* node = get(name);
        if (!node) return std::nullopt;
        const toml::array* a = node->as_array();
        if (!a) fail(key(name), "must be an array of quantities such as [\"" + std::string(example) + "\", ...] (got " +
                                    what_is(*node) + ")");
        if (a->size() < n || a->size() > max)
            fail(key(name), "has " + std::to_string(a->size()) + " entries; it needs " + std::to_string(n) + " to " +
                                std::to_string(max));
        std::vector<Quantity> out;
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string k = key(name) + " entry " + std::to_string(i + 1);
            out.push_back(quantity_of(*a->get(i), k, kind, example));
            if (i > 0 && !(out[i].si > out[i - 1].si))
                fail(k, "must be above the entry before it, " + out[i - 1].shown + ": the list ascends (got " +
                            out[i].shown + ")");
        }
        return out;
    }

    // A sub-table, or nullptr when absent.
    const toml::table* table(std::string_view name) const {
        const toml::node* n = get(name);
        if (!n) return nullptr;
        const auto* t = n->as_table();
        if (!t) fail(key(name), "must be a table [" + key(name) + "] (got " + what_is(*n) + ")");
        return t;
    }

    // An array of tables, or nullptr when absent.
    const toml::array* tables(std::string_view name, std::string_view example) const {
        const toml::node* n = get(name);
        if (!n) return nullptr;
        const auto* a = n->as_array();
        if (!a || !a->is_array_of_tables())
            fail(key(name), "must be an array of tables, one [[" + key(name) + "]] for each " + std::string(example) +
                                " (got " + what_is(*n) + ")");
        return a;
    }

private:
    const toml::table& t_;
    std::string prefix_;
    const Reading& reading_;
};

// Range checks with the value as it was written.
void positive(const Section& s, std::string_view name, const Quantity& q) {
    if (!(q.si > 0.0)) fail(s.key(name), "must be positive (got " + q.shown + ")");
}
void at_most(const Section& s, std::string_view name, const Quantity& q, double limit, std::string_view unit) {
    if (q.si > limit)
        fail(s.key(name), "must be at most " + g(limit) + (unit.empty() ? "" : " " + std::string(unit)) + " (got " +
                              q.shown + ")");
}
void within(const Section& s, std::string_view name, const Quantity& q, double lo, double hi, std::string_view unit,
            std::string_view why = {}) {
    if (q.si < lo || q.si > hi)
        fail(s.key(name), "must lie between " + g(lo) + " and " + g(hi) +
                              (unit.empty() ? "" : " " + std::string(unit)) +
                              (why.empty() ? "" : " (" + std::string(why) + ")") + " (got " + q.shown + ")");
}

// A key that belongs to another choice.
void not_with(const Section& s, std::string_view name, std::string_view because) {
    if (s.has(name)) fail(s.key(name), "not used " + std::string(because));
}

// Names compared case-insensitively, with '_' and blanks as '-'.
std::string fold(std::string_view v) {
    std::string out;
    for (char ch : v) {
        if (ch == '_' || ch == ' ') out.push_back('-');
        else out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    return out;
}

// ---- Sections ----------------------------------------------------------------------------

void read_fluid(const Section& s, app::SegmentFluid& f) {
    s.allow(kFluidKeys);

    const toml::node* cn = s.get("components");
    if (!cn) fail(s.key("components"), "missing (the names of the components, such as [\"methane\", \"ethane\"])");
    const toml::array* comps = cn->as_array();
    if (!comps) fail(s.key("components"), "must be an array of component names (got " + what_is(*cn) + ")");
    if (comps->empty()) fail(s.key("components"), "must name at least one component");
    if (comps->size() > static_cast<size_t>(refhost::thermo::kMaxComponents))
        fail(s.key("components"), "has " + std::to_string(comps->size()) + " components; at most " +
                                      std::to_string(refhost::thermo::kMaxComponents) + " are allowed");
    std::vector<const refhost::thermo::Component*> found;
    for (size_t i = 0; i < comps->size(); ++i) {
        const toml::node& e = *comps->get(i);
        const std::string entry = "entry " + std::to_string(i + 1) + ": ";
        const auto* str = e.as_string();
        if (!str) fail(s.key("components"), entry + "must be a component name (got " + what_is(e) + ")");
        const refhost::thermo::Component* c = refhost::thermo::find_component(str->get());
        if (!c)
            fail(s.key("components"),
                 entry + "unknown component \"" + str->get() + "\" (`pipeseg components` lists them)");
        for (size_t j = 0; j < found.size(); ++j)
            if (found[j] == c)
                fail(s.key("components"), entry + "\"" + str->get() + "\" is the same component as entry " +
                                              std::to_string(j + 1));
        found.push_back(c);
        f.components.push_back(str->get());
    }

    const toml::node* zn = s.get("mole_fractions");
    if (!zn) fail(s.key("mole_fractions"), "missing (one mole fraction for each component)");
    const toml::array* zs = zn->as_array();
    if (!zs) fail(s.key("mole_fractions"), "must be an array of numbers (got " + what_is(*zn) + ")");
    if (zs->size() != comps->size())
        fail(s.key("mole_fractions"), "has " + std::to_string(zs->size()) + " values for " +
                                          std::to_string(comps->size()) + " components");
    double sum = 0.0;
    for (size_t i = 0; i < zs->size(); ++i) {
        const toml::node& e = *zs->get(i);
        const std::string entry = "entry " + std::to_string(i + 1) + ": ";
        if (!e.is_number()) fail(s.key("mole_fractions"), entry + "must be a number (got " + what_is(e) + ")");
        const double z = e.value<double>().value_or(0.0);
        if (!std::isfinite(z) || z < 0.0 || z > 1.0)
            fail(s.key("mole_fractions"), entry + "must lie between 0 and 1 (got " + g(z) + ")");
        sum += z;
        f.mole_fractions.push_back(z);
    }
    if (std::fabs(sum - 1.0) > refhost::thermo::kCompositionSumTolerance)
        fail(s.key("mole_fractions"), "must sum to 1 (they sum to " + g(sum) + ")");

    if (std::optional<std::string> p = s.string("phases")) {
        const std::string v = fold(*p);
        if (v == "vapour-liquid" || v == "vapor-liquid") f.phases = app::PhaseModel::VapourLiquid;
        else if (v == "vapour" || v == "vapor") f.phases = app::PhaseModel::Vapour;
        else if (v == "liquid") f.phases = app::PhaseModel::Liquid;
        else if (v == "three-phase") f.phases = app::PhaseModel::ThreePhase;
        else if (v == "free-water") f.phases = app::PhaseModel::FreeWater;
        else
            fail(s.key("phases"), "must be \"vapour-liquid\", \"vapour\", \"liquid\", \"three-phase\" or "
                                  "\"free-water\" (got \"" + *p + "\")");
    }

    if (const toml::node* in = s.get("interaction")) {
        const toml::array* list = in->as_array();
        if (!list)
            fail(s.key("interaction"), "must be an array of tables such as [{ pair = [\"methane\", "
                                       "\"carbon-dioxide\"], kij = 0.09 }] (got " + what_is(*in) + ")");
        for (size_t i = 0; i < list->size(); ++i) {
            const toml::node& e = *list->get(i);
            const std::string k = s.key("interaction");
            const std::string entry = "entry " + std::to_string(i + 1) + ": ";
            const toml::table* t = e.as_table();
            if (!t) fail(k, entry + "must be a table { pair = [a, b], kij = number } (got " + what_is(e) + ")");
            for (const auto& [name, v] : *t)
                if (name.str() != "pair" && name.str() != "kij")
                    fail(k, entry + "unknown key \"" + std::string(name.str()) + "\" (the keys are pair, kij)");
            const toml::node* pn = t->get("pair");
            const toml::array* pair = pn ? pn->as_array() : nullptr;
            if (!pair || pair->size() != 2 || !pair->get(0)->is_string() || !pair->get(1)->is_string())
                fail(k, entry + "pair must be an array of two component names");
            app::InteractionParameter ip;
            ip.a = pair->get(0)->as_string()->get();
            ip.b = pair->get(1)->as_string()->get();
            const refhost::thermo::Component* ca = refhost::thermo::find_component(ip.a);
            const refhost::thermo::Component* cb = refhost::thermo::find_component(ip.b);
            bool a_in = false, b_in = false;
            for (const auto* c : found) {
                a_in = a_in || (ca && c == ca);
                b_in = b_in || (cb && c == cb);
            }
            if (!a_in) fail(k, entry + "\"" + ip.a + "\" is not a component of the fluid");
            if (!b_in) fail(k, entry + "\"" + ip.b + "\" is not a component of the fluid");
            if (ca == cb) fail(k, entry + "pair must name two different components");
            const toml::node* kn = t->get("kij");
            if (!kn || !kn->is_number()) fail(k, entry + "kij must be a number");
            ip.kij = kn->value<double>().value_or(0.0);
            if (!std::isfinite(ip.kij) || ip.kij <= -1.0 || ip.kij >= 1.0)
                fail(k, entry + "kij must lie between -1 and 1 (got " + g(ip.kij) + ")");
            f.interactions.push_back(ip);
        }
    }
}

// The reference conditions of a standard volume flow as the case states them (standard_temperature,
// standard_pressure), over those of its unit; true when the case states either.
bool read_reference_conditions(const Section& s, FlowInput& f) {
    namespace th = refhost::thermo;
    const std::optional<Quantity> rt = s.quantity("standard_temperature", Kind::Temperature, "15 degC");
    if (rt) {
        within(s, "standard_temperature", *rt, th::kTemperatureMin, th::kTemperatureMax, "K",
               "the range of the thermodynamics");
        f.reference_temperature = rt->si;
    }
    const std::optional<Quantity> rp = s.quantity("standard_pressure", Kind::Pressure, "1.01325 bar");
    if (rp) {
        within(s, "standard_pressure", *rp, th::kPressureMin, th::kPressureMax, "Pa", "the range of the thermodynamics");
        f.reference_pressure = rp->si;
    }
    return rt || rp;
}

// The known end; a flow given as a volume is converted once the fluid is known (convert_flow).
void read_known(const Section& s, CaseFile& cf) {
    app::KnownState& k = cf.segment.known;
    s.allow(kKnownKeys);
    if (std::optional<std::string> e = s.string("end")) {
        const std::string v = fold(*e);
        if (v == "inlet") k.end = app::KnownEnd::Inlet;
        else if (v == "outlet") k.end = app::KnownEnd::Outlet;
        else fail(s.key("end"), "must be \"inlet\" or \"outlet\" (got \"" + *e + "\")");
    }
    namespace th = refhost::thermo;
    const Quantity p = s.required_quantity("pressure", Kind::Pressure, "70 bar", "the pressure at the known end");
    within(s, "pressure", p, th::kPressureMin, th::kPressureMax, "Pa", "the range of the thermodynamics");
    k.pressure = p.si;
    const Quantity t =
        s.required_quantity("temperature", Kind::Temperature, "40 degC", "the temperature at the known end");
    within(s, "temperature", t, th::kTemperatureMin, th::kTemperatureMax, "K", "the range of the thermodynamics");
    k.temperature = t.si;

    // The flow: one of four ways, or none when the outlet pressure sets it.
    constexpr std::string_view flows[] = {"mass_flow", "molar_flow", "volume_flow", "standard_volume_flow"};
    std::vector<std::string_view> given;
    for (std::string_view f : flows)
        if (s.has(f)) given.push_back(f);
    if (given.size() > 1)
        fail(s.key(given[1]), "give one flow: " + std::string(given[0]) + " or " + std::string(given[1]) + ", not both");
    if (s.has("outlet_pressure")) {
        if (!given.empty())
            fail(s.key(given[0]), "not used with outlet_pressure: the program finds the flow that meets both "
                                  "pressures");
        if (k.end != app::KnownEnd::Inlet)
            fail(s.key("outlet_pressure"), "needs end = \"inlet\": the inlet's pressure and temperature and the "
                                           "outlet pressure set the flow");
        const Quantity q = *s.quantity("outlet_pressure", Kind::Pressure, "40 bar");
        within(s, "outlet_pressure", q, th::kPressureMin, th::kPressureMax, "Pa", "the range of the thermodynamics");
        cf.outlet_pressure = q.si;
        cf.flow.form = FlowForm::Solved;
        // The flow found is also a standard volume flow at these conditions (by default those of
        // standard cubic metres).
        cf.flow.reference_temperature = kStandardTemperature;
        cf.flow.reference_pressure = kStandardPressure;
        cf.flow.reference_stated = read_reference_conditions(s, cf.flow);
        k.flow = 1.0;   // replaced by the solve
        k.basis = app::FlowBasis::Mass;
        return;
    }
    if (given.empty())
        fail(s.key("mass_flow"), "missing (the flow, such as \"150 kg/s\"; or give molar_flow, volume_flow or "
                                 "standard_volume_flow, or outlet_pressure to find the flow)");
    for (std::string_view r : {"standard_temperature", "standard_pressure"})
        if (given[0] != "standard_volume_flow") not_with(s, r, "without standard_volume_flow");
    const std::string_view key = given[0];
    if (key == "mass_flow") {
        const Quantity q = *s.quantity("mass_flow", Kind::MassFlow, "150 kg/s");
        positive(s, "mass_flow", q);
        at_most(s, "mass_flow", q, kMaxMassFlow, "kg/s");
        k.flow = q.si;
        k.basis = app::FlowBasis::Mass;
        cf.flow = {FlowForm::Mass, q.shown};
    } else if (key == "molar_flow") {
        const Quantity q = *s.quantity("molar_flow", Kind::MolarFlow, "8 kmol/s");
        positive(s, "molar_flow", q);
        at_most(s, "molar_flow", q, kMaxMolarFlow, "kmol/s");
        k.flow = q.si;
        k.basis = app::FlowBasis::Molar;
        cf.flow = {FlowForm::Molar, q.shown};
    } else if (key == "volume_flow") {
        const Quantity q = *s.quantity("volume_flow", Kind::VolumeFlow, "500 m3/h");
        positive(s, "volume_flow", q);
        cf.flow = {FlowForm::Volume, q.shown, q.si};
    } else {
        const toml::node* n = s.get("standard_volume_flow");
        const auto* text = n->as_string();
        if (!text)
            fail(s.key("standard_volume_flow"), "must be a standard volume flow of gas with its unit, such as "
                                                "\"13 MSm3/d\" or \"450 MMSCFD\" (got " + what_is(*n) + ")");
        const StandardFlowConversion c = standard_volume_flow(text->get());
        if (!c.value) fail(s.key("standard_volume_flow"), c.error);
        if (!(c.value->volume_flow > 0.0))
            fail(s.key("standard_volume_flow"), "must be positive (got " + text->get() + ")");
        cf.flow = {FlowForm::StandardVolume, text->get(), c.value->volume_flow, c.value->reference_temperature,
                   c.value->reference_pressure};
        read_reference_conditions(s, cf.flow);
    }
}

// A flow given as a volume, as the mass flow (actual volume, at the known end's state) or the
// molar flow (standard volume of the fluid as a gas at the reference conditions), through the
// reference host's flash.
void convert_flow(CaseFile& cf) {
    FlowInput& f = cf.flow;
    if (f.form != FlowForm::Volume && f.form != FlowForm::StandardVolume) return;
    const std::string key = f.form == FlowForm::Volume ? "known.volume_flow" : "known.standard_volume_flow";
    app::SegmentCase& c = cf.segment;
    std::vector<std::string> names(c.fluid.components);
    app::Result<app::Fluid> fluid = app::Fluid::define(std::span<const std::string>(names),
                                                       std::span<const double>(c.fluid.mole_fractions),
                                                       std::span<const app::InteractionParameter>(c.fluid.interactions));
    if (!fluid) fail("fluid", fluid.error());
    const bool standard = f.form == FlowForm::StandardVolume;
    const double t = standard ? f.reference_temperature : c.known.temperature;
    const double p = standard ? f.reference_pressure : c.known.pressure;
    app::Result<app::Stream> s = standard ? gas_at_reference(c, t, p)
                                          : app::Stream::at_tp(*fluid, 1.0, app::FlowBasis::Mass, t, p,
                                                               app::flash_settings(c));
    if (!s || !(s->density() > 0.0))
        fail(key, "cannot be converted to a mass flow: the fluid cannot be flashed at " + g(p) + " Pa and " + g(t) +
                      " K" + (s ? std::string() : ": " + s.error()));
    if (f.form == FlowForm::Volume) {
        f.density = s->density();
        c.known.flow = f.volume_flow * f.density;
        c.known.basis = app::FlowBasis::Mass;
        if (c.known.flow > kMaxMassFlow)
            fail(key, "must be at most " + g(kMaxMassFlow) + " kg/s as a mass flow (got " + f.shown + ", " +
                          g(c.known.flow) + " kg/s)");
    } else {
        f.density = s->density() / s->mw();   // kmol/m3
        c.known.flow = f.volume_flow * f.density;
        c.known.basis = app::FlowBasis::Molar;
        if (c.known.flow > kMaxMolarFlow)
            fail(key, "must be at most " + g(kMaxMolarFlow) + " kmol/s as a molar flow (got " + f.shown + ")");
    }
}

}  // namespace

app::Result<app::Stream> gas_at_reference(const app::SegmentCase& c, double t, double p) {
    std::vector<std::string> names(c.fluid.components);
    app::Result<app::Fluid> fluid = app::Fluid::define(std::span<const std::string>(names),
                                                       std::span<const double>(c.fluid.mole_fractions),
                                                       std::span<const app::InteractionParameter>(c.fluid.interactions));
    if (!fluid) return fluid.status();
    app::FlashSettings settings = app::flash_settings(c);
    settings.nphase = 1;   // the whole fluid as a gas
    settings.kphase = 1;
    return app::Stream::at_tp(*fluid, 1.0, app::FlowBasis::Mass, t, p, settings);
}

namespace {

// The inside diameter, an inner pipe, the roughness and the efficiency of a pipe. With the
// Hazen-Williams equation (METHOD) the efficiency is its coefficient C.
void read_wall(const Section& s, app::PipeGeometry& p, std::string_view diameter_key, const app::MethodOptions& method) {
    std::string shown;
    if (!diameter_key.empty()) {
        const Quantity d =
            s.required_quantity(diameter_key, Kind::Length, "24 in", "the inside diameter of the pipe");
        positive(s, diameter_key, d);
        at_most(s, diameter_key, d, kMaxDiameter, "m");
        p.diameter = d.si;
        shown = d.shown;
    }
    if (std::optional<Quantity> od = s.quantity("inner_pipe_diameter", Kind::Length, "4 in")) {
        positive(s, "inner_pipe_diameter", *od);
        if (!diameter_key.empty() && od->si >= p.diameter)
            fail(s.key("inner_pipe_diameter"), "must be smaller than the inside diameter " + shown + " (got " +
                                                   od->shown + ")");
        p.inner_pipe_diameter = od->si;
    }
    if (std::optional<Quantity> e = s.quantity("roughness", Kind::Length, "0.05 mm")) {
        if (e->si < 0.0) fail(s.key("roughness"), "must be zero or positive (got " + e->shown + ")");
        if (!diameter_key.empty() && e->si >= 0.5 * p.diameter)
            fail(s.key("roughness"), "must be less than half the diameter (got " + e->shown + ")");
        p.roughness = e->si;
    }
    if (std::optional<Quantity> e = s.quantity("efficiency", Kind::Dimensionless, "0.95")) {
        positive(s, "efficiency", *e);
        if (method.equation == kHazenWilliams) at_most(s, "efficiency", *e, kMaxHazenWilliamsC, "(the coefficient C)");
        else at_most(s, "efficiency", *e, kMaxEfficiency, "");
        p.efficiency = e->si;
    }
}

// A straight pipe: [pipe], or one [[segment]].
void read_pipe(const Section& s, app::PipeGeometry& p, std::span<const std::string_view> keys,
               const app::MethodOptions& method) {
    s.allow(keys);
    read_wall(s, p, "diameter", method);
    const Quantity len = s.required_quantity("length", Kind::Length, "10 km", "the length of the segment");
    positive(s, "length", len);
    at_most(s, "length", len, kMaxLength, "m");
    p.length = len.si;

    const int slopes = int{s.has("inclination")} + int{s.has("rise")} + int{s.has("grade")};
    if (slopes > 1)
        fail(s.key(s.has("grade") ? "grade" : "rise"), "give one of inclination, rise and grade, not more");
    if (std::optional<Quantity> a = s.quantity("inclination", Kind::Angle, "2.5 deg")) {
        within(s, "inclination", *a, -std::numbers::pi / 2.0, std::numbers::pi / 2.0, "rad", "-90 to 90 degrees");
        p.inclination = a->si;
    }
    if (std::optional<Quantity> r = s.quantity("rise", Kind::Length, "120 m")) {
        if (std::fabs(r->si) > len.si)
            fail(s.key("rise"), "must not exceed the length " + len.shown + " (got " + r->shown + ")");
        p.inclination = std::asin(r->si / len.si);
    }
    // A grade is the rise over the horizontal run.
    if (std::optional<Quantity> r = s.quantity("grade", Kind::Grade, "2 %")) p.inclination = std::atan(r->si);
}

// An elevation profile, cut into segments.
void read_profile(const Section& s, CaseFile& cf) {
    s.allow(kProfileKeys);
    const std::string key = s.key("points");
    const toml::node* n = s.get("points");
    if (!n) fail(key, "missing (the distance along the pipe and the height of each point, such as "
                      "[[\"0 km\", \"0 m\"], [\"5 km\", \"60 m\"]])");
    const toml::array* list = n->as_array();
    if (!list) fail(key, "must be an array of [distance, height] pairs (got " + what_is(*n) + ")");
    if (list->size() < 2) fail(key, "needs at least two points (the inlet and the outlet)");
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string entry = "entry " + std::to_string(i + 1) + ": ";
        const toml::array* pair = list->get(i)->as_array();
        if (!pair || pair->size() != 2)
            fail(key, entry + "must be a pair [distance, height], such as [\"5 km\", \"60 m\"]");
        auto length = [&](size_t j, std::string_view what) {
            try {
                return s.quantity_of(*pair->get(j), key, Kind::Length, j == 0 ? "5 km" : "60 m").si;
            } catch (const Failure& f) {
                fail(key, entry + std::string(what) + ": " + f.error.message);
            }
        };
        const app::ElevationPoint p{length(0, "distance"), length(1, "height")};
        if (i == 0 && p.distance != 0.0)
            fail(key, entry + "the first point is the inlet, at distance 0 (got " + g(p.distance) + " m)");
        cf.profile.push_back(p);
    }
    if (cf.profile.back().distance > kMaxLength)
        fail(key, "the line must be at most " + g(kMaxLength) + " m long (got " + g(cf.profile.back().distance) + " m)");

    // One diameter, or one for each stretch.
    std::vector<double> diameters;
    if (s.has("diameter") && s.has("diameters")) fail(s.key("diameters"), "give diameter or diameters, not both");
    app::PipeGeometry wall;
    if (s.has("diameter")) {
        read_wall(s, wall, "diameter", cf.segment.method);
        diameters.push_back(wall.diameter);
    } else {
        read_wall(s, wall, "", cf.segment.method);
        const toml::node* dn = s.get("diameters");
        if (!dn) fail(s.key("diameter"), "missing (the inside diameter, such as \"12 in\"; or diameters, one for each "
                                         "stretch between two points)");
        const toml::array* ds = dn->as_array();
        const size_t stretches = cf.profile.size() - 1;
        if (!ds || ds->size() != stretches)
            fail(s.key("diameters"), "must be an array of " + std::to_string(stretches) +
                                         " diameters, one for each stretch between two points");
        for (size_t i = 0; i < ds->size(); ++i) {
            const std::string entry = "entry " + std::to_string(i + 1) + ": ";
            Quantity d{};
            try {
                d = s.quantity_of(*ds->get(i), s.key("diameters"), Kind::Length, "12 in");
            } catch (const Failure& f) {
                fail(s.key("diameters"), entry + f.error.message);
            }
            if (!(d.si > 0.0) || d.si > kMaxDiameter)
                fail(s.key("diameters"), entry + "must be positive and at most " + g(kMaxDiameter) + " m (got " +
                                             d.shown + ")");
            diameters.push_back(d.si);
        }
    }
    for (double d : diameters) {
        if (wall.inner_pipe_diameter && *wall.inner_pipe_diameter >= d)
            fail(s.key("inner_pipe_diameter"), "must be smaller than every inside diameter (" + g(d) + " m)");
        if (wall.roughness && *wall.roughness >= 0.5 * d)
            fail(s.key("roughness"), "must be less than half of every diameter (" + g(d) + " m)");
    }
    if (std::optional<Quantity> m = s.quantity("max_segment_length", Kind::Length, "1 km")) {
        positive(s, "max_segment_length", *m);
        cf.max_segment_length = m->si;
    }
    const double length = cf.profile.back().distance;
    if (length / cf.max_segment_length > static_cast<double>(kMaxSegments))
        fail(s.key("max_segment_length"), "cuts the line into more than " + std::to_string(kMaxSegments) +
                                              " segments (got " + g(cf.max_segment_length) + " m)");
    // The profile's own checks (distances that increase, slopes a pipe can have) name the point.
    app::Result<std::vector<app::LineSegment>> cut =
        app::segments_from_profile(cf.profile, diameters, cf.max_segment_length, wall);
    if (!cut) fail(key, cut.error());
    cf.segments = std::move(*cut);
    cf.inlet_elevation = cf.profile.front().height;
}

void read_thermal(const Section& s, app::ThermalSpec& t, const app::KnownState& known) {
    s.allow(kThermalKeys);
    const std::optional<std::string> mode = s.string("mode");
    if (!mode) fail(s.key("mode"), "missing (\"isothermal\", \"end-temperature\" or \"energy-balance\")");
    const std::string m = fold(*mode);
    namespace th = refhost::thermo;
    if (m == "isothermal") {
        t.mode = app::ThermalMode::Isothermal;
        for (std::string_view k : {"end_temperature", "ambient", "ambient_inlet", "ambient_outlet", "u", "heat_added"})
            not_with(s, k, "with mode = \"isothermal\"");
        t.end_temperature = known.temperature;
    } else if (m == "end-temperature") {
        t.mode = app::ThermalMode::EndTemperature;
        for (std::string_view k : {"ambient", "ambient_inlet", "ambient_outlet", "u", "heat_added"})
            not_with(s, k, "with mode = \"end-temperature\" (it belongs to \"energy-balance\")");
        const Quantity q = s.required_quantity("end_temperature", Kind::Temperature, "15 degC",
                                               "the temperature at the calculated end");
        within(s, "end_temperature", q, th::kTemperatureMin, th::kTemperatureMax, "K",
               "the range of the thermodynamics");
        t.end_temperature = q.si;
    } else if (m == "energy-balance") {
        t.mode = app::ThermalMode::EnergyBalance;
        not_with(s, "end_temperature", "with mode = \"energy-balance\" (the energy balance finds it)");
        const bool both = s.has("ambient"), in = s.has("ambient_inlet"), out = s.has("ambient_outlet");
        if (both && (in || out))
            fail(s.key(in ? "ambient_inlet" : "ambient_outlet"), "give either ambient or ambient_inlet and "
                                                                "ambient_outlet, not both");
        if (!both && !(in && out))
            fail(s.key(in ? "ambient_outlet" : out ? "ambient_inlet" : "ambient"),
                 "missing (the ambient temperature, such as \"10 degC\"; or ambient_inlet and ambient_outlet)");
        auto ambient = [&](std::string_view name) {
            const Quantity q = *s.quantity(name, Kind::Temperature, "10 degC");
            within(s, name, q, th::kTemperatureMin, th::kTemperatureMax, "K", "the range of the thermodynamics");
            return q.si;
        };
        if (both) t.ambient_inlet = t.ambient_outlet = ambient("ambient");
        else {
            t.ambient_inlet = ambient("ambient_inlet");
            t.ambient_outlet = ambient("ambient_outlet");
        }
        const Quantity u = s.required_quantity("u", Kind::HeatTransfer, "2.5 W/(m2 K)",
                                               "the overall heat-transfer coefficient");
        if (u.si < 0.0) fail(s.key("u"), "must be zero or positive (got " + u.shown + ")");
        at_most(s, "u", u, kMaxU, "W/(m2 K)");
        t.u = u.si;
        if (std::optional<Quantity> q = s.quantity("heat_added", Kind::LinearHeat, "50 W/m")) {
            within(s, "heat_added", *q, -kMaxHeatAdded, kMaxHeatAdded, "W/m");
            t.heat_added = q->si;
        }
    } else {
        fail(s.key("mode"),
             "must be \"isothermal\", \"end-temperature\" or \"energy-balance\" (got \"" + *mode + "\")");
    }
}

// ---- Fittings and relief data -----------------------------------------------------------

// The keys a fitting of each kind takes besides its type.
struct FittingKeys {
    app::FittingKind kind;
    std::vector<std::string_view> keys;
};
const std::vector<std::string_view>& fitting_keys(app::FittingKind k) {
    using K = app::FittingKind;
    static const FittingKeys table[] = {
        {K::Elbow, {"count"}},          {K::Tee, {"count"}},
        {K::BranchTee, {"count"}},      {K::GateValve, {"count"}},
        {K::ButterflyValve, {"count"}}, {K::ReynoldsDependent, {"count"}},
        {K::Entrance, {}},              {K::Exit, {}},
        {K::RoundedEntrance, {"rounding"}},
        {K::Enlargement, {"diameter", "angle"}},
        {K::Contraction, {"diameter", "angle"}},
        {K::Orifice, {"diameter", "thickness"}},
        {K::ControlValve, {"cv"}},
        {K::Restriction, {"area", "cv"}},
        {K::LossCoefficient, {"k", "diameter"}},
        {K::EquivalentLength, {"length"}},
    };
    for (const FittingKeys& t : table)
        if (t.kind == k) return t.keys;
    static const std::vector<std::string_view> none;
    return none;
}

std::string names_list(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// One [[fittings]] entry.
app::Fitting read_fitting(const Section& s, double pipe_diameter) {
    s.allow(kFittingKeys);
    const std::optional<std::string> type = s.string("type");
    if (!type) fail(s.key("type"), "missing (one of " + names_list(app::fitting_names()) + ")");
    const std::optional<app::FittingKind> kind = app::fitting_kind(*type);
    if (!kind) fail(s.key("type"), "unknown fitting \"" + *type + "\" (the types are " + names_list(app::fitting_names()) + ")");
    app::Fitting f;
    f.kind = *kind;
    const std::vector<std::string_view>& keys = fitting_keys(*kind);
    for (std::string_view k : kFittingKeys) {
        if (k == "type" || !s.has(k)) continue;
        bool takes = false;
        for (std::string_view t : keys) takes = takes || t == k;
        if (!takes)
            fail(s.key(k), "not used by a fitting of type \"" + std::string(app::fitting_name(*kind)) + "\"" +
                               (keys.empty() ? std::string(" (it takes no values)") : " (it takes " + names_list(keys) + ")"));
    }
    auto required = [&](std::string_view k) {
        if (!s.has(k)) fail(s.key(k), "missing (a fitting of type \"" + std::string(app::fitting_name(*kind)) + "\" needs it)");
    };
    if (std::optional<int64_t> n = s.integer("count", 0, kMaxFittingCount)) f.count = static_cast<int>(*n);
    if (std::optional<int64_t> n = s.integer("rounding", 0, 5)) f.rounding = static_cast<int>(*n);
    using K = app::FittingKind;
    if (*kind == K::LossCoefficient) {
        required("k");
        const double k = *s.number("k");
        if (k < 0.0 || k > kMaxK) fail(s.key("k"), "must lie between 0 and " + g(kMaxK) + " (got " + g(k) + ")");
        f.k = k;
    }
    if (*kind == K::Enlargement || *kind == K::Contraction || *kind == K::Orifice) required("diameter");
    if (std::optional<Quantity> d = s.quantity("diameter", Kind::Length, "3 in")) {
        positive(s, "diameter", *d);
        at_most(s, "diameter", *d, kMaxDiameter, "m");
        if (*kind == K::Orifice && d->si >= pipe_diameter)
            fail(s.key("diameter"), "must be smaller than the pipe's inside diameter (got " + d->shown + ")");
        f.diameter = d->si;
    }
    if (std::optional<Quantity> a = s.quantity("angle", Kind::Angle, "30 deg")) {
        if (!(a->si > 0.0 && a->si <= std::numbers::pi))
            fail(s.key("angle"), "must lie above 0 and at most 180 degrees (the total angle; got " + a->shown + ")");
        f.angle = a->si;
    }
    if (std::optional<Quantity> t = s.quantity("thickness", Kind::Length, "3 mm")) {
        if (t->si < 0.0) fail(s.key("thickness"), "must be zero or positive (got " + t->shown + ")");
        at_most(s, "thickness", *t, kMaxDiameter, "m");
        f.thickness = t->si;
    }
    if (*kind == K::ControlValve || *kind == K::Restriction) required("cv");
    if (std::optional<double> cv = s.number("cv")) {
        if (!(*cv > 0.0 && *cv <= kMaxCv)) fail(s.key("cv"), "must lie above 0 and at most " + g(kMaxCv) + " (got " + g(*cv) + ")");
        f.cv = *cv;
    }
    if (*kind == K::Restriction) required("area");
    if (std::optional<Quantity> a = s.quantity("area", Kind::Area, "20 cm2")) {
        positive(s, "area", *a);
        f.area = a->si;
    }
    if (*kind == K::EquivalentLength) required("length");
    if (std::optional<Quantity> l = s.quantity("length", Kind::Length, "12 m")) {
        if (l->si < 0.0) fail(s.key("length"), "must be zero or positive (got " + l->shown + ")");
        at_most(s, "length", *l, kMaxLength, "m");
        f.length = l->si;
    }
    return f;
}

// The [[fittings]] list; what a pipe can have only once is refused at the entry that repeats it.
void read_fittings(const toml::node& n, const Reading& reading, app::PipeFittings& out, double pipe_diameter) {
    const toml::array* list = n.as_array();
    if (!list || !list->is_array_of_tables())
        fail("fittings", "must be a list of tables [[fittings]], each with a type (got " + what_is(n) + ")");
    for (size_t i = 0; i < list->size(); ++i) {
        const Section s(*list->get(i)->as_table(), "fittings[" + std::to_string(i + 1) + "]", reading);
        out.list.push_back(read_fitting(s, pipe_diameter));
        const app::ReliefVectorsResult v = app::relief_vectors(out, pipe_diameter);
        if (!v.error.empty()) fail(s.key("type"), v.error);
    }
}

void read_relief(const Section& s, app::ReliefLineCase& r) {
    s.allow(kReliefKeys);
    namespace th = refhost::thermo;
    const std::optional<std::string> line = s.string("line");
    if (!line) fail(s.key("line"), "missing (\"inlet\": from the protected equipment to the valve, or \"discharge\": "
                                   "from the valve to the header)");
    const std::string l = fold(*line);
    if (l == "inlet") r.line = app::ReliefLineKind::Inlet;
    else if (l == "discharge") r.line = app::ReliefLineKind::Discharge;
    else fail(s.key("line"), "must be \"inlet\" or \"discharge\" (got \"" + *line + "\")");
    auto pressure = [&](std::string_view name, std::string_view meaning) {
        const Quantity q = s.required_quantity(name, Kind::Pressure, "11 bar", meaning);
        within(s, name, q, th::kPressureMin, th::kPressureMax, "Pa", "the range of the thermodynamics");
        return q;
    };
    const Quantity set = pressure("set_pressure", "the valve's set pressure, absolute");
    if (!(set.si > app::kAtmosphere))
        fail(s.key("set_pressure"), "must lie above the atmosphere, 1.01325 bar (an absolute pressure; got " + set.shown + ")");
    r.set_pressure = set.si;
    r.relieving_pressure = s.has("relieving_pressure")
                               ? pressure("relieving_pressure", "the pressure of the fluid relieved").si
                               : r.set_pressure;
    const Quantity t = s.required_quantity("relieving_temperature", Kind::Temperature, "40 degC",
                                           "the temperature of the fluid relieved");
    within(s, "relieving_temperature", t, th::kTemperatureMin, th::kTemperatureMax, "K", "the range of the thermodynamics");
    r.relieving_temperature = t.si;
    const Quantity w = s.required_quantity("relief_rate", Kind::MassFlow, "8 kg/s", "the mass flow relieved");
    positive(s, "relief_rate", w);
    at_most(s, "relief_rate", w, kMaxMassFlow, "kg/s");
    r.relief_rate = w.si;
    if (r.line == app::ReliefLineKind::Discharge) {
        const Quantity b = pressure("back_pressure", "the pressure at the discharge line's outlet, absolute");
        if (!(b.si < r.relieving_pressure))
            fail(s.key("back_pressure"), "must lie below the relieving pressure (got " + b.shown + ")");
        r.back_pressure = b.si;
    } else {
        not_with(s, "back_pressure", "with line = \"inlet\" (the inlet line starts from the relieving pressure)");
    }
}

// A method by name or key. The range of the keys and the keys refused come from the engine's
// table: a case file cannot give the data of a method that only a host can feed, and a
// correlation that is not part of the engine, or not yet, would calculate nothing.
int method_key(const Section& s, std::string_view name, std::span<const app::MethodKey> table,
               std::optional<int> (*by_name)(std::string_view)) {
    const toml::node* n = s.get(name);
    const int64_t max_key = pip::largest_key(table);
    int key = 0;
    if (const auto* str = n->as_string()) {
        std::optional<int> k = by_name(str->get());
        if (!k) {
            std::string names;
            for (const app::MethodKey& m : table)
                if (!m.name.empty() && m.availability == app::Availability::InEngine)
                    names += (names.empty() ? "" : ", ") + std::string(m.name);
            fail(s.key(name), "unknown method \"" + str->get() + "\" (the names are " + names + "; or give a key 1-" +
                                  std::to_string(max_key) + ")");
        }
        key = *k;
    } else if (const auto* i = n->as_integer()) {
        if (i->get() < 1 || i->get() > max_key)
            fail(s.key(name), "key must lie between 1 and " + std::to_string(max_key) + " (got " +
                                  std::to_string(i->get()) + ")");
        key = static_cast<int>(i->get());
    } else {
        fail(s.key(name), "must be a method name or key (got " + what_is(*n) + ")");
    }
    const app::MethodKey* m = pip::method_info(table, key);
    if (!m) fail(s.key(name), "key " + std::to_string(key) + " is not a method key");
    const std::string k = "key " + std::to_string(key);
    switch (m->availability) {
        case app::Availability::InEngine: break;
        case app::Availability::HostOnly: fail(s.key(name), k + " " + std::string(m->refusal));
        case app::Availability::NotInEngine: fail(s.key(name), k + " is not available: " + std::string(m->description));
        case app::Availability::NotYet:
            fail(s.key(name), k + " is not available in this engine yet: " + std::string(m->description));
    }
    return key;
}

void read_method(const Section& s, app::MethodOptions& m) {
    s.allow(kMethodKeys);
    if (std::optional<std::string> i = s.string("integrator")) {
        const std::string v = fold(*i);
        if (v == "hamming") m.integrator = app::Integrator::Hamming;
        else if (v == "host-ode" || v == "ode") m.integrator = app::Integrator::HostOde;
        else fail(s.key("integrator"), "must be \"host-ode\" or \"hamming\" (got \"" + *i + "\")");
    }
    if (std::optional<int64_t> n = s.integer("profile_points", 0, app::kMaxProfilePoints)) {
        if (*n == 1) fail(s.key("profile_points"), "must be 0 (no profile) or at least 2 (the inlet and the outlet)");
        m.profile_points = static_cast<int>(*n);
    }
    if (s.has("holdup"))
        m.holdup_key = method_key(s, "holdup", app::holdup_methods(), &app::holdup_key);
    if (s.has("pressure_drop"))
        m.pressure_drop_key = method_key(s, "pressure_drop", app::pressure_drop_methods(), &app::pressure_drop_key);
    if (std::optional<double> v = s.number("initial_step")) {
        if (!(*v > 0.0 && *v <= 1.0))
            fail(s.key("initial_step"), "must lie above 0 and at most 1 (a fraction of the length; got " + g(*v) + ")");
        m.initial_step = *v;
    }
    auto fraction = [&](std::string_view name) -> std::optional<double> {
        std::optional<double> v = s.number(name);
        if (v && !(*v > 0.0 && *v <= 1.0)) fail(s.key(name), "must lie above 0 and at most 1 (got " + g(*v) + ")");
        return v;
    };
    m.ode_tolerance = fraction("ode_tolerance");
    m.ode_step_factor = fraction("ode_step_factor");
    if (std::optional<double> v = fraction("flash_tolerance")) m.flash_tolerance = *v;
    if (std::optional<int64_t> v = s.integer("flash_iterations", 1, 1000)) m.flash_iterations = static_cast<int>(*v);
    if (std::optional<double> v = s.number("erosional_constant")) {
        if (!(*v > 0.0 && *v <= kMaxErosionalConstant))
            fail(s.key("erosional_constant"), "must lie above 0 and at most " + g(kMaxErosionalConstant) + " (got " +
                                                  g(*v) + ")");
        m.erosional_constant = *v;
    }
    if (std::optional<bool> v = s.boolean("report_warnings")) m.report_warnings = *v;
    if (std::optional<bool> v = s.boolean("continue_past_choke")) m.continue_past_choke = *v;
    if (std::optional<int64_t> v = s.integer("message_level", 0, 10)) m.message_level = static_cast<int>(*v);

    // A closed-form equation or the constant-gradient estimate instead of the integration.
    if (std::optional<std::string> e = s.string("equation")) {
        m.equation = app::segment_method_key(*e);
        if (!m.equation) {
            std::string names;
            for (const app::MethodKey& k : app::segment_methods()) names += (names.empty() ? "" : ", ") + std::string(k.name);
            fail(s.key("equation"), "unknown equation \"" + *e + "\" (the names are " + names + ")");
        }
        for (std::string_view k : {"integrator", "profile_points", "initial_step", "ode_tolerance", "ode_step_factor"})
            not_with(s, k, "with an equation: nothing is integrated");
        if (*m.equation != kConstantGradient)
            for (std::string_view k : {"holdup", "pressure_drop"})
                not_with(s, k, "with a closed-form equation: it uses no correlation");
    }
    if (std::optional<double> v = s.number("estimate_tolerance")) {
        if (m.equation != kConstantGradient)
            fail(s.key("estimate_tolerance"), "belongs to equation = \"constant-gradient\"");
        if (!(*v >= 0.0 && *v <= 1.0))
            fail(s.key("estimate_tolerance"), "must lie between 0 and 1 (a fraction of the pressure; got " + g(*v) + ")");
        m.estimate_tolerance = *v;
    }
}

// A closed-form equation takes both end temperatures as given: no energy balance. KEY names the
// method table that chose the equation.
void check_equation(const std::string& key, const app::MethodOptions& m, const app::ThermalSpec& t) {
    if (m.equation && *m.equation != kConstantGradient && t.mode == app::ThermalMode::EnergyBalance)
        fail(key, "a closed-form equation takes the end temperatures as given: [thermal] mode must be "
                  "\"isothermal\" or \"end-temperature\"");
}

void read_properties(const Section& s, app::PropertyOptions& p) {
    s.allow(kPropertiesKeys);
    const std::string model = fold(s.string("model").value_or("rigorous"));
    if (model == "rigorous") {
        p.model = app::PropertyModel::Rigorous;
        for (std::string_view k : {"pressures", "temperatures"})
            not_with(s, k, "with model = \"rigorous\" (the grid belongs to \"tables\")");
        return;
    }
    if (model != "tables")
        fail(s.key("model"), "must be \"rigorous\" or \"tables\" (got \"" + *s.string("model") + "\")");
    p.model = app::PropertyModel::Tables;
    const bool pressures = s.has("pressures"), temperatures = s.has("temperatures");
    if (pressures != temperatures)
        fail(s.key(pressures ? "temperatures" : "pressures"),
             "missing (a grid needs both lists; leave both out for a grid chosen from the ends of the line)");
    if (!pressures) return;
    namespace th = refhost::thermo;
    app::PropertyGrid g;
    const std::vector<Quantity> pres = *s.ascending_list("pressures", Kind::Pressure, "20 bar", 2, app::kMaxTablePressures);
    for (const Quantity& q : pres) {
        within(s, "pressures", q, th::kPressureMin, th::kPressureMax, "Pa", "the range of the thermodynamics");
        g.pressures.push_back(q.si);
    }
    const std::vector<Quantity> temps =
        *s.ascending_list("temperatures", Kind::Temperature, "20 degC", 2, app::kMaxTableTemperatures);
    for (const Quantity& q : temps) {
        within(s, "temperatures", q, th::kTemperatureMin, th::kTemperatureMax, "K", "the range of the thermodynamics");
        g.temperatures.push_back(q.si);
    }
    p.grid = std::move(g);
}

// The reading rules at the top of a case file: units = "SI", and the atmospheric pressure of
// gauge pressures.
Reading read_rules(const toml::table& root, const Units& units) {
    Reading r{units, false, std::nullopt};
    const Section bare(root, "", r);
    bare.allow(kTopKeys);
    if (std::optional<std::string> u = bare.string("units")) {
        if (*u != "SI")
            fail("units", "must be \"SI\" (plain numbers are then read in SI units: Pa, K, m, kg/s, rad, ...); "
                          "leave it out to write every quantity with its unit (got \"" + *u + "\")");
        r.si_numbers = true;
    }
    const Section top(root, "", r);
    if (std::optional<Quantity> q = top.quantity("atmospheric_pressure", Kind::Pressure, "1.01325 bar")) {
        within(top, "atmospheric_pressure", *q, 30e3, 110e3, "Pa", "the pressure of the atmosphere");
        r.atmosphere = q->si;
    }
    return r;
}

CaseFile read_case(const toml::table& root, const Units& units) {
    if (root.empty()) fail("", "the case file is empty (`pipeseg run --help` describes its keys)");
    const Reading reading = read_rules(root, units);
    const Section top(root, "", reading);
    CaseFile cf;
    cf.si_numbers = reading.si_numbers;
    cf.atmospheric_pressure = reading.atmosphere;
    if (std::optional<std::string> t = top.string("title")) cf.title = *t;
    bool relief = false;
    if (std::optional<std::string> k = top.string("kind")) {
        const std::string v = fold(*k);
        if (v == "relief-line") relief = true;
        else if (v != "segment") fail("kind", "must be \"segment\" or \"relief-line\" (got \"" + *k + "\")");
    }

    auto section = [&](std::string_view name, bool required) -> const toml::table* {
        const toml::table* t = top.table(name);
        if (!t && required) fail(std::string(name), "missing (the table [" + std::string(name) + "])");
        return t;
    };
    const toml::table* fluid = section("fluid", true);
    if (relief && top.has("known"))
        fail("known", "not used with kind = \"relief-line\" (the table [relief] gives the state relieved)");
    if (!relief && top.has("relief")) fail("relief", "used only with kind = \"relief-line\"");
    const toml::table* known = relief ? nullptr : section("known", true);
    const toml::table* relief_data = relief ? section("relief", true) : nullptr;
    const toml::table* thermal = section("thermal", false);
    const toml::table* method = section("method", false);
    const toml::table* properties = section("properties", false);

    read_fluid(Section(*fluid, "fluid", reading), cf.segment.fluid);
    app::ReliefLineCase rc;
    if (relief) {
        read_relief(Section(*relief_data, "relief", reading), rc);
        // The known state for what follows; the relief-line run sets it from the relief data.
        cf.segment.known.temperature = rc.relieving_temperature;
        cf.segment.known.pressure = rc.relieving_pressure;
        cf.segment.known.flow = rc.relief_rate;
    } else {
        read_known(Section(*known, "known", reading), cf);
    }
    if (thermal) read_thermal(Section(*thermal, "thermal", reading), cf.segment.thermal, cf.segment.known);
    else cf.segment.thermal.end_temperature = cf.segment.known.temperature;
    if (method) read_method(Section(*method, "method", reading), cf.segment.method);

    // The geometry: a pipe, a list of segments or an elevation profile.
    const int forms = int{top.has("pipe")} + int{top.has("segment")} + int{top.has("profile")};
    if (forms == 0)
        fail("pipe", "missing (the table [pipe]; or a line as [[segment]] tables or an elevation [profile])");
    if (forms > 1)
        fail(top.has("profile") ? "profile" : "segment",
             "give one of [pipe], [[segment]] and [profile], not more");
    if (!top.has("pipe")) {
        // Fittings and the relief-line calculation are those of one pipe.
        if (top.has("fittings")) fail("fittings", "belong to a [pipe]: a line of segments has none");
        if (relief) fail(top.has("profile") ? "profile" : "segment", "kind = \"relief-line\" calculates one [pipe]");
    }
    if (const toml::table* pipe = section("pipe", false)) {
        cf.layout = Layout::Pipe;
        const Section pipe_section(*pipe, "pipe", reading);
        read_pipe(pipe_section, cf.segment.pipe, kPipeKeys, cf.segment.method);
        if (std::optional<int64_t> c = pipe_section.integer("connection", 0, 2))
            cf.segment.fittings.connection = static_cast<int>(*c);
        if (const toml::node* f = top.get("fittings"))
            read_fittings(*f, reading, cf.segment.fittings, cf.segment.pipe.diameter);
        if (!cf.segment.fittings.empty() && cf.segment.method.integrator != app::Integrator::HostOde)
            fail("method.integrator", "a pipe with fittings is integrated by the host ODE solver (integrator = "
                                      "\"host-ode\")");
        if (cf.segment.method.equation && (relief || !cf.segment.fittings.empty()))
            fail("method.equation", "a pipe with fittings or a relief line is integrated: no equation");
        cf.segments = {app::LineSegment{cf.segment.pipe, std::nullopt, std::nullopt}};
    } else if (const toml::array* list = top.tables("segment", "segment of the line")) {
        cf.layout = Layout::Segments;
        if (list->size() > kMaxSegments)
            fail("segment", "has " + std::to_string(list->size()) + " segments; at most " +
                                std::to_string(kMaxSegments) + " are allowed");
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string prefix = "segment[" + std::to_string(i + 1) + "]";
            const Section s(*list->get(i)->as_table(), prefix, reading);
            app::LineSegment seg;
            if (const toml::table* m = s.table("method")) {
                seg.method = cf.segment.method;
                read_method(Section(*m, prefix + ".method", reading), *seg.method);
            }
            read_pipe(s, seg.pipe, kSegmentKeys, seg.method.value_or(cf.segment.method));
            if (const toml::table* t = s.table("thermal")) {
                seg.thermal = cf.segment.thermal;
                read_thermal(Section(*t, prefix + ".thermal", reading), *seg.thermal, cf.segment.known);
            }
            check_equation((seg.method ? prefix + "." : std::string()) + "method.equation",
                           seg.method.value_or(cf.segment.method), seg.thermal.value_or(cf.segment.thermal));
            cf.segments.push_back(std::move(seg));
        }
        cf.segment.pipe = cf.segments.front().pipe;
    } else {
        cf.layout = Layout::Profile;
        read_profile(Section(*section("profile", true), "profile", reading), cf);
        cf.segment.pipe = cf.segments.front().pipe;
    }
    check_equation("method.equation", cf.segment.method, cf.segment.thermal);
    if (properties) read_properties(Section(*properties, "properties", reading), cf.segment.properties);
    if (relief) {
        rc.segment = cf.segment;
        cf.relief = rc;
    } else {
        convert_flow(cf);
    }
    return cf;
}

}  // namespace

CaseParse parse_case(const toml::table& root, const Units& units) {
    CaseParse out;
    if (!units.ok()) {
        out.error = {"", units.load_error()};
        return out;
    }
    try {
        out.value = read_case(root, units);
    } catch (const Failure& f) {
        out.error = f.error;
    } catch (const std::exception& e) {
        out.error = {"", std::string("cannot be read: ") + e.what()};
    }
    return out;
}

CaseParse parse_case(std::string_view text, std::string_view source, const Units& units) {
    if (!units.ok()) return parse_case(toml::table{}, units);
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        const auto& b = e.source().begin;
        CaseParse out;
        out.error = {"", "line " + std::to_string(b.line) + ", column " + std::to_string(b.column) +
                             ": not valid TOML: " + std::string(e.description())};
        return out;
    } catch (const std::exception& e) {
        CaseParse out;
        out.error = {"", std::string("cannot be read: ") + e.what()};
        return out;
    }
    return parse_case(root, units);
}

CaseParse load_case(const std::string& path, const Units& units) {
    CaseParse out;
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        out.error = {"", "cannot be read: no such file"};
        return out;
    }
    if (!std::filesystem::is_regular_file(st)) {
        out.error = {"", "cannot be read: not a regular file"};
        return out;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        out.error = {"", "is " + std::to_string(size) + " bytes long, too long for a case file"};
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = {"", "cannot be read: it cannot be opened"};
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        out.error = {"", "cannot be read: a read error occurred"};
        return out;
    }
    return parse_case(text.str(), path, units);
}

std::vector<std::string> case_file_keys() {
    std::vector<std::string> out;
    out.emplace_back("title");
    out.emplace_back("kind");
    auto add = [&](std::string_view table, std::span<const std::string_view> keys) {
        for (std::string_view k : keys) out.push_back(std::string(table) + "." + std::string(k));
    };
    out.emplace_back("units");
    out.emplace_back("atmospheric_pressure");
    add("fluid", kFluidKeys);
    add("known", kKnownKeys);
    add("relief", kReliefKeys);
    add("pipe", kPipeKeys);
    add("segment", kSegmentKeys);
    add("profile", kProfileKeys);
    add("fittings", kFittingKeys);
    add("thermal", kThermalKeys);
    add("method", kMethodKeys);
    add("properties", kPropertiesKeys);
    return out;
}

app::PipelineCase CaseFile::line() const {
    app::PipelineCase c;
    c.line = segment;
    c.segments = segments;
    if (c.segments.empty()) c.segments = {app::LineSegment{segment.pipe, std::nullopt, std::nullopt}};
    c.inlet_elevation = inlet_elevation;
    return c;
}

std::string format_error(std::string_view path, const CaseError& e) {
    std::string s = "pipeseg: " + std::string(path) + ": ";
    if (!e.key.empty()) s += "key '" + e.key + "': ";
    return s + e.message;
}

}  // namespace pipeseg::cli
