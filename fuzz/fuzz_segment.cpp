// Fuzzing of whole segments on the reference host: the fluid, the known stream, the geometry,
// the thermal specification, the method keys and the options come from the input, sometimes
// with a fault plan of the host armed. Most inputs go through the segment entry PIP_PIPCAL; the
// others call, on the same stream and with arguments of their own, the routines behind the
// entry's methods: the closed-form equations (PIPIMP, PIPSMT, PIPGEQ), the constant-gradient
// estimate (PIPCDP) and the fittings calculation (PIPFIT). Every argument points at a block as
// long as its documented use needs, so that any report is the engine's. A crash, a hang or a
// sanitizer report is a failure; the results themselves are not judged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "host/kernel.h"
#include "pipeseg/pipeseg.h"
#include "refhost/app/app.h"
#include "refhost/app/segment.h"
#include "refhost/kernel/faults.h"
#include "integration/prmt.h"
#include "properties/fluid.h"
#include "state/shared_state.h"

namespace {

using pip::fuzzing::Bytes;
namespace app = refhost::app;

// Fluids of the runs: a dry gas, a gas condensate, water, and nitrogen.
struct FluidKind {
    std::initializer_list<std::string_view> names;
    std::initializer_list<double> fractions;
};
const FluidKind kFluids[] = {
    {{"methane", "ethane", "propane", "nitrogen", "carbon-dioxide"}, {0.90, 0.05, 0.02, 0.02, 0.01}},
    {{"methane", "ethane", "propane", "n-butane", "n-hexane", "n-decane"}, {0.72, 0.09, 0.07, 0.05, 0.04, 0.03}},
    {{"water"}, {1.0}},
    {{"nitrogen"}, {1.0}},
};
constexpr int kKinds = sizeof kFluids / sizeof kFluids[0];

std::vector<app::Fluid>& fluids() {
    static std::vector<app::Fluid> f = [] {
        std::vector<app::Fluid> v;
        for (const FluidKind& k : kFluids) v.push_back(*app::Fluid::define(k.names, k.fractions));
        return v;
    }();
    return f;
}

// Blocks of words for the pass-through arguments, and reals for the arrays.
constexpr size_t kBlock = 256;
constexpr int64_t kMaxPoints = 64;     // profile points
constexpr int64_t kMaxPieces = 16;     // heat-input profile pieces
constexpr int64_t kMaxTable = 20;      // table temperatures and pressures (more than a table holds)

// An array of exactly COUNT reals (one for a count below 1, so that no argument is null): a read
// or a write beyond what the count allows is reported.
std::vector<double> exactly(int64_t count) { return std::vector<double>(static_cast<size_t>(count > 1 ? count : 1), 0.0); }

void run(Bytes& in) {
    app::reset_process();
    app::Fluid& fluid = fluids()[in.take<uint8_t>() % kKinds];
    if (!fluid.install()) return;
    const int nc = fluid.size();
    const double rmiss = KRN_RGLOB[pip::host::RMISS - 1];
    const int64_t imiss = KRN_GLOBAL[pip::host::IMISS - 1];

    // The known stream: flashed at a state from the input, or words straight from it.
    std::vector<double> svin(static_cast<size_t>(nc) + 11 + kBlock, 0.0);
    if (in.take<uint8_t>() % 4 != 0) {
        app::FlashSettings fs;
        fs.nphase = static_cast<int>(in.take<uint8_t>() % 3) + 1;
        fs.kphase = fs.nphase == 1 ? 1 + in.take<uint8_t>() % 2 : 1;
        auto s = app::Stream::at_tp(fluid, in.real(0.01, 500.0), app::FlowBasis::Mass, in.real(200.0, 900.0),
                                    in.real(1e4, 3e7), fs);
        if (!s) return;
        std::copy(s->vector().begin(), s->vector().end(), svin.begin());
    } else {
        for (int k = 0; k < nc + 11; ++k) svin[static_cast<size_t>(k)] = in.real(0.0, 1e3);
    }
    std::vector<double> svout = svin;
    int64_t nsvec = in.take<uint8_t>() % 8 == 0 ? in.count(-2, nc + 11) : nc + 11;

    // A fault plan of the host, now and then.
    if (in.take<uint8_t>() % 4 == 0) {
        refhost::faults::Plan p;
        p.seed = in.take<uint64_t>();
        const int s = in.take<uint8_t>() % refhost::faults::kServices;
        p.rules[static_cast<size_t>(s)].at = in.integer(1, 400);
        p.rules[static_cast<size_t>(s)].rate = in.fraction() * 0.05;
        refhost::faults::arm(p);
    }

    std::vector<PIP_WORD> pass(24 * kBlock, PIP_WORD{.i = 0});
    auto pw = [&](int k) { return pass.data() + static_cast<size_t>(k) * kBlock; };
    std::vector<double> arrays(16 * kBlock, 0.0);
    auto ar = [&](int k) { return arrays.data() + static_cast<size_t>(k) * kBlock; };

    int64_t hctx = 0;
    int64_t kdgrec[16] = {};
    kdgrec[0] = in.integer(0, 12);
    kdgrec[4] = -9999;
    int64_t kopset[6] = {1, 0, 0, 0, 2, 0};
    double diam = in.real(0.01, 2.0), diamo = in.take<uint8_t>() % 4 == 0 ? in.real(0.0, 1.5) : 0.0;
    double rough = in.take<uint8_t>() % 2 ? rmiss : in.real(1e-7, 1e-2);
    double plen = in.real(1.0, 1e5), angle = in.real(-1.6, 1.6), angreg = angle;
    int64_t ktherm = in.integer(0, 1);
    double tambi = in.real(250.0, 350.0), tambo = in.real(250.0, 350.0), uhtc = in.real(0.0, 50.0);
    double tcalc = in.real(200.0, 900.0), qadd = in.real(-1e3, 1e3);
    int64_t nphase = in.integer(1, 3), kphase = in.integer(1, 2), maxit = in.integer(1, 200);
    double fltol = in.real(1e-12, 1e-4);
    int64_t idir = in.take<uint8_t>() % 8 == 0 ? in.integer(-2, 2) : (in.take<uint8_t>() % 2 ? 1 : -1);
    int64_t desc1 = 0, desc2 = 0, desc3 = 0;
    int64_t kinteg = in.integer(0, 1), odeopt = in.take<uint8_t>() % 2 ? imiss : in.integer(0, 3);
    // Tolerances and first steps that are legal but make integrations of a million steps are
    // left to the bounded-work tests: the fuzzer takes the cheap end of them.
    double odetol = in.take<uint8_t>() % 2 ? rmiss : in.real(1e-7, 1e-2);
    if (odetol > 0.0 && odetol < 1e-7) odetol = 1e-7;
    double odefac = in.take<uint8_t>() % 2 ? rmiss : in.real(1e-3, 1.0);
    int64_t hldkey = in.take<uint8_t>() % 3 == 0 ? imiss : in.integer(-1, 18);
    int64_t dpmkey = in.take<uint8_t>() % 3 == 0 ? imiss : in.integer(-1, 14);
    int64_t ierr = 0, ktable = in.integer(0, 2), ktbws = 0;
    int64_t ntp = in.count(0, kMaxTable), ntt = in.count(0, kMaxTable);
    std::vector<double> tbtemp = exactly(ntt), tbpres = exactly(ntp);
    for (double& t : tbtemp) t = in.real(200.0, 600.0);
    for (double& p : tbpres) p = in.real(1e4, 1e7);
    int64_t kreprt = in.integer(0, 1);
    int64_t nprof = in.take<uint8_t>() % 4 == 0 ? in.count(-1, kMaxPieces) : 0;
    std::vector<double> qprof = exactly(nprof), xprof = exactly(nprof);
    for (size_t k = 0; k < qprof.size(); ++k)
        qprof[k] = in.real(-100.0, 100.0), xprof[k] = plen * static_cast<double>(k + 1) / static_cast<double>(qprof.size());
    int64_t kchoke = in.integer(0, 1), ksonic = in.integer(0, 2);
    double dxini = in.take<uint8_t>() % 2 ? rmiss : in.real(1e-3, 1.0);
    if (dxini >= 1e-5 && dxini < 1e-3) dxini = 1e-3;
    double stpmax = in.take<uint8_t>() % 2 ? rmiss : in.real(1e-3, 1.0);
    int64_t npoints = in.count(-1, kMaxPoints);
    std::vector<std::vector<double>> profile(17, exactly(npoints));
    auto prof = [&](int k) { return profile[static_cast<size_t>(k)].data(); };
    double ceros = in.take<uint8_t>() % 2 ? rmiss : in.real(10.0, 300.0);
    int64_t lreslt = in.take<uint8_t>() % 8 == 0 ? 0 : -1;
    double effcy = in.take<uint8_t>() % 2 ? rmiss : in.real(0.1, 1.5);
    int64_t kmeth = in.take<uint8_t>() % 4 == 0 ? in.integer(-2, 8) : 0;
    double dptol = in.real(1e-4, 0.5);
    int64_t kstore = in.integer(0, 1);
    double result[16] = {};
    int64_t istat = 0, kwsin = imiss, kwsout = imiss;
    double dpelev = 0.0, pode = rmiss, tode = rmiss, hode = rmiss;
    double bbopts[10] = {-9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, -9999.0, 1.0};
    std::vector<double> srp1(kBlock, 0.0), srp2(kBlock, 0.0);
    PIP_WORD* choke_record = pw(20);
    for (int k = 0; k < 10; ++k) choke_record[k].r = rmiss;

    const uint8_t mode = in.take<uint8_t>() % 16;
    // The property model of the routines called alone: rigorous, as the segment entry sets it,
    // or now and then whatever the last segment left.
    if (mode >= 1 && mode <= 4 && in.take<uint8_t>() % 8 != 0) pip::fkeys2(pip::IMODEL) = pip::MODEL_RIGOROUS;
    if (mode == 1 || mode == 2) {
        // A closed-form equation (SINGL1 1-7, or a key beyond them) or the Smith or the gas-line
        // equation alone on the same stream, in the driver's field units.
        double pin = in.real(1.0, 5000.0), tin = in.real(-300.0, 1500.0), pout = in.real(1.0, 5000.0),
               tout = in.real(-300.0, 1500.0), mdot = in.real(0.01, 500.0), d = in.real(0.05, 5.0),
               area = in.take<uint8_t>() % 4 == 0 ? in.real(0.0, 20.0) : 0.7853981633974483 * d * d,
               relruf = in.real(1e-6, 0.05), length = in.real(1.0, 3e5), theta = in.real(-1.6, 1.6),
               effcy = in.real(0.1, 150.0), hl = 0.0, hltotl = 0.0, dpfric = 0.0, dpel = 0.0, dpacc = 0.0,
               vin = 0.0, vout = 0.0, zero = 0.0, props[18] = {};
        int64_t regime = 0, jerr = 0, ifail = 0, kctl = 1;
        pip::fkeys1(pip::SINGL1) = in.take<uint8_t>() % 4 == 0 ? in.integer(-2, 9) : in.integer(1, 7);
        pip::fkeys1(pip::IDIR) = in.take<uint8_t>() % 8 == 0 ? in.integer(-2, 2) : (in.take<uint8_t>() % 2 ? 1 : -1);
        switch (in.take<uint8_t>() % 3) {
        case 0:
            PIPX_PIPIMP(&pin, &tin, &zero, &pout, &tout, &zero, &zero, &zero, &mdot, &d, &d, &area, &relruf, &length,
                        &theta, &effcy, &hl, &hltotl, &regime, &dpfric, &dpel, &dpacc, &vin, &vout, &jerr, &ifail,
                        svout.data(), &desc1, &desc2, &desc3, kopset, &nphase, &kphase, &maxit, &fltol, &kctl,
                        kdgrec, &hctx, &ksonic);
            break;
        case 1:
            PIPX_PIPSMT(&length, &theta, &d, &area, &pin, &tin, &pout, &tout, &relruf, &mdot, &hl, &hltotl, &regime,
                        &jerr, &ifail, svout.data(), &desc1, &desc2, &desc3, kopset, &nphase, &kphase, &maxit,
                        &fltol, &kctl, kdgrec, &hctx, &ksonic);
            break;
        case 2:
            PIPX_PIPGEQ(&length, &theta, &d, &effcy, &pin, &tin, &pout, &tout, &relruf, &mdot, props, &dpel, &dpfric,
                        &jerr, &ifail, svout.data(), &desc1, &desc2, &desc3, kopset, &nphase, &kphase, &maxit,
                        &fltol, &kctl, kdgrec, &hctx, &ksonic);
            break;
        }
        refhost::faults::disarm();
        return;
    }
    if (mode == 3) {
        // The constant-gradient estimate on the same stream: the parameter vector filled as the
        // driver fills it (geometry, flow and temperatures from the input, the rest zero), the
        // correlation context from the blocks above, and the heat-input profile.
        using namespace pip::prm;
        pip::fkeys1(pip::IDIR) = in.take<uint8_t>() % 2 ? 1 : -1;
        double prmt[40] = {}, y[2] = {in.real(1.0, 5000.0), in.real(-300.0, 1500.0)};
        const double length = in.real(1.0, 3e5), d = in.real(0.05, 5.0);
        prmt[LENGTH - 1] = length;
        prmt[XSTART - 1] = pip::fkeys1(pip::IDIR) == 1 ? 0.0 : length;
        prmt[XEND - 1] = length - prmt[XSTART - 1];
        prmt[DIAMH - 1] = prmt[DIAM2 - 1] = d;
        prmt[AREA - 1] = 0.7853981633974483 * d * d;
        prmt[THETA - 1] = in.real(-1.6, 1.6);
        prmt[UPRIME - 1] = in.real(0.0, 0.02);
        prmt[MDOT - 1] = in.real(0.01, 500.0);
        prmt[RELRUF - 1] = in.real(1e-6, 0.05);
        prmt[TOUT - 1] = in.real(-300.0, 1500.0);
        prmt[TIN - 1] = in.real(-300.0, 1500.0);
        prmt[TAMBOT - 1] = in.real(0.0, 120.0);
        prmt[TAMBIN - 1] = in.real(0.0, 120.0);
        prmt[QHEAT - 1] = in.real(-1.0, 1.0);
        prmt[EFFCY - 1] = in.real(0.1, 1.5);
        const int64_t nprmt = in.take<uint8_t>() % 8 == 0 ? in.count(0, 40) : 40, neq = 2;
        const double hin = in.real(-500.0, 1500.0), hout = in.real(-500.0, 1500.0), tol = in.real(0.0, 1.0);
        double vin = 0.0, vout = 0.0, dpfric = 0.0, dpel = 0.0, dpacc = 0.0;
        int64_t kctl = 1;
        PIPX_PIPCDP(prmt, &nprmt, y, &neq, svout.data(), &desc1, &desc2, &desc3, kopset, &nphase,
                    &kphase, &maxit, &fltol, &kctl, kdgrec, &hctx, pw(5), pw(6), pw(7), pw(8), pw(9), pw(10), pw(11),
                    pw(12), pw(13), pw(14), pw(15), &kreprt, qprof.data(), xprof.data(), &nprof, pw(16), pw(17), pw(18), pw(19),
                    pw(21), pw(22), pw(23), pw(23) + 16, pw(23) + 32, pw(23) + 48, &ksonic, &vin, &vout, &hin,
                    &hout, &tol, &dpfric, &dpel, &dpacc, pw(23) + 64, pw(23) + 80, pw(23) + 96);
        refhost::faults::disarm();
        return;
    }
    if (mode == 4) {
        // The fittings calculation of one fitting on the same stream, in the driver's units.
        double pin = in.real(1.0, 5000.0), tin = in.real(-300.0, 1500.0), hin = 0.0, tambin = 60.0,
               pout = 0.0, tout = tin, hout = 0.0, tambot = 60.0, mdot = in.real(0.01, 500.0),
               id = in.real(0.05, 5.0), relruf = in.real(1e-6, 0.05), hl = 0.0, hltotl = 0.0, regime = 0.0,
               dpfric = 0.0, dpelev = 0.0, dpacc = 0.0, vin = 0.0, vout = 0.0;
        int64_t jstat = 0, jstat2 = 0, kctl = 1, itype = in.integer(0, 10);
        // The fitting's data exactly as long as the routine may read (integers 1-19, reals 1-26).
        int64_t fiti[19];
        double fitr[26];
        for (int64_t& w : fiti) w = in.integer(-2, 20);
        for (double& w : fitr) w = in.real(1e-3, 10.0);
        PIPX_PIPFIT(&pin, &tin, &hin, &tambin, &pout, &tout, &hout, &tambot, &mdot, &id, &relruf, &hl, &hltotl,
                    &regime, &dpfric, &dpelev, &dpacc, &vin, &vout, &jstat, &jstat2, svout.data(), &desc1, &desc2,
                    &desc3, kopset, &nphase, &kphase, &maxit, &fltol, &kctl, kdgrec, &hctx, fiti, nullptr, fitr,
                    nullptr, &itype, &ksonic);
        refhost::faults::disarm();
        return;
    }
    PIP_PIPCAL(&hctx, kdgrec, pw(0), pw(1), pw(2), kopset, svin.data(), svout.data(), &diam, &diamo, &rough, &plen,
               &angle, &ktherm, &tambi, &tambo, &uhtc, &tcalc, &nphase, &kphase, &maxit, &fltol, &idir, &desc1,
               &desc2, &desc3, &kinteg, &odeopt, &odetol, &odefac, &hldkey, &dpmkey, &nsvec, &ierr, &ktable,
               &ktbws, &ntp, &ntt, tbtemp.data(), tbpres.data(), &kreprt, qprof.data(), xprof.data(), &nprof, &kchoke, pw(3), pw(4), &ksonic,
               &dxini, &stpmax, &npoints, prof(0), prof(1), prof(2), prof(3), prof(4), prof(5), prof(6),
               prof(7), prof(8), prof(9), prof(10), prof(11), prof(12), prof(13), prof(14), prof(15), prof(16),
               &ceros, &lreslt, &effcy, &kmeth, &dptol, &qadd, &kstore, result, pw(5), pw(6), pw(7), pw(8),
               pw(9), pw(10), pw(11), pw(12), pw(13), pw(14), pw(15), pw(16), pw(17), pw(18), pw(19), pw(21),
               &istat, &kwsin, ar(4), ar(5), &kwsout, ar(6), ar(7), &dpelev, srp1.data(), srp2.data(), &angreg,
               pw(22), pw(23), pw(22) + 8, &pode, &tode, &hode, choke_record, bbopts);
    refhost::faults::disarm();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pip::fuzzing::quiet_engine();
    Bytes in(data, size);
    run(in);
    return 0;
}
