// Bench cases: random generators.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

// Adds the random-generator cases to `cases`, each pairing a builder for the library's object with
// a builder for a host patch that does a similar job. The builders don't run here: open_case calls
// them later to fill a Graph. They therefore capture box texts and channel counts by value, since
// the loop variables are gone by then. The first groups compare against host chains that imitate
// the generator, and the last ones compare against a bare noise~.
ORVEX_BENCH_CASES(random)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // white~ at 1, 8 and 64 channels.
    for (int n : {1, 8, 64})
    {
        // Goes only into the reference column of the table, for example "8 x " at eight channels;
        // the patch itself comes from the builders.
        std::string per = n == 1 ? "" : std::to_string(n) + " x ";
        // white~ -ch n against n noise~ (which makes one channel only),
        // joined by snake~ in.
        std::string wbox = n == 1 ? "white~" : "white~ -ch " + std::to_string(n);
        // "white~" appears twice: first as the object that must be built for the case to run, then
        // as the group under which print_table compares per-channel cost at 64 channels with that
        // at 1. The closing 1.0 is the goal, so a higher ratio is marked with *.
        add({wbox, n == 1 ? "noise~" : per + "noise~, snake~ in", "white~", "white~", n, {},
            [wbox, n](Graph &g, const std::vector<int> &) { g.sink(g.obj(wbox), 0, n); },
            [n](Graph &g, const std::vector<int> &) {
                // One channel needs no joining, so the reference is not charged for a snake~.
                if (n == 1)
                {
                    g.sink(g.obj("noise~"), 0, 1);
                    return;
                }
                int in = g.obj("snake~ in " + std::to_string(n));
                // Each pass makes a new noise~ box, so the channels are independent; inlet c
                // becomes channel c of the joined signal.
                for (int c = 0; c < n; c++) g.connect(g.obj("noise~"), 0, in, c);
                g.sink(in, 0, n);
            }, 1.0});
    }

    // ---- the other random generators ----
    add({"brown~", "noise~ *~ rpole~ clip~", "brown~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("brown~"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            // With coefficient 1, rpole~ adds up its input, so the scaled noise becomes a random
            // walk with steps of at most 0.125. The clip~ then limits what reaches the sink.
            int nz = g.obj("noise~"), st = g.obj("*~ 0.125"), rp = g.obj("rpole~ 1");
            int cl = g.obj("clip~ -1 1");
            g.connect(nz, 0, st, 0);
            g.connect(st, 0, rp, 0);
            g.connect(rp, 0, cl, 0);
            g.sink(cl, 0, 1);
        }});
    add({"lfnoise~ 100", "noise~ phasor~ samphold~", "lfnoise~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("lfnoise~ 100"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            // samphold~ takes a new value when its right inlet falls, which the phasor~ does once
            // per cycle: at 100 Hz and 48 kHz, a new noise value every 480 samples.
            int nz = g.obj("noise~"), ph = g.obj("phasor~ 100"), sh = g.obj("samphold~");
            g.connect(nz, 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.sink(sh, 0, 1);
        }});
    add({"lfnoise~ 100 1 (interpolated)", "noise~ phasor~ samphold~ lop~", "lfnoise~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("lfnoise~ 100 1"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            int nz = g.obj("noise~"), ph = g.obj("phasor~ 100"), sh = g.obj("samphold~");
            // Rounds off the held steps with a one-pole curve, which only approximates
            // interpolation between values.
            int lp = g.obj("lop~ 100");
            g.connect(nz, 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.connect(sh, 0, lp, 0);
            g.sink(lp, 0, 1);
        }});
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        std::string per = n == 1 ? "" : N + " x ";
        auto chains = [n, per](const std::string &objs) {
            // Builds label text, for example "8 x (noise~ expr~), snake~" for eight channels.
            return n == 1 ? objs : per + "(" + objs + "), snake~";
        };
        // impulses at 100 per second: a threshold on noise~
        auto impulses = [n](Graph &g, const std::vector<int> &) {
            auto one = [&g]() {
                int nz = g.obj("noise~");
                // noise~ is uniform between -1 and 1, so a share of (1 - 0.995833) / 2, about
                // 0.00208, passes the threshold: 100 samples per second at 48 kHz. The dollars and
                // commas stay plain here because pd_escape escapes them when the patch is written.
                int th = g.obj("expr~ if($v1 > 0.995833, $v1, 0)");
                g.connect(nz, 0, th, 0);
                return th;
            };
            if (n == 1)
            {
                g.sink(one(), 0, 1);
                return;
            }
            int join = g.obj("snake~ in " + std::to_string(n));
            for (int c = 0; c < n; c++) g.connect(one(), 0, join, c);
            g.sink(join, 0, n);
        };
        for (const char *dust : {"dust~", "dust2~"})
        {
            // seeded, so that the check of the first blocks sees the same
            // impulses in every run
            std::string box = std::string(dust) + " -seed 1" + (n == 1 ? "" : " -ch " + N) + " 100";
            add({box, chains("noise~ expr~"), dust, dust, n, {},
                [box, n](Graph &g, const std::vector<int> &) { g.sink(g.obj(box), 0, n); },
                impulses});
        }
        // sample and hold of noise at the trigger's edges
        for (const char *rnd : {"rand.f~ -1 1", "rand.i~ 0 10"})
        {
            // Keeps the text before the first space, "rand.f~" from "rand.f~ -1 1". The needs
            // field is split at blanks, so arguments left in it would be looked up as objects and
            // the case skipped. Every entry in this list must contain a space, or strchr returns
            // null.
            std::string name(rnd, strchr(rnd, ' '));
            add({std::string(rnd) + ", trigger" + ch, chains("noise~ samphold~"), name, name, n,
                {{n, TRIG}}, one_in(rnd, n), per_channel(n, [](Graph &g, Port t) {
                    // Port t carries one channel of the square trigger. It falls from 1 to -1 once
                    // per cycle, and samphold~ samples the noise there.
                    int nz = g.obj("noise~"), sh = g.obj("samphold~");
                    g.connect(nz, 0, sh, 0);
                    g.connect(t.box, t.outlet, sh, 1);
                    return Port{sh, 0};
                })});
        }
    }

    // The generators that draw (nearly) every sample against noise~ alone:
    // what a draw costs here against the host's own noise.
    auto noise_alone = [](Graph &g, const std::vector<int> &) { g.sink(g.obj("noise~"), 0, 1); };
    // The empty group keeps this single-channel case out of the per-channel comparison. With goal
    // 1.3, a noise~ cost of 2.00 ns lets brown~ take up to 2.60 ns before it is marked.
    add({"brown~ (against noise~)", "noise~", "brown~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("brown~"), 0, 1); }, noise_alone,
        1.3});
    for (const char *dust : {"dust~", "dust2~"})
    {
        std::string box = std::string(dust) + " -seed 1 100";
        add({box + " (against noise~)", "noise~", dust, "", 1, {},
            [box](Graph &g, const std::vector<int> &) { g.sink(g.obj(box), 0, 1); }, noise_alone,
            1.3});
    }
    for (const char *rnd : {"rand.f~ -1 1", "rand.i~ 0 10"})
    {
        std::string name(rnd, strchr(rnd, ' '));
        // noise_alone ignores the trigger source, but open_case puts that source in the object,
        // reference and empty graphs alike, so its cost is subtracted from both figures.
        add({std::string(rnd) + ", trigger (against noise~)", "noise~", name, "", 1, {{1, TRIG}},
            one_in(rnd), noise_alone, 1.3});
    }
}
