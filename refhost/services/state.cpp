// The services' state and the installation of a fluid into the kernel items.
#include <cstring>
#include <string>
#include <vector>

#include "host/flash.h"
#include "host/misc.h"
#include "host/streams.h"
#include "refhost/kernel/kernel_api.h"
#include "refhost/services/state.h"

namespace refhost::services {

HostState& state() {
    static HostState s;
    return s;
}

bool ensure_plex_layout() {
    PlexLayout& p = state().plex;
    if (p.compositions == 0) p.compositions = kernel::reserve_static("stv:compositions", 4 * kMaxNc);
    if (p.components == 0) p.components = kernel::reserve_static("stv:components", kMaxNc);
    if (p.scratch == 0)
        p.scratch = kernel::reserve_static("stv:scratch", kMaxNc + pip::host::sv::kScalarWords);
    return p.compositions != 0 && p.components != 0 && p.scratch != 0;
}

const Fluid* active_fluid() {
    const Fluid& f = state().fluid;
    if (!f.mix || f.nc < 1 || KRN_NCOMP[0] != f.nc) return nullptr;
    return &f;
}

namespace {

void forget_results() {
    HostState& s = state();
    for (WarmSlot& w : s.warm) {
        w.key = nullptr;
        w.valid = false;
        w.cold = false;
        w.last_use = 0;
    }
    s.use_clock = 0;
    s.warm_hits = s.warm_misses = s.repeats = 0;
    for (KeptPhaseState& k : s.phases) k.used = false;
    s.next_phase = 0;
    s.phase_repeats = 0;
    s.last = LastFlash{};
    s.flash_text_len = 0;
    s.flash_text[0] = '\0';
}

bool write_kernel_items(const Fluid& f, std::string* error) {
    if (!ensure_plex_layout()) {
        if (error) *error = "no room in KRN_PLEX for the flash results";
        return false;
    }
    if (!kernel::set_ncomp(f.nc)) {
        if (error) *error = "the kernel does not accept " + std::to_string(f.nc) + " components";
        return false;
    }
    std::span<const double> tc(f.tc, static_cast<size_t>(f.nc)), pc(f.pc, static_cast<size_t>(f.nc));
    if (kernel::set_component_parameters(1, pip::host::PAR_TC, tc) < 0 ||
        kernel::set_component_parameters(1, pip::host::PAR_PC, pc) < 0) {
        if (error) *error = "no room in KRN_PLEX for the component parameters";
        return false;
    }
    RUN_KBASE[1] = f.nc;
    // Where the flash results will be, before the first flash: positions set, no components.
    const PlexLayout& p = state().plex;
    KRN_STWKWK[pip::host::PLEXR - 1].i = p.compositions;
    KRN_STWKWK[pip::host::PLEXI - 1].i = p.components;
    KRN_STWKWK[pip::host::NPACK - 1].i = 0;
    pip::host::stwork_i(pip::host::stw::OLIQ) = 0;
    pip::host::stwork_i(pip::host::stw::OLIQ1) = kMaxNc;
    pip::host::stwork_i(pip::host::stw::OLIQ2) = 2 * kMaxNc;
    pip::host::stwork_i(pip::host::stw::OVAP) = 3 * kMaxNc;
    pip::host::stwork_i(pip::host::stw::OCLIST) = 0;
    return true;
}

}  // namespace

bool install_fluid(const thermo::Mixture& mix, std::string* error) {
    if (mix.size() < 1 || mix.size() > kMaxNc) {
        if (error) *error = "a fluid needs 1 to " + std::to_string(kMaxNc) + " components";
        return false;
    }
    Fluid f;
    f.mix = mix;
    f.nc = mix.size();
    for (int i = 0; i < f.nc; ++i) {
        f.mw[i] = mix.component(i).mw;
        f.tc[i] = mix.component(i).tc;
        f.pc[i] = mix.component(i).pc;
    }
    if (!write_kernel_items(f, error)) return false;
    HostState& s = state();
    f.generation = s.fluid.generation + 1;
    s.fluid = f;
    forget_results();
    return true;
}

bool reinstall_fluid() {
    const Fluid& f = state().fluid;
    if (!f.mix) return false;
    return write_kernel_items(f, nullptr);
}

bool restart_fluid() {
    if (!reinstall_fluid()) return false;
    forget_results();
    return true;
}

const thermo::Mixture* fluid() {
    const Fluid& f = state().fluid;
    return f.mix ? &*f.mix : nullptr;
}

void reset() {
    forget_results();
    HostState& s = state();
    s.ratio_divisor = 1.0;
    s.npoints = 0;
    s.points_dropped = 0;
    std::memset(STV_STWORK, 0, sizeof STV_STWORK);
    EQB_XFLERR[0] = 0;
}

uint64_t fluid_generation() { return state().fluid.generation; }

FlashReport last_flash() {
    const LastFlash& l = state().last;
    return {l.any, l.status, l.error, l.iterations, std::string_view(l.reason)};
}

bool set_ratio_divisor(double r) {
    if (!(r > 0.0) || !(r < 1.0e300)) return false;
    state().ratio_divisor = r;
    return true;
}

double ratio_divisor() { return state().ratio_divisor; }

WarmStats warm_stats() {
    const HostState& s = state();
    return {s.warm_hits, s.warm_misses, s.repeats, s.phase_repeats};
}

StreamMark stream_mark(const double* sv) {
    namespace sv_ = pip::host::sv;
    StreamMark m;
    if (!sv) return m;
    const auto s = pip::host::stream(sv);
    const sv_::Word words[kMarkWords] = {sv_::VFRAC, sv_::LFRAC, sv_::SMASS, sv_::DENS,
                                         sv_::MW, sv_::L1FRAC, sv_::FLSTAT};
    for (int k = 0; k < kMarkWords; ++k) m.w[k] = s(words[k]);
    return m;
}

bool same_mark(const StreamMark& a, const StreamMark& b) { return std::memcmp(a.w, b.w, sizeof a.w) == 0; }

const thermo::FlashResult* kept_result(const double* sv) {
    const HostState& s = state();
    if (!sv) return nullptr;
    const StreamMark mark = stream_mark(sv);
    for (const WarmSlot& w : s.warm)
        if (w.key == sv && w.valid && w.generation == s.fluid.generation && same_mark(w.mark, mark)) return &w.result;
    return nullptr;
}

std::span<const ReportPoint> report_points() {
    const HostState& s = state();
    return {s.points, static_cast<size_t>(s.npoints)};
}

int64_t report_points_dropped() { return state().points_dropped; }

void clear_report_points() {
    state().npoints = 0;
    state().points_dropped = 0;
}

}  // namespace refhost::services
