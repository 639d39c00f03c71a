// Bench cases: smoothers.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

ORVEX_BENCH_CASES(smoothing)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- smoothing: the targets move (a square wave between -1 and 1 at 100 Hz) ----
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        // slop~ with an instant cutoff and nothing beyond its linear region
        // is a pure slew limiter: at most `down` and `up` per sample
        auto slop = [](double down_per_s, double up_per_s) {
            return "slop~ 1e+09 " + num(down_per_s / kSampleRate) + " 0 " +
                num(up_per_s / kSampleRate) + " 0";
        };
        // slop~ and rpole~ take one channel only: above one channel the
        // reference is one chain per channel between snake~ out and snake~ in
        std::string per = n == 1 ? "" : std::to_string(n) + " x ";
        auto chains = [n, per, ch](const std::string &objs) {
            return n == 1 ? objs + ch : per + "(" + objs + "), snake~" + ch;
        };
        auto chain_of = [n](std::vector<std::string> boxes) {
            return per_channel(n, [boxes](Graph &g, Port in) {
                for (const std::string &b : boxes)
                {
                    int o = g.obj(b);
                    g.connect(in.box, in.outlet, o, 0);
                    in = Port{o, 0};
                }
                return in;
            });
        };
        // glide~ 5: a 2-unit step in 5 ms is 400 units per second
        add({"glide~ 5, target moving" + ch, chains("slop~ 400/s both ways"), "glide~", "glide~",
            n, {{n, TRIG}}, one_in("glide~ 5", n), chain_of({slop(400, 400)})});
        add({"slew~ 400, target moving" + ch, chains("slop~ 400/s both ways"), "slew~", "slew~", n,
            {{n, TRIG}}, one_in("slew~ 400", n), chain_of({slop(400, 400)})});
        add({"slew2~ 800 400, target moving" + ch, chains("slop~ 800/s up, 400/s down"), "slew2~",
            "slew2~", n, {{n, TRIG}}, one_in("slew2~ 800 400", n), chain_of({slop(400, 800)})});
        double c = pole_60db(10);
        add({"lag~ 10, target moving" + ch, chains("*~ rpole~, same pole"), "lag~", "lag~", n,
            {{n, TRIG}}, one_in("lag~ 10", n),
            chain_of({"*~ " + num(1 - c), "rpole~ " + num(c)})});
        double d = pole_60db(100);
        add({"decay~ 100" + ch, chains("rpole~, same pole"), "decay~", "decay~", n, {{n, AUDIO}},
            one_in("decay~ 100", n), chain_of({"rpole~ " + num(d)})});
    }
}
