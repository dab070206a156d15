// PIPFCT: the pipe equations
//     dP/dX = -(dP/dX elevation + dP/dX friction / efficiency + dP/dX acceleration)
//     dH/dX = -(sin(theta)/J - Q/MDOT + pi U' D (T - Tamb)/MDOT)        (thermal option)
// per unit mass and foot of pipe, J = 778.169262265965 ft lbf/BTU the mechanical equivalent of
// heat: the potential-energy change uphill and the heat lost to colder surroundings lower the
// enthalpy, the added heat Q (BTU/s per ft) raises it. Without the thermal option the
// temperature follows the straight line between TIN and TOUT.
#include "integration/gradient.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/format.h"
#include "common/messages.h"
#include "correlations/dispatcher.h"
#include "host/kernel.h"
#include "integration/integration_state.h"
#include "properties/fluid.h"
#include "state/shared_state.h"
#include "state/units.h"

namespace pip {

namespace {

using units::FTLBF_PER_BTU;

fmt::Field e11(double v) { return fmt::pe(v, 11, 4); }

void trace_state(const char* what, double x, const double* y, const double* dery) {
    trace("  **** ", what, " PIPFCT, X=", e11(x), " Y(1)=", e11(y[0]), " Y(2)=", e11(y[1]),
          " DERY(1)=", e11(dery[0]), " DERY(2)=", e11(dery[1]));
}

// The piece of the heat / temperature-gradient profile that holds X: the first piece ending at
// or beyond X, else the last one. Without per-piece flash options the scalar ones stand.
struct Piece {
    double value = 0.0;  // heat input (BTU/(s ft)) or temperature gradient (degF/ft)
    int64_t nphase = 0;
    int64_t kphase = 0;
    bool found = false;
};

Piece profile_piece(const SegmentContext& ctx, double x) {
    Piece piece{0.0, ctx.nphase, ctx.kphase, false};
    if (ctx.nprof < 1 || !ctx.xprof || !ctx.qprof) return piece;
    int64_t i = 1;
    while (i < ctx.nprof && !(ctx.xprof[i - 1] >= x)) ++i;
    piece.value = ctx.qprof[i - 1];
    if (ctx.nphprf) piece.nphase = ctx.nphprf[i - 1];
    if (ctx.kphprf) piece.kphase = ctx.kphprf[i - 1];
    piece.found = true;
    return piece;
}

}  // namespace

void start_bridge(SegmentContext& ctx) {
    if (!ctx.flow) return;
    HemState& hem = ctx.flow->hem;
    hem.direction = fkeys1(IDIR);
    hem.a = hem.b = hem.c = hem.d = hem.e = hem.n = 0.0;
    hem.t_fit = hem.h_fit = host::real_missing();  // the first evaluation makes a fit
    hem.p_sat = hem.v_liquid = hem.vfrac = 0.0;
    hem.mode = fkeys3(THERML) ? 0 : 2;  // constant enthalpy, or constant temperature
    hem.iexpn = host::int_missing();
    const int64_t* kdgrec = ctx.kdgrec();
    const int64_t level = kdgrec ? kdgrec[kdg::LEVEL - 1] : 0;
    hem.level2 = kdgrec ? kdgrec[kdg::LEVEL2 - 1] : 0;
    hem.level1 = std::min(level, std::max<int64_t>(3, lowered_level(level, 4)));
}

void PIPFCT(double x, const double* y, double* dery, int neq, Prmt& prmt, SegmentContext& ctx,
            int ninteg, double y2ref, double xref) {
    using namespace prm;
    GradientState& s = integration_state().fct;
    const bool thermal = fkeys3(THERML);
    if (kdiag() >= 2) trace_state("ENTERING", x, y, dery);

    const double diamh = prmt(DIAMH), length = prmt(LENGTH), diam2 = prmt(DIAM2);
    const double area = prmt(AREA), theta = prmt(THETA), mdot = prmt(MDOT), relruf = prmt(RELRUF);
    s.t = prmt(TEMP);

    // Heat input and flash options of the point.
    const Piece piece = profile_piece(ctx, x);
    const double piece_heat = piece.found && thermal ? piece.value : 0.0;
    const double piece_gradient = piece.found && !thermal ? piece.value : 0.0;
    const int64_t nphase = piece.nphase, kphase = piece.kphase;
    const double q = piece_heat + prmt(QHEAT);

    s.p = y[0];
    s.h = 0.0;
    auto evaluate = [&] {
        if (!(s.p > 0.0)) {  // also a pressure that is not a number
            prmt(STATUS) = ist::ZERO_PRESSURE;
            return;
        }

        // Property task and the second variable.
        std::string_view task;
        if (ninteg == 1) {
            if (!thermal) {
                const double g = piece.found ? piece_gradient : (prmt(TOUT) - prmt(TIN)) / length;
                s.t = y2ref + g * (x - xref);
                dery[1] = s.t;
                task = TASK_PT;
            } else {
                s.h = y2ref + (x - xref) * -(std::sin(theta) / FTLBF_PER_BTU - q / mdot);
                dery[1] = s.h;
                task = TASK_PH;
            }
        } else if (!thermal) {
            s.t = y[1];
            task = TASK_PT;
        } else {
            s.h = y[1];
            task = TASK_PH;
        }

        // The black-oil property model cannot find a temperature for a negative enthalpy.
        bool failed = false;
        if (y[1] <= 0.0 && fkeys2(IMODEL) == 3 && thermal) {
            if (kdiag() >= 0) {
                trace("HEAT BALANCE CALCULATION YIELDED NEGATIVE ENTHALPY.");
                trace("     BLACK OIL FLUID PROPERTIES MODEL CANNOT FIND CORRESPONDING TEMPERATURE "
                      "FOR HTOTAL = ",
                      e11(y[1]), " BTU/LBM.");
            }
            failed = true;
        }

        s.ierr = 0;
        PIPFLU(s.p, s.t, s.h, s.props, task, s.ierr, ctx.flash);
        // A mixture density that is not positive leaves no velocity: a failed evaluation too.
        if (failed || s.ierr != 0 || !(s.props(DENNS) > 0.0)) {
            prmt(STATUS) = ist::PROPERTY_FAILURE;
            prmt(ERRCODE) = static_cast<double>(s.ierr);
            return;
        }

        s.vmix = mdot / (area * s.props(DENNS));
        if (neq >= 3) dery[2] = s.vmix / s.props(SONIC);
        if (kdiag() >= 4) {
            trace("  **** IN PIPFCT, MDOT=", e11(mdot), ", AREA=", e11(area), ", DENNS=",
                  e11(s.props(DENNS)), ", VMIX=", e11(s.vmix));
        }

        if (!ctx.flow) {  // no correlation context: nothing to evaluate the gradient with
            s.ierr = 1;
        } else {
            const FlowPoint point{.distance = x, .second_length = length, .nphase = nphase,
                                  .kphase = kphase};
            PIPFLW(s.p, s.t, s.props, mdot, s.vmix, area, diamh, diam2, relruf, theta, s.dpel,
                   s.dpfric, s.dpacc, s.hl, s.regime, s.ierr, *ctx.flow, point);
        }
        if (s.ierr != 0 && s.ierr != GRADIENT_WARNING) {
            prmt(STATUS) = ist::GRADIENT_FAILURE;
            prmt(ERRCODE) = static_cast<double>(s.ierr);
            return;
        }
        if (s.ierr == GRADIENT_WARNING) prmt(ERRCODE) = static_cast<double>(GRADIENT_WARNING);

        s.dpfric /= prmt(EFFCY);
        dery[0] = -(s.dpel + s.dpfric + s.dpacc);

        if (ninteg == 1) {
            if (thermal) prmt(TEMP) = s.t;
        } else if (!thermal) {
            dery[1] = (prmt(TOUT) - prmt(TIN)) / length;
        } else {
            // Energy balance; the heat leaves through the outer wall, pi x OD for an annulus.
            const double ts = prmt(TAMBIN) + (prmt(TAMBOT) - prmt(TAMBIN)) / length * x;
            const double d_ht = fkeys3(ANNULS) ? (prmt(DIAMH) + prmt(DIAM2)) / 2.0 : prmt(DIAMH);
            dery[1] = -(std::sin(theta) / FTLBF_PER_BTU - q / mdot +
                        pconst(PIVAL) * prmt(UPRIME) * d_ht * (s.t - ts) / mdot);
            prmt(TEMP) = s.t;
            if (kdiag() >= 2) trace("  **** IN PIPFCT, TS=", e11(ts), ", TEMP=", e11(s.t));
        }
        prmt(HL) = s.hl;
        prmt(VMIX) = s.vmix;
        prmt(DPEL) = s.dpel;
        prmt(DPFRIC) = s.dpfric;
        prmt(REGIME) = s.regime;
        prmt(DPACC) = s.dpacc;
    };
    evaluate();

    if (kdiag() >= 2) trace_state("LEAVING ", x, y, dery);
    if (kdiag() >= 3) {
        constexpr std::string_view indent = "                                      ";
        static_assert(indent.size() == 38);
        trace(indent, "PRMT(5)=", e11(prmt(STATUS)), " PRMT(37)=", e11(prmt(ERRCODE)));
    }
}

}  // namespace pip
