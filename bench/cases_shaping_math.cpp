// Bench cases: waveshapers and conversion math, each against the host's
// object doing the same maths on the same input (dbtorms~, rmstodb~, exp~,
// log~, pow~, wrap~), and where the host has none against *~ (one multiply
// per sample): what the object's rule costs over the cheapest pointwise
// object there is.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

ORVEX_BENCH_CASES(shaping_math)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // the multichannel pointwise objects at 1, 8 and 64 channels; the input
    // kind keeps each rule within its finite domain (positive for the
    // logarithms)
    // reference: the host's chain of objects (a space between two boxes
    // chains them), and the goal
    struct Unary
    {
        const char *box, *name;
        Kind kind;
        const char *ref;
        double goal;
    };
    // the rounding objects against wrap~ (a floor per sample); dbtorms~ takes
    // dB with 100 as unity and gives 0 at and below 0, so it is given the
    // input raised by 100 (one addition more than db2lin~ does)
    const Unary unary[] = {{"rint~", "rint~", AUDIO, "wrap~", 1.0},
        {"floor~", "floor~", AUDIO, "wrap~", 1.0}, {"ceil~", "ceil~", AUDIO, "wrap~", 1.0},
        {"bitnormal~", "bitnormal~", AUDIO, "*~ 0.5", 1.0},
        {"fold~ -0.3 0.3", "fold~", AUDIO, "wrap~", 1.0},
        {"wrap2~ -0.3 0.3", "wrap2~", AUDIO, "wrap~", 1.0},
        {"quantizer~ 0.1", "quantizer~", AUDIO, "wrap~", 1.0},
        {"db2lin~", "db2lin~", AUDIO, "+~ 100|dbtorms~", 0.5},
        {"lin2db~", "lin2db~", FREQ, "rmstodb~", 0.5},
        {"cents2ratio~", "cents2ratio~", AUDIO, "exp~", 0.5},
        {"ratio2cents~", "ratio2cents~", FREQ, "log~ 2", 0.5}};
    for (const Unary &u : unary)
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n), ref = u.ref;
            std::vector<std::string> boxes;
            for (size_t at = 0;;)
            {
                size_t bar = ref.find('|', at);
                boxes.push_back(ref.substr(at, bar == std::string::npos ? bar : bar - at));
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            std::string label;
            for (const std::string &b : boxes) label += (label.empty() ? "" : " ") + b;
            add({std::string(u.box) + ch, label + ch, u.name, u.name, n, {{n, u.kind}},
                one_in(u.box, n),
                [boxes, n](Graph &g, const std::vector<int> &s) {
                    int from = s[0];
                    for (const std::string &b : boxes)
                    {
                        int o = g.obj(b);
                        g.connect(from, 0, o, 0);
                        from = o;
                    }
                    g.sink(from, 0, n);
                },
                u.goal});
        }
    // two inputs, two outputs, equal channel counts. pol2car~ against cos~
    // of the phase in turns (and a quarter turn back for the sine) times the
    // magnitude; car2pol~ against sqrt~ of the sum of squares and expr~'s
    // atan2 (the host has no atan2 object of its own; expr~ is one channel,
    // so one per channel between snake~ out and snake~ in)
    for (const char *name : {"pol2car~", "car2pol~"})
        for (int n : {1, 8, 64})
        {
            std::string ch = channels_label(n);
            const bool polar = std::string(name) == "pol2car~";
            add({std::string(name) + ch,
                (polar ? "*~ 1/2pi cos~ *~, -~ 0.25 cos~ *~" : "*~ *~ +~ sqrt~, expr~ atan2") + ch,
                name, name, n, {{n, AUDIO}, {n, PAN}},
                [n, name](Graph &g, const std::vector<int> &s) {
                    int o = g.obj(name);
                    g.connect(s[0], 0, o, 0);
                    g.connect(s[1], 0, o, 1);
                    g.sink(o, 0, n);
                    g.sink(o, 1, n);
                },
                [n, polar](Graph &g, const std::vector<int> &s) {
                    if (polar)
                    {
                        int turns = g.obj("*~ 0.159154943"), c = g.obj("cos~"), re = g.obj("*~");
                        int back = g.obj("-~ 0.25"), c2 = g.obj("cos~"), im = g.obj("*~");
                        g.connect(s[1], 0, turns, 0);
                        g.connect(turns, 0, c, 0);
                        g.connect(turns, 0, back, 0);
                        g.connect(back, 0, c2, 0);
                        g.connect(s[0], 0, re, 0);
                        g.connect(c, 0, re, 1);
                        g.connect(s[0], 0, im, 0);
                        g.connect(c2, 0, im, 1);
                        g.sink(re, 0, n);
                        g.sink(im, 0, n);
                        return;
                    }
                    int xx = g.obj("*~"), yy = g.obj("*~"), sum = g.obj("+~"), root = g.obj("sqrt~");
                    g.connect(s[0], 0, xx, 0);
                    g.connect(s[0], 0, xx, 1);
                    g.connect(s[1], 0, yy, 0);
                    g.connect(s[1], 0, yy, 1);
                    g.connect(xx, 0, sum, 0);
                    g.connect(yy, 0, sum, 1);
                    g.connect(sum, 0, root, 0);
                    g.sink(root, 0, n);
                    const std::string atan = "expr~ atan2($v2, $v1)";
                    if (n == 1)
                    {
                        int e = g.obj(atan);
                        g.connect(s[0], 0, e, 0);
                        g.connect(s[1], 0, e, 1);
                        g.sink(e, 0, 1);
                        return;
                    }
                    const std::string N = std::to_string(n);
                    int re = g.obj("snake~ out " + N), im = g.obj("snake~ out " + N);
                    int join = g.obj("snake~ in " + N);
                    g.connect(s[0], 0, re, 0);
                    g.connect(s[1], 0, im, 0);
                    for (int c = 0; c < n; c++)
                    {
                        int e = g.obj(atan);
                        g.connect(re, c, e, 0);
                        g.connect(im, c, e, 1);
                        g.connect(e, 0, join, c);
                    }
                    g.sink(join, 0, n);
                },
                0.5});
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
    add({"power~ 2", "pow~ (two inputs)", "power~", "", 1, {{1, AUDIO}, {1, PAN}},
        two_in("power~ 2"), two_in("pow~"), 0.5});
    add({"wrap_overshoot~, a ramp", "wrap~", "wrap_overshoot~", "", 1, {{1, TURN}},
        one_in("wrap_overshoot~"), one_in("wrap~"), 1.0});
    add({"range~", "*~ 0.5", "range~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("range~");
            g.connect(s[0], 0, o, 0);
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
            int ph = g.obj("phasor~ 12000"), sh = g.obj("samphold~");
            g.connect(s[0], 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.sink(sh, 0, 1);
        },
        0});
}
