// Bench cases: signal-to-control converters, detectors and the host
// environment reporters.
#include "bench_cases.h"

using namespace orvex_bench;

namespace {

// Objects without a signal outlet: the sink stays on the source.
Builder beside(const std::string &box, int inlet = 0)
{
    // box and inlet are copied into the lambda because it runs after beside has returned.
    return [box, inlet](Graph &g, const std::vector<int> &s) {
        int m = g.obj(box);
        g.connect(s[0], 0, m, inlet);
        g.sink(s[0], 0, 1);
    };
}

// snapshot~ banged by a clock object (a metro is started by a loadbang).
Builder clocked_snapshot(const std::string &clock)
{
    return [clock](Graph &g, const std::vector<int> &s) {
        int c = g.obj(clock), m = g.obj("snapshot~");
        if (clock != "bang~")
        {
            int lb = g.obj("loadbang");
            g.connect(lb, 0, c, 0);
        }
        g.connect(s[0], 0, m, 0);
        g.connect(c, 0, m, 0);
        g.sink(s[0], 0, 1);
    };
}

} // namespace

ORVEX_BENCH_CASES(analysis_convert)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // The same work on the host: a clock set from the block (bang~, metro)
    // whose tick takes the sample and sends one float.
    add({"sig2float~ 0 (every block)", "bang~ snapshot~", "sig2float~", "", 1, {{1, AUDIO}},
        beside("sig2float~ 0"), clocked_snapshot("bang~")});
    add({"s2f~ 100", "metro 100 snapshot~", "s2f~", "", 1, {{1, AUDIO}}, beside("s2f~ 100"),
        clocked_snapshot("metro 100")});
    // no host object answers these directly
    add({"match~ 1 2, no-match outlet", "-", "match~", "", 1, {{1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int m = g.obj("match~ 1 2");
            g.connect(s[0], 0, m, 0);
            g.sink(m, 2, 1);
        },
        nullptr});
    add({"detect~ ms, square", "-", "detect~", "", 1, {{1, TRIG}}, one_in("detect~ ms"),
        nullptr});
    add({"zerocross~, all crossings", "-", "zerocross~", "", 1, {{1, TRIG}},
        [](Graph &g, const std::vector<int> &s) {
            int z = g.obj("zerocross~");
            g.connect(s[0], 0, z, 0);
            g.sink(z, 2, 1);
        },
        nullptr});
    add({"schmitt~ -0.2 0.2", "-", "schmitt~", "", 1, {{1, AUDIO}}, one_in("schmitt~ -0.2 0.2"),
        nullptr});
    add({"sr~", "-", "sr~", "", 1, {{1, AUDIO}}, beside("sr~"), nullptr});
    add({"nyquist~", "-", "nyquist~", "", 1, {{1, AUDIO}}, beside("nyquist~"), nullptr});
    add({"blocksize~", "-", "blocksize~", "", 1, {{1, AUDIO}}, beside("blocksize~"), nullptr});
    add({"nchs~", "-", "nchs~", "", 1, {{1, AUDIO}}, beside("nchs~"), nullptr});
}
