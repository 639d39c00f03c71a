// Bench cases: oscillators.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

ORVEX_BENCH_CASES(oscillators)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // sin~, fm~ and pm~ at 1, 8 and 64 channels.
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        add({"sin~" + ch, "cos~" + ch, "sin~", "sin~", n, {{n, PHASE}}, one_in("sin~", n),
            one_in("cos~", n), 1.0});

        // fm~: carrier f, modulator at 2f, deviation 3 x 2f. The host's osc~
        // and phasor~ take one channel only, so above one channel the
        // reference is one chain per channel between snake~ out and snake~ in.
        std::string per = n == 1 ? "" : std::to_string(n) + " x ";
        auto chains = [n, per](const std::string &objs) {
            return n == 1 ? objs : per + "(" + objs + "), snake~";
        };
        add({"fm~ 440 2 3" + ch, chains("osc~ *~ +~ osc~"), "fm~", "fm~", n,
            {{n, CARRIER}}, one_in("fm~ 440 2 3", n),
            per_channel(n, [](Graph &g, Port f) {
                int mf = g.obj("*~ 2"), mod = g.obj("osc~"), dev = g.obj("*~ 3");
                int mul = g.obj("*~"), add = g.obj("+~"), car = g.obj("osc~");
                g.connect(f.box, f.outlet, mf, 0);
                g.connect(mf, 0, mod, 0);
                g.connect(mf, 0, dev, 0);
                g.connect(mod, 0, mul, 0);
                g.connect(dev, 0, mul, 1);
                g.connect(mul, 0, add, 0);
                g.connect(f.box, f.outlet, add, 1);
                g.connect(add, 0, car, 0);
                return Port{car, 0};
            }), 2.0});

        // pm~: carrier phase f, modulator at 2f, phase deviation 0.5 cycle.
        add({"pm~ 440 2 0.5" + ch, chains("phasor~ osc~ *~ +~ cos~"), "pm~", "pm~", n,
            {{n, CARRIER}}, one_in("pm~ 440 2 0.5", n),
            per_channel(n, [](Graph &g, Port f) {
                int ph = g.obj("phasor~"), mf = g.obj("*~ 2"), mod = g.obj("osc~");
                int idx = g.obj("*~ 0.5"), add = g.obj("+~"), out = g.obj("cos~");
                g.connect(f.box, f.outlet, ph, 0);
                g.connect(f.box, f.outlet, mf, 0);
                g.connect(mf, 0, mod, 0);
                g.connect(mod, 0, idx, 0);
                g.connect(idx, 0, add, 0);
                g.connect(ph, 0, add, 1);
                g.connect(add, 0, out, 0);
                return Port{out, 0};
            }), 2.0});
    }

    // ---- the rest of the oscillators --------------------------------------------------
    //
    // The host forbids signal loops, so the reference feeds oscillator 2
    // back to oscillator 1 one block late, through s~ and r~.
    auto cross_fm = [](Graph &g, const std::vector<int> &) {
        int back = g.obj("r~ $0-fb"), d1 = g.obj("*~ 50"), f1 = g.obj("+~ 200");
        int o1 = g.obj("osc~"), d2 = g.obj("*~ 50"), f2 = g.obj("+~ 300");
        int o2 = g.obj("osc~"), send = g.obj("s~ $0-fb");
        g.connect(back, 0, d1, 0);
        g.connect(d1, 0, f1, 0);
        g.connect(f1, 0, o1, 0);
        g.connect(o1, 0, d2, 0);
        g.connect(d2, 0, f2, 0);
        g.connect(f2, 0, o2, 0);
        g.connect(o2, 0, send, 0);
        g.sink(o1, 0, 1);
        g.sink(o2, 0, 1);
    };
    auto two_out = [](const std::string &box) {
        return [box](Graph &g, const std::vector<int> &) {
            int o = g.obj(box);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        };
    };
    add({"xmod~ 200 50 300 50", "osc~ pair, feedback by s~ r~", "xmod~", "", 1, {},
        two_out("xmod~ 200 50 300 50"), cross_fm, -1});
    add({"xmod~ -pm 200 0.2 300 0.2", "phasor~ cos~ pair, feedback by s~ r~", "xmod~", "", 1, {},
        two_out("xmod~ -pm 200 0.2 300 0.2"), [](Graph &g, const std::vector<int> &) {
            int back = g.obj("r~ $0-fb"), d1 = g.obj("*~ 0.2"), p1 = g.obj("phasor~ 200");
            int a1 = g.obj("+~"), o1 = g.obj("cos~"), d2 = g.obj("*~ 0.2");
            int p2 = g.obj("phasor~ 300"), a2 = g.obj("+~"), o2 = g.obj("cos~");
            int send = g.obj("s~ $0-fb");
            g.connect(back, 0, d1, 0);
            g.connect(p1, 0, a1, 0);
            g.connect(d1, 0, a1, 1);
            g.connect(a1, 0, o1, 0);
            g.connect(o1, 0, d2, 0);
            g.connect(p2, 0, a2, 0);
            g.connect(d2, 0, a2, 1);
            g.connect(a2, 0, o2, 0);
            g.connect(o2, 0, send, 0);
            g.sink(o1, 0, 1);
            g.sink(o2, 0, 1);
        },
        -1});
    add({"xmod2~ 200 50 300 50", "osc~ pair, feedback by s~ r~", "xmod2~", "", 1, {},
        two_out("xmod2~ 200 50 300 50"), cross_fm, -1});
    // the cross-modulating pairs against one osc~: what a sample of the
    // serial recursion costs
    auto one_osc = [](Graph &g, const std::vector<int> &) { g.sink(g.obj("osc~ 200"), 0, 1); };
    for (const char *box : {"xmod~ 200 50 300 50", "xmod~ -pm 200 0.2 300 0.2", "xmod2~ 200 50 300 50"})
    {
        std::string name = std::string(box).substr(0, std::string(box).find(' '));
        add({std::string(box) + " (against osc~)", "osc~", name, "", 1, {}, two_out(box), one_osc, 8.0});
    }
}
