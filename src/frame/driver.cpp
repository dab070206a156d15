// PIPFFT: one pipe-segment request in field units. Validates it, chooses the method, evaluates
// the known end, integrates, evaluates the calculated end and its flow regime.
#include <cmath>
#include <cstring>

#include "closed_form/closed_form.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/method_keys.h"
#include "common/status.h"
#include "correlations/dispatcher.h"
#include "friction/friction.h"
#include "frame/driver.h"
#include "host/kernel.h"
#include "integration/constant_gradient.h"
#include "integration/hamming.h"
#include "integration/integration_state.h"
#include "integration/pipint.h"
#include "integration/prmt.h"
#include "integration/segment_context.h"
#include "properties/fluid.h"
#include "properties/props.h"
#include "regime_map/regime_map.h"
#include "relief/fittings.h"
#include "state/shared_state.h"

namespace pip {

namespace {

// The driver's error messages (class 2) on the host's message level word.
template <class Fill>
void say(int number, Fill&& fill) {
    report("PIPFFT", 2, number, global_level(), static_cast<Fill&&>(fill));
}

void dump_arguments(const DriverArgs& a) {
    auto v = [](double x) { return fmt::pe(x, 13, 6); };
    trace(" **** PIPFFT DEBUG PRINT:", " ARGUMENT LIST FOLLOWS.");
    trace("    PIN   =", v(*a.PIN), "  TIN   =", v(*a.TIN), "  HIN   =", v(*a.HIN), "  TAMBIN=", v(*a.TAMBIN));
    trace("    POUT  =", v(*a.POUT), "  TOUT  =", v(*a.TOUT), "  HOUT  =", v(*a.HOUT), "  TAMBOT=", v(*a.TAMBOT));
    trace("    QADD  =", v(*a.QADD), "  U     =", v(*a.U), "  MDOT  =", v(*a.MDOT));
    trace("    ID    =", v(*a.ID), "  OD    =", v(*a.OD), "  RELRUF=", v(*a.RELRUF));
    trace("    LENGTH=", v(*a.LENGTH), "  DMAX  =", v(*a.DMAX), "  DTHETA=", v(*a.DTHETA), "  EFFCY =", v(*a.EFFCY));
    const double regime = *a.REGIME;
    const int64_t iregime = std::isfinite(regime) && std::fabs(regime) < 1e15 ? static_cast<int64_t>(regime) : 0;
    trace("    HL    =", v(*a.HL), "  HLTOTL=", v(*a.HLTOTL), "  REGIME=", fmt::i(iregime, 3));
    trace("    DPFRIC=", v(*a.DPFRIC), "  DPELEV=", v(*a.DPELEV), "  DPACC =", v(*a.DPACC));
    trace("    VIN   =", v(*a.VIN), "  VOUT  =", v(*a.VOUT), "  IERROR=", fmt::i(*a.IERROR, 3));
}

void enter_exit_banner(const DriverArgs& a, const char* text) {
    if (kdiag() < 1) return;
    trace("");
    trace("               ", text);
    trace("");
    if (kdiag() >= 3) dump_arguments(a);
}

// The correlation context of the gradient dispatcher from the driver's pass-through arguments:
//   44        data handed to both user routines       46-49  arrays of the user holdup routine
//   50-53     arrays of the user friction routine     61-64  work arrays of the user holdup routine
//   65-68     work arrays of the user friction routine
//   69        IUSRV (bit 0: short argument list of the user holdup routine)
//   96        packed-bed void fraction                97     packed-bed particle parameters (2 reals)
//   98        holdup given by the caller (holdup key 16)
//   45, 54    report level and switch of the Beggs and Brill holdup routine
//   103-108   fittings mode, fitting type and the fitting's data
// An argument the host does not supply (a null reference) leaves the default.
FlowContext flow_context(const DriverArgs& a) {
    FlowContext f;
    PIP_WORD* const holdup[4] = {a.A46, a.A47, a.A48, a.A49};
    PIP_WORD* const friction[4] = {a.A50, a.A51, a.A52, a.A53};
    PIP_WORD* const hwork[4] = {a.A61, a.A62, a.A63, a.A64};
    PIP_WORD* const fwork[4] = {a.A65, a.A66, a.A67, a.A68};
    for (int k = 0; k < 4; ++k) {
        f.user_holdup[k] = holdup[k];
        f.user_friction[k] = friction[k];
        f.holdup_work[k] = hwork[k];
        f.friction_work[k] = fwork[k];
    }
    f.user_data = a.A44;
    f.kopset = a.KOPSET;
    f.desc1 = a.DESC1;
    f.desc2 = a.DESC2;
    f.desc3 = a.DESC3;
    f.kdgrec = a.KDGREC;
    f.stream = a.SV;
    f.maxit = a.MAXIT;
    f.fltol = a.FLTOL;
    if (a.A69) f.iusrv = a.A69->i;
    if (a.A96) f.bed_void = a.A96->r;
    if (a.A97) {
        f.particle[0] = a.A97[0].r;
        f.particle[1] = a.A97[1].r;
    }
    f.hlgivn = a.A98 ? a.A98->r : host::real_missing();
    if (a.A45) f.bb_level = a.A45->i;
    if (a.A54) f.bb_switch = a.A54->i;
    f.fitting[0] = a.FITI;
    f.fitting[1] = a.A106;
    f.fitting[2] = a.FITR;
    f.fitting[3] = a.A108;
    // The constant-gradient entry has no fitting arguments: no fitting then.
    if (a.KFITT) f.fitting_type = *a.KFITT;
    if (a.KFITM) f.fitting_mode = *a.KFITM;
    return f;
}

// The fitting's data: arguments 105-108.
FittingData fitting_data(const DriverArgs& a) { return {a.FITI, a.A106, a.FITR, a.A108}; }

// Rounds a status word to the nearest integer, halves away from zero.
int64_t nearest(double x) { return static_cast<int64_t>(std::llround(x)); }

// The ends of the segment as references into the argument list: the known end is the inlet for
// a downstream calculation (IDIR 1), the outlet for an upstream one.
struct Ends {
    double& p_known;
    double& p_calc;
    double& t_known;
    double& t_calc;
    double& h_known;
    double& h_calc;
    double& v_known;
    double& v_calc;
};

Ends ends_of(const DriverArgs& a, bool upstream) {
    return upstream ? Ends{*a.POUT, *a.PIN, *a.TOUT, *a.TIN, *a.HOUT, *a.HIN, *a.VOUT, *a.VIN}
                    : Ends{*a.PIN, *a.POUT, *a.TIN, *a.TOUT, *a.HIN, *a.HOUT, *a.VIN, *a.VOUT};
}

// Hydraulic diameter and diameter sum (ft), flow area (ft2).
struct CrossSection {
    double diamh, diam2, area;
};

// What every step of one driver call reads: the arguments, the ends, the options of the
// segment and the property context of the driver's own evaluations. It holds the words the
// property context points to, so it is neither copied nor moved.
struct DriverCall {
    const DriverArgs& a;
    const int64_t idir;
    const bool upstream;
    const bool thermal;
    const bool integrate;
    const int64_t singl1;
    Ends end;
    int64_t start_option = 0;
    int64_t flag_word = -1;
    int64_t flash_record[8] = {};
    FlashContext props_ctx;
    CrossSection xs{};
    double theta = 0.0;          // inclination, rad
    const char* task;            // property task: "PH" with the thermal option, else "PT"
    Props props;
    Prmt prmt;

    explicit DriverCall(const DriverArgs& args)
        : a(args),
          idir(fkeys1(IDIR)),
          upstream(idir == -1),
          thermal(fkeys3(THERML)),
          integrate(fkeys3(INTEGR)),
          singl1(fkeys1(SINGL1)),
          end(ends_of(args, upstream)),
          props_ctx{a.SV, a.DESC1, a.DESC2, a.DESC3, a.KOPSET, a.NPHASE, a.KPHASE, a.MAXIT,
                    a.FLTOL, &start_option, a.KCTL, a.KDGREC, a.HCTX, a.KSONIC, &flag_word,
                    flash_record},
          task(thermal ? "PH" : "PT") {}
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;
};

// 2. Outputs start from nothing.
void clear_outputs(const DriverArgs& a) {
    *a.IERROR = ERR_NONE;
    *a.HLTOTL = 0.0;
    *a.HL = 0.0;
    *a.DPFRIC = 0.0;
    *a.DPELEV = 0.0;
    *a.DPACC = 0.0;
    *a.VIN = 0.0;
    *a.VOUT = 0.0;
    *a.REGIME = regime_word(Regime::NotDetermined);
    iorfs1(NWARN) = 0;
}

// 3. Request checks, in order: the first failure sets IERROR and is returned (0: none).
int64_t check_request(DriverCall& c) {
    const DriverArgs& a = c.a;
    const double tabsf = pconst(TABSF);
    auto fail = [&](int64_t code) {
        *a.IERROR = code;
        return code;
    };
    if (!(*a.LENGTH > 0.0)) {
        say(1, [](MessageLines& m) {
            m.line("NEGATIVE OR ZERO PIPE LENGTH SPECIFIED.");
            m.line("CALCULATIONS WILL CONTINUE WITH THE NEXT SEGMENT");
        });
        c.end.h_calc = c.end.h_known;
        kdg::note_status(a.KDGREC, kdg::ZERO_LENGTH);
        return fail(ERR_LENGTH);
    }
    if (!(*a.MDOT > 0.0)) {
        say(2, [&](MessageLines& m) { m.line("MASS FLOWRATE IS ZERO OR NEGATIVE...MDOT=", fmt::pe(*a.MDOT, 11, 4)); });
        return fail(ERR_MDOT);
    }
    if (!(*a.PIN > 0.0) && !(*a.POUT > 0.0)) {
        say(3, [](MessageLines& m) { m.line("BOTH THE INLET AND DISCHARGE PRESSURES ARE ZERO ", "OR NEGATIVE."); });
        return fail(ERR_PRESSURES);
    }
    if (*a.TIN < tabsf && *a.TOUT < tabsf) {
        say(4, [](MessageLines& m) {
            m.line("BOTH THE INLET AND DISCHARGE TEMPERATURES ARE ", "LESS THAN ABSOLUTE ZERO.");
        });
        return fail(ERR_TEMPERATURES);
    }
    if (!(*a.EFFCY > 0.0)) {
        say(5, [&](MessageLines& m) { m.line("PIPE EFFICIENCY OUT OF RANGE: EFFCY =", fmt::pe(*a.EFFCY, 11, 4)); });
        return fail(ERR_EFFCY);
    }
    if (*a.RELRUF < 0.0) {
        say(6, [&](MessageLines& m) { m.line("NEGATIVE RELATIVE ROUGHNESS: RELRUF = ", fmt::pe(*a.RELRUF, 11, 4)); });
        return fail(ERR_RELRUF);
    }
    if (c.idir != 1 && c.idir != -1) {
        say(7, [&](MessageLines& m) {
            m.line("CALCULATION DIRECTION OUT OF RANGE:  IDIR =", fmt::i(c.idir, 4));
            m.line("MUST BE +1 TO CALCULATE DOWNSTREAM CONDITIONS");
            m.line("OR -1 TO CALCULATE UPSTREAM CONDITIONS.");
        });
        return fail(ERR_IDIR);
    }
    return ERR_NONE;
}

// 4. Geometry, always. A flow area of exactly 0 sets IERROR and the remembered code.
CrossSection cross_section(const DriverArgs& a, int64_t& remembered) {
    const double pival = pconst(PIVAL);
    CrossSection xs;
    if (fkeys3(ANNULS)) {
        xs.diamh = std::fabs(*a.OD - *a.ID);
        xs.diam2 = std::fabs(*a.ID) + std::fabs(*a.OD);
        xs.area = pival / 4.0 * std::fabs(*a.OD * *a.OD - *a.ID * *a.ID);
        if (xs.area == 0.0) {
            *a.IERROR = remembered = ERR_AREA;
            say(8, [&](MessageLines& m) {
                m.line("DIAMETERS OF AN ANNULAR SPACE ARE EQUAL: ID=", fmt::pe(*a.ID, 11, 4));
                m.line("OD =", fmt::pe(*a.OD, 11, 4), " FLOW AREA =", fmt::pe(xs.area, 11, 4));
            });
        }
    } else {
        xs.diamh = xs.diam2 = std::fabs(*a.ID);
        xs.area = pival / 4.0 * *a.ID * *a.ID;
        if (xs.area == 0.0) {
            *a.IERROR = remembered = ERR_AREA;
            say(9, [&](MessageLines& m) {
                m.line("ZERO PIPE DIAMETER: ID =", fmt::pe(*a.ID, 11, 4), " FLOW AREA =", fmt::pe(xs.area, 11, 4));
            });
        }
    }
    return xs;
}

// 5. Method checks: a failure sets IERROR without being remembered; true when one failed.
bool check_method(const DriverCall& c) {
    const DriverArgs& a = c.a;
    auto fail = [&](int64_t code) {
        *a.IERROR = code;
        return true;
    };
    if (c.integrate) {
        const double dxinit = fkeys5(DXINIT), interr = fkeys5(INTERR), minerr = fkeys5(MINERR);
        if (!(dxinit > 0.0 && dxinit <= 1.0)) {
            say(10, [&](MessageLines& m) {
                m.line("INITIAL INTEGRATION STEP-SIZE OUT OF RANGE: ", "DXINIT=", fmt::pe(dxinit, 11, 4));
            });
            return fail(ERR_DXINIT);
        }
        if (!(interr > 0.0)) {
            say(11, [&](MessageLines& m) {
                m.line("ALLOWABLE INTEGRATION ERROR OUT OF RANGE:  ");
                m.line("INTERR=", fmt::pe(interr, 11, 4));
            });
            return fail(ERR_INTERR);
        }
        if (!(minerr >= 0.0 && minerr <= 1.0)) {
            say(12, [&](MessageLines& m) {
                m.line("MINIMUM INTEGRATION ERROR OUT OF RANGE:  ");
                m.line("MINERR=", fmt::pe(minerr, 11, 4));
            });
            return fail(ERR_MINERR);
        }
        if (fkeys2(KSING) == 1 && !c.thermal && *a.NPHASE != 1) {
            say(13, [](MessageLines& m) { m.line("SINGLE-COMPONENT MODEL USED WITHOUT THERMAL OPTION."); });
            return fail(ERR_SINGLE_COMPONENT);
        }
        return false;
    }
    if (is_closed_form(c.singl1)) {
        if (!c.thermal) return false;
        say(15, [](MessageLines& m) {
            m.line("THERMAL OPTION MAY NOT BE USED WITH A CLOSED-FORM", " METHOD.");
            m.line("ALL CLOSED-FORM METHODS ASSUME THAT FLOWING");
            m.line("TEMPERATURES ARE KNOWN OR SPECIFIED.");
        });
        return fail(ERR_CLOSED_FORM_THERMAL);
    }
    if (c.singl1 == as_word(SegmentMethodKey::ConstantGradient)) return false;
    say(14, [&](MessageLines& m) { m.line("CLOSED-FORM METHOD KEY OUT OF RANGE:  SINGL1=", fmt::i(c.singl1, 5)); });
    return fail(ERR_SINGL1);
}

// 7. No calculation: the calculated end keeps the known end's pressure. The notice is not
// written after a zero length alone.
void no_calculation(DriverCall& c, bool notice) {
    if (notice) {
        say(16, [](MessageLines& m) {
            m.line("BECAUSE OF PREVIOUS ERRORS, NO CALCULATIONS");
            m.line("WILL BE PERFORMED.");
        });
    }
    c.end.p_calc = c.end.p_known;
}

// 10. The integration parameter vector of the integrators and the constant-gradient method.
void fill_parameters(DriverCall& c) {
    using namespace prm;
    const DriverArgs& a = c.a;
    Prmt& prmt = c.prmt;
    prmt(LENGTH) = *a.LENGTH;
    prmt(DIAMH) = c.xs.diamh;
    prmt(AREA) = c.xs.area;
    prmt(THETA) = c.theta;
    prmt(UPRIME) = *a.U / 3600.0;
    prmt(MDOT) = *a.MDOT;
    prmt(RELRUF) = *a.RELRUF;
    prmt(TOUT) = *a.TOUT;
    prmt(TIN) = *a.TIN;
    prmt(TAMBOT) = *a.TAMBOT;
    prmt(TAMBIN) = *a.TAMBIN;
    prmt(QHEAT) = *a.QADD / 3600.0;
    prmt(EFFCY) = *a.EFFCY;
    prmt(DIAM2) = c.xs.diam2;
}

// What the gradient function reads from the driver's pass-through arguments (28-39, 44-58,
// 61-71, 96-98): the flash context of an integration (warm starts after its first successful
// flash), the correlation context and the heat-input or temperature profile. It holds the words
// its contexts point to, so it is neither copied nor moved.
struct GradientContexts {
    int64_t start = 1;
    int64_t flag = -1;
    int64_t record[8] = {};
    FlowContext flow;
    SegmentContext ctx;

    explicit GradientContexts(const DriverArgs& a) : flow(flow_context(a)) {
        ctx.flash = FlashContext{a.SV, a.DESC1, a.DESC2, a.DESC3, a.KOPSET, a.NPHASE, a.KPHASE, a.MAXIT,
                                 a.FLTOL, &start, a.KCTL, a.KDGREC, a.HCTX, a.KSONIC, &flag, record};
        ctx.nprof = *a.NPROF;
        ctx.xprof = a.XPROF;
        ctx.qprof = a.QPROF;
        ctx.nphase = *a.NPHASE;
        ctx.kphase = *a.KPHASE;
        ctx.kreprt = *a.KREPRT;
        ctx.flow = &flow;
    }
    GradientContexts(const GradientContexts&) = delete;
    GradientContexts& operator=(const GradientContexts&) = delete;
};

// Everything an integration passes through to the gradient function and the step output: the
// contexts of the gradient function, the step output's switches, the host ODE settings and the
// profile.
struct Integration : GradientContexts {
    const bool hamming;
    HostOdeSettings ode;
    ChokeOutputs choke;

    explicit Integration(const DriverArgs& a) : GradientContexts(a), hamming(*a.KINTEG != 0) {
        ctx.lreslt = is_true(*a.LRESLT);
        ctx.ceros = *a.CEROS;
        ctx.id = *a.ID;
        ctx.relruf = *a.RELRUF;
        ProfileExtension& ext = integration_state().extension;
        ext.recorded = 0;
        if (hamming && !ext.hamming_points) return;
        // The profile along the pipe, with the further columns an application asked for.
        ctx.profile.npoints = *a.NPOINTS;
        for (int k = 0; k < kProfileColumns; ++k) ctx.profile.column[k] = a.PROF[k];
        for (int k = 0; k < kProfileExtras; ++k) ctx.profile.extra[k] = ext.column[k];
        ctx.profile.report1 = a.SRP1;
        ctx.profile.report2 = a.SRP2;
        if (hamming) return;
        // The host ODE integration: its settings.
        ode = HostOdeSettings{*a.ODEOPT, *a.ODETOL, *a.ODEFAC, *a.KCHOKE, *a.STPMAX};
        choke = ChokeOutputs{a.PODE, a.TODE, a.HODE, a.A102};
    }
    ~Integration() { integration_state().extension.recorded = ctx.profile.count; }
    Integration(const Integration&) = delete;
    Integration& operator=(const Integration&) = delete;
};

// 11.1-11.6. The known end: its properties, its enthalpy and velocity, the starting state and
// the words of PRMT each attempt starts from. False when the properties fail.
bool start_at_known_end(DriverCall& c, double y[2], double dery[2]) {
    using namespace prm;
    const DriverArgs& a = c.a;
    Prmt& prmt = c.prmt;
    prmt(STATUS) = ist::RUNNING;
    prmt(STEP) = *a.LENGTH * fkeys5(DXINIT) * (c.upstream ? -1.0 : 1.0);

    double p = c.end.p_known, t = c.end.t_known, h = c.end.h_known;
    prmt(TEMP) = t;
    int64_t status = 0;
    PIPFLU(p, t, h, c.props, c.task, status, c.props_ctx);
    if (status > 0) return false;
    if (fkeys2(KSING) == 0) c.end.h_known = c.props(HMIX);
    c.end.v_known = *a.MDOT / (c.props(DENNS) * c.xs.area);

    y[0] = p;
    y[1] = c.thermal ? c.end.h_known : t;
    prmt(XSTART) = c.upstream ? *a.LENGTH : 0.0;
    prmt(XEND) = c.upstream ? 0.0 : *a.LENGTH;
    if (c.upstream) prmt(HOUT) = c.end.h_known;
    else prmt(HIN) = c.end.h_known;
    prmt(ERRBND) = fkeys5(INTERR);
    dery[0] = dery[1] = 0.5;
    prmt(DPF) = prmt(DPE) = prmt(TOTLIQ) = prmt(STARTED) = 0.0;
    if (kdiag() >= 2) {
        trace("  **** PIPFFT: IN PIPFFT, Y(1)=", fmt::pe(y[0], 11, 4), ", Y(2)=", fmt::pe(y[1], 11, 4),
              ", DERY(1)=", fmt::pe(0.5, 11, 4), ", DERY(2)=", fmt::pe(0.5, 11, 4));
    }
    return true;
}

// 11.7. The integrator: the engine's Hamming predictor-corrector or the host ODE solver.
void run_integrator(DriverCall& c, Integration& in, double y[2], double dery[2]) {
    if (in.hamming) {
        int64_t nbisec = 0;
        HammingAux aux;
        PIPHEM(c.prmt, y, dery, 2, nbisec, aux, in.ctx);
    } else {
        PIPINT(c.prmt, y, 2, in.ctx, in.ode, in.choke);
    }
}

// 11.8. A failed Hamming attempt with a step-control failure (status 2 or 3) is restarted once,
// unless restarts are off: true when it is to run again.
bool restart_once(DriverCall& c, const Integration& in) {
    using namespace prm;
    const double s = c.prmt(STATUS);
    if (!in.hamming || !(s == ist::BISECTION_LIMIT || s == ist::ZERO_PRESSURE) || fkeys3(NORTRY) ||
        c.prmt(DETAIL) != 0.0)
        return false;
    c.prmt(DETAIL) = s - 1.0;
    return true;
}

// 11.9. The Hamming integrator's acceleration estimate was not valid somewhere: a warning, and
// IERROR 6 with the results still stored.
void warn_acceleration(DriverCall& c, const Integration& in) {
    if (!in.hamming || c.prmt(prm::ERRCODE) != static_cast<double>(GRADIENT_WARNING)) return;
    if (*c.a.KREPRT == 1) {
        report("PIPFFT", 3, 17, global_level(), [](MessageLines& m) {
            m.line("METHOD USED TO ESTIMATE ACCELERATION PRESSURE-DROP");
            m.line("IS NOT VALID AT THESE CONDITIONS -- CALCULATED ");
            m.line("PRESSURE-DROP IS PROBABLY IN ERROR.");
        });
    }
    *c.a.IERROR = ERR_ACCELERATION;
}

// 11.10. The results of the integration.
void store_integration_results(DriverCall& c, const double y[2]) {
    using namespace prm;
    const DriverArgs& a = c.a;
    const Prmt& prmt = c.prmt;
    c.end.p_calc = y[0];
    c.end.v_calc = prmt(VMIX);
    *a.HL = prmt(HL);
    *a.DPFRIC = prmt(DPF);
    *a.DPELEV = prmt(DPE);
    *a.HLTOTL = std::fmin(*a.LENGTH * c.xs.area, prmt(TOTLIQ));
    *a.DPACC = prmt(DPA);
}

// 11.11. The calculated end: its temperature and enthalpy from its properties. False when the
// properties fail.
bool evaluate_calculated_end(DriverCall& c, const double y[2]) {
    double pc = y[0], tc, hc;
    if (c.thermal) {
        hc = y[1];
        tc = c.prmt(prm::TEMP);
    } else {
        tc = y[1];
        hc = c.end.h_calc;
    }
    int64_t status = 0;
    PIPFLU(pc, tc, hc, c.props, c.task, status, c.props_ctx);
    if (status > 0) return false;
    c.end.t_calc = tc;
    c.end.h_calc = c.props(HMIX);
    return true;
}

// 11.12. The flow regime at the calculated end: from the flow-regime map in two-phase flow.
void regime_at_calculated_end(DriverCall& c) {
    using namespace prm;
    const DriverArgs& a = c.a;
    const Props& props = c.props;
    const double l = props(LAMDA);
    if (std::fabs(l - 0.5) <= 0.5 - reynum(PHSTOL)) {
        const double vm = c.prmt(MDOT) / (props(DENNS) * c.prmt(AREA));
        const double vsl = l * vm, vsg = vm - l * vm;
        int64_t iregon = 0, flag_g = 0, flag_l = 0;
        PIPREG(vsl, vsg, props(DENSL), props(DENSG), props(VISL), props(VISG), props(SIGMA), c.xs.diamh,
               *a.ANGREG, iregon, flag_g, flag_l);
        *a.REGIME = static_cast<double>(regime_from_map(iregon));
    } else {
        // Single phase: liquid, or gas one code above it.
        *a.REGIME = regime_word(Regime::SinglePhaseLiquid) + std::trunc(static_cast<double>(1.1f) - l);
    }
}

// 11. Integration with the Hamming integrator (one restart after a step-control failure) or
// with the host ODE solver, from the known end to the calculated end.
void integrate_segment(DriverCall& c) {
    Integration in(c.a);
    double y[2] = {0.0, 0.0};
    double dery[2] = {0.5, 0.5};
    for (;;) {
        if (!start_at_known_end(c, y, dery)) {
            *c.a.IERROR = ERR_PROPERTIES;
            return;
        }
        run_integrator(c, in, y, dery);
        if (c.prmt(prm::STATUS) != 0.0) {
            if (restart_once(c, in)) continue;
            *c.a.IERROR = nearest(c.prmt(prm::STATUS));
            return;
        }
        warn_acceleration(c, in);
        store_integration_results(c, y);
        if (!evaluate_calculated_end(c, y)) {
            *c.a.IERROR = ERR_PROPERTIES;
            return;
        }
        regime_at_calculated_end(c);
        return;
    }
}

// 9. A bend as an equivalent length of straight pipe: at the known end's state, the length over
// which the pipe loses what the fitting does, 0.25 K D / f with the Fanning factor of the
// fitting's Reynolds number; it replaces LENGTH. False (no calculation) when the known end's
// properties fail or the fitting's data are out of range.
bool equivalent_length_of_fitting(DriverCall& c) {
    const DriverArgs& a = c.a;
    double p = c.end.p_known, t = c.end.t_known, h = c.end.h_known;
    int64_t status = 0;
    PIPFLU(p, t, h, c.props, c.task, status, c.props_ctx);
    FittingLoss loss;
    double relruf = *a.RELRUF;
    if (status <= 0) loss = PIPFKF(FITTING_BEND, c.props, c.xs.diamh, c.xs.area, *a.MDOT, fitting_data(a), relruf);
    if (status > 0 || !loss.valid) {
        *a.IERROR = status > 0 ? ERR_PROPERTIES : ERR_FITTING_DATA;
        c.end.p_calc = c.end.p_known;
        return false;
    }
    *a.LENGTH = 0.25 * loss.k * c.xs.diamh / PIPFAN(*a.RELRUF, loss.re);
    return true;
}

// 11.7 in fittings mode 1: the known end as for an integration, then the pressure change of the
// fitting by its loss coefficient (PIPFIT). A failed property evaluation gives IERROR 4, data
// out of range IERROR 27 with the calculated end at the known end's pressure.
void fittings_calculation(DriverCall& c) {
    const DriverArgs& a = c.a;
    double y[2] = {0.0, 0.0}, dery[2] = {0.5, 0.5};
    if (!start_at_known_end(c, y, dery)) {
        *a.IERROR = ERR_PROPERTIES;
        return;
    }
    FittingSegment s{*a.PIN,  *a.TIN,    *a.HIN,    *a.TAMBIN, *a.POUT,   *a.TOUT,   *a.HOUT,
                     *a.TAMBOT, *a.MDOT,  *a.ID,     *a.RELRUF, *a.HL,     *a.HLTOTL, *a.REGIME,
                     *a.DPFRIC, *a.DPELEV, *a.DPACC, *a.VIN,    *a.VOUT};
    int64_t status = 0;
    if (!PIPFIT(s, status, c.props_ctx, fitting_data(a), *a.KFITT)) {
        *a.IERROR = ERR_FITTING_DATA;
        c.end.p_calc = c.end.p_known;
    } else if (status > 0) {
        *a.IERROR = ERR_PROPERTIES;
    }
}

// 12. The constant-gradient estimate from the known end. The calculated end takes the estimate;
// an estimate that fails gives its status as IERROR and stores nothing.
void constant_gradient(DriverCall& c) {
    const DriverArgs& a = c.a;
    double y[2] = {c.end.p_known, c.end.t_known};
    double vin = *a.VIN, vout = *a.VOUT, dpfric = 0.0, dpelev = 0.0, dpacc = 0.0;
    constant_gradient_estimate(a, c.prmt, y, 2, vin, vout, *a.HIN, *a.HOUT, *a.DPTOL, dpfric, dpelev, dpacc);
    if (c.prmt(prm::STATUS) != 0.0) {
        *a.IERROR = nearest(c.prmt(prm::STATUS));
        return;
    }
    *a.VIN = vin;
    *a.VOUT = vout;
    *a.DPFRIC = dpfric;
    *a.DPELEV = dpelev;
    *a.DPACC = dpacc;
    *a.HL = c.prmt(prm::HL);
    c.end.p_calc = y[0];
    (c.thermal ? c.end.h_calc : c.end.t_calc) = y[1];
}

// 13. The closed-form equation of SINGL1. A property failure gives IERROR 4, a failure of the
// equation 20.
void closed_form(DriverCall& c) {
    const DriverArgs& a = c.a;
    ClosedFormSegment s;
    s.pin = *a.PIN;
    s.tin = *a.TIN;
    s.pout = *a.POUT;
    s.tout = *a.TOUT;
    s.mdot = *a.MDOT;
    s.diamh = c.xs.diamh;
    s.area = c.xs.area;
    s.relruf = *a.RELRUF;
    s.length = *a.LENGTH;
    s.theta = c.theta;
    s.effcy = *a.EFFCY;
    s.hl = *a.HL;
    s.hltotl = *a.HLTOTL;
    s.regime = static_cast<int64_t>(*a.REGIME);
    PIPIMP(s, c.props_ctx);
    *a.PIN = s.pin;
    *a.POUT = s.pout;
    *a.HL = s.hl;
    *a.HLTOTL = s.hltotl;
    *a.REGIME = static_cast<double>(s.regime);
    *a.DPFRIC = s.dpfric;
    *a.DPELEV = s.dpelev;
    *a.DPACC = s.dpacc;
    *a.VIN = s.vin;
    *a.VOUT = s.vout;
    if (s.ierr != 0) *a.IERROR = ERR_PROPERTIES;
    else if (s.failed != 0) *a.IERROR = ERR_CLOSED_FORM;
}

// 9-13. The method: a fitting, the integration, the constant-gradient estimate or a closed-form
// equation.
void run_method(DriverCall& c) {
    const DriverArgs& a = c.a;
    // Only mode 1 with any type above 0, and mode 2 with a bend, are fittings; a segment with
    // another combination is a plain pipe, integrated.
    const bool fitting = *a.KFITT > 0 && *a.KFITM == as_word(FittingsMode::Fittings);
    const bool equivalent_length = *a.KFITT == FITTING_BEND && *a.KFITM == as_word(FittingsMode::EquivalentLength);
    if (equivalent_length && !equivalent_length_of_fitting(c)) return;
    // Every integration gets its parameter vector, a fitting type without INTEGR included.
    const bool integrates = c.integrate || *a.KFITT > 0;
    if (integrates || c.singl1 == as_word(SegmentMethodKey::ConstantGradient)) fill_parameters(c);
    if (fitting) {
        fittings_calculation(c);
        return;
    }
    if (integrates) {
        integrate_segment(c);
        return;
    }
    // 12, 13. The constant-gradient estimate, or a closed-form equation.
    if (c.singl1 == as_word(SegmentMethodKey::ConstantGradient)) constant_gradient(c);
    else closed_form(c);
}

}  // namespace

void constant_gradient_estimate(const DriverArgs& a, Prmt& prmt, double* y, int neq, double& vin, double& vout,
                                double hin, double hout, double dptol, double& dpfric, double& dpelev,
                                double& dpacc) {
    GradientContexts g(a);
    PIPCDP(prmt, y, neq, g.ctx, vin, vout, hin, hout, dptol, dpfric, dpelev, dpacc);
}

void PIPFFT(const DriverArgs& a) {
    DriverCall c(a);
    enter_exit_banner(a, "**** ENTERING PIPFFT ****");
    clear_outputs(a);

    // 3-7. Checks of the request, the geometry and the method; after a failure no calculation.
    int64_t remembered = check_request(c);
    c.xs = cross_section(a, remembered);
    const bool method_failed = check_method(c);
    if (method_failed || remembered != ERR_NONE) {
        no_calculation(c, method_failed || remembered != ERR_LENGTH);
    } else {
        // 8. Preparation, then the method.
        geomxy(DMAXAB) = std::fabs(*a.DMAX);
        c.theta = pconst(PIVAL) * *a.DTHETA / 180.0;
        run_method(c);
    }
    enter_exit_banner(a, "**** LEAVING PIPFFT ****");
}

}  // namespace pip
