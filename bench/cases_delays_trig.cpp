// Bench cases: triggered delays and timed gates. The triggers are the
// rising edges of a 100 Hz square wave held at or above 0 (max~ 0).
#include "bench_cases.h"

using namespace orvex_bench;

namespace {

// source 0 -> max~ 0 -> box (time on its right inlet from the box) -> sink
Builder gated(const std::string &box, int nch)
{
    return [box, nch](Graph &g, const std::vector<int> &s) {
        int m = g.obj("max~ 0"), o = g.obj(box);
        g.connect(s[0], 0, m, 0);
        g.connect(m, 0, o, 0);
        g.sink(o, 0, nch);
    };
}

// The host's nearest: the edges as impulses (rzero~ 1, max~ 0) through a
// delay line.
Builder host_edges(const std::string &name, int nch)
{
    return [name, nch](Graph &g, const std::vector<int> &s) {
        int m = g.obj("max~ 0"), z = g.obj("rzero~ 1"), p = g.obj("max~ 0");
        int w = g.obj("delwrite~ " + name + " 10"), r = g.obj("delread~ " + name + " 1");
        g.connect(s[0], 0, m, 0);
        g.connect(m, 0, z, 0);
        g.connect(z, 0, p, 0);
        g.connect(p, 0, w, 0);
        g.sink(r, 0, nch);
    };
}

} // namespace

ORVEX_BENCH_CASES(delays_trig)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };
    add({"trig.delay~ 1, triggers at 100 Hz", "max~ rzero~ max~ delwrite~ delread~",
        "trig.delay~", "", 1, {{1, TRIG}}, gated("trig.delay~ 1", 1), host_edges("$0-tr", 1)});
    add({"trig.delay2~ 1, triggers at 100 Hz", "max~ rzero~ max~ delwrite~ delread~",
        "trig.delay2~", "", 1, {{1, TRIG}}, gated("trig.delay2~ 1", 1), host_edges("$0-tr", 1)});
    add({"gatedelay~ 1, gate at 100 Hz", "max~ delwrite~ delread~", "gatedelay~", "", 1,
        {{1, TRIG}}, gated("gatedelay~ 1", 1),
        [](Graph &g, const std::vector<int> &s) {
            int m = g.obj("max~ 0"), w = g.obj("delwrite~ $0-gd 10"), r = g.obj("delread~ $0-gd 1");
            int x = g.obj("*~");
            g.connect(s[0], 0, m, 0);
            g.connect(m, 0, w, 0);
            g.connect(m, 0, x, 0);
            g.connect(r, 0, x, 1);
            g.sink(x, 0, 1);
        }});
    add({"timed.gate~ 2, triggers at 100 Hz", "max~ rzero~ max~ lop~", "timed.gate~", "", 1,
        {{1, TRIG}}, gated("timed.gate~ 2", 1),
        [](Graph &g, const std::vector<int> &s) {
            int m = g.obj("max~ 0"), z = g.obj("rzero~ 1"), p = g.obj("max~ 0"),
                l = g.obj("lop~ 100");
            g.connect(s[0], 0, m, 0);
            g.connect(m, 0, z, 0);
            g.connect(z, 0, p, 0);
            g.connect(p, 0, l, 0);
            g.sink(l, 0, 1);
        }});
}
