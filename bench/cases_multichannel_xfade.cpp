// Bench cases: crossfading selectors and gates.
#include "bench_cases.h"

using namespace orvex_bench;

namespace {

// Gain of candidate j of a half-sine window of spread 1 at centre `centre`:
// cos(pi / 2 (centre - j)) for |centre - j| <= 1, built from the host's
// objects (-~ j, clip~ -1 1, *~ 0.25, cos~).
Port window_gain(Graph &g, Port centre, int j)
{
    // The clip keeps candidates more than 1 away silent: cos~ counts in cycles, so a distance held
    // at 1 becomes 0.25 and a gain of 0, while an unclipped distance of 2 would become 0.5 and a
    // gain of -1. With the centre at 1.25, candidate 1 gets 0.25 * 0.25 = 0.0625 cycles, a gain of
    // about 0.924, and candidate 2 gets -0.1875 cycles, about 0.383. The squares of the two add up
    // to 1.
    int d = g.obj("-~ " + std::to_string(j)), c = g.obj("clip~ -1 1");
    int q = g.obj("*~ 0.25"), k = g.obj("cos~");
    g.connect(centre.box, centre.outlet, d, 0);
    g.connect(d, 0, c, 0);
    g.connect(c, 0, q, 0);
    g.connect(q, 0, k, 0);
    return Port{k, 0};
}

// The centre of the window over n candidates for a position 0..1.
Port centre_of(Graph &g, int pos, int n)
{
    // Scaling by n - 1 puts position 1 exactly on the last candidate, as they count from 0: with n
    // = 4, position 0.5 gives centre 1.5, halfway between candidates 1 and 2.
    int c = g.obj("*~ " + std::to_string(n - 1));
    g.connect(pos, 0, c, 0);
    return Port{c, 0};
}

// The host's fade ramp over n channels: phasor~ 0.001, or n of them joined
// by snake~ in (phasor~ takes one channel).
int fade_ramp(Graph &g, int n)
{
    // At 0.001 Hz one ramp lasts 1000 seconds, so a run of a few seconds sees no wrap.
    if (n == 1) return g.obj("phasor~ 0.001");
    int si = g.obj("snake~ in " + std::to_string(n));
    // A new phasor~ is made for each channel, so the reference pays for n oscillators rather than
    // one that is shared.
    for (int k = 0; k < n; k++) g.connect(g.obj("phasor~ 0.001"), 0, si, k);
    return si;
}

// A quarter-sine fade far longer than the run (so every sample pays for the
// fading) against the host's cos~ of a slow ramp.
const char *kLongFade = "1e+09";

} // namespace

// No case here gives a goal, so each keeps 0, which stands for kDefaultGoal as all of them have a
// reference. The builders are stored and called later, so the lambdas take n by copy; capturing it
// by reference would leave them with a dead loop variable.
ORVEX_BENCH_CASES(multichannel_xfade)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- crossfades: the mix moves at audio rate ----
    add({"xfade~, mix moving", "+~ *~ cos~ -~ cos~ *~ *~ +~", "xfade~", "", 1,
        {{1, AUDIO}, {1, PHASE}, {1, PAN}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("xfade~");
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            g.connect(s[2], 0, o, 2);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            Port ab[2];
            // Fills ab with the two gains. Mix -1 gives 1 and 0, mix 0 gives about 0.707 for both,
            // and mix 1 gives 0 and 1. Both ports are on outlet 0, so the connections below need
            // only the box.
            equal_power(g, Port{s[2], 0}, ab);
            int a = g.obj("*~"), b = g.obj("*~"), sum = g.obj("+~");
            g.connect(s[0], 0, a, 0);
            g.connect(ab[0].box, 0, a, 1);
            g.connect(s[1], 0, b, 0);
            g.connect(ab[1].box, 0, b, 1);
            g.connect(a, 0, sum, 0);
            g.connect(b, 0, sum, 1);
            g.sink(sum, 0, 1);
        }});
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        // The label carries the channel count, while the group "xfade.mc~" ties the three rows
        // together. The cost is divided by n, so the rows can be compared per channel.
        add({"xfade.mc~, mix moving" + ch, "+~ *~ cos~ -~ cos~ *~ *~ +~" + ch, "xfade.mc~",
            "xfade.mc~", n, {{n, AUDIO}, {n, PHASE}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int o = g.obj("xfade.mc~");
                g.connect(s[0], 0, o, 0);
                g.connect(s[1], 0, o, 1);
                g.connect(s[2], 0, o, 2);
                g.sink(o, 0, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                Port ab[2];
                // The mix has one channel whatever n is, so the gains are worked out once and each
                // *~ applies its one-channel gain to all n channels of audio.
                equal_power(g, Port{s[2], 0}, ab);
                int a = g.obj("*~"), b = g.obj("*~"), sum = g.obj("+~");
                g.connect(s[0], 0, a, 0);
                g.connect(ab[0].box, 0, a, 1);
                g.connect(s[1], 0, b, 0);
                g.connect(ab[1].box, 0, b, 1);
                g.connect(a, 0, sum, 0);
                g.connect(b, 0, sum, 1);
                g.sink(sum, 0, n);
            }});
    }

    // ---- timed fades: a fade in progress for the whole run ----
    add({"xselect~ 3, input 2 fading in", "phasor~ *~ cos~ *~", "xselect~", "", 1,
        {{1, AUDIO}, {1, PHASE}, {1, FREQ}},
        [](Graph &g, const std::vector<int> &s) {
            // The box reads "xselect~ 3 1e+09 2". Wrapping the first literal in std::string is
            // what lets + join it to the char pointer kLongFade.
            int o = g.obj(std::string("xselect~ 3 ") + kLongFade + " 2");
            for (int k = 0; k < 3; k++) g.connect(s[k], 0, o, k);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            // The ramp times 0.25 stays within the first quarter of the cosine's cycle, so the
            // gain runs from 1 towards 0: a ramp value of 0.5 gives 0.125 cycles, about 0.707.
            // Only source 1, the second input, is multiplied.
            int ph = g.obj("phasor~ 0.001"), q = g.obj("*~ 0.25"), c = g.obj("cos~");
            int m = g.obj("*~");
            g.connect(ph, 0, q, 0);
            g.connect(q, 0, c, 0);
            g.connect(s[1], 0, m, 0);
            g.connect(c, 0, m, 1);
            g.sink(m, 0, 1);
        }});
    add({"xselect~ 3, input 2 steady", "*~ 0, *~ 1, *~ 0, +~ +~", "xselect~", "", 1,
        {{1, AUDIO}, {1, PHASE}, {1, FREQ}},
        [](Graph &g, const std::vector<int> &s) {
            // A fade time of 0 in place of kLongFade makes this the settled counterpart of the
            // case above, with the same sources and the same chosen input.
            int o = g.obj("xselect~ 3 0 2");
            for (int k = 0; k < 3; k++) g.connect(s[k], 0, o, k);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            // The host pays for all three inputs even though two are multiplied by 0, and then for
            // two additions.
            int a = g.obj("*~ 0"), b = g.obj("*~ 1"), c = g.obj("*~ 0");
            int s1 = g.obj("+~"), s2 = g.obj("+~");
            g.connect(s[0], 0, a, 0);
            g.connect(s[1], 0, b, 0);
            g.connect(s[2], 0, c, 0);
            g.connect(a, 0, s1, 0);
            g.connect(b, 0, s1, 1);
            g.connect(s1, 0, s2, 0);
            g.connect(c, 0, s2, 1);
            g.sink(s2, 0, 1);
        }});
    // The fade steps once per sample of the run, channel by channel, so a
    // frame of H channels takes H gains: the host's fade runs on H channels
    // too (H phasor~ joined by snake~ in).
    for (int n : {1, 8})
    {
        std::string ch = channels_label(n);
        // The text has the number 8 written in, which holds while 8 is the only count above 1 in
        // this loop; another count needs the label built from n.
        std::string ramp = n > 1 ? "8 x phasor~, snake~ in, " : "phasor~ ";
        add({"xgate~ 2, outlet 1 fading in" + ch, ramp + "*~ cos~ *~, *~ 0" + ch, "xgate~",
            "xgate~", n, {{n, AUDIO}},
            [n](Graph &g, const std::vector<int> &s) {
                int o = g.obj(std::string("xgate~ 2 ") + kLongFade + " 1");
                g.connect(s[0], 0, o, 0);
                g.sink(o, 0, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                int ph = fade_ramp(g, n), q = g.obj("*~ 0.25"), c = g.obj("cos~");
                // z stands for the closed outlet: it is computed as part of the host's work but
                // gets no sink, just as the object has a sink on its first outlet only.
                int m = g.obj("*~"), z = g.obj("*~ 0");
                g.connect(ph, 0, q, 0);
                g.connect(q, 0, c, 0);
                g.connect(s[0], 0, m, 0);
                g.connect(c, 0, m, 1);
                g.connect(s[0], 0, z, 0);
                g.sink(m, 0, n);
            }});
    }
    add({"xgate.mc~ 2, gate 1 fading in [8 ch]",
        "8 x phasor~, snake~ in, *~ cos~ *~, *~ 0, snake~ [8 ch]",
        "xgate.mc~", "", 8, {{8, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj(std::string("xgate.mc~ 2 ") + kLongFade + " 1");
            g.connect(s[0], 0, o, 0);
            // Two gates of 8 channels each leave through one outlet, hence 16 channels, though the
            // cost is divided by the 8 that go in.
            g.sink(o, 0, 16);
        },
        [](Graph &g, const std::vector<int> &s) {
            int ph = fade_ramp(g, 8), q = g.obj("*~ 0.25"), c = g.obj("cos~");
            int m = g.obj("*~"), z = g.obj("*~ 0");
            // Joining two 8-channel signals into one of 16 means splitting both first: so takes
            // the faded signal apart and a, below, the silent one.
            int so = g.obj("snake~ out 8"), si = g.obj("snake~ in 16");
            g.connect(ph, 0, q, 0);
            g.connect(q, 0, c, 0);
            g.connect(s[0], 0, m, 0);
            g.connect(c, 0, m, 1);
            g.connect(s[0], 0, z, 0);
            int a = g.obj("snake~ out 8");
            g.connect(m, 0, so, 0);
            g.connect(z, 0, a, 0);
            for (int k = 0; k < 8; k++)
            {
                g.connect(so, k, si, k);
                // The second gate's channels follow the first's, so for k = 3 the faded channel
                // lands on inlet 3 and the silent one on inlet 11.
                g.connect(a, k, si, 8 + k);
            }
            g.sink(si, 0, 16);
        }});
    add({"xselect.mc~, channel 2 of 8 fading in", "snake~ out, phasor~ *~ cos~ *~", "xselect.mc~",
        "", 1, {{8, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            // One channel comes out of the eight that go in, so the sink expects 1 and the case
            // divides its cost by 1.
            int o = g.obj(std::string("xselect.mc~ ") + kLongFade + " 2");
            g.connect(s[0], 0, o, 0);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            int so = g.obj("snake~ out 8");
            int ph = g.obj("phasor~ 0.001"), q = g.obj("*~ 0.25"), c = g.obj("cos~");
            int m = g.obj("*~");
            g.connect(s[0], 0, so, 0);
            g.connect(ph, 0, q, 0);
            g.connect(q, 0, c, 0);
            // Outlets count from 0, so outlet 1 is the channel the object calls 2.
            g.connect(so, 1, m, 0);
            g.connect(c, 0, m, 1);
            g.sink(m, 0, 1);
        }});

    // ---- positional windows: the position sweeps 0 to 1 ----
    add({"xselect2~ 4, position moving", "4 x (-~ clip~ *~ cos~ *~), +~", "xselect2~", "", 1,
        {{1, AUDIO}, {1, PHASE}, {1, FREQ}, {1, CARRIER}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("xselect2~ 4");
            // The four candidates go to inlets 0 to 3 and the position to inlet 4, so the TURN
            // source must stay last in the list; the reference reads it as s[4].
            for (int k = 0; k < 5; k++) g.connect(s[k], 0, o, k);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            Port c = centre_of(g, s[4], 4);
            // -1 means that nothing has been summed yet, which is unambiguous because box indices
            // start at 0. The first product becomes the sum itself, so four candidates take three
            // +~ boxes.
            int sum = -1;
            for (int j = 0; j < 4; j++)
            {
                Port w = window_gain(g, c, j);
                int m = g.obj("*~");
                g.connect(s[j], 0, m, 0);
                g.connect(w.box, 0, m, 1);
                if (sum < 0) sum = m;
                else
                {
                    int a = g.obj("+~");
                    g.connect(sum, 0, a, 0);
                    g.connect(m, 0, a, 1);
                    sum = a;
                }
            }
            g.sink(sum, 0, 1);
        }});
    add({"xselect2.mc~, 4 channels, position moving", "snake~, 4 x (-~ clip~ *~ cos~ *~), +~",
        "xselect2.mc~", "", 1, {{4, AUDIO}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("xselect2.mc~");
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            // The candidates are channels of one source here, so they are split once and outlet j
            // takes the place that source j has in the xselect2~ reference.
            int so = g.obj("snake~ out 4");
            g.connect(s[0], 0, so, 0);
            Port c = centre_of(g, s[1], 4);
            int sum = -1;
            for (int j = 0; j < 4; j++)
            {
                Port w = window_gain(g, c, j);
                int m = g.obj("*~");
                g.connect(so, j, m, 0);
                g.connect(w.box, 0, m, 1);
                if (sum < 0) sum = m;
                else
                {
                    int a = g.obj("+~");
                    g.connect(sum, 0, a, 0);
                    g.connect(m, 0, a, 1);
                    sum = a;
                }
            }
            g.sink(sum, 0, 1);
        }});
    add({"xgate2~ 4, position moving", "4 x (-~ clip~ *~ cos~ *~)", "xgate2~", "", 1,
        {{1, AUDIO}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("xgate2~ 4");
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            // only the first outlet is checked: in a short run the position
            // stays near 0, and the other outlets are silent
            g.sink(o, 0, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            Port c = centre_of(g, s[1], 4);
            for (int j = 0; j < 4; j++)
            {
                Port w = window_gain(g, c, j);
                int m = g.obj("*~");
                g.connect(s[0], 0, m, 0);
                g.connect(w.box, 0, m, 1);
                // All four windows and products are built so that the host does the full work, but
                // only the first is checked, to match the single sink on the object.
                if (j == 0) g.sink(m, 0, 1);
            }
        }});
    add({"xgate2.mc~ 4, position moving", "4 x (-~ clip~ *~ cos~ *~), snake~ in", "xgate2.mc~", "",
        1, {{1, AUDIO}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int o = g.obj("xgate2.mc~ 4");
            g.connect(s[0], 0, o, 0);
            g.connect(s[1], 0, o, 1);
            // The four gate outputs are channels of one outlet. The cost is still divided by 1,
            // the channel count of the input.
            g.sink(o, 0, 4);
        },
        [](Graph &g, const std::vector<int> &s) {
            Port c = centre_of(g, s[1], 4);
            int si = g.obj("snake~ in 4");
            for (int j = 0; j < 4; j++)
            {
                Port w = window_gain(g, c, j);
                int m = g.obj("*~");
                g.connect(s[0], 0, m, 0);
                g.connect(w.box, 0, m, 1);
                // Product j becomes channel j, so the joined signal has the four channels the sink
                // expects.
                g.connect(m, 0, si, j);
            }
            g.sink(si, 0, 4);
        }});
}
