// Bench cases: gate-driven fades, fade curves and the dB gain stage.
#include "bench_cases.h"

using namespace orvex_bench;

ORVEX_BENCH_CASES(smoothing_fades)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- gate-driven fades: a gate opening and closing at 100 Hz, 3 ms fades
    // (always fading) against a low-passed gate times the signal ----
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        auto host = [n](Graph &g, const std::vector<int> &s) {
            int c = g.obj("clip~ 0 1"), l = g.obj("lop~ 50"), m = g.obj("*~");
            g.connect(s[1], 0, c, 0);
            g.connect(c, 0, l, 0);
            g.connect(s[0], 0, m, 0);
            g.connect(l, 0, m, 1);
            g.sink(m, 0, n);
        };
        add({"autofade.mc~ sin 3, gate at 100 Hz" + ch, "clip~ lop~ *~" + ch, "autofade.mc~",
            "autofade.mc~", n, {{n, AUDIO}, {1, TRIG}}, two_in("autofade.mc~ sin 3", n), host});
        add({"autofade2.mc~ sin 2 4, gate at 100 Hz" + ch, "clip~ lop~ *~" + ch,
            "autofade2.mc~", "autofade2.mc~", n, {{n, AUDIO}, {1, TRIG}},
            two_in("autofade2.mc~ sin 2 4", n), host});
        // sin(pi / 2 p) = cos(2 pi (p / 4 - 1 / 4))
        add({"fader~ sin" + ch, "clip~ *~ -~ cos~" + ch, "fader~", "fader~", n, {{n, PHASE}},
            one_in("fader~ sin", n),
            [n](Graph &g, const std::vector<int> &s) {
                int c = g.obj("clip~ 0 1"), q = g.obj("*~ 0.25"), d = g.obj("-~ 0.25");
                int k = g.obj("cos~");
                g.connect(s[0], 0, c, 0);
                g.connect(c, 0, q, 0);
                g.connect(q, 0, d, 0);
                g.connect(d, 0, k, 0);
                g.sink(k, 0, n);
            }});
        // a gain moving between -1 and 1 dB: dbtorms~ counts 100 dB as unity
        add({"dbgain~, gain moving" + ch, "+~ 100 dbtorms~ *~" + ch, "dbgain~", "dbgain~", n,
            {{n, AUDIO}, {1, PAN}}, two_in("dbgain~", n),
            [n](Graph &g, const std::vector<int> &s) {
                int a = g.obj("+~ 100"), r = g.obj("dbtorms~"), m = g.obj("*~");
                g.connect(s[1], 0, a, 0);
                g.connect(a, 0, r, 0);
                g.connect(s[0], 0, m, 0);
                g.connect(r, 0, m, 1);
                g.sink(m, 0, n);
            }});
    }
}
