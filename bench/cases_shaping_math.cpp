// Bench cases: waveshapers and conversion math, each against the host's *~
// (one multiply per sample) on the same input: what the object's rule costs
// over the cheapest pointwise object there is.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

// Registers pointwise objects against a multiply fed by the same sources. A table of one-input
// boxes and a pair of two-input converters run at 1, 8 and 64 channels, grouped by object name so
// that print_table can compare their per-channel cost; the rest run at one channel with no group.
// A goal of 1.0 asks the object to cost no more than its reference. A goal of 0 sets none, and
// such a row is marked only above 1.5 times the reference.
ORVEX_BENCH_CASES(shaping_math)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // the multichannel pointwise objects at 1, 8 and 64 channels; the input
    // kind keeps each rule within its finite domain (positive for the
    // logarithms)
    struct Unary
    {
        // `box` is the creation text with its arguments; `name` is the bare object name, used both
        // for the built check and as the group.
        const char *box, *name;
        Kind kind;
    };
    // FREQ runs from about 354 to 2828 and so stays positive, while AUDIO swings within about -0.6
    // to 0.6. That carries it past the 0.3 limits of fold~ and wrap2~, so their rules have work to
    // do.
    const Unary unary[] = {{"rint~", "rint~", AUDIO}, {"floor~", "floor~", AUDIO},
        {"ceil~", "ceil~", AUDIO}, {"bitnormal~", "bitnormal~", AUDIO},
        {"fold~ -0.3 0.3", "fold~", AUDIO}, {"wrap2~ -0.3 0.3", "wrap2~", AUDIO},
        {"quantizer~ 0.1", "quantizer~", AUDIO}, {"db2lin~", "db2lin~", AUDIO},
        {"lin2db~", "lin2db~", FREQ}, {"cents2ratio~", "cents2ratio~", AUDIO},
        {"ratio2cents~", "ratio2cents~", FREQ}};
    for (const Unary &u : unary)
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n);
            add({std::string(u.box) + ch, "*~ 0.5" + ch, u.name, u.name, n, {{n, u.kind}},
                one_in(u.box, n), one_in("*~ 0.5", n), 1.0});
        }
    // two inputs, two outputs, equal channel counts
    for (const char *name : {"pol2car~", "car2pol~"})
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n);
            add({std::string(name) + ch, "*~" + ch + " (two inputs)", name, name, n,
                {{n, AUDIO}, {n, PAN}},
                [n, name](Graph &g, const std::vector<int> &s) {
                    // Both outlets get a sink, so the check covers both results: a silent or
                    // non-finite one fails the case. Capturing the `name` pointer is fine because
                    // it points to a string literal.
                    int o = g.obj(name);
                    g.connect(s[0], 0, o, 0);
                    g.connect(s[1], 0, o, 1);
                    g.sink(o, 0, n);
                    g.sink(o, 1, n);
                },
                two_in("*~", n), 1.0});
        }
    // the single-channel ones
    add({"wavecutter~, threshold and gain moving", "*~ (two inputs)", "wavecutter~", "", 1,
        {{1, AUDIO}, {1, PAN}, {1, SWAY}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("wavecutter~");
            // Source k goes to inlet k, so the order of the source list matters: the audio first,
            // then PAN and SWAY as the two moving controls.
            for (int k = 0; k < 3; k++) g.connect(s[k], 0, o, k);
            g.sink(o, 0, 1);
        },
        two_in("*~"), 1.0});
    add({"wfold~ 0.3, a ramp", "*~ 0.5", "wfold~", "", 1, {{1, PHASE}}, one_in("wfold~ 0.3"),
        one_in("*~ 0.5"), 1.0});
    add({"power~ 2", "*~ (two inputs)", "power~", "", 1, {{1, AUDIO}, {1, PAN}},
        two_in("power~ 2"), two_in("*~"), 1.0});
    // TURN rises from 0 to 1 once per 8192-sample loop, where PHASE does so 75 times.
    add({"wrap_overshoot~, a ramp", "*~ 0.5", "wrap_overshoot~", "", 1, {{1, TURN}},
        one_in("wrap_overshoot~"), one_in("*~ 0.5"), 1.0});
    add({"range~", "*~ 0.5", "range~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("range~");
            g.connect(s[0], 0, o, 0);
            // Each outlet needs its own sink to be checked for signal.
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        one_in("*~ 0.5"), 0});
    add({"pimpmul~ 2, a ramp", "*~ 0.5", "pimpmul~", "", 1, {{1, PHASE}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("pimpmul~ 2");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        one_in("*~ 0.5"), 0});
    add({"downsample~ 12000", "samphold~ + phasor~ 12000", "downsample~", "", 1, {{1, AUDIO}},
        one_in("downsample~ 12000"), [](Graph &g, const std::vector<int> &s) {
            // At 48 kHz the phasor~ wraps every 4 samples, and samphold~ takes a new input value
            // at each wrap, so each value is held for 4 samples.
            int ph = g.obj("phasor~ 12000"), sh = g.obj("samphold~");
            g.connect(s[0], 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.sink(sh, 0, 1);
        },
        0});
}
