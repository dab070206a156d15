// Quantities with units through the UDUNITS-2 library.
#include "cli/units.h"

#include <udunits2.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>

namespace pipeseg::cli {

namespace {

// Where Debian installs the unit database, tried when the library's own default fails.
constexpr const char* kDatabase = "/usr/share/xml/udunits/udunits2.xml";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Target units as UDUNITS-2 parses them.
const char* target_spec(Kind k) {
    switch (k) {
        case Kind::Pressure: return "Pa";
        case Kind::Temperature: return "K";
        case Kind::Length: return "m";
        case Kind::MassFlow: return "kg/s";
        case Kind::MolarFlow: return "kmol/s";
        case Kind::HeatTransfer: return "W/(m2 K)";
        case Kind::LinearHeat: return "W/m";
        case Kind::Angle: return "rad";
        case Kind::Dimensionless: return "1";
        case Kind::Area: return "m2";
        case Kind::VolumeFlow: return "m3/s";
        case Kind::Grade: return "1";
    }
    return "1";
}

// Units of angle, and of ratios, as they may be written: the unit database holds both as plain
// numbers, so the kind alone does not tell them apart.
constexpr std::string_view kAngleUnits[] = {"rad",      "radian",    "radians", "mrad",   "milliradian", "deg",
                                            "degree",   "degrees",   "\u00b0", "arcdeg", "arcmin",      "arcminute",
                                            "arcminutes", "arcsec", "arcsecond", "arcseconds"};
constexpr std::string_view kPercentUnits[] = {"%", "percent"};
constexpr std::string_view kGradeUnits[] = {"%", "percent", "m/m", "ft/ft"};

bool one_of(std::string_view unit, std::span<const std::string_view> list) {
    for (std::string_view u : list)
        if (u == unit) return true;
    return false;
}

// Why a unit is not read whole: the database's offset and time syntax ("kPa @ 20", "m since
// 2000") and a number of its own inside it ("bar 2", "2 bar"), which the database would take
// as a factor. Digits are exponents when they follow a letter, '^' or "**", or a '-' after one.
std::string not_whole(std::string_view unit) {
    if (unit.find('@') != std::string_view::npos) return "an offset (\"@\") is not part of a quantity";
    std::string word;
    auto offset_word = [](const std::string& w) {
        return w == "after" || w == "from" || w == "since" || w == "ref";
    };
    for (size_t i = 0; i <= unit.size(); ++i) {
        const char ch = i < unit.size() ? unit[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
            continue;
        }
        if (offset_word(word)) return "\"" + word + "\" is not part of a quantity";
        word.clear();
    }
    for (size_t i = 0; i < unit.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(unit[i]))) continue;
        size_t j = i;
        while (j > 0 && std::isdigit(static_cast<unsigned char>(unit[j - 1]))) --j;
        if (j != i) continue;   // inside a run of digits already judged
        char before = j > 0 ? unit[j - 1] : ' ';
        size_t k = j;
        if (before == '-' && k > 0) before = --k > 0 ? unit[k - 1] : ' ';
        const bool exponent = std::isalpha(static_cast<unsigned char>(before)) || before == '^' ||
                              (before == '*' && k >= 2 && unit[k - 2] == '*');
        if (!exponent) {
            size_t e = i;
            while (e < unit.size() && (std::isdigit(static_cast<unsigned char>(unit[e])) || unit[e] == '.')) ++e;
            return "a second number (\"" + std::string(unit.substr(i, e - i)) + "\") is not part of a quantity";
        }
    }
    return {};
}

// A gauge or absolute mark at the end of a pressure unit: "barg", "bar(g)", "bar g"; "psia",
// "bar(a)". The unit without it, and whether it was a gauge mark; nothing when there is none.
std::optional<std::pair<std::string, bool>> pressure_mark(std::string_view unit) {
    for (const auto& [mark, gauge] : {std::pair{"(g)", true}, std::pair{"(a)", false}, std::pair{"g", true},
                                      std::pair{"a", false}}) {
        const std::string_view m(mark);
        if (unit.size() > m.size() && unit.substr(unit.size() - m.size()) == m)
            return std::pair{std::string(trim(unit.substr(0, unit.size() - m.size()))), gauge};
    }
    return std::nullopt;
}

// Frees a UDUNITS-2 unit or converter at the end of a scope.
struct UnitHold {
    ut_unit* u = nullptr;
    ~UnitHold() { ut_free(u); }
};
struct ConverterHold {
    cv_converter* c = nullptr;
    ~ConverterHold() {
        if (c) cv_free(c);
    }
};

}  // namespace

std::string_view si_unit(Kind k) {
    switch (k) {
        case Kind::Pressure: return "Pa";
        case Kind::Temperature: return "K";
        case Kind::Length: return "m";
        case Kind::MassFlow: return "kg/s";
        case Kind::MolarFlow: return "kmol/s";
        case Kind::HeatTransfer: return "W/(m2 K)";
        case Kind::LinearHeat: return "W/m";
        case Kind::Angle: return "rad";
        case Kind::Dimensionless: return "";
        case Kind::Area: return "m2";
        case Kind::VolumeFlow: return "m3/s";
        case Kind::Grade: return "";
    }
    return "";
}

std::string_view kind_name(Kind k) {
    switch (k) {
        case Kind::Pressure: return "a pressure";
        case Kind::Temperature: return "a temperature";
        case Kind::Length: return "a length";
        case Kind::MassFlow: return "a mass flow";
        case Kind::MolarFlow: return "a molar flow";
        case Kind::HeatTransfer: return "a heat-transfer coefficient";
        case Kind::LinearHeat: return "a heat flow per length";
        case Kind::Angle: return "an angle";
        case Kind::Dimensionless: return "a dimensionless number";
        case Kind::Area: return "an area";
        case Kind::VolumeFlow: return "a volume flow";
        case Kind::Grade: return "a grade";
    }
    return "a quantity";
}

struct Units::Impl {
    ut_system* system = nullptr;
    ut_unit* target[kKinds] = {};
    std::string error;

    // The conversions of the units read so far, by kind and unit as written: reading a unit is
    // most of the work of a quantity, and a case (or a sweep of cases) writes few units. At
    // most kMaxKnown are kept.
    struct Known {
        cv_converter* converter;
        bool gauge;
    };
    static constexpr size_t kMaxKnown = 256;
    std::mutex known_lock;
    std::map<std::pair<int, std::string>, Known> known;

    ~Impl() {
        for (auto& [key, k] : known) cv_free(k.converter);
        for (ut_unit* u : target) ut_free(u);
        ut_free_system(system);
    }
};

Units::Units() : impl_(std::make_unique<Impl>()) {
    ut_set_error_message_handler(ut_ignore);
    impl_->system = ut_read_xml(nullptr);
    if (!impl_->system) impl_->system = ut_read_xml(kDatabase);
    if (!impl_->system) {
        impl_->error = "the unit database (UDUNITS-2, " + std::string(kDatabase) + ") cannot be read";
        return;
    }
    // "deg" is what engineers write for an angle in degrees; the database knows only "degree"
    // and the degree sign.
    if (ut_unit* degree = ut_get_unit_by_name(impl_->system, "degree")) {
        ut_map_symbol_to_unit("deg", UT_ASCII, degree);
        ut_free(degree);
    }
    for (int k = 0; k < kKinds; ++k) {
        impl_->target[k] = ut_parse(impl_->system, target_spec(static_cast<Kind>(k)), UT_ASCII);
        if (!impl_->target[k]) {
            impl_->error = std::string("the unit database does not know the unit ") + target_spec(static_cast<Kind>(k));
            return;
        }
    }
}

Units::~Units() = default;

bool Units::ok() const { return impl_->error.empty(); }
const std::string& Units::load_error() const { return impl_->error; }

Conversion Units::to_si(std::string_view text, Kind kind, std::optional<double> atmosphere) const {
    Conversion out;
    if (!ok()) {
        out.error = impl_->error;
        return out;
    }
    const std::string_view s = trim(text);
    if (s.empty()) {
        out.error = "is an empty string; write a number with a unit, such as \"" +
                    std::string(kind == Kind::Pressure ? "80 bar" : kind == Kind::Temperature ? "40 degC" : "10 km") +
                    "\", or a plain number in SI units";
        return out;
    }

    // The number.
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    double number = 0.0;
    const auto [end, ec] = std::from_chars(first, last, number, std::chars_format::general);
    if (ec == std::errc::invalid_argument || end == first) {
        out.error = "\"" + std::string(s) + "\" does not start with a number";
        return out;
    }
    if (ec == std::errc::result_out_of_range) {
        out.error = "the number of \"" + std::string(s) + "\" is out of range";
        return out;
    }
    if (!std::isfinite(number)) {
        out.error = "\"" + std::string(s) + "\" is not a finite number";
        return out;
    }

    // The unit, read whole.
    std::string unit_text(trim(std::string_view(end, static_cast<size_t>(last - end))));
    if (unit_text.empty()) {
        out.error = "\"" + std::string(s) + "\" has no unit; write " + std::string(kind_name(kind)) +
                    (kind == Kind::Dimensionless ? "" : " with its unit, or") + " as a plain number" +
                    (kind == Kind::Dimensionless ? "" : " in " + std::string(si_unit(kind)));
        return out;
    }
    if (std::string why = not_whole(unit_text); !why.empty()) {
        out.error = "\"" + std::string(s) + "\" is not one number and one unit: " + why;
        return out;
    }
    // The number through the conversion of its unit.
    auto convert = [&](const cv_converter* c, bool gauge) {
        out.gauge = gauge;
        double v = cv_convert_double(c, number);
        if (gauge) v += *atmosphere;
        if (!std::isfinite(v)) {
            out.error = "\"" + std::string(s) + "\" is out of range in " + std::string(si_unit(kind));
            return out;
        }
        out.value = v;
        return out;
    };
    std::pair<int, std::string> key{static_cast<int>(kind), unit_text};
    {
        const std::lock_guard lock(impl_->known_lock);
        if (const auto k = impl_->known.find(key); k != impl_->known.end() && (!k->second.gauge || atmosphere))
            return convert(k->second.converter, k->second.gauge);
    }

    auto parse = [&](const std::string& u) { return UnitHold{ut_parse(impl_->system, u.c_str(), UT_UTF8)}; };
    ut_unit* target = impl_->target[static_cast<int>(kind)];
    UnitHold unit = parse(unit_text);
    // A pressure unit with a gauge or absolute mark the database does not know.
    if (kind == Kind::Pressure && !(unit.u && ut_are_convertible(unit.u, target))) {
        if (const auto mark = pressure_mark(unit_text)) {
            UnitHold bare = parse(mark->first);
            if (bare.u && ut_are_convertible(bare.u, target)) {
                if (mark->second && !atmosphere) {
                    out.error = "\"" + std::string(s) +
                                "\" is a gauge pressure: state the atmospheric pressure it is measured from "
                                "(atmospheric_pressure = \"1.01325 bar\" at the top of the case file), or write "
                                "the absolute pressure";
                    return out;
                }
                std::swap(unit.u, bare.u);
                unit_text = mark->first;
                out.gauge = mark->second;
            }
        }
    }
    if (!unit.u) {
        out.error = "unknown unit \"" + unit_text + "\" in \"" + std::string(s) + "\"";
        return out;
    }
    if (!ut_are_convertible(unit.u, target)) {
        const std::string to = kind == Kind::Dimensionless ? "a plain number" : std::string(si_unit(kind));
        out.error = "\"" + std::string(s) + "\" is not " + std::string(kind_name(kind)) + " (\"" + unit_text +
                    "\" does not convert to " + to + ")";
        return out;
    }
    // Angles and ratios look alike to the database.
    if (kind == Kind::Angle && !one_of(unit_text, kAngleUnits)) {
        out.error = "\"" + std::string(s) + "\" is not an angle: write it in deg or rad" +
                    (one_of(unit_text, kGradeUnits) ? " (a slope as a grade is grade = \"" + std::string(s) + "\")"
                                                    : std::string());
        return out;
    }
    if (kind == Kind::Dimensionless && !one_of(unit_text, kPercentUnits)) {
        out.error = "\"" + std::string(s) + "\" is not a dimensionless number: write a plain number or a percentage";
        return out;
    }
    if (kind == Kind::Grade && !one_of(unit_text, kGradeUnits)) {
        out.error = "\"" + std::string(s) + "\" is not a grade: write a percentage or a ratio of lengths (\"2 %\", "
                    "\"0.02 m/m\"); an angle is inclination";
        return out;
    }
    ConverterHold conv{ut_get_converter(unit.u, target)};
    if (!conv.c) {
        out.error = "\"" + unit_text + "\" cannot be converted to " + std::string(si_unit(kind));
        return out;
    }
    convert(conv.c, out.gauge);
    const std::lock_guard lock(impl_->known_lock);
    if (impl_->known.size() < Impl::kMaxKnown && impl_->known.emplace(std::move(key), Impl::Known{conv.c, out.gauge}).second)
        conv.c = nullptr;   // kept
    return out;
}

StandardFlowConversion standard_volume_flow(std::string_view text) {
    StandardFlowConversion out;
    const std::string_view s = trim(text);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (!s.empty() && *first == '+') ++first;
    double number = 0.0;
    const auto [end, ec] = std::from_chars(first, last, number, std::chars_format::general);
    if (s.empty() || ec != std::errc() || end == first || !std::isfinite(number)) {
        out.error = "\"" + std::string(s) + "\" does not start with a finite number";
        return out;
    }
    const std::string unit(trim(std::string_view(end, static_cast<size_t>(last - end))));
    // The unit families and their reference conditions.
    constexpr double kSm3Temperature = 288.15, kSm3Pressure = 101325.0;                  // 15 degC, 101.325 kPa
    constexpr double kScfTemperature = 288.705555555555556, kScfPressure = 101325.353;   // 60 degF, 14.696 psi
    constexpr double kFt3 = 0.028316846592;                                              // m3
    constexpr double kDay = 86400.0, kHour = 3600.0;
    struct Form {
        std::string_view unit;
        double m3_per_s;
        bool feet;
        bool any_case;
    };
    static constexpr Form kForms[] = {
        {"Sm3/s", 1.0, false, false},           {"Sm3/h", 1.0 / kHour, false, false},
        {"Sm3/d", 1.0 / kDay, false, false},    {"kSm3/d", 1e3 / kDay, false, false},
        {"MSm3/d", 1e6 / kDay, false, false},   {"kSm3/h", 1e3 / kHour, false, false},
        {"scf/d", kFt3 / kDay, true, true},     {"scfd", kFt3 / kDay, true, true},
        {"Mscf/d", 1e3 * kFt3 / kDay, true, true}, {"Mscfd", 1e3 * kFt3 / kDay, true, true},
        {"MMscf/d", 1e6 * kFt3 / kDay, true, true}, {"MMscfd", 1e6 * kFt3 / kDay, true, true},
        {"scf/h", kFt3 / kHour, true, true},
    };
    auto same = [](std::string_view a, std::string_view b, bool any_case) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const char x = a[i], y = b[i];
            // The prefixes M and MM stay capitals: M is a thousand here, not milli.
            const bool prefix = i < 2 && (y == 'M');
            if (any_case && !prefix ? std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))
                                    : x != y)
                return false;
        }
        return true;
    };
    for (const Form& f : kForms) {
        if (!same(unit, f.unit, f.any_case)) continue;
        out.value = StandardFlow{number * f.m3_per_s, f.feet ? kScfTemperature : kSm3Temperature,
                                 f.feet ? kScfPressure : kSm3Pressure, unit};
        return out;
    }
    out.error = "\"" + std::string(s) + "\" is not a standard volume flow of gas (Sm3/d, Sm3/h, kSm3/d, MSm3/d, "
                "scf/d, MMscf/d, MMSCFD, ...)";
    return out;
}

}  // namespace pipeseg::cli
