// Bench cases: the conversion maths against the host's objects that compute
// the same functions per sample (dbtorms~, rmstodb~, exp~, log~, pow~, and
// expr~ for the trigonometry the host has no signal object for), on the same
// input; the bounded shapers against wrap~.
#include "bench_cases.h"

using namespace orvex_bench;

ORVEX_BENCH_CASES(vmath)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };
    struct Pair
    {
        const char *box, *name, *ref;
        Kind kind;   // inside both rules' finite domain
    };
    const Pair unary[] = {{"db2lin~", "db2lin~", "dbtorms~", PHASE},
        {"lin2db~", "lin2db~", "rmstodb~", FREQ}, {"cents2ratio~", "cents2ratio~", "exp~", AUDIO},
        {"ratio2cents~", "ratio2cents~", "log~ 2", FREQ},
        {"power~ 2.5", "power~", "pow~ 2.5", PHASE}};
    for (const Pair &u : unary)
        for (int n : {1, 8})
        {
            std::string ch = channels_label(n);
            if (n > 1 && u.name == std::string("power~")) continue;   // one channel
            add({std::string(u.box) + ch + ", beside " + u.ref, std::string(u.ref) + ch, u.name,
                std::string(u.name) + " maths", n, {{n, u.kind}}, one_in(u.box, n),
                one_in(u.ref, n), 0.5});
        }
    // the bounded shapers against the host's wrap~ (one floor per sample)
    for (const char *box : {"wrap2~ -0.3 0.3", "fold~ -0.3 0.3"})
        add({std::string(box) + ", beside wrap~", "wrap~", std::string(box).substr(0, std::string(box).find(' ')), "", 1,
            {{1, AUDIO}}, one_in(box), one_in("wrap~"), 1.0});
    // two inputs, two outputs: against the same formulas in expr~
    auto two_out = [](const char *a, const char *b) {
        return [a, b](Graph &g, const std::vector<int> &s) {
            int o = g.obj(a), p = b ? g.obj(b) : o;
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            if (b)
            {
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
            }
            g.sink(o, 0, 1);
            g.sink(p, b ? 0 : 1, 1);
        };
    };
    add({"pol2car~, beside expr~", "expr~ m cos p, expr~ m sin p", "pol2car~", "", 1,
        {{1, AUDIO}, {1, PAN}}, two_out("pol2car~", nullptr),
        two_out("expr~ $v1 * cos($v2)", "expr~ $v1 * sin($v2)"), 0.5});
    add({"car2pol~, beside expr~", "expr~ sqrt, expr~ atan2", "car2pol~", "", 1,
        {{1, AUDIO}, {1, PAN}}, two_out("car2pol~", nullptr),
        two_out("expr~ sqrt($v1 * $v1 + $v2 * $v2)", "expr~ atan2($v2, $v1)"), 0.5});
}
