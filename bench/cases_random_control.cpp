// Bench cases: chance~, the signal object among the random control objects.
#include "bench_cases.h"

using namespace orvex_bench;

ORVEX_BENCH_CASES(random_control)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // Impulses on about one sample in twenty (a threshold on noise~) split
    // at random between two outlets; the host patch gates them with a
    // second noise~.
    auto impulses = [](Graph &g) {
        int nz = g.obj("noise~"), th = g.obj("expr~ if($v1 > 0.9, $v1, 0)");
        g.connect(nz, 0, th, 0);
        return th;
    };
    add({"chance~ -seed 1 50, impulses", "noise~ expr~, 2 x expr~ gate", "chance~", "", 1, {},
        [impulses](Graph &g, const std::vector<int> &) {
            int c = g.obj("chance~ -seed 1 50");
            g.connect(impulses(g), 0, c, 0);
            g.sink(c, 0, 1);
            g.sink(c, 1, 1);
        },
        [impulses](Graph &g, const std::vector<int> &) {
            int imp = impulses(g), coin = g.obj("noise~");
            int a = g.obj("expr~ $v1 * ($v2 < 0)"), b = g.obj("expr~ $v1 * ($v2 >= 0)");
            g.connect(imp, 0, a, 0);
            g.connect(coin, 0, a, 1);
            g.connect(imp, 0, b, 0);
            g.connect(coin, 0, b, 1);
            g.sink(a, 0, 1);
            g.sink(b, 0, 1);
        }});
}
