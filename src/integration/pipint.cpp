// PIPINT: the pipe equations on the host's ODE solver.
//
// The solver works by reverse communication: PIPINT calls it in a loop and, as each return
// asks, evaluates the gradient function at a trial point, takes note of an accepted step
// (totals through PIPOUT, choke detection, interrupt) or records an output point (a profile
// point, the end of a leg, the end of the pipe). The solver's independent variable always runs
// upwards from 0; for an upstream calculation the position along the pipe is LENGTH minus it,
// and the derivatives of the integrated variables change sign.
#include "integration/pipint.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

#include "common/format.h"
#include "common/messages.h"
#include "host/flash.h"
#include "host/kernel.h"
#include "host/ode.h"
#include "integration/gradient.h"
#include "integration/integration_state.h"
#include "integration/step_output.h"
#include "state/shared_state.h"
#include "state/units.h"

namespace pip {

namespace {

using units::M_PER_FT;
using units::PA_PER_PSI;

constexpr int kNtot = 3;                        // pressure, temperature or enthalpy, Mach number
constexpr int kMaxIterations = 100000;          // calls of the solver
constexpr double PA_PER_PSI_LIMIT = 6894.75732421875;  // the pressure limit's factor (single precision)
constexpr double ABSOLUTE_ZERO_F = -459.67f;    // lower limit of a temperature, degF
constexpr double MACH_LIMIT = 1.0;
constexpr double FAILED_PRESSURE = 0.01f;       // psia: a failure at or below it is a pressure failure
constexpr double CHOKE_RECORD_KIND = 12.0;

fmt::Field e13(double v) { return fmt::pe(v, 13, 6); }
fmt::Field i3(int64_t v) { return fmt::i(v, 3); }

// The state lines of the messages: pressure, then temperature or enthalpy.
void state_line(MessageLines& m, bool thermal, const double* y, bool with_mach) {
    if (thermal) {
        if (with_mach) m.line("PRES=", e13(y[0]), " PSIA  Q=", e13(y[1]), " BTU/LB  MACH #=", e13(y[2]));
        else m.line("PRES=", e13(y[0]), " PSIA  Q=", e13(y[1]), " BTU/LB");
    } else {
        if (with_mach) m.line("PRES=", e13(y[0]), " PSIA  TEMP=", e13(y[1]), " F  MACH #=", e13(y[2]));
        else m.line("PRES=", e13(y[0]), " PSIA  TEMP=", e13(y[1]), " F");
    }
}

// One integration on the host's ODE solver: the solver's variables and options, the legs
// between the piece boundaries of the profile, the output points, and the state of the
// reverse-communication loop. The steps are its member functions, in the order they run.
struct HostOdeRun {
    Prmt& prmt;
    SegmentContext& ctx;
    const HostOdeSettings& ode;
    const ChokeOutputs& choke;
    const double rmiss = host::real_missing();
    int64_t* const kdgrec = ctx.kdgrec();
    const int64_t level = kdgrec ? kdgrec[kdg::LEVEL - 1] : 0;
    const int64_t* const msg_level = kdgrec ? kdgrec : global_level();
    const bool upstream = fkeys1(IDIR) == -1;
    const bool thermal = fkeys3(THERML);
    const double length = prmt(prm::LENGTH);
    const bool profile = ctx.nprof > 0 && ctx.xprof != nullptr;
    const bool traced = level >= 6 || kdiag() >= 2;

    // Choke outputs; a null pointer writes to a sink.
    double sink[3];
    double* const choke_p = choke.pressure ? choke.pressure : &sink[0];
    double* const choke_t = choke.temperature ? choke.temperature : &sink[1];
    double* const choke_h = choke.enthalpy ? choke.enthalpy : &sink[2];

    // 3. The variables and the options of the solver.
    const int64_t ninteg = !thermal || !(prmt(prm::UPRIME) > host::rglob(host::RSMALL)) ? 1 : 2;
    const int64_t naux = kNtot - ninteg, ntot = kNtot;
    double y[kNtot];
    const double ymin[kNtot] = {host::rglob(host::PLOWER) / PA_PER_PSI_LIMIT, thermal ? -rmiss : ABSOLUTE_ZERO_F,
                                rmiss};
    // The Mach limit stops the integration where the flow chokes. Going on past the choke
    // (KCHOKE = 1), the limit stands until the choke has been met, so that the solver locates
    // it, and is then lifted.
    double ymax[kNtot] = {rmiss, rmiss, MACH_LIMIT};
    double yscal[kNtot];
    const double atolv[kNtot] = {rmiss, rmiss, rmiss}, rtolv[kNtot] = {rmiss, rmiss, rmiss};
    const int64_t kerrt[kNtot] = {1, 0, 1}, klimt[kNtot] = {1, 1, 1};
    // Output points are interpolated within the accepted steps (word 6 = 0) by the solver's
    // continuous extension rather than landed on, so that a profile costs an evaluation per
    // point and not a step.
    const int64_t ivopt[IVP_ODEIF_IVOPT_WORDS] = {2, ode.odeopt, 5, 10000, 3, 0, 4, 0, 1};
    double rvopt[IVP_ODEIF_RVOPT_WORDS] = {ode.odetol, ode.odefac, 0.1f, 1.0e-5, 1.0, 0.0,
                                           host::rglob(host::RSMALL), rmiss, rmiss, rmiss, rmiss};
    double work[6][IVP_ODEIF_WORK_WORDS];

    // 4. Legs: the solver coordinate s runs from 0 to LENGTH; a leg ends at the next piece
    // boundary of the profile (where the piece changes), or at the end of the pipe.
    const double xbeg = 0.0;
    double xend = 0.0;
    double hinit = std::fabs(prmt(prm::STEP));

    // 5. Output points, equally spaced along the whole pipe: NPOINTS - 2 inside, then the far
    // end (the known end is the first).
    const int64_t interior = std::max<int64_t>(ctx.profile.npoints, 2) - 2;
    const double spacing = ctx.profile.npoints > 2 ? length / static_cast<double>(ctx.profile.npoints - 1) : length;
    int64_t next_point = 1;
    const double eoltol = host::rglob(host::REOLTOL);
    double xout = 0.0;

    // The gradient function's state: IRES handed to the solver, the derivatives, and the start
    // of the present leg for the prescribed second variable.
    int64_t ires = 0;
    double dery[kNtot] = {0.0, 0.0, 0.0};
    double y2ref = 0.0;
    double xref = 0.0;
    const int64_t item0 = 0;
    // The gradient function takes the piece of a position on a boundary to be the piece that
    // ends there. That is the present leg's when the calculation runs downstream; upstream the
    // end of a leg is evaluated a few rounding units inside the leg, so that it is the present
    // leg's piece too.
    const double inside = 16.0 * std::numeric_limits<double>::epsilon() * length;

    // The loop. X is the position of the present point; X_SOLVER where the solver returned
    // (the end test moves X to the leg's end, the messages and the summary keep X_SOLVER).
    double x = 0.0, x_solver = 0.0;
    int64_t iret = 0, kflag = 0, kstop = 0, istop = 0;
    bool choke_noted = false;
    double s = xbeg;
    const int64_t kform = 0, kmode = 1, nevent = 0;
    const int64_t lunit = host::global(host::LUNDIAG);
    const int64_t kprint = lowered_level(host::global(host::MSGLEVEL), 1);
    int64_t iteration = 0;

    HostOdeRun(Prmt& p, const double* yio, SegmentContext& c, const HostOdeSettings& o, const ChokeOutputs& ch)
        : prmt(p), ctx(c), ode(o), choke(ch), y{yio[0], yio[1], 0.0},
          yscal{std::max(1.0, std::fabs(yio[0])), std::max(1.0, std::fabs(yio[1])), 1.0} {
        for (auto& w : work) w[0] = 0.0;  // a fresh integration
        xend = leg_end_after(xbeg);
        rvopt[5] = ode.stpmax < rmiss ? xend * ode.stpmax : xend;  // maximum step
        xout = output_for(xend);
        y2ref = y[1];
        xref = position(xbeg);
    }
    HostOdeRun(const HostOdeRun&) = delete;
    HostOdeRun& operator=(const HostOdeRun&) = delete;

    double position(double at) const { return upstream ? length - at : at; }

    double leg_end_after(double at) const {
        double end = length;
        if (!profile) return end;
        const double tol = host::rglob(host::REOLTOL) * length;
        for (int64_t i = 1; i < ctx.nprof; ++i) {
            const double xb = ctx.xprof[i - 1];
            if (!std::isfinite(xb)) continue;
            const double sb = upstream ? length - xb : xb;
            if (sb > at + tol && sb < end - tol) end = sb;
        }
        return end;
    }

    double output_for(double leg_end) const {
        if (next_point > interior) return leg_end;
        const double at = static_cast<double>(next_point) * spacing;
        return at >= leg_end * (1.0 - eoltol) ? leg_end : at;
    }

    void reset_choke_point() { *choke_p = *choke_t = *choke_h = rmiss; }

    // 1. An upstream calculation with a profile.
    void report_upstream_profile() const {
        if (!upstream || ctx.nprof <= 0) return;
        report("PIPINT", 0, 1, msg_level, [](MessageLines& m) {
            m.line("REVERSE DIRECTION PIPELINE WITH DQ/DL PROFILES");
            m.line("HAS NOT YET BEEN IMPLEMENTED!");
        });
    }

    // 2. Choke outputs start missing.
    void clear_choke_outputs() {
        reset_choke_point();
        if (choke.record) {
            for (int i = 0; i < kChokeRecordWords; ++i) choke.record[i].r = rmiss;
        }
    }

    // The gradient function. A failed evaluation (PIPFCT's status 3, 4 or 5, or a failed host
    // flash) is handed to the solver as IRES = 1, so that it tries a smaller step; the status
    // word itself is left as it was.
    void evaluate(double at, double* state) {
        if (upstream && profile && xend < length && at <= position(xend)) at = position(xend) + inside;
        const double before = prmt(prm::STATUS);
        prmt(prm::STATUS) = 0.0;
        PIPFCT(at, state, dery, kNtot, prmt, ctx, static_cast<int>(ninteg), y2ref, xref);
        const double st = prmt(prm::STATUS);
        prmt(prm::STATUS) = before;
        bool failed = st == ist::ZERO_PRESSURE || st == ist::PROPERTY_FAILURE || st == ist::GRADIENT_FAILURE;
        if (ctx.flash.flash_status && EQB_FLSTAT(&item0, ctx.flash.flash_status) == host::FLASH_FAILED) failed = true;
        ires = failed ? 1 : 0;
    }

    void output(double at, int64_t point_flag) {
        PIPOUT(at, y, dery, 0, kNtot, prmt, ctx, CALLER_HOST_ODE, point_flag, static_cast<int>(ninteg), at, length);
    }

    void report_failure(int number) {
        report("PIPINT", 2, number, msg_level, [&](MessageLines& m) {
            m.line("PIPELINE INTEGRATION FAILED AT ITERATION ", fmt::i(iteration, 5));
            m.line("IRET=", i3(iret), " KFLAG=", i3(kflag), " KSTOP=", i3(kstop), " ISTOP=", i3(istop));
            m.line("CURRENT LENGTH=", e13(x_solver), " FT  TOTAL LENGTH=", e13(xend), " FT");
            state_line(m, thermal, y, true);
            if (kflag == IVP_LIMIT_FAILURE) m.line("PRESSURE DROP IS TOO HIGH RESULTING IN NEGATIVE PRESSURE");
        });
    }

    // 6. The known end: its derivatives and Mach number, profile point 1, the totals begin.
    void start_at_known_end() {
        ctx.profile.count = 0;
        x = position(xbeg);
        evaluate(x, y);
        y[2] = dery[2];
        if (ninteg == 1) y[1] = dery[1];
        output(x, 0);
    }

    // Loop 1-3. Derivatives for the solver (values, not derivatives, of the auxiliary
    // variables), the solver, and the host's accounting of evaluation passes.
    void call_solver() {
        double dydx[kNtot];
        for (int k = 0; k < kNtot; ++k) dydx[k] = k < ninteg && upstream ? -dery[k] : dery[k];
        if (level >= 8) {
            trace(" ITERATION ", fmt::i(iteration, 5), " IRET=", i3(iret), " KFLAG=", i3(kflag), " KSTOP=",
                  i3(kstop), " ISTOP=", i3(istop));
            trace(" CURRENT LENGTH=", e13(x), " FT  TOTAL LENGTH=", e13(xend), " FT");
            if (thermal) trace(" PRES=", e13(y[0]), " PSIA  Q=", e13(y[1]), " BTU/LB  MACH #=", e13(y[2]));
            else trace(" PRES=", e13(y[0]), " PSIA  TEMP=", e13(y[1]), " F  MACH #=", e13(y[2]));
            trace(" DYDX(1)= ", e13(dydx[0]), " DYDX(2)= ", e13(dydx[1]), " DYDX(3)=", e13(dydx[2]));
            trace("");
        }
        const double xcrit = xend;
        IVP_ODEIF(&ninteg, &kform, &naux, &ntot, y, ymin, ymax, atolv, rtolv, yscal, dydx, &xbeg, &hinit, &xend,
                  &xout, &xcrit, &s, ivopt, rvopt, kerrt, klimt, &lunit, &kprint, &kmode, &kflag, &ires, &istop,
                  &kstop, &iret, &nevent, work[0], work[1], work[2], work[3], work[4], work[5]);
        x = x_solver = position(s);
        if (iret == IVP_RET_OUTPUT || iret == IVP_RET_STEP || kflag < 0) {
            KRN_PPEXT();
            KRN_PPENT();
        } else {
            KRN_PPITER();
        }
    }

    // Loop 4. End of the leg: the output point is its end, or a limit stopped the integration.
    // The position moves to the leg's end either way; the choke point is given up only when the
    // solver did not fail (a failure keeps it on record).
    bool end_of_leg() {
        if (!(iret == IVP_RET_OUTPUT && (std::fabs(xout - xend) / xend <= eoltol || kstop != 0))) return false;
        s = xend;
        x = position(s);
        if (kflag >= 0) reset_choke_point();
        return true;
    }

    // Loop 5. Failure of the solver: its code, or a pressure failure near zero pressure.
    void solver_failed() {
        prmt(prm::STATUS) = static_cast<double>(kflag);
        if (ctx.kreprt == 1) report_failure(2);
        if (y[0] <= FAILED_PRESSURE) prmt(prm::STATUS) = ist::LOW_PRESSURE;
        note_early_end();
    }

    // The integration ends short of the far end, at X_SOLVER, with the status in PRMT(5).
    void note_early_end() {
        HostOdeSummary& sum = integration_state().ode;
        sum.ended_early = true;
        sum.end_x = x_solver;
        sum.status = prmt(prm::STATUS);
    }

    // Loop 6. An output point or the end of a leg; true at the far end of the pipe.
    bool output_point(bool leg_done) {
        if (leg_done && xend < length) {
            // The next piece: the prescribed second variable starts again from here.
            const double old_end = xend;
            xref = x;
            if (ninteg == 1) y2ref = y[1];
            xend = leg_end_after(xend);
            hinit = std::fabs(prmt(prm::STEP));
            istop = kstop = 0;
            rvopt[5] = xend;
            // A profile point that falls on the boundary is recorded there.
            if (next_point <= interior && static_cast<double>(next_point) * spacing >= old_end * (1.0 - eoltol)) {
                evaluate(x, y);
                output(x, 0);
                ++next_point;
            }
            xout = output_for(xend);
            return false;
        }
        if (!leg_done) {
            // A profile point inside the leg, interpolated within the last accepted step.
            record_interpolated_point();
            ++next_point;
            xout = output_for(xend);
            return false;
        }
        // The far end of the pipe, and the status the integration ends with.
        double status = 0.0;
        if ((kstop == -1 || kstop == 1) && istop != 0) status = ist::LEFT_INTERVAL;
        if (kstop == -1 && istop == 1) {
            status = ist::LOW_PRESSURE;
            if (ctx.kreprt == 1) report_failure(4);
        } else if (kstop == 1 && istop == 3) {
            status = ist::CHOKED;
        }
        prmt(prm::STATUS) = status;
        if (kstop == 0) {
            evaluate(x, y);
            output(x, 0);
            return true;
        }
        // Stopped short of the far end: the state where the integration stopped ends it, but it
        // is no point of the equally spaced profile (a choke has a row of its own).
        evaluate(x_solver, y);
        output(x_solver, IVP_RET_STEP);
        note_early_end();
        return true;
    }

    // A profile point between accepted points, its state interpolated by the solver: evaluated
    // and recorded. The solver reports the step that holds the point after it, with the totals
    // to its end to be formed from the values at its end, which the point's evaluation replaced:
    // they are put back.
    void record_interpolated_point() {
        using namespace prm;
        constexpr int kWords[] = {HL, VMIX, DPEL, DPFRIC, TEMP, REGIME, DPACC};
        double kept_prmt[std::size(kWords)];
        for (size_t k = 0; k < std::size(kWords); ++k) kept_prmt[k] = prmt(kWords[k]);
        double kept_dery[kNtot];
        std::copy(std::begin(dery), std::end(dery), kept_dery);
        double kept_reynum[PIP_REYNUM_WORDS];
        for (int k = 1; k <= PIP_REYNUM_WORDS; ++k) kept_reynum[k - 1] = reynum(k);
        const GradientState kept_fct = integration_state().fct;
        const int64_t kept_ires = ires;

        evaluate(x, y);
        y[2] = dery[2];
        output(x, 0);

        for (size_t k = 0; k < std::size(kWords); ++k) prmt(kWords[k]) = kept_prmt[k];
        std::copy(std::begin(kept_dery), std::end(kept_dery), dery);
        for (int k = 1; k <= PIP_REYNUM_WORDS; ++k) reynum(k) = kept_reynum[k - 1];
        integration_state().fct = kept_fct;
        ires = kept_ires;
    }

    // Loop 7. An accepted step: choke, totals, interrupt; true when the host interrupts the run.
    bool accepted_step() {
        if (s <= xend) output(x, IVP_RET_STEP);
        if (prmt(prm::STATUS) != ist::INTERRUPTED) return false;
        if (kdgrec) kdgrec[kdg::STATUS - 1] = kdg::INTERRUPTED;
        prmt(prm::STATUS) = static_cast<double>(kdg::INTERRUPTED);
        note_early_end();
        return true;
    }

    // The solver stopped at the Mach limit: the flow chokes here (or chokes at the known end
    // already, when the integration stops before its first step).
    bool at_mach_limit() const {
        return iret == IVP_RET_OUTPUT && kflag >= 0 && kstop == 1 && istop == 3 && !choke_noted;
    }

    // The choke: the state where the Mach number reaches 1, evaluated there and kept with its
    // profile row for the application. Going on past it (KCHOKE = 1) the choke is reported once,
    // with the block status and, downstream, the host's choke point and record (the totals are
    // those to the choke: the solver has reported the step that ends there), and the Mach limit
    // is lifted so that the integration continues.
    void note_choke() {
        choke_noted = true;
        evaluate(x, y);
        y[2] = dery[2];
        HostOdeSummary& sum = integration_state().ode;
        sum.choked = true;
        sum.choked_at_known_end = s <= xbeg;
        sum.choke_x = x;
        sum.choke_mach = y[2];
        sum.choke_sonic = integration_state().fct.props(SONIC);
        std::fill(std::begin(sum.choke_row), std::end(sum.choke_row), rmiss);  // columns not written
        record_point_row(y, dery, prmt, ctx, static_cast<int>(ninteg), x, length, sum.choke_row);
        if (ode.kchoke != 1) return;
        ymax[2] = rmiss;
        kstop = istop = 0;
        if (!upstream) {
            *choke_p = y[0];
            if (thermal) *choke_h = y[1];
            else *choke_t = y[1];
            record_choke_point();
        }
        if (ctx.kreprt == 1) {
            report("PIPINT", 3, 3, msg_level, [&](MessageLines& m) {
                m.line("CHOKING CONDITION REACHED IN PIPELINE.");
                m.line("CURRENT LENGTH=", e13(x), " FT  TOTAL LENGTH=", e13(xend), " FT");
                state_line(m, thermal, y, false);
                m.line("MACH #=", e13(y[2]));
            });
        }
        if (kdgrec) kdg::note_status(kdgrec, kdg::CHOKED);
    }

    // The record of the choke point, SI, from the evaluation there and the totals to it.
    void record_choke_point() {
        using namespace prm;
        if (!choke.record) return;
        const Props& props = integration_state().fct.props;
        const double dens = props(DENNS);
        PIP_WORD* rec = choke.record;
        rec[0].r = CHOKE_RECORD_KIND;
        rec[1].r = prmt(VMIX) * M_PER_FT;
        rec[2].r = dens > 0.0 ? M_PER_FT * ctx.ceros / std::sqrt(dens) : 0.0;
        rec[3].r = reynum(REYOLD);
        rec[4].r = props(LAMDA);
        rec[5].r = 1.0 - props(LAMDA);
        rec[6].r = prmt(DPF) * PA_PER_PSI;
        rec[7].r = prmt(DPE) * PA_PER_PSI;
        rec[8].r = prmt(DPA) * PA_PER_PSI;
        rec[9].r = rec[6].r + rec[7].r + rec[8].r;
    }

    // Loop 8. A trial point: the derivatives there, at a pressure not below the lowest one.
    void trial_point() {
        if (iret == IVP_RET_STEP) return;
        y[0] = std::max(y[0], ymin[0]);
        if (iret != IVP_RET_OUTPUT) evaluate(x, y);
    }

    // One call of the solver and what its return asks for; true when the integration ends.
    bool advance() {
        call_solver();
        if (at_mach_limit()) {
            note_choke();
            if (ode.kchoke == 1) return false;  // on past the choke from here
        }
        const bool leg_done = end_of_leg();
        if (kflag < 0) {
            solver_failed();
            return true;
        }
        if (iret == IVP_RET_OUTPUT) {
            if (output_point(leg_done)) return true;
        } else if (iret == IVP_RET_STEP) {
            if (accepted_step()) return true;
        }
        trial_point();
        return false;
    }
};

}  // namespace

void PIPINT(Prmt& prmt, double* yio, int ndim, SegmentContext& ctx, const HostOdeSettings& ode,
            const ChokeOutputs& choke) {
    if (!yio || ndim < 2) {
        prmt(prm::STATUS) = static_cast<double>(IVP_BAD_INPUT);
        return;
    }
    integration_state().ode = HostOdeSummary{};
    integration_state().ode.length = prmt(prm::LENGTH);
    HostOdeRun run(prmt, yio, ctx, ode, choke);
    run.report_upstream_profile();
    run.clear_choke_outputs();
    if (run.traced) trace("  **** ENTERING PIPINT");
    KRN_PPENT();  // the evaluation pass that the loop closes and reopens at every point
    start_bridge(ctx);
    run.start_at_known_end();

    bool finished = false;
    for (run.iteration = 1; run.iteration <= kMaxIterations; ++run.iteration) {
        if (run.advance()) {
            finished = true;
            break;
        }
    }
    // The solver did not reach the end within the calls allowed: that is a failure too.
    if (!finished) {
        prmt(prm::STATUS) = static_cast<double>(IVP_TOO_MANY_STEPS);
        run.note_early_end();
    }

    if (run.traced) trace("  **** LEAVING  PIPINT");
    yio[0] = run.y[0];
    yio[1] = run.y[1];
    KRN_PPEXT();
}

}  // namespace pip
