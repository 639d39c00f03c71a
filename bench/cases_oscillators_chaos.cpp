// Bench cases: the chaotic map generators.
#include "bench_cases.h"

using namespace orvex_bench;

namespace {

// A random value held for `per` samples: noise~ sampled at phasor~'s wraps,
// the nearest host patch to a map iterated at a rate and held.
Builder held_noise(double freq, bool smooth)
{
    return [freq, smooth](Graph &g, const std::vector<int> &) {
        int nz = g.obj("noise~"), ph = g.obj("phasor~ " + std::to_string(freq));
        int sh = g.obj("samphold~");
        g.connect(nz, 0, sh, 0);
        g.connect(ph, 0, sh, 1);
        if (!smooth)
        {
            g.sink(sh, 0, 1);
            return;
        }
        int lp = g.obj("lop~ " + std::to_string(freq));
        g.connect(sh, 0, lp, 0);
        g.sink(lp, 0, 1);
    };
}

Builder alone(const std::string &box, int nch = 1)
{
    return [box, nch](Graph &g, const std::vector<int> &) { g.sink(g.obj(box), 0, nch); };
}

} // namespace

ORVEX_BENCH_CASES(oscillators_chaos)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // The rate-clock maps at their default rate (half the sample rate: an
    // iteration every other sample) and at 1 kHz (mostly holding).
    const char *maps[] = {"fbsine2~", "henon~", "ikeda~", "latoocarfian~", "standard~", "quad~",
        "lincong~", "lorenz~"};
    for (const char *name : maps)
    {
        const bool smooth = std::string(name) == "lorenz~";
        const std::string ref = smooth ? "noise~ phasor~ samphold~ lop~" : "noise~ phasor~ samphold~";
        // (held noise: the same clock and holding, not the same maths; the
        // goal is set against osc~ below)
        add({std::string(name) + " (sr/2)", ref, name, name, 1, {}, alone(name),
            held_noise(kSampleRate / 2, smooth), -1});
        // one iteration every other sample against one osc~
        add({std::string(name) + " (sr/2, against osc~)", "osc~", name, "", 1, {}, alone(name),
            alone("osc~ 200"), 8.0});
        std::string slow = std::string(name) + " 1000";
        add({slow, ref, name, name, 1, {}, alone(slow), held_noise(1000, smooth), -1});
    }
    // logistic~ iterates once at frequency 0: run it at half the sample rate
    add({"logistic~ 24000 0.9", "noise~ phasor~ samphold~", "logistic~", "", 1, {},
        alone("logistic~ 24000 0.9"), held_noise(kSampleRate / 2, false), -1});
    add({"logistic~ 24000 0.9 (against osc~)", "osc~", "logistic~", "", 1, {},
        alone("logistic~ 24000 0.9"), alone("osc~ 200"), 8.0});

    // crackle~: a second-order recursion every sample, like biquad~
    add({"crackle~ 0.9", "noise~ biquad~", "crackle~", "", 1, {}, alone("crackle~ 0.9"),
        [](Graph &g, const std::vector<int> &) {
            int nz = g.obj("noise~"), bq = g.obj("biquad~ 1.5 -0.9 1 0 0");
            g.connect(nz, 0, bq, 0);
            g.sink(bq, 0, 1);
        }});

    // gray~ against noise~, at 1, 8 and 64 channels
    for (int n : {1, 8, 64})
    {
        std::string box = n == 1 ? "gray~" : "gray~ -ch " + std::to_string(n);
        add({box, n == 1 ? "noise~" : std::to_string(n) + " x noise~, snake~ in", "gray~", "gray~", n,
            {}, alone(box, n), [n](Graph &g, const std::vector<int> &) {
                if (n == 1)
                {
                    g.sink(g.obj("noise~"), 0, 1);
                    return;
                }
                int in = g.obj("snake~ in " + std::to_string(n));
                for (int c = 0; c < n; c++) g.connect(g.obj("noise~"), 0, in, c);
                g.sink(in, 0, n);
            },
            1.0});
    }
}
