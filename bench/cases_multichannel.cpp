// Bench cases: panners and multichannel plumbing.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

// Adds cases for panners first and then for objects that join, split, reorder or sum channels.
// Most of the loops repeat a case at several channel counts under one group name, so that the
// table can relate them. References are built from stock arithmetic and snake~ boxes, with
// equal_power supplying the pan gains and channels_of hiding the difference between one channel
// and many. Where a reference would be missing or trivial, the builder stays empty and the label
// is "-". The n given to a source, the sinks and the cost divisor must be changed together.
ORVEX_BENCH_CASES(multichannel)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // pan2~ at 1, 8 and 64 channels.
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        // pan2~ with an audio-rate position against the same equal-power
        // law built from cos~: q = (p + 1) / 8, left cos(2 pi q), right
        // sin(2 pi q) = cos(2 pi (q - 1/4)).
        add({"pan2~, pan~ sine" + ch, "+~ *~ cos~ -~ cos~ *~ *~" + ch, "pan2~", "pan2~", n,
            {{n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan2~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                Port lr[2];
                // At p = -1 the gains are 1 and 0, at p = 0 both are 0.7071, and at p = 1 they are
                // 0 and 1, so the squares add up to 1 throughout.
                equal_power(g, Port{s[1], 0}, lr);
                int l = g.obj("*~"), r = g.obj("*~");
                // The signal has n channels and the gain has one; the multichannel *~ applies that
                // one gain to all n channels, so the patch needs only two multipliers at any n.
                g.connect(s[0], 0, l, 0);
                g.connect(lr[0].box, 0, l, 1);
                g.connect(s[0], 0, r, 0);
                g.connect(lr[1].box, 0, r, 1);
                g.sink(l, 0, n);
                g.sink(r, 0, n);
            }});
    }
    // pan2~ with a float position: the per-channel list path.
    add({"pan2~ 0.3 (float) [8 ch]", "sig~ 0.3 +~ *~ cos~ -~ cos~ *~ *~ [8 ch]", "pan2~",
        "", 8, {{8, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            // The position comes from the creation argument and the second inlet stays
            // unconnected, which is what sets this case apart from the moving one.
            int p = g.obj("pan2~ 0.3");
            g.connect(s[0], 0, p, 0);
            g.sink(p, 0, 8);
            g.sink(p, 1, 8);
        },
        [](Graph &g, const std::vector<int> &s) {
            // equal_power needs a signal outlet, so sig~ supplies the constant. For 0.3, q is
            // 0.1625 and the gains are about 0.5225 and 0.8526.
            int pos = g.obj("sig~ 0.3");
            Port lr[2];
            equal_power(g, Port{pos, 0}, lr);
            int l = g.obj("*~"), r = g.obj("*~");
            g.connect(s[0], 0, l, 0);
            g.connect(lr[0].box, 0, l, 1);
            g.connect(s[0], 0, r, 0);
            g.connect(lr[1].box, 0, r, 1);
            g.sink(l, 0, 8);
            g.sink(r, 0, 8);
        }});

    // ---- the other panners ----
    add({"pan4~, x and y moving", "2 x (+~ *~ cos~ -~ cos~), 8 x *~", "pan4~", "", 1,
        {{1, AUDIO}, {1, PAN}, {1, SWAY}},
        [](Graph &g, const std::vector<int> &s) {
            int p = g.obj("pan4~");
            g.connect(s[0], 0, p, 0);
            g.connect(s[1], 0, p, 1);
            g.connect(s[2], 0, p, 2);
            // Each of the four corner outlets gets its own sink of one channel.
            for (int k = 0; k < 4; k++) g.sink(p, k, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            // Each axis yields its own pair of gains, and a corner's gain is the product of one
            // from each pair. With both positions at 0 a corner gets 0.7071 * 0.7071 = 0.5, and
            // the four squares add up to 1.
            Port gx[2], gy[2];
            equal_power(g, Port{s[1], 0}, gx);
            equal_power(g, Port{s[2], 0}, gy);
            // corners: cy cx, sy cx, sy sx, cy sx
            const int pick[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // pk[0] picks the y gain and pk[1] the x gain, so the row {1, 0} is sy cx. The gains
            // are multiplied first and the audio is multiplied once by the product: two *~ per
            // corner, eight in all.
            for (auto &pk : pick)
            {
                int m = g.obj("*~"), o = g.obj("*~");
                g.connect(gy[pk[0]].box, 0, m, 0);
                g.connect(gx[pk[1]].box, 0, m, 1);
                g.connect(s[0], 0, o, 0);
                g.connect(m, 0, o, 1);
                g.sink(o, 0, 1);
            }
        }});
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        add({"pan.stereo~, pan~ sine" + ch, "+~ *~ cos~ -~ cos~, 4 x *~, 2 x +~" + ch,
            "pan.stereo~", "pan.stereo~", n, {{n, AUDIO}, {n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan.stereo~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.connect(s[2], 0, p, 2);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                Port gp[2];
                equal_power(g, Port{s[2], 0}, gp);
                // The first letter is the input and the second the output it goes to: rl carries
                // the right input into the left output.
                int ll = g.obj("*~"), rl = g.obj("*~"), lr = g.obj("*~"), rr = g.obj("*~");
                // The double r is needed because "or" is a reserved word in C++.
                int ol = g.obj("+~"), orr = g.obj("+~");
                g.connect(s[0], 0, ll, 0);
                g.connect(gp[0].box, 0, ll, 1);
                g.connect(s[1], 0, rl, 0);
                g.connect(gp[1].box, 0, rl, 1);
                g.connect(s[0], 0, lr, 0);
                // The right output uses the two gains the other way round. At p = -1 the inputs
                // pass straight through, at p = 0 both outputs are 0.7071 (L + R), and at p = 1
                // left and right are exchanged.
                g.connect(gp[1].box, 0, lr, 1);
                g.connect(s[1], 0, rr, 0);
                g.connect(gp[0].box, 0, rr, 1);
                g.connect(ll, 0, ol, 0);
                g.connect(rl, 0, ol, 1);
                g.connect(lr, 0, orr, 0);
                g.connect(rr, 0, orr, 1);
                g.sink(ol, 0, n);
                g.sink(orr, 0, n);
            }});
        add({"width~, width~ sine" + ch, "+~ -~ *~ *~ *~ +~ -~" + ch, "width~", "width~", n,
            {{n, AUDIO}, {n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("width~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.connect(s[2], 0, p, 2);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                // This is mid and side: mid = (L + R) / 2 and side = (L - R) / 2 times the width,
                // then mid + side and mid - side. With L = 0.6 and R = 0.2, width 1 gives back 0.6
                // and 0.2, width 0 gives 0.4 on both, and width -1 swaps them.
                int sum = g.obj("+~"), dif = g.obj("-~"), mid = g.obj("*~ 0.5");
                int hs = g.obj("*~ 0.5"), side = g.obj("*~"), ol = g.obj("+~"), orr = g.obj("-~");
                g.connect(s[0], 0, sum, 0);
                g.connect(s[1], 0, sum, 1);
                g.connect(s[0], 0, dif, 0);
                g.connect(s[1], 0, dif, 1);
                g.connect(sum, 0, mid, 0);
                g.connect(dif, 0, hs, 0);
                g.connect(hs, 0, side, 0);
                g.connect(s[2], 0, side, 1);
                g.connect(mid, 0, ol, 0);
                g.connect(side, 0, ol, 1);
                g.connect(mid, 0, orr, 0);
                g.connect(side, 0, orr, 1);
                g.sink(ol, 0, n);
                g.sink(orr, 0, n);
            }});
    }
    for (int n : {8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        // pan.mc~ n 1: a half-sine lobe two channels wide, moving round the
        // ring; the reference builds each channel's lobe from cos~.
        add({"pan.mc~ " + N + " 1, position moving" + ch,
            N + " x (-~ wrap~ *~ clip~ *~ -~ cos~ *~), snake~", "pan.mc~", "pan.mc~", n,
            {{1, AUDIO}, {1, TURN}},
            [n, N](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan.mc~ " + N + " 1");
                g.connect(s[0], 0, p, 0);
                // The position goes to the third inlet; the second stays unconnected, so two_in
                // would not fit here.
                g.connect(s[1], 0, p, 2);
                g.sink(p, 0, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(n));
                char box[64];
                for (int k = 0; k < n; k++)
                {
                    // t = (n pos + 1 - k) / 2 wrapped to [0, n/2); gain sin(pi t) for t < 1
                    snprintf(box, sizeof box, "-~ %.9g", (k - 1.0) / n);
                    // Channel k subtracts (k - 1) / n, and wrap~ brings the result back into [0,
                    // 1), which closes the ring. For n = 8 and position 0, channel 0 gets 0.125
                    // and channel 7 gets -0.75, wrapped to 0.25.
                    int off = g.obj(box), wr = g.obj("wrap~");
                    // Scaling by n / 2, a whole number for 8 and 64, makes t; channel 0 gets 0.125
                    // * 4 = 0.5, the top of the lobe. clip~ holds any t above 1 at 1, where the
                    // sine is 0, so channels outside the lobe stay silent.
                    int sc = g.obj("*~ " + std::to_string(n / 2)), cl = g.obj("clip~ 0 1");
                    // cos~ of t / 2 - 1 / 4 is sin(pi t). Halfway between two channels, at
                    // position 1 / 16 for n = 8, channel 0 has t = 0.75 and channel 1 has t =
                    // 0.25, so both gains are 0.7071.
                    int half = g.obj("*~ 0.5"), q = g.obj("-~ 0.25"), cs = g.obj("cos~");
                    int out = g.obj("*~");
                    g.connect(s[1], 0, off, 0);
                    g.connect(off, 0, wr, 0);
                    g.connect(wr, 0, sc, 0);
                    g.connect(sc, 0, cl, 0);
                    g.connect(cl, 0, half, 0);
                    g.connect(half, 0, q, 0);
                    g.connect(q, 0, cs, 0);
                    g.connect(s[0], 0, out, 0);
                    g.connect(cs, 0, out, 1);
                    g.connect(out, 0, join, k);
                }
                g.sink(join, 0, n);
            }});
        // No host patch does what these do in a reasonable number of boxes:
        // their own cost only.
        add({"rotate.mc~, position moving" + ch, "-", "rotate.mc~", "rotate.mc~", n,
            {{n, AUDIO}, {1, TURN}}, two_in("rotate.mc~", n), nullptr});
        // The source has four channels whatever n is, and the cost is divided by the n output
        // channels.
        add({"spread.mc~ " + N + " 1.5, 4 inputs" + ch, "-", "spread.mc~", "spread.mc~", n,
            {{4, AUDIO}}, one_in("spread.mc~ " + N + " 1.5", n), nullptr});
    }
    add({"rotate~ 8, position moving [8 ch]", "-", "rotate~", "", 8,
        {{1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO},
            {1, AUDIO}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int r = g.obj("rotate~ 8");
            // Nine cords: sources 0 to 7 are the audio inputs and source 8, the TURN ramp, drives
            // the position at the last inlet.
            for (int k = 0; k < 9; k++) g.connect(s[k], 0, r, k);
            for (int k = 0; k < 8; k++) g.sink(r, k, 1);
        },
        nullptr});
    add({"spread~ 4 8 1.5 [8 ch]", "-", "spread~", "", 8,
        {{1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            // The first two arguments are the numbers of inputs and outputs, which the two loops
            // below must match: four cords in and eight sinks out.
            int r = g.obj("spread~ 4 8 1.5");
            for (int k = 0; k < 4; k++) g.connect(s[k], 0, r, k);
            for (int k = 0; k < 8; k++) g.sink(r, k, 1);
        },
        nullptr});

    // ---- multichannel plumbing: against snake~ and the host's multichannel
    // arithmetic; costs are per input channel ----
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        // std::max keeps the half at 1 for a single channel, where n / 2 would be 0. The text goes
        // into the unmerge~ and slice~ boxes.
        std::string h = std::to_string(std::max(1, n / 2));
        const bool one = n == 1;

        // two inputs of n channels joined: snake~ out twice, snake~ in 2n
        add({"merge~ 2, 2 x " + N + " ch", one ? "snake~ in 2" : "2 x snake~ out, snake~ in",
            "merge~", "merge~", 2 * n, {{n, AUDIO}, {n, PAN}}, two_in("merge~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                // With one channel channels_of returns the source itself and adds no snake~ out,
                // which is why the label then reads just "snake~ in 2".
                auto a = channels_of(g, s[0], n), b = channels_of(g, s[1], n);
                for (int c = 0; c < n; c++)
                {
                    g.connect(a(c).box, a(c).outlet, join, c);
                    // The second input follows the whole first one: for n = 8 its channel 0 lands
                    // on inlet 8 of the join.
                    g.connect(b(c).box, b(c).outlet, join, n + c);
                }
                g.sink(join, 0, 2 * n);
            }});
        add({"lace~ 2, 2 x " + N + " ch", one ? "snake~ in 2" : "2 x snake~ out, snake~ in",
            "lace~", "lace~", 2 * n, {{n, AUDIO}, {n, PAN}}, two_in("lace~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                auto a = channels_of(g, s[0], n), b = channels_of(g, s[1], n);
                for (int c = 0; c < n; c++)
                {
                    // The inputs alternate: channel 3 of the first goes to inlet 6 and channel 3
                    // of the second to inlet 7.
                    g.connect(a(c).box, a(c).outlet, join, 2 * c);
                    g.connect(b(c).box, b(c).outlet, join, 2 * c + 1);
                }
                g.sink(join, 0, 2 * n);
            }});
        // The output has 2n channels, as the sinks expect, but the cost is divided by the n input
        // channels.
        add({"repeat~ 2" + ch, one ? "snake~ in 2" : "snake~ out, snake~ in", "repeat~",
            "repeat~", n, {{n, AUDIO}}, one_in("repeat~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                auto a = channels_of(g, s[0], n);
                for (int c = 0; c < n; c++)
                {
                    g.connect(a(c).box, a(c).outlet, join, c);
                    // The whole set is repeated, not each channel in place: for n = 8, channel 0
                    // goes to inlets 0 and 8.
                    g.connect(a(c).box, a(c).outlet, join, n + c);
                }
                g.sink(join, 0, 2 * n);
            }});
        // select~ 2 1: the host's multichannel *~ by 1 and by 0, summed
        add({"select~ 2 1, 2 x " + N + " ch", "*~ 1, *~ 0, +~" + ch, "select~", "select~", n,
            {{n, AUDIO}, {n, PAN}}, two_in("select~ 2 1", n),
            [n](Graph &g, const std::vector<int> &s) {
                int a = g.obj("*~ 1"), b = g.obj("*~ 0"), sum = g.obj("+~");
                g.connect(s[0], 0, a, 0);
                g.connect(s[1], 0, b, 0);
                g.connect(a, 0, sum, 0);
                g.connect(b, 0, sum, 1);
                g.sink(sum, 0, n);
            }});
        // group~ 2: channels j and j + 2, j + 4, ... summed by +~ into two
        add({"group~ 2" + ch, one ? "snake~ in 2" : "snake~ out, +~ chains, snake~ in 2", "group~",
            "group~", n, {{n, AUDIO}}, one_in("group~ 2", 2),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in 2");
                auto a = channels_of(g, s[0], n);
                // The test k < n matters at one channel: there is no channel 1 to read then, and
                // the second inlet of the join stays unconnected while the output still has two
                // channels.
                for (int k = 0; k < 2 && k < n; k++)
                {
                    Port acc = a(k);
                    // For n = 8 the first chain adds channels 0, 2, 4 and 6 with three +~ boxes,
                    // and the second does the same for 1, 3, 5 and 7.
                    for (int c = k + 2; c < n; c += 2)
                    {
                        int p = g.obj("+~");
                        g.connect(acc.box, acc.outlet, p, 0);
                        g.connect(a(c).box, a(c).outlet, p, 1);
                        acc = Port{p, 0};
                    }
                    g.connect(acc.box, acc.outlet, join, k);
                }
                g.sink(join, 0, 2);
            }});
        // the rest pass one channel straight through at n = 1: no reference there
        auto when_many = [one](Builder b) { return one ? Builder() : b; };
        add({"sum~" + ch, one ? "-" : "snake~ out, " + std::to_string(n - 1) + " x +~", "sum~",
            "sum~", n, {{n, AUDIO}}, one_in("sum~", 1),
            when_many([n](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                Port acc = a(0);
                // The chain starts from channel 0, so n channels take n - 1 adders: 7 for 8
                // channels and 63 for 64.
                for (int c = 1; c < n; c++)
                {
                    int p = g.obj("+~");
                    g.connect(acc.box, acc.outlet, p, 0);
                    g.connect(a(c).box, a(c).outlet, p, 1);
                    acc = Port{p, 0};
                }
                g.sink(acc.box, acc.outlet, 1);
            })});
        add({"pick~ -1" + ch, one ? "-" : "snake~ out (last outlet)", "pick~", "pick~", n,
            {{n, AUDIO}}, one_in("pick~ -1", 1),
            when_many([n](Graph &g, const std::vector<int> &s) {
                // The split still has n outlets although only the last one is used, so the
                // reference pays for the full snake~ out.
                Port p = channels_of(g, s[0], n)(n - 1);
                g.sink(p.box, p.outlet, 1);
            })});
        // get~ with every channel, last first
        std::string rev = "get~";
        // get~ is given channel numbers from 1, while the ports count from 0. For n = 8 the box is
        // "get~ 8 7 6 5 4 3 2 1".
        for (int c = n; c >= 1; c--) rev += " " + std::to_string(c);
        // Above one channel the label is shortened, as the box text lists up to 64 numbers.
        add({(one ? rev : "get~ " + N + " ... 1") + ch, one ? "-" : "snake~ out, snake~ in reversed",
            "get~", "get~", n, {{n, AUDIO}}, one_in(rev, n),
            when_many([n](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                int join = g.obj("snake~ in " + std::to_string(n));
                // Reversal is done by the cords alone: channel 0 goes to inlet n - 1 and the last
                // channel to inlet 0.
                for (int c = 0; c < n; c++) g.connect(a(c).box, a(c).outlet, join, n - 1 - c);
                g.sink(join, 0, n);
            })});
        // halves: unmerge~ 2 n/2, slice~ n/2, delace~ 2 (at one channel the
        // second part is empty and gets no sink)
        auto halves = [n](const std::string &box) {
            return [n, box](Graph &g, const std::vector<int> &s) {
                int o = g.obj(box);
                g.connect(s[0], 0, o, 0);
                // m must agree with h, the size written into the box text, or the sinks would
                // expect the wrong channel counts. For n = 8 both parts have four channels.
                int m = std::max(1, n / 2);
                g.sink(o, 0, m);
                if (n > 1) g.sink(o, 1, n - m);
            };
        };
        auto host_halves = [n](bool interleaved) {
            return [n, interleaved](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                // This builder needs n of at least 2, since one channel would give m = 0 and an
                // empty left half. when_many ensures that by dropping the builder at n = 1.
                int m = n / 2;
                int l = g.obj("snake~ in " + std::to_string(m));
                int r = g.obj("snake~ in " + std::to_string(n - m));
                for (int c = 0; c < n; c++)
                {
                    bool left = interleaved ? c % 2 == 0 : c < m;
                    // k is the inlet within the chosen half. For n = 8, channel 5 goes right in
                    // both modes: interleaved to inlet 5 / 2 = 2, otherwise to inlet 5 - 4 = 1.
                    int k = interleaved ? c / 2 : (left ? c : c - m);
                    g.connect(a(c).box, a(c).outlet, left ? l : r, k);
                }
                g.sink(l, 0, m);
                g.sink(r, 0, n - m);
            };
        };
        add({"unmerge~ 2 " + h + ch, one ? "-" : "snake~ out, 2 x snake~ in", "unmerge~",
            "unmerge~", n, {{n, AUDIO}}, halves("unmerge~ 2 " + h),
            when_many(host_halves(false))});
        add({"slice~ " + h + ch, one ? "-" : "snake~ out, 2 x snake~ in", "slice~", "slice~", n,
            {{n, AUDIO}}, halves("slice~ " + h), when_many(host_halves(false))});
        add({"delace~ 2" + ch, one ? "-" : "snake~ out, 2 x snake~ in (interleaved)", "delace~",
            "delace~", n, {{n, AUDIO}}, halves("delace~ 2"), when_many(host_halves(true))});
    }
    // add~ is one channel: a running sum, as rpole~ 1
    add({"add~", "rpole~ 1", "add~", "", 1, {{1, AUDIO}}, one_in("add~"), one_in("rpole~ 1")});
}
