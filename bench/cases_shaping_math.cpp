// Bench cases: the rounding objects and waveshapers, each against the host's
// objects doing the same maths on the same input (wrap~; expr~ with the same
// test for bitnormal~; clip~ and expr~ with the same selects for
// wavecutter~; the two lines of wfold~ and min~); the per-sample recursions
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
        {"ceil~", "ceil~", "wrap~", 1.0}, {"quantizer~ 0.1", "quantizer~", "wrap~", 1.0}};
    for (const Unary &u : unary)
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n);
            add({std::string(u.box) + ch, u.ref + ch, u.name, u.name, n, {{n, AUDIO}},
                one_in(u.box, n), one_in(u.ref, n), u.goal});
        }
    // bitnormal~: the host has no object for it; expr~ with the same test,
    // per channel (the finite normal numbers pass, the rest become 0)
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        add({"bitnormal~" + ch, "expr~ if(finite && abs >= FLT_MIN)" + ch, "bitnormal~",
            "bitnormal~", n, {{n, AUDIO}}, one_in("bitnormal~", n),
            per_channel(n, [](Graph &g, Port in) {
                int e = g.obj("expr~ if(finite($v1) && abs($v1) >= 1.1755e-38, $v1, 0)");
                g.connect(in.box, in.outlet, e, 0);
                return Port{e, 0};
            }),
            1.0});
    }
    // and, for scale only, against the cheapest pointwise object (one
    // multiply a sample): what the test costs over reading and writing
    add({"bitnormal~ (against *~, for scale)", "*~ 0.5", "bitnormal~", "", 1, {{1, AUDIO}},
        one_in("bitnormal~"), one_in("*~ 0.5"), -1});
    // the single-channel ones: the host's patches doing the same maths.
    // wavecutter~: the threshold clipped by clip~, the dead zone and the
    // scaled negative side in expr~
    auto wavecutter = [](Graph &g, const std::vector<int> &s) {
        int o = g.obj("wavecutter~");
        for (int k = 0; k < 3; k++) g.connect(s[k], 0, o, k);
        g.sink(o, 0, 1);
    };
    add({"wavecutter~, threshold and gain moving", "clip~ expr~ (the same selects)",
        "wavecutter~", "", 1, {{1, AUDIO}, {1, PAN}, {1, SWAY}}, wavecutter,
        [](Graph &g, const std::vector<int> &s) {
            int h = g.obj("clip~ -0.99999 0.99999");
            int e = g.obj("expr~ if($v1 > $v2, $v1, if($v1 < -$v2, -($v3 * $v1), 0))");
            g.connect(s[1], 0, h, 0);
            g.connect(s[0], 0, e, 0);
            g.connect(h, 0, e, 1);
            g.connect(s[2], 0, e, 2);
            g.sink(e, 0, 1);
        },
        1.0});
    // wfold~: the rising line x / b and the falling one (b - x) / (1 - b) + 1
    // cross at the peak, so the fold is the smaller of the two (min~)
    add({"wfold~ 0.3, a ramp", "*~, *~ +~ *~ +~, min~", "wfold~", "", 1, {{1, PHASE}},
        one_in("wfold~ 0.3"),
        [](Graph &g, const std::vector<int> &s) {
            int rise = g.obj("*~ 3.33333"), neg = g.obj("*~ -1"), add_b = g.obj("+~ 0.3");
            int fall = g.obj("*~ 1.42857"), one = g.obj("+~ 1"), lower = g.obj("min~");
            g.connect(s[0], 0, rise, 0);
            g.connect(s[0], 0, neg, 0);
            g.connect(neg, 0, add_b, 0);
            g.connect(add_b, 0, fall, 0);
            g.connect(fall, 0, one, 0);
            g.connect(rise, 0, lower, 0);
            g.connect(one, 0, lower, 1);
            g.sink(lower, 0, 1);
        },
        1.0});
    add({"wavecutter~ (against *~, for scale)", "*~ (two inputs)", "wavecutter~", "", 1,
        {{1, AUDIO}, {1, PAN}, {1, SWAY}}, wavecutter, two_in("*~"), -1});
    add({"wfold~ 0.3 (against *~, for scale)", "*~ 0.5", "wfold~", "", 1, {{1, PHASE}},
        one_in("wfold~ 0.3"), one_in("*~ 0.5"), -1});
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
