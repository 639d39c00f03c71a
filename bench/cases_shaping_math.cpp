// Bench cases: the rounding objects and waveshapers, each against the host's
// object doing the same maths on the same input (wrap~), and where the host
// has none against *~ (one multiply per sample): what the object's rule costs
// over the cheapest pointwise object there is; the per-sample recursions
// (range~, pimpmul~) against fexpr~ with the same recursion, downsample~
// against phasor~ and samphold~. The conversion maths and the
// bounded shapers (fold~, wrap2~) are in cases_vmath.cpp.
#include "bench_cases.h"

using namespace orvex_bench;

ORVEX_BENCH_CASES(shaping_math)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // the multichannel pointwise objects at 1, 8 and 64 channels, with the
    // host object they are measured against and the goal
    struct Unary
    {
        const char *box, *name, *ref;
        double goal;
    };
    // the rounding objects against wrap~ (a floor per sample)
    const Unary unary[] = {{"rint~", "rint~", "wrap~", 1.0}, {"floor~", "floor~", "wrap~", 1.0},
        {"ceil~", "ceil~", "wrap~", 1.0}, {"bitnormal~", "bitnormal~", "*~ 0.5", 1.0},
        {"quantizer~ 0.1", "quantizer~", "wrap~", 1.0}};
    for (const Unary &u : unary)
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n);
            add({std::string(u.box) + ch, u.ref + ch, u.name, u.name, n, {{n, AUDIO}},
                one_in(u.box, n), one_in(u.ref, n), u.goal});
        }
    // the single-channel ones
    add({"wavecutter~, threshold and gain moving", "*~ (two inputs)", "wavecutter~", "", 1,
        {{1, AUDIO}, {1, PAN}, {1, SWAY}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("wavecutter~");
            for (int k = 0; k < 3; k++) g.connect(s[k], 0, o, k);
            g.sink(o, 0, 1);
        },
        two_in("*~"), 1.0});
    add({"wfold~ 0.3, a ramp", "*~ 0.5", "wfold~", "", 1, {{1, PHASE}}, one_in("wfold~ 0.3"),
        one_in("*~ 0.5"), 1.0});
    add({"wrap_overshoot~, a ramp", "wrap~", "wrap_overshoot~", "", 1, {{1, TURN}},
        one_in("wrap_overshoot~"), one_in("wrap~"), 1.0});
    // range~ and pimpmul~ are per-sample recursions: fexpr~ with the same
    // recursion is the host's way to the same work
    add({"range~", "fexpr~ min and max recursions", "range~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("range~");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            int lo = g.obj("fexpr~ if($x2!=0, $x1, min($x1, $y1[-1]))");
            int hi = g.obj("fexpr~ if($x2!=0, $x1, max($x1, $y1[-1]))");
            g.connect(s[0], 0, lo, 0);
            g.connect(s[0], 0, hi, 0);
            g.sink(lo, 0, 1);
            g.sink(hi, 0, 1);
        },
        0});
    add({"pimpmul~ 2, a ramp", "fexpr~ phase step recursion, fexpr~ wraps", "pimpmul~", "", 1,
        {{1, PHASE}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("pimpmul~ 2");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            // the input's step (a jump of half a cycle or more read as its
            // wrap) times 2 added to the last output, modulo 1; then the
            // output's jumps of more than half a cycle
            int ph = g.obj("fexpr~ fmod(($x1-$x1[-1]-if(abs($x1-$x1[-1])>=0.5, "
                           "if($x1<$x1[-1], -1, 1), 0))*2+$y1[-1]+1, 1)");
            int imp = g.obj("fexpr~ abs($x1-$x1[-1])>0.5");
            g.connect(s[0], 0, ph, 0);
            g.connect(ph, 0, imp, 0);
            g.sink(ph, 0, 1);
            g.sink(imp, 0, 1);
        },
        0});
    add({"downsample~ 12000", "samphold~ + phasor~ 12000", "downsample~", "", 1, {{1, AUDIO}},
        one_in("downsample~ 12000"), [](Graph &g, const std::vector<int> &s) {
            int ph = g.obj("phasor~ 12000"), sh = g.obj("samphold~");
            g.connect(s[0], 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.sink(sh, 0, 1);
        },
        0});
}
