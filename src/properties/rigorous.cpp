// Rigorous property evaluation PIPPRP: one host flash, the host's property monitors, the sonic
// velocity.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/messages.h"
#include "host/flash.h"
#include "host/kernel.h"
#include "host/misc.h"
#include "host/props.h"
#include "host/streams.h"
#include "properties/fluid.h"
#include "state/shared_state.h"
#include "state/units.h"

namespace pip {
namespace {

// Conversion of the three specified values to SI (single-precision constants where published so).
constexpr double K_PER_DEGF = static_cast<float>(5.0 / 9.0);
constexpr double K_AT_0F = 255.37222f;
constexpr double W_PER_BTUH = 0.29307107;

// Conversion of the results to field units.
constexpr double MILLI_PER_UNIT = 1000.0;                 // N/m -> dyne/cm, Pa s -> cP
constexpr double LBFT3_PER_KGM3 = 0.06242796f;
constexpr double BTULB_PER_JKG = 0.0004299226139;
constexpr double FTS_PER_MS = 3.281f;
constexpr double WATER_DENSITY = 62.4f;                   // lb/ft3 at specific gravity 1

constexpr int64_t kCalc = host::CALC_EOS;                 // calculation code of the monitors

double kelvin(double degf) { return degf * K_PER_DEGF + K_AT_0F; }
double pascal(double psia) { return psia * units::PA_PER_PSI; }

// The three specifications in SI for a flash key.
void specifications_to_si(int64_t key, double& s1, double& s2, double& s3) {
    switch (key) {
        case KEY_PQ: s1 = pascal(s1); s2 *= W_PER_BTUH; s3 = kelvin(s3); break;
        case KEY_TP: s1 = kelvin(s1); s2 = pascal(s2); break;
        case KEY_PV: s1 = pascal(s1); s3 = kelvin(s3); break;
        case KEY_TQ: s1 = kelvin(s1); s2 *= W_PER_BTUH; s3 = pascal(s3); break;
        case KEY_TV: s1 = kelvin(s1); s3 = pascal(s3); break;
        default: break;
    }
}

// Text of a flash problem, blank padded to the host's message width.
void record_flash_text(std::string_view text) {
    char buf[EQB_FLSMSG_CHARS];
    std::memset(buf, ' ', sizeof buf);
    std::memcpy(buf, text.data(), std::min(text.size(), sizeof buf));
    const int64_t replace = 0;
    EQB_FLSMSG(&replace, buf, &host::stwkwk(host::FMSG));
}

void flash_error(int64_t cls, int64_t number, const int64_t* kdgrec) {
    char name[8];
    std::memcpy(name, "PIPPRP  ", 8);
    EQB_FLSERR(name, &cls, &number, kdgrec);
}

// One monitor call, bracketed for the host's accounting. A monitor that fails leaves its value
// 0 (the property checks of the caller put their default in place of a viscosity); the warning
// and the status cell say that the point was evaluated without it.
template <class Call>
void monitor(std::string_view service, int64_t& ierr, int64_t* kdgrec, Call&& call) {
    ierr = 0;
    KRN_PPENT();
    call();
    KRN_PPEXT();
    if (ierr != 0)
        host_failure_passed_over("PIPPRP", 7, service, ierr, "ITS VALUE IS TAKEN AS 0 AT THIS POINT.", kdgrec,
                                 kdgrec);
}

}  // namespace

SonicPhases last_flash_phases() {
    SonicPhases x;
    x.liq = host::flash_composition(host::stw::OLIQ);
    x.liq1 = host::flash_composition(host::stw::OLIQ1);
    x.liq2 = host::flash_composition(host::stw::OLIQ2);
    x.vap = host::flash_composition(host::stw::OVAP);
    x.nliq = x.nvap = *host::flash_ncomp();
    x.idxliq = x.idxvap = host::flash_components();
    return x;
}

void PIPPRP(double spec1, double spec2, int64_t key, double spec3, int64_t level1,
            int64_t level2, Props& props, bool field_units, const FlashContext& ctx) {
    using namespace host;
    const double eps = rglob(RSMALL);
    const double marker = real_missing();
    const bool bracket = is_true(*ctx.flag);
    const int64_t nphase = *ctx.nphase;
    int64_t* const kopset = ctx.kopset;

    // 1. The record for a free-water second liquid, and whether a second liquid is considered.
    int64_t freewater[KOPSET_WORDS] = {kopset[4], 0, 0, 1, kopset[4], kopset[5]};
    const bool second = nphase == 3 || nphase > 10;
    const int64_t* kop2 = nphase == 12 ? freewater : kopset;

    // 2. Specifications.
    if (field_units) specifications_to_si(key, spec1, spec2, spec3);

    // 3. A result without vapour leaves the marker in the vapour molar volume.
    stwork_r(stw::VV) = marker;

    // 4-5. The flash.
    if (bracket) KRN_PPENT();
    const int64_t flash_level = lowered_level(level1, 1);
    EQB_FLASH(ctx.stream, ctx.desc1, ctx.desc2, ctx.desc3, kopset, &key, ctx.nphase, ctx.kphase,
              ctx.maxit, ctx.fltol, &spec1, &spec2, &spec3, &flash_level, &level2, ctx.start,
              ctx.control6, STV_WORKA1, STV_WORKA2, ctx.flash_status);

    // 6. Status, diagnostics and the start option of the next flash.
    const int64_t item0 = 0, item1 = 1;
    const int64_t status = EQB_FLSTAT(&item0, ctx.flash_status);
    if (status != 0)
        record_flash_text(field_units ? "PROBLEM IN FLASH CALCULATIONS FOR PROPERTIES."
                                      : "PROBLEM IN FLASH CALCULATIONS FOR GRID TABLE PROPERTIES.");
    if (status == FLASH_FAILED) {
        flash_error(2, 5, ctx.kdgrec);
        if (bracket) ctx.kdgrec[4] = -8;
        if (*ctx.start == 2) *ctx.start = 1;
    } else if (status > 1) {
        flash_error(status, 6, ctx.kdgrec);
        if (bracket) EQB_FLSISCP5(ctx.flash_status, &ctx.kdgrec[4]);
        if (*ctx.start == 1) *ctx.start = 2;
    } else {
        if (*ctx.start == 1) *ctx.start = 2;
    }
    if (bracket) KRN_PPEXT();

    // 7. Nothing to read when the flash left no result.
    for (int k = 1; k <= 17; ++k) props(k) = marker;
    if (EQB_FLSTAT(&item1, ctx.flash_status) == 1) return;

    const StreamVec<double> sv = stream(ctx.stream);
    const double t = stwkwk(FTEMP).r, p = stwkwk(FPRES).r;
    const double beta = stwkwk(FBETA).r, beta1 = stwkwk(FBETA1).r;
    const double vl = stwork_r(stw::VL), vv = stwork_r(stw::VV), v2 = stwork_r(stw::VL2);
    const double ml = stwork_r(stw::MWL), mv = stwork_r(stw::MWV);
    const bool liquid = beta < 1.0 - eps;
    const bool vapour = beta > eps;

    // 8. Liquid volume fraction.
    if (beta < eps) {
        props(LAMDA) = 1.0;
    } else if (beta > 1.0 - eps) {
        props(LAMDA) = 0.0;
    } else {
        const double dens = sv(sv::DENS);
        const double vm = dens != 0.0 ? sv(sv::MW) / dens : 0.0;   // mixture molar volume
        if (vm != 0.0) props(LAMDA) = (1.0 - beta) * vl / vm;
    }

    // 9-11. Densities, molecular weights, phase enthalpies (SI).
    if (vl != 0.0) {
        if (second && liquid) props(WLR) = (1.0 - beta1) * v2 / vl;
        if (liquid) props(DENSL) = ml / vl;
    }
    if (vv != 0.0 && vapour) props(DENSG) = mv / vv;
    if (vapour) props(MWG) = mv;
    if (liquid) props(MWL) = ml;
    if (liquid && ml != 0.0) props(HLIQ) = stwork_r(stw::HL) / ml;
    if (vapour && mv != 0.0) props(HGAS) = stwork_r(stw::HV) / mv;

    // 12. Mixture enthalpy from the stream totals.
    const double mass = STV_TOTMAS(ctx.stream, ctx.desc1, ctx.desc2, ctx.desc3);
    if (mass != 0.0) props(HMIX) = STV_TOTENT(ctx.stream, ctx.desc1, ctx.desc2, ctx.desc3) / mass;

    // 13. The second-liquid composition is kept away from zero for the monitors.
    const SonicPhases x = last_flash_phases();
    if (second) {
        double* x2 = flash_composition(stw::OLIQ2);
        for (int64_t i = 0; i < x.nliq; ++i) x2[i] = std::max(x2[i], eps);
    }

    // The water-liquid ratio as a weight (a ratio that could not be formed weighs nothing).
    const double wlr = props(WLR) == marker ? 0.0 : props(WLR);
    const int64_t* n = &x.nliq;
    const int64_t* idx = x.idxliq;

    // 14. Viscosities.
    int64_t ierr = 0;
    double mu_v = 0.0, mu1 = 0.0, mu2 = 0.0;
    if (vapour)
        monitor("TPM_VISCV", ierr, ctx.kdgrec,
                [&] { TPM_VISCV(&t, &p, x.vap, n, idx, kopset, &kCalc, &level2, &mu_v, &ierr); });
    props(VISG) = mu_v;
    if (second && liquid && beta1 > 0.0)
        monitor("TPM_VISCL", ierr, ctx.kdgrec,
                [&] { TPM_VISCL(&t, &p, x.liq1, n, idx, kopset, &kCalc, &level2, &mu1, &ierr); });
    props(DENSW) = mu1;
    if (second && liquid) {
        if (beta1 < 1.0)
            monitor("TPM_VISCL", ierr, ctx.kdgrec,
                    [&] { TPM_VISCL(&t, &p, x.liq2, n, idx, kop2, &kCalc, &level2, &mu2, &ierr); });
        props(VISL) = mu2 * wlr + mu1 * (1.0 - wlr);
    } else if (liquid) {
        double mu = 0.0;
        monitor("TPM_VISCL", ierr, ctx.kdgrec,
                [&] { TPM_VISCL(&t, &p, x.liq, n, idx, kopset, &kCalc, &level2, &mu, &ierr); });
        props(VISL) = mu;
    }

    // 15. Surface tension of the liquid against the vapour.
    if (second && liquid) {
        double s1 = 0.0, s2 = 0.0;
        if (beta1 > 0.0)
            monitor("TPM_SRFTNY", ierr, ctx.kdgrec, [&] {
                TPM_SRFTNY(&t, &p, x.liq1, x.vap, n, idx, kopset, &kCalc, &level2, &s1, &ierr);
            });
        if (beta1 < 1.0)
            monitor("TPM_SRFTNY", ierr, ctx.kdgrec, [&] {
                TPM_SRFTNY(&t, &p, x.liq2, x.vap, n, idx, kop2, &kCalc, &level2, &s2, &ierr);
            });
        props(SIGMA) = s2 * wlr + (1.0 - wlr) * s1;
    } else if (liquid) {
        double s = 0.0;
        monitor("TPM_SRFTNY", ierr, ctx.kdgrec, [&] {
            TPM_SRFTNY(&t, &p, x.liq, x.vap, n, idx, kopset, &kCalc, &level2, &s, &ierr);
        });
        props(SIGMA) = s;
    }

    // 16. Sonic velocity of the stream; entry 17 holds the temperature in SI.
    const double c = PIPSON(sv(sv::TEMP), sv(sv::PRES), x, level2, RUN_KBASE, kopset, beta, beta1,
                            nphase, sv(sv::MW), ctx.kdgrec, *ctx.sonic_option, ctx.kdgrec);
    props(DENNS) = t;

    if (!field_units) {
        // 17. SI: N/m, Pa s, kg/m3, J/kg, m/s.
        props(SONIC) = c;
    } else {
        // 18. Field units: dyne/cm, cP, lb/ft3, BTU/lb, ft/s.
        auto scale = [&](int k, double f) {
            if (props(k) != marker) props(k) *= f;
        };
        scale(SIGMA, MILLI_PER_UNIT);
        scale(VISL, MILLI_PER_UNIT);
        scale(VISG, MILLI_PER_UNIT);
        scale(DENSL, LBFT3_PER_KGM3);
        scale(DENSG, LBFT3_PER_KGM3);
        scale(HLIQ, BTULB_PER_JKG);
        scale(HGAS, BTULB_PER_JKG);
        if (props(HMIX) != marker) props(HMIX) /= units::JKG_PER_BTULB;
        props(SONIC) = c != marker ? c * FTS_PER_MS : c;
        props(DENSW) = WATER_DENSITY * blacko(WATSG);
        const double volume = STV_TOTVOL(ctx.stream, ctx.desc1, ctx.desc2, ctx.desc3);
        props(DENNS) = volume > 0.0 ? LBFT3_PER_KGM3 * mass / volume : marker;
    }

    // 19. Whatever could not be formed is 0.
    for (int k = 1; k <= 17; ++k)
        if (props(k) == marker) props(k) = 0.0;
}

}  // namespace pip
