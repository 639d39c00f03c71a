// Bench cases: delay lines.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

ORVEX_BENCH_CASES(delays)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- delay lines: the time moves at audio rate (5 to 45 ms) ----
    // the host's reference: delwrite~ and the four-point reader delread4~
    auto host_delay = [](const std::string &name) {
        return [name](Graph &g, const std::vector<int> &s) {
            int w = g.obj("delwrite~ " + name + " 50"), r = g.obj("delread4~ " + name);
            g.connect(s[0], 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.sink(r, 0, 1);
        };
    };
    add({"ffdelay~ 50, delay moving", "delwrite~ 50 + delread4~, delay moving", "ffdelay~", "", 1,
        {{1, AUDIO}, {1, DELAY}}, two_in("ffdelay~ 50"), host_delay("$0-ref")});
    add({"del.in~ 50 + del.out~, delay moving", "delwrite~ 50 + delread4~, delay moving",
        "del.in~ del.out~", "", 1, {{1, AUDIO}, {1, DELAY}},
        [](Graph &g, const std::vector<int> &s) {
            // del.in~'s outlet is silent (it only sorts the writer first)
            int w = g.obj("del.in~ $0-obj 50"), r = g.obj("del.out~ $0-obj");
            g.connect(s[0], 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.sink(r, 0, 1);
        },
        host_delay("$0-ref")});
    // feedback 0.6 through a resonant low-pass at 3 kHz and an arctangent
    // saturation (the host's expr~ takes it per sample), half wet
    Coefs lp2;
    {
        double w = 3000 * M_PI / (kSampleRate * 0.5), q = 1.0, alpha = sin(w) / (2 * q);
        double cw = cos(w), a0 = 1 + alpha;
        lp2 = Coefs{(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, 2 * cw / a0,
            -(1 - alpha) / a0};
    }
    add({"filterdelay~ -cutoff 3000 -reson 0.3 25 0.6, delay moving",
        "delwrite~ delread4~ biquad~ expr~ atan *~ +~ loop, *~ *~ +~ mix", "filterdelay~", "", 1,
        {{1, AUDIO}, {1, DELAY}}, two_in("filterdelay~ -cutoff 3000 -reson 0.3 25 0.6"),
        [lp2](Graph &g, const std::vector<int> &s) {
            int sum = g.obj("+~"), w = g.obj("delwrite~ $0-ref 1000"), r = g.obj("delread4~ $0-ref");
            int lp = g.obj(biquad_box(lp2)), cl = g.obj("expr~ atan($v1)"), fb = g.obj("*~ 0.6");
            int dry = g.obj("*~ 0.7071"), wet = g.obj("*~ 0.7071"), mix = g.obj("+~");
            g.connect(s[0], 0, sum, 0);
            g.connect(fb, 0, sum, 1);
            g.connect(sum, 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.connect(r, 0, lp, 0);
            g.connect(lp, 0, cl, 0);
            g.connect(cl, 0, fb, 0);
            g.connect(s[0], 0, dry, 0);
            g.connect(cl, 0, wet, 0);
            g.connect(dry, 0, mix, 0);
            g.connect(wet, 0, mix, 1);
            g.sink(mix, 0, 1);
        }});
}
