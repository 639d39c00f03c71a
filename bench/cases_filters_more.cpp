// Bench cases: state-variable, crossover, cascade and resonator filters, the
// combs and the frequency shifter.
#include "bench_cases.h"

#include <cmath>

using namespace orvex_bench;

namespace {

// The all-pass section y = a2 x - a1 x1 + x2 + a1 y1 - a2 y2 as a biquad~.
std::string allpass_box(double a1, double a2)
{
    // biquad~ wants the feedback pair first, and it adds its feedback terms, so a2 changes sign
    // there. The feedforward part is the feedback polynomial reversed, which keeps the gain at 1
    // for all frequencies. allpass_box(0.83774, 0.06338) gives "biquad~ 0.83774 -0.06338 0.06338
    // -0.83774 1".
    return "biquad~ " + num(a1) + " " + num(-a2) + " " + num(a2) + " " + num(-a1) + " 1";
}

// x -> out = x + g xd + fb yd over two named delay lines of `ms` (longer
// than a block, so the host's feedback through delwrite~/delread~ is exact).
Port comb_patch(Graph &g, Port x, double ms, double a, double b, double fb)
{
    // The line names are fixed, so one patch can hold only one comb_patch; a second call would
    // define the same delwrite~ names again. ms must stay within the 1000 ms of the lines.
    int wx = g.obj("delwrite~ $0-cx 1000"), rx = g.obj("delread~ $0-cx " + num(ms));
    int wy = g.obj("delwrite~ $0-cy 1000"), ry = g.obj("delread~ $0-cy " + num(ms));
    // a scales the direct input, b the delayed input and fb the delayed output. With 0.5, 0.3 and
    // 0.6 the result is 0.5 x + 0.3 xd + 0.6 yd.
    int ga = g.obj("*~ " + num(a)), gb = g.obj("*~ " + num(b)), gf = g.obj("*~ " + num(fb));
    int s1 = g.obj("+~"), s2 = g.obj("+~");
    g.connect(x.box, x.outlet, wx, 0);
    g.connect(x.box, x.outlet, ga, 0);
    g.connect(rx, 0, gb, 0);
    g.connect(ry, 0, gf, 0);
    g.connect(ga, 0, s1, 0);
    g.connect(gb, 0, s1, 1);
    g.connect(s1, 0, s2, 0);
    g.connect(gf, 0, s2, 1);
    // The output goes back through the named line and not through a patch cord, because Pd rejects
    // a loop of signal cords. This write is what ry reads one delay later.
    g.connect(s2, 0, wy, 0);
    return Port{s2, 0};
}

} // namespace

ORVEX_BENCH_CASES(filters_more)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // svfilter~ reads its frequency once a block; vcf~ follows it per sample
    add({"svfilter~ 1000 0.5, f~ sweep", "vcf~ 2, f~ sweep", "svfilter~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("svfilter~ 1000 0.5"), two_in("vcf~ 2"), 1.0});

    // crossover~: a third-order low-pass and its complement, each a
    // second-order section after the one-pole low-pass or its complement;
    // the reference is a one-pole lop~, the difference of the input and it,
    // and a second-order biquad~ on each
    double w = 1000 * M_PI / (kSampleRate * 0.5), alpha = sin(w), cw = cos(w);
    Coefs lp{(1 - cw) / 2 / (1 + alpha), (1 - cw) / (1 + alpha), (1 - cw) / 2 / (1 + alpha),
        2 * cw / (1 + alpha), (alpha - 1) / (1 + alpha)};
    Coefs hp{(1 + cw) / 2 / (1 + alpha), -(1 + cw) / (1 + alpha), (1 + cw) / 2 / (1 + alpha),
        2 * cw / (1 + alpha), (alpha - 1) / (1 + alpha)};
    add({"crossover~ 1000", "lop~ -~ 2 x biquad~", "crossover~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("crossover~ 1000");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [lp, hp](Graph &g, const std::vector<int> &s) {
            int l = g.obj("lop~ 1000"), b = g.obj(biquad_box(lp)), d = g.obj("-~");
            int h = g.obj(biquad_box(hp));
            g.connect(s[0], 0, l, 0);
            g.connect(l, 0, b, 0);
            g.connect(s[0], 0, d, 0);
            g.connect(l, 0, d, 1);
            g.connect(d, 0, h, 0);
            g.sink(b, 0, 1);
            g.sink(h, 0, 1);
        }});
    add({"crossover~, f~ sweep", "lop~ vcf~ -~, f~ sweep", "crossover~", "", 1,
        {{1, AUDIO}, {1, FREQ}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("crossover~ 1000");
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            int l = g.obj("lop~ 1000"), v = g.obj("vcf~ 0.7"), d = g.obj("-~");
            g.connect(s[0], 0, l, 0);
            g.connect(l, 0, v, 0);
            g.connect(s[1], 0, v, 1);
            g.connect(s[0], 0, d, 0);
            g.connect(v, 1, d, 1);
            g.sink(v, 1, 1);
            g.sink(d, 0, 1);
        },
        2.0});

    // biquads~ with four sections (loaded at load time) against four biquad~
    const Coefs secs[4] = {band_coefs(BANDPASS, 300, 2), band_coefs(BANDSTOP, 1000, 2),
        band_coefs(ALLPASS, 2000, 1), band_coefs(BANDPASS, 4000, 1)};
    std::string list = "list append";
    for (const Coefs &c : secs)
        for (double v : {c.a1, c.a2, c.b0, c.b1, c.b2}) list += " " + num(v);
    add({"biquads~ (4 sections)", "4 x biquad~", "biquads~", "", 1, {{1, AUDIO}},
        [list](Graph &g, const std::vector<int> &s) {
            int lb = g.obj("loadbang"), l = g.obj(list), o = g.obj("biquads~");
            g.connect(lb, 0, l, 0);
            g.connect(l, 0, o, 0);
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
        },
        [secs](Graph &g, const std::vector<int> &s) {
            Port p{s[0], 0};
            for (const Coefs &c : secs)
            {
                int b = g.obj(biquad_box(c));
                g.connect(p.box, p.outlet, b, 0);
                p = Port{b, 0};
            }
            g.sink(p.box, p.outlet, 1);
        }});

    // resonator2~: the same pole pair as two biquad~s, one for the real part
    // and one (zero r sin(theta) z^-1) for the imaginary part
    double r = exp(-6.907755278982137 / (100 * kSampleRate * 0.001)), th = 2 * M_PI * 440 / kSampleRate;
    Coefs res{1, 0, 0, 2 * r * cos(th), -r * r};
    Coefs resim{0, r * sin(th), 0, 2 * r * cos(th), -r * r};
    add({"resonator2~ 440 100", "2 x biquad~ (same poles)", "resonator2~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("resonator2~ 440 100");
            g.connect(s[0], 0, o, 1);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [res, resim](Graph &g, const std::vector<int> &s) {
            int re = g.obj(biquad_box(res)), im = g.obj(biquad_box(resim));
            g.connect(s[0], 0, re, 0);
            g.connect(s[0], 0, im, 0);
            g.sink(re, 0, 1);
            g.sink(im, 0, 1);
        }});
    add({"resonator2~, f~ sweep", "vcf~ 50, f~ sweep", "resonator2~", "", 1,
        {{1, AUDIO}, {1, FREQ}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("resonator2~ 440 100");
            g.connect(s[1], 0, o, 0);
            g.connect(s[0], 0, o, 1);
            g.sink(o, 0, 1);
        },
        two_in("vcf~ 50"), 1.5});

    // the combs against two delay lines of the host
    double k = exp(-6.907755278982137 * 10 / 1000);
    add({"comb.filt~ 100 1000", "delwrite~ delread~ x2 +~ *~", "comb.filt~", "", 1,
        {{1, AUDIO}}, one_in("comb.filt~ 100 1000"),
        [k](Graph &g, const std::vector<int> &s) {
            g.sink(comb_patch(g, Port{s[0], 0}, 10, 1, k, k).box, 0, 1);
        }});
    add({"comb.rev~ 20 0.5 0.3 0.6", "delwrite~ delread~ x2 +~ *~", "comb.rev~", "", 1,
        {{1, AUDIO}}, one_in("comb.rev~ 20 0.5 0.3 0.6"),
        [](Graph &g, const std::vector<int> &s) {
            g.sink(comb_patch(g, Port{s[0], 0}, 20, 0.5, 0.3, 0.6).box, 0, 1);
        }});
    add({"comb.rev~ 50 1 0.5 0, delay sweep", "delwrite~ delread4~ +~ *~, delay sweep",
        "comb.rev~", "", 1, {{1, AUDIO}, {1, DELAY}}, two_in("comb.rev~ 50 1 0.5 0"),
        [](Graph &g, const std::vector<int> &s) {
            int wx = g.obj("delwrite~ $0-cx 1000"), rx = g.obj("delread4~ $0-cx");
            int gb = g.obj("*~ 0.5"), sum = g.obj("+~");
            g.connect(s[0], 0, wx, 0);
            g.connect(s[1], 0, rx, 0);
            g.connect(rx, 0, gb, 0);
            g.connect(s[0], 0, sum, 0);
            g.connect(gb, 0, sum, 1);
            g.sink(sum, 0, 1);
        }});

    // freq.shift~: the same all-pass chains as biquad~, a phasor~ and two cos~
    add({"freq.shift~ 100", "4 x biquad~, phasor~ cos~ *~ -~ +~", "freq.shift~", "", 1,
        {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("freq.shift~ 100");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            int a1 = g.obj(allpass_box(1.94632, 0.94657)), a2 = g.obj(allpass_box(0.83774, 0.06338));
            int b1 = g.obj(allpass_box(-0.02569, -0.260502)), b2 = g.obj(allpass_box(1.8685, 0.870686));
            int ph = g.obj("phasor~ 100"), c = g.obj("cos~"), q = g.obj("-~ 0.25"), sn = g.obj("cos~");
            int ma = g.obj("*~"), mb = g.obj("*~"), up = g.obj("-~"), down = g.obj("+~");
            g.connect(s[0], 0, a1, 0);
            g.connect(a1, 0, a2, 0);
            g.connect(s[0], 0, b1, 0);
            g.connect(b1, 0, b2, 0);
            g.connect(ph, 0, c, 0);
            g.connect(ph, 0, q, 0);
            g.connect(q, 0, sn, 0);
            g.connect(b2, 0, mb, 0);
            g.connect(c, 0, mb, 1);
            g.connect(a2, 0, ma, 0);
            g.connect(sn, 0, ma, 1);
            g.connect(mb, 0, up, 0);
            g.connect(ma, 0, up, 1);
            g.connect(mb, 0, down, 0);
            g.connect(ma, 0, down, 1);
            g.sink(up, 0, 1);
            g.sink(down, 0, 1);
        }});
}
