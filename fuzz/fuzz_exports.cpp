// Fuzzing of the exported routines one by one: arbitrary bytes become arguments (NaN,
// infinities, huge and negative values, counts of 0 and below). A crash, a hang or a sanitizer
// report is a failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "properties/property_state.h"
#include "pipeseg/pipeseg.h"
#include "state/shared_state.h"

namespace {

using pip::fuzzing::Bytes;

// Array lengths handed to a routine are those of real arrays: a count argument may be anything,
// the array behind it is as long as the count says whenever the count is positive and small.
constexpr int64_t kMaxArray = 64;

int64_t array_length(int64_t count) { return count > 0 && count <= kMaxArray ? count : 0; }

// A pool of reals and integers the scalar arguments point into: either raw bytes or one of the
// values that break formulas (zero, negatives, NaN, infinities, the host's markers, huge and
// tiny numbers).
struct Pool {
    double d[24];
    int64_t i[8];
    void fill(Bytes& in) {
        for (double& x : d) {
            const uint8_t sel = in.take<uint8_t>();
            x = sel < 128 ? Bytes::special(sel) : in.take<double>();
        }
        for (int64_t& n : i) n = static_cast<int64_t>(in.take<int8_t>());
    }
};

void fuzz_correlation(Bytes& in) {
    Pool p;
    p.fill(in);
    double* d = p.d;
    int64_t* i = p.i;
    double o[8] = {};
    int64_t e = 0, e2 = 0, e3 = 0;
    switch (in.take<uint8_t>() % 25) {
    case 0: PIP_PIPBBH(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &o[0], &o[1], &e); break;
    case 1: o[0] = d[7]; PIP_PIPBBF(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &o[0], &d[6], &e); break;
    case 2: PIP_PIPFLN(&d[0], &o[0]); break;
    case 3: PIP_PIPEAT(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &o[0]); break;
    case 4: PIP_PIPHOO(&d[0], &d[1], &o[0], &e); break;
    case 5: PIP_PIPHMR(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &o[0], &e); break;
    case 6: PIP_PIPDUL(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &o[0], &e); break;
    case 7: PIP_PIPLMR(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &o[0], &o[1]); break;
    case 8:
        PIP_PIPHBR(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &o[0],
                   &o[1], &o[2], &o[3], &e);
        break;
    case 9:
        PIP_PIPORK(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &o[0],
                   &o[1], &o[2], &o[3], &o[4], &e);
        break;
    case 10: PIP_PIPAWR(&d[0], &d[1], &d[2], &o[0]); break;
    case 11: PIP_PIPSLK(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &o[0], &o[1], &e); break;
    case 12: PIP_ERGUN(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &o[0]); break;
    case 13: PIP_PIPHTH(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &o[0], &o[1], &e); break;
    case 14:
        PIP_PIPHTF(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11], &o[0],
                   &o[1]);
        break;
    case 15: PIPX_PIPREG(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &e, &e2, &e3); break;
    case 16:
        (void)PIPX_PIPACC(&i[0], &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10],
                          &d[11]);
        break;
    case 17: {
        // Interpolation in a table of up to kMaxArray points: the order may be anything, the
        // count of either sign up to the length of the table (the routine reads |N| points).
        double xs[kMaxArray], ys[kMaxArray];
        for (int k = 0; k < kMaxArray; ++k) {
            xs[k] = k < 12 ? d[k] : static_cast<double>(k);
            ys[k] = k < 12 ? d[12 + k] : 0.0;
        }
        int64_t n = i[0], k = i[1];
        if (n > kMaxArray) n = kMaxArray;
        if (n < -kMaxArray) n = -kMaxArray;
        (void)PIPX_PIPLAG(xs, ys, &d[20], &k, &n);
        break;
    }
    case 18: {
        // A fitting of any type with data arrays of exactly the words the routine may read
        // (integers 1-19, reals 1-26), so that a read beyond them is reported.
        int64_t fiti[19];
        double fitr[26];
        for (int64_t& w : fiti) w = in.take<int8_t>();
        for (int k = 0; k < 26; ++k) fitr[k] = k < 24 ? d[k] : in.take<double>();
        double props[18];
        for (int k = 0; k < 18; ++k) props[k] = d[(k + 5) % 24];
        double relruf = d[0], kf = 0.0, re = 0.0;
        PIPX_PIPFKF(&i[0], props, &d[1], &d[2], &d[3], fiti, nullptr, fitr, nullptr, &relruf, &kf, &re);
        break;
    }
    case 19: {
        // A relief-line pipe with no stream: the 15 fittings words and 20 geometry words, and no
        // more, may be read; terms that need a friction factor find none.
        int64_t fittings[15];
        double geometry[20];
        for (int64_t& w : fittings) w = in.take<int8_t>();
        for (int k = 0; k < 20; ++k) geometry[k] = d[k];
        int64_t zero = 0, nphase = 2, kphase = 1, maxit = 10, kcount = i[1], istat = 0, kwctl[2] = {1, 1};
        double fltol = 1e-8, le = 0.0;
        PIP_PIPLEQ(&zero, &zero, nullptr, nullptr, nullptr, &nphase, &kphase, &maxit, &fltol, &zero, &zero, &zero,
                   fittings, &kcount, geometry, nullptr, &d[20], &d[21], &zero, &zero, nullptr, &zero, nullptr, &zero,
                   kwctl, &istat, &zero, &le);
        break;
    }
    case 20: {
        // Bilinear table interpolation: the grid and the table exactly as long as the counts say
        // (none for a count below 1), so that a read beyond them is reported.
        int64_t nx = i[0], ny = i[1], nxny = i[2], mode = i[3];
        if (nx > kMaxArray) nx = kMaxArray;
        if (ny > kMaxArray) ny = kMaxArray;
        std::vector<double> xs(static_cast<size_t>(array_length(nx))), ys(static_cast<size_t>(array_length(ny)));
        std::vector<double> v(xs.size() * ys.size());
        for (size_t k = 0; k < xs.size(); ++k) xs[k] = k < 8 ? d[k] : static_cast<double>(k);
        for (size_t k = 0; k < ys.size(); ++k) ys[k] = k < 8 ? d[8 + k] : static_cast<double>(k);
        for (size_t k = 0; k < v.size(); ++k) v[k] = d[k % 24];
        double r = 0.0;
        PIPX_PIPTIN(xs.data(), ys.data(), v.data(), &d[16], &d[17], &r, &nx, &ny, &nxny, &mode);
        break;
    }
    case 21: {
        // The bracketed secant search of the Slack method on a cubic, as many passes as a caller
        // would allow.
        double xlow = d[0], xhigh = d[1], xprev = d[2], fprev = d[3], x = d[4];
        auto f = [&](double t) { return d[5] * t * t * t + d[6] * t + d[7]; };
        const double slow = f(xlow), shigh = f(xhigh);
        for (int pass = 0; pass < 40; ++pass) {
            const double fx = f(x);
            PIPX_PIPFND(&xlow, &slow, &xhigh, &shigh, &xprev, &fprev, &x, &fx);
        }
        break;
    }
    case 22: {
        // The root finder of the temperature search and the closed-form methods, pass by pass
        // from its documented start, on a cubic.
        double delx = d[0], x = d[1], fa = 0.0, fb = 0.0, xa = 0.0, xb = 0.0, gamma = 1.0;
        int64_t kb = 0, memory = 0, ipass = 0;
        const int64_t iopt = i[0] & 3;
        auto f = [&](double t) { return d[2] * t * t * t + d[3] * t + d[4]; };
        for (int pass = 0; pass < 40; ++pass) {
            const double fx = f(x);
            PIPX_PIPSRC(&delx, &x, &fx, &fa, &fb, &xa, &xb, &gamma, &kb, &memory, &ipass, &iopt);
        }
        break;
    }
    case 23: {
        // Two-phase multiplier of a fitting: PROPS and the fitting's 26 real data words from the
        // input.
        double props[18], fitr[26];
        for (int k = 0; k < 18; ++k) props[k] = d[k];
        for (int k = 0; k < 26; ++k) fitr[k] = d[(k + 5) % 24];
        double p = 0.0;
        PIPX_PIPPHI(&i[0], props, &d[18], &d[19], &d[20], nullptr, nullptr, fitr, nullptr, &d[21], &p);
        break;
    }
    case 24: (void)PIPX_PIPAGT(&d[0], &d[1], &e); break;
    }
}

// The property tables from nothing: a grid of up to 20 pressures and temperatures (the loader
// takes at most 15 and 10), some of the 17 tables with values VAL(15, NT) exactly as long as
// the count says, the single-component switch, and the host's phase envelope (its 403 words
// from the input, the segment count anything); then the lookups PIPMTX, PIPBND, PIPSAT and
// PIPSCM at points from the input.
void fuzz_tables(Bytes& in) {
    PIP_PIPBL2();
    pip::reset_property_state();
    Pool p;
    p.fill(in);
    const double* d = p.d;
    int64_t np = in.integer(1, 20), nt = in.integer(1, 20), jerror = 0;
    if (np > 20) np = 20;
    if (nt > 20) nt = 20;
    std::vector<double> ps(static_cast<size_t>(array_length(np))), ts(static_cast<size_t>(array_length(nt)));
    // Mostly ascending lists, so that the loads behind the checks are reached.
    double x = in.real(1.0, 100.0);
    for (double& v : ps) v = x = in.take<uint8_t>() < 16 ? in.real(-1e3, 1e5) : x + in.real(0.0, 500.0);
    x = in.real(-100.0, 300.0);
    for (double& v : ts) v = x = in.take<uint8_t>() < 16 ? in.real(-1e3, 1e3) : x + in.real(0.0, 100.0);
    PIPX_PIPPPT(ps.data(), ts.data(), &np, &nt, &jerror);
    for (int load = in.take<uint8_t>() % 8; load > 0; --load) {
        int64_t ntable = in.take<uint8_t>() % 4 == 0 ? in.integer(-1, 20) : in.integer(1, 17);
        int64_t n1 = in.take<uint8_t>() % 4 == 0 ? in.integer(1, 16) : np;
        int64_t n2 = in.take<uint8_t>() % 4 == 0 ? in.integer(1, 11) : nt;
        if (n2 > 20) n2 = 20;
        std::vector<double> val(15 * static_cast<size_t>(array_length(n2)));
        for (size_t k = 0; k < val.size(); ++k) val[k] = k < 24 ? d[k] : in.real(0.0, 100.0);
        PIPX_PIPPTB(val.data(), &n1, &n2, &ntable, &jerror);
    }
    pip::fkeys2(pip::KSING) = in.take<uint8_t>() % 2;
    pip::fkeys2(pip::IMODEL) = 1 + in.take<uint8_t>() % 2;
    // The envelope: its pressure and temperature limits (negative: not given), its segment count
    // (up to 99 segments are read) and, for the segments read, ascending temperatures with a
    // slope and an intercept each.
    PIP_FAZBND[0].r = in.take<uint8_t>() % 2 ? -1.0 : in.real(-100.0, 1e4);
    PIP_FAZBND[1].r = in.take<uint8_t>() % 2 ? -1.0 : in.real(-300.0, 1e3);
    PIP_FAZBND[PIP_FAZBND_WORDS - 1].i = in.integer(0, 120);
    double tbnd = in.real(-300.0, 300.0);
    for (int64_t k = 2; k <= 99 && k - 1 <= PIP_FAZBND[PIP_FAZBND_WORDS - 1].i; ++k) {
        PIP_FAZBND[103 + k].r = tbnd = tbnd + in.real(0.0, 50.0);
        PIP_FAZBND[202 + k].r = in.real(-10.0, 10.0);
        PIP_FAZBND[301 + k].r = in.real(-1e3, 1e4);
    }
    for (int point = 0; point < 8 && (point == 0 || !in.empty()); ++point) {
        const double pres = in.real(1.0, 1e4), temp = in.real(-200.0, 1000.0), htot = in.real(-500.0, 1500.0);
        double props[18], tsat = in.real(-200.0, 1000.0);
        for (int k = 0; k < 18; ++k) props[k] = d[k];
        int64_t status = 0, result = 0, jsat = 0;
        const char task[2] = {'P', in.take<uint8_t>() % 2 ? 'T' : 'H'};
        switch (in.take<uint8_t>() % 4) {
        case 0: PIPX_PIPMTX(&pres, &temp, props); break;
        case 1: PIPX_PIPBND(&status, &result, &pres, &temp); break;
        case 2: PIPX_PIPSAT(&pres, &tsat, &jsat); break;
        case 3: PIPX_PIPSCM(task, &pres, &temp, &htot, &tsat, props); break;
        }
    }
}

void fuzz_one(Bytes& in) {
    switch (in.take<uint8_t>() % 10) {
    case 9: fuzz_tables(in); break;
    case 8: fuzz_correlation(in); break;
    case 0: PIP_PIPBL1(); break;
    case 1: PIP_PIPBL2(); break;
    case 2: PIP_PIPFFC(); break;
    case 3: {
        const double a = in.take<double>();
        (void)PIP_RADTODEG(&a);
        break;
    }
    case 4: {
        int64_t n = in.take<int64_t>();
        if (in.take<uint8_t>() & 1) n %= (kMaxArray + 1);
        std::vector<double> v(static_cast<size_t>(array_length(n)));
        for (double& x : v) x = in.take<double>();
        if (n > static_cast<int64_t>(v.size())) n = static_cast<int64_t>(v.size());  // caller's array
        PIP_PIPRS2(&n, v.empty() ? nullptr : v.data());
        break;
    }
    case 5: {
        int64_t ncomp = in.take<int8_t>();
        std::vector<double> comp(static_cast<size_t>(array_length(ncomp))), a(comp.size()), b(comp.size());
        for (size_t k = 0; k < comp.size(); ++k) {
            comp[k] = in.take<double>();
            a[k] = in.take<double>();
            b[k] = in.take<double>();
        }
        if (ncomp > static_cast<int64_t>(comp.size())) ncomp = static_cast<int64_t>(comp.size());
        int64_t ksing = in.take<int64_t>(), nt = in.take<int64_t>(), ntsave = 0;
        const int64_t ntnew = in.take<int64_t>();
        double va = 0, vb = 0;
        const double thresh = in.take<double>();
        PIP_PIPSNG(comp.data(), &ncomp, &ksing, a.data(), b.data(), &va, &vb, &thresh, &nt, &ntsave, &ntnew);
        break;
    }
    case 6: {
        double re = in.take<double>();
        const double e = in.take<double>();
        int64_t ierr = 0;
        PIP_IORFS1[1].i = in.take<uint8_t>() % 10;  // exercise the traces too
        (void)PIPX_PIPCBR(&re, &e, &ierr);
        PIP_IORFS1[1].i = 0;
        break;
    }
    case 7: {
        const double e = in.take<double>(), re = in.take<double>();
        (void)PIPX_PIPFAN(&e, &re);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pip::fuzzing::quiet_engine();
    Bytes in(data, size);
    for (int k = 0; k < 16 && !in.empty(); ++k) fuzz_one(in);
    return 0;
}
