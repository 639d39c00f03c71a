// Pieces shared by the table oscillators fm~, pm~ and sin~: the phase wrap
// and the per-channel phase arrays.
#pragma once

#include "orvex.h"
#include "orvex_lanes.h"

namespace osc {

// Brings a phase in cycles into [0, 1] for the sine table. In range it is
// returned as is; otherwise the whole cycles are dropped (x - floor(x), exact
// for x >= 1; a tiny negative phase may round up to exactly 1.0, which the
// table reads as 0). NaN and the infinities have no position in the cycle;
// the choice here is to restart the cycle at 0, so the wrap ends for every
// input and the table is never read outside.
static inline double wrap_phase(double x)
{
    if (x >= 0.0 && x < 1.0) return x;
    if (!isfinite(x)) return 0.0;
    return x - floor(x);
}

// Several channels of fm~ and pm~ run kLanes at a time, one per lane
// (orvex_lanes.h), in vectors of the variant's width side by side.
constexpr int kLanes = 8;
ORVEX_LANE_VECTOR(lanes, double);

// wrap_phase on every lane, in place: with selects in the AVX2 variant (floor is one
// instruction there), otherwise one test for the lanes and the rare wrap
// (once a cycle) lane by lane.
template <bool V3>
ORVEX_BODY void wrap_lanes(lanes<V3> &p)
{
    constexpr int V = orvex::lanes_per<lanes<V3>>;
    const auto in = (p >= 0.0) & (p < 1.0);
    if constexpr (V3)
    {
        // without a branch: floor is one instruction here. x - x is 0 for a
        // finite x and NaN otherwise, where the wrap gives 0.
        lanes<V3> w;
        for (int l = 0; l < V; l++) w[l] = p[l] - __builtin_floor(p[l]);
        const lanes<V3> zero = {};
        p = in ? p : (p - p == 0.0 ? w : zero);
    }
    else
    {
        // one test for the lanes, the rare wrap lane by lane
        const auto out = ~in;
        auto any = out[0];
        for (int l = 1; l < V; l++) any |= out[l];
        if (any)
            for (int l = 0; l < V; l++) p[l] = wrap_phase(p[l]);
    }
}

// fm~ and pm~ run each channel in chunks of this many samples, through
// buffers on the stack, so that the sines of a chunk form one vector loop.
constexpr int kChunk = 64;

// Carrier and modulator phases of every output channel.
struct phases
{
    double *carrier;
    double *modulator;
    int nchans;
};

// One channel at phase 0; false when the memory cannot be had.
static inline bool phases_init(phases *p)
{
    p->carrier = p->modulator = nullptr;
    p->nchans = 0;
    if (!orvex::resize_array(p->carrier, 0, 1)) return false;
    if (!orvex::resize_array(p->modulator, 0, 1)) return false;
    p->nchans = 1;
    return true;
}

// Existing channels keep their phases, added ones start at 0. On a count the
// arrays cannot take, both stay as they were and false comes back.
static inline bool phases_resize(phases *p, int nchans)
{
    if (nchans == p->nchans) return true;
    if (nchans < 1 || nchans > orvex::kMaxChannels) return false;
    double *c = p->carrier, *m = p->modulator;
    if (!orvex::resize_array(c, p->nchans, nchans)) return false;
    if (!orvex::resize_array(m, p->nchans, nchans))
    {
        // put the carrier array back to the old count so both stay alike
        orvex::resize_array(c, nchans, p->nchans);
        p->carrier = c;
        return false;
    }
    p->carrier = c, p->modulator = m, p->nchans = nchans;
    return true;
}

static inline void phases_free(phases *p)
{
    orvex::free_array(p->carrier, p->nchans);
    orvex::free_array(p->modulator, p->nchans);
    p->nchans = 0;
}

// The phases of the group of channels from j0 (nl of them) into lanes, spare
// lanes copying the first; and back.
template <class V>
static inline void phases_to_lanes(const phases *p, int j0, int nl, V *cp, V *mp)
{
    orvex::lanes_load<kLanes>(cp, p->carrier, j0, nl);
    orvex::lanes_load<kLanes>(mp, p->modulator, j0, nl);
}

template <class V>
static inline void phases_from_lanes(phases *p, int j0, int nl, const V *cp, const V *mp)
{
    orvex::lanes_store(cp, p->carrier, j0, nl);
    orvex::lanes_store(mp, p->modulator, j0, nl);
}

// orvex::lanes_run over every channel of p, the carrier and modulator phases
// of a group in cp and mp while it runs.
template <bool V3, class V, class Step>
inline ORVEX_LANE_FN void lanes_run_phases(phases *p, int n, t_sample *out, V *cp, V *mp,
    Step &&step)
{
    orvex::lanes_run<V3, kLanes>(
        n, p->nchans, out,
        [&](int j0, int nl) ORVEX_LANE_FN { phases_to_lanes(p, j0, nl, cp, mp); }, step,
        [&](int j0, int nl) ORVEX_LANE_FN { phases_from_lanes(p, j0, nl, cp, mp); });
}

// Floats from the front of a creation list into nums; the first atom that is
// not a float ends the reading without complaint.
static inline int leading_floats(int argc, const t_atom *argv, t_float *nums, int maxnums)
{
    int i = 0;
    for (; i < argc && i < maxnums && argv[i].a_type == A_FLOAT; i++)
        nums[i] = argv[i].a_w.w_float;
    return i;
}

} // namespace osc
