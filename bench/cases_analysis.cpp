// Bench cases: level meters and moving statistics.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

// Adds cases that time level meters and moving-window statistics, most of them against a patch of
// stock Pd objects. The builders are stored in the cases and run later by the runner, so they
// capture what they need by value. The moving average and the moving RMS share one running-sum
// subgraph as their reference, and the RMS feeds it squares.
ORVEX_BENCH_CASES(analysis)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- level meters: float outputs, so the sink stays on the source ----
    auto meter = [](const std::string &box) {
        return [box](Graph &g, const std::vector<int> &s) {
            int m = g.obj(box);
            g.connect(s[0], 0, m, 0);
            g.sink(s[0], 0, 1);
        };
    };
    add({"rms~ 1024 512", "env~ 1024 512", "rms~", "", 1, {{1, AUDIO}}, meter("rms~ 1024 512"),
        meter("env~ 1024 512")});
    add({"vu~ 1024 512", "env~ 1024 512 (no peak)", "vu~", "", 1, {{1, AUDIO}},
        meter("vu~ 1024 512"), meter("env~ 1024 512")});
    // a running sum: x - x delayed by L samples into rpole~ 1
    auto running_sum = [](Graph &g, Port x, int len, const std::string &name) {
        int w = g.obj("delwrite~ " + name + " 100");
        // delread~ takes milliseconds: 100 samples become 2.08333333 ms and 1024 become 21.3333333
        // ms, both inside the 100 ms line.
        int r = g.obj("delread~ " + name + " " + num(len * 1000.0 / kSampleRate));
        // rpole~ 1 does not decay, so a sample is added once and, len samples later, subtracted
        // once. The factor 1 / len (0.01 for 100) turns the sum into a mean.
        int d = g.obj("-~"), rp = g.obj("rpole~ 1"), sc = g.obj("*~ " + num(1.0 / len));
        g.connect(x.box, x.outlet, w, 0);
        g.connect(x.box, x.outlet, d, 0);
        g.connect(r, 0, d, 1);
        g.connect(d, 0, rp, 0);
        g.connect(rp, 0, sc, 0);
        return Port{sc, 0};
    };
    add({"mov.avg~ 100", "delwrite~ delread~ -~ rpole~ *~", "mov.avg~", "", 1, {{1, AUDIO}},
        one_in("mov.avg~ 100"), [running_sum](Graph &g, const std::vector<int> &s) {
            g.sink(running_sum(g, Port{s[0], 0}, 100, "$0-ref").box, 0, 1);
        }});
    add({"mov.rms~ 1024", "*~ delwrite~ delread~ -~ rpole~ *~ sqrt~ rmstodb~", "mov.rms~", "", 1,
        {{1, AUDIO}}, one_in("mov.rms~ 1024"),
        [running_sum](Graph &g, const std::vector<int> &s) {
            int sq = g.obj("*~");
            g.connect(s[0], 0, sq, 0);
            g.connect(s[0], 0, sq, 1);
            // The root comes after the averaging, since averaging the roots of the squares would
            // give the mean absolute value instead.
            Port m = running_sum(g, Port{sq, 0}, 1024, "$0-ref");
            int rt = g.obj("sqrt~"), db = g.obj("rmstodb~");
            g.connect(m.box, m.outlet, rt, 0);
            g.connect(rt, 0, db, 0);
            g.sink(db, 0, 1);
        }});
    // no host object sorts a signal
    add({"median~ 16", "-", "median~", "", 1, {{1, AUDIO}}, one_in("median~ 16"), nullptr});
}
