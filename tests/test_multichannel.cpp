// Panners and spatialisers. Every gain is checked against a reference built
// here in double precision from the defining formulas: the sine of 2 pi p,
// the equal-power pan curve sin(pi p / 2), the half-sine lobe on a ring and
// the mid/side width.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>
#include <z_libpd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;

namespace {

const double kPi = 3.14159265358979323846;
// Most recordings below are cut into stretches of this length: a test sends a message, runs kN
// samples, and later reads stretch b of the recording from sample b * kN. A message therefore has
// to be sent just before the run whose samples it should govern.
const int kN = 64;

// Takes its argument in turns, not radians: S(0.25) is 1, S(0.125) is about 0.7071 and S(0.5) is 0
// to within rounding. S(0.25 + q) is the cosine that goes with S(q), so the squares of such a pair
// add up to 1.
double S(double p) { return std::sin(2.0 * kPi * p); }
// A quarter sine over 0 to 1: P(0) is 0, P(0.5) is about 0.7071 and P(1) is 1.
double P(double p) { return std::sin(0.5 * kPi * p); }

// A varied test signal, different for every k.
std::vector<float> tone(int len, int k)
{
    std::vector<float> v(len);
    // Both the frequency and the phase depend on k, so swapped channels show up as wrong samples.
    // The offset of 0.2 keeps the values between -0.4 and 0.8, not symmetric around zero, so a
    // flipped sign shows as well. Sample j does not depend on len.
    for (int j = 0; j < len; j++) v[j] = (float)(0.6 * std::sin(0.05 * (k + 1) * j + k) + 0.2);
    return v;
}

std::vector<float> constant(int len, float value)
{
    return std::vector<float>(len, value);
}

// A reference takes the absolute sample index in the recording, not the index within the checked
// range.
typedef std::function<double(int)> Ref;

// got[from + j] against ref(from + j) for j in [0, len).
void expect_signal(const std::vector<float> &got, int from, int len, const Ref &ref,
    const std::string &what, double tol = 1e-6)
{
    // A failed ASSERT in a void helper leaves only the helper. The calling test goes on, and the
    // loop below never reads past the end of a short recording.
    ASSERT_GE((int)got.size(), from + len) << what;
    int bad = 0;
    // Stops after three bad samples, so that a signal that is wrong throughout does not flood the
    // log.
    for (int j = from; j < from + len && bad < 3; j++)
    {
        double want = ref(j);
        // Written as a negated <= so that a NaN sample fails: each comparison with NaN is false,
        // and a plain "> tol" would let it through.
        if (!(std::fabs(got[j] - want) <= tol))
        {
            ADD_FAILURE() << what << " sample " << j << ": got " << got[j] << ", want " << want;
            bad++;
        }
    }
}

// The tolerance is zero here, so even the faintest residue fails; only 0.0 and -0.0 pass.
void expect_silent(const std::vector<float> &got, int from, int len, const std::string &what)
{
    expect_signal(got, from, len, [](int) { return 0.0; }, what, 0.0);
}

// Equal-power pair of pan2~ for a position p: (left, right).
std::pair<double, double> pan2_ref(double p)
{
    // Clamping comes first, so a position of 2 is treated as 1 and -5 as -1.
    p = std::min(1.0, std::max(-1.0, p));
    // Maps -1..1 to 0..0.25 of a turn. For p = 0.5, q is 0.1875, which gives S(0.4375), about
    // 0.383, on the left and S(0.1875), about 0.924, on the right. At p = 0 both sides get about
    // 0.707.
    double q = (p + 1.0) * 0.125;
    return {S(0.25 + q), S(q)};
}

// One axis of pan4~: (closed-side, open-side) gains.
std::pair<double, double> pan4_axis(double v)
{
    // The same curve as pan2_ref, but the clamp acts on the angle instead of the position: v = 2
    // gives 0.375, held at 0.25, and v = -3 gives -0.25, held at 0. The first gain is 1 at v = -1
    // and the second is 1 at v = 1.
    double q = std::min(0.25, std::max(0.0, (1.0 + v) * 0.125));
    return {S(0.25 + q), S(q)};
}

// pan.stereo~ for one sample pair at pan G: (outL, outR).
std::pair<double, double> panstereo_ref(double L, double R, double G)
{
    G = std::min(1.0, std::max(-1.0, G));
    // Panning right fades the left output and folds the lost left signal into the right one;
    // dividing by 1 + G makes room for the sum. At G = 1 the right output is (R + L) / 2 and the
    // left is 0. At G = 0 this branch gives (L, R) unchanged, and so would the one below, so the
    // curve has no step there.
    if (G >= 0) return {L * P(1.0 - G), (R + L * P(G)) / (1.0 + G)};
    return {(L + R * P(-G)) / (1.0 - G), R * P(1.0 + G)};
}

// Half-sine lobe on a ring of n outputs: gain of output l for centre z and
// width w.
double lobe_ref(double z, double w, int n, int l)
{
    // The length of the ring measured in lobe widths, which is the period of the wrapped distance
    // below. When w is larger than n this is less than 1, so the lobe covers the whole ring and no
    // output falls outside it.
    double m = n / w;
    double t = (z - l) / w;
    // Wraps the distance into 0..m, with floor so that negative distances wrap too. With n = 4, w
    // = 2 and z = 4.5, output 3 has t = 0.75 and output 0 has t = 2.25, which wraps to 0.25; both
    // gains are about 0.7071.
    double tw = t - std::floor(t / m) * m;
    // The lobe starts at z, peaks half a width below it and ends at z - w, so callers add half a
    // width to the centre they want. A NaN centre or width makes the comparison false and gives
    // gain 0.
    return tw < 1.0 ? std::sin(kPi * tw) : 0.0;
}

// pan.mc~'s gain on output k of n.
double panmc_ref(int n, double g, double pos, double spread, double offset, bool open, int k)
{
    // The position wraps into 0..1 before the offset is taken off. The difference may then be
    // negative, which the wrap in lobe_ref takes care of.
    pos -= std::floor(pos);
    // A floor of 0.1 keeps the lobe width away from zero, which lobe_ref divides by. A NaN passes
    // through, because NaN < 0.1 is false.
    double s = spread < 0.1 ? 0.1 : spread;
    // Adding s, half of the width 2 * s, puts the peak on output n * (pos - offset). For n = 4,
    // pos = 0.25 and s = 1, z is 2 and output 1 gets gain 1. In open mode the factor is n - 1, so
    // position 0.5 on four outputs peaks midway between outputs 1 and 2 instead of on output 2.
    double z = (n - (open ? 1 : 0)) * (pos - offset) + s;
    return g * lobe_ref(z, 2 * s, n, k);
}

// spread~'s gain from input k of m to output l of n.
double spread_ref(int m, int n, double spread, int k, int l)
{
    // The distance in outputs between the peaks of neighbouring inputs, so the first input peaks
    // on output 0 and the last on output n - 1. It is rounded to single precision on purpose, as
    // for 1/3 with four inputs and two outputs, and m must be at least 2 or the division is by
    // zero.
    double r = (double)(float)((float)(n - 1) / (float)(m - 1));
    double s = spread < 0.1 ? 0.1 : spread;
    // For m = 3, n = 5 and spread 1.3, r is 2 and input 1 peaks on output 2. Output 3 then has (2
    // + 1.3 - 3) / 2.6, about 0.115 of the lobe, and a gain of about 0.355.
    return lobe_ref(k * r + s, 2 * s, n, l);
}

// rotate~'s gain from input j to output o of n at a position.
double rotate_ref(int n, double pos, int j, int o)
{
    double h = pos * n;
    int e = 0;
    double f = 0;
    // A shift of a whole turn or more, in either direction, skips this block and keeps e = 0 and f
    // = 0, so positions such as 1, -1 and 2 pass each input straight through.
    if (h > -n && h < n)
    {
        if (h < 0) h += n;
        // A tiny negative h can round up to exactly n when n is added; the remainder takes that
        // back to 0. For n = 4 and pos = -0.6, h is -2.4, then 1.6, so e is 1 and f is 0.6.
        e = (int)std::floor(h) % n;
        f = h - std::floor(h);
    }
    double g = 0;
    // Input j is shared between two neighbouring outputs on the ring, with a cosine and sine pair
    // of gains. With e = 1 and f = 0.6 on four channels, input 0 reaches output 1 at about 0.588
    // and output 2 at about 0.809.
    if ((j + e) % n == o) g += S(0.25 + 0.25 * f);
    if ((j + e + 1) % n == o) g += S(0.25 * f);
    return g;
}

} // namespace

// ---- pan2~ -----------------------------------------------------------------

// A float pans every channel; "pan" addresses channels one by one; a single
// value in the list applies to all again.
TEST(Pan2, FloatsAndPerChannelLists)
{
    Patch p;
    std::vector<std::vector<float>> in = {tone(3 * kN, 0), tone(3 * kN, 1)};
    int src = p.source(in);
    int f = p.obj("pan2~");
    p.connect(src, 0, f, 0);
    int pl = p.probe(f, 0), pr = p.probe(f, 1);
    std::string left = p.inlet(f, 0), ctl = p.inlet(f, 1);
    p.open();
    // The float goes to the position inlet, while the "pan" lists below go to the left inlet. Each
    // message is followed by one run, so row b of pos holds the positions in force during stretch
    // b.
    p.send(ctl, "0.5");
    p.run(kN);
    p.send(left, "pan 0 1");
    p.run(kN);
    p.send(left, "pan 0.3");
    p.run(kN);
    EXPECT_EQ(p.channels(pl), 2);
    EXPECT_EQ(p.channels(pr), 2);
    const double pos[3][2] = {{0.5, 0.5}, {0, 1}, {0.3, 0.3}};
    for (int b = 0; b < 3; b++)
        for (int ch = 0; ch < 2; ch++)
        {
            auto g = pan2_ref(pos[b][ch]);
            std::string what = "block " + std::to_string(b) + " ch " + std::to_string(ch);
            expect_signal(p.samples(pl, ch), b * kN, kN,
                [&](int j) { return in[ch][j] * g.first; }, what + " left");
            expect_signal(p.samples(pr, ch), b * kN, kN,
                [&](int j) { return in[ch][j] * g.second; }, what + " right");
        }
}

// Positions beyond -1 and 1 give the end gains; the creation value applies
// from the first block.
TEST(Pan2, PositionsAreClamped)
{
    const double positions[] = {2, -5, 1, -1, 0, 0.3, -0.7, 0.999};
    const int nb = sizeof positions / sizeof positions[0];
    // One stretch more than there are positions, because the first is run with only the creation
    // value 0.25.
    Patch p;
    std::vector<float> in = tone((nb + 1) * kN, 2);
    int src = p.source({in});
    int f = p.obj("pan2~ 0.25");
    p.connect(src, 0, f, 0);
    int pl = p.probe(f, 0), pr = p.probe(f, 1);
    std::string ctl = p.inlet(f, 1);
    p.open();
    p.run(kN);
    for (double x : positions)
    {
        // to_string writes six decimals, enough to carry each of these positions to the object
        // without loss.
        p.send(ctl, std::to_string(x));
        p.run(kN);
    }
    for (int b = 0; b <= nb; b++)
    {
        // Stretch 0 belongs to the creation value, so stretch b was governed by positions[b - 1].
        auto g = pan2_ref(b == 0 ? 0.25 : positions[b - 1]);
        std::string what = "block " + std::to_string(b);
        expect_signal(p.samples(pl), b * kN, kN, [&](int j) { return in[j] * g.first; },
            what + " left");
        expect_signal(p.samples(pr), b * kN, kN, [&](int j) { return in[j] * g.second; },
            what + " right");
    }
    // the ends really are the ends: full right is silence on the left
    EXPECT_NEAR(pan2_ref(2).first, 0.0, 1e-15);
    // At -5 the clamp gives q = 0, so the right gain is S(0); it is the mirror image of the check
    // on the left gain above.
    EXPECT_NEAR(pan2_ref(-5).second, 0.0, 1e-15);
}

// A connected signal gives the positions (one channel for all, or one per
// channel) and floats sent meanwhile are ignored.
TEST(Pan2, ConnectedSignalOverridesFloats)
{
    for (int ctlchans : {1, 2})
    {
        Patch p;
        std::vector<std::vector<float>> in = {tone(2 * kN, 3), tone(2 * kN, 4)};
        std::vector<std::vector<float>> pos;
        for (int c = 0; c < ctlchans; c++)
        {
            std::vector<float> v(2 * kN);
            // The amplitude of 1.4 drives the position past both ends, so the clamping is tested
            // sample by sample too. The phase c makes the second control channel differ from the
            // first.
            for (int j = 0; j < 2 * kN; j++) v[j] = (float)(1.4 * std::sin(0.07 * j + c));
            pos.push_back(v);
        }
        int src = p.source(in), ps = p.source(pos);
        int f = p.obj("pan2~ 0.5");
        p.connect(src, 0, f, 0);
        p.connect(ps, 0, f, 1);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        std::string ctl = p.inlet(f, 1);
        p.open();
        // Neither this float nor the creation value 0.5 may show in the output. A float that took
        // effect would leave the right side silent.
        p.send(ctl, "-1");
        p.run(2 * kN);
        for (int ch = 0; ch < 2; ch++)
        {
            // A single control channel serves both audio channels; with two, each audio channel
            // has its own.
            const std::vector<float> &pc = pos[ctlchans == 1 ? 0 : ch];
            std::string what = std::to_string(ctlchans) + " control channels, ch " +
                std::to_string(ch);
            expect_signal(p.samples(pl, ch), 0, 2 * kN,
                [&](int j) { return in[ch][j] * pan2_ref(pc[j]).first; }, what + " left");
            expect_signal(p.samples(pr, ch), 0, 2 * kN,
                [&](int j) { return in[ch][j] * pan2_ref(pc[j]).second; }, what + " right");
        }
    }
}

// A list longer than the 1024 values the object keeps stores the first 1024;
// a float reaches every channel even when there are more than 1024.
TEST(Pan2, LongListsAndManyChannels)
{
    {
        const int nch = 1024;
        Patch p;
        // An input of constant 1 makes each output sample the gain itself.
        std::vector<std::vector<float>> in(nch, constant(2 * kN, 1.0f));
        int src = p.source(in);
        int f = p.obj("pan2~");
        p.connect(src, 0, f, 0);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        std::string left = p.inlet(f, 0);
        p.open();
        std::vector<t_atom> list(2000);
        // Repeats the 21 values from -1 to 1 in steps of 0.1. Channel 17 gets 0.7, and channel
        // 1023, whose remainder is 15, gets 0.5.
        for (int i = 0; i < 2000; i++) SETFLOAT(&list[i], (float)((i % 21) - 10) / 10.0f);
        // the creation value reaches every channel at the first block
        p.run(kN);
        Host::get().clear_console();
        p.send(left, gensym("pan"), list);
        p.run(kN);
        // The list of 2000 is cut to 1024 values, which equals the channel count, so it must not
        // be reported as a mismatch.
        EXPECT_EQ(Host::get().console_count("[pan2~]: channel sizes mismatch"), 0);
        for (int ch : {0, 1, 17, 500, 1023})
        {
            // Repeats the single precision arithmetic that filled the list, so the reference
            // starts from exactly the value that was sent.
            auto g = pan2_ref((double)(float)((float)((ch % 21) - 10) / 10.0f));
            std::string what = "channel " + std::to_string(ch);
            expect_signal(p.samples(pl, ch), kN, kN, [&](int) { return g.first; }, what);
            expect_signal(p.samples(pr, ch), kN, kN, [&](int) { return g.second; }, what);
        }
    }
    {
        const int nch = 1100;
        Patch p;
        std::vector<std::vector<float>> in(nch, constant(kN, 1.0f));
        int src = p.source(in);
        int f = p.obj("pan2~");
        p.connect(src, 0, f, 0);
        int pl = p.probe(f, 0);
        std::string ctl = p.inlet(f, 1);
        p.open();
        p.send(ctl, "0.5");
        p.run(kN);
        double g = pan2_ref(0.5).first;
        // Channels 1023 and 1024 lie on either side of the 1024 stored values, and 1099 is the
        // last channel.
        for (int ch : {0, 1023, 1024, 1099})
            expect_signal(p.samples(pl, ch), 0, kN, [&](int) { return g; },
                "channel " + std::to_string(ch));
    }
}

// ---- one connected control channel shared by many channels ---------------------

// pan2~ and pan.stereo~ with a one-channel position signal on 8 channels, at
// block sizes below, at and above the 64 samples whose gains are found
// together: every channel follows the shared position sample by sample.
TEST(TwoOutletPanners, SharedControlSignalOnEightChannels)
{
    const int nch = 8, len = 1024;
    // The shared position mixes a steady value with a moving one: it holds 0.25 for samples 100 to
    // 199, 400 to 499 and so on, and elsewhere swings to 1.3, beyond both ends. No switch between
    // the two falls on a multiple of 64, so each one happens inside a group of 64 samples.
    std::vector<float> pos(len);
    for (int j = 0; j < len; j++)
        pos[j] = (j / 100) % 3 == 1 ? 0.25f : (float)(1.3 * std::sin(0.021 * j));
    for (int block : {16, 64, 256})
        for (bool stereo : {false, true})
        {
            std::string what = std::string(stereo ? "pan.stereo~" : "pan2~") + " block " +
                std::to_string(block);
            std::vector<std::vector<float>> l, r;
            for (int ch = 0; ch < nch; ch++)
            {
                l.push_back(tone(len, ch));
                // Shifting k by nch gives the right inputs tones that none of the left inputs
                // have.
                r.push_back(tone(len, ch + nch));
            }
            // The patch is rebuilt for each block size, and len is a multiple of all three, so
            // every run ends on a whole block.
            Patch p(block);
            int f = p.obj(stereo ? "pan.stereo~" : "pan2~");
            p.connect(p.source(l), 0, f, 0);
            if (stereo) p.connect(p.source(r), 0, f, 1);
            // pan.stereo~ has two audio inlets before its position inlet and pan2~ has one, hence
            // inlet 2 or 1.
            p.connect(p.source({pos}), 0, f, stereo ? 2 : 1);
            int pl = p.probe(f, 0), pr = p.probe(f, 1);
            p.open();
            p.run(len);
            ASSERT_EQ(p.channels(pl), nch) << what;
            for (int ch = 0; ch < nch; ch++)
            {
                std::string w = what + " ch " + std::to_string(ch);
                auto ref = [&](int j, bool right) {
                    if (stereo)
                    {
                        auto o = panstereo_ref(l[ch][j], r[ch][j], pos[j]);
                        return right ? o.second : o.first;
                    }
                    auto g = pan2_ref(pos[j]);
                    return l[ch][j] * (right ? g.second : g.first);
                };
                expect_signal(p.samples(pl, ch), 0, len, [&](int j) { return ref(j, false); },
                    w + " left");
                expect_signal(p.samples(pr, ch), 0, len, [&](int j) { return ref(j, true); },
                    w + " right");
            }
        }
}

// ---- channel-count rule of pan2~, pan.stereo~ and width~ -------------------

TEST(TwoOutletPanners, ChannelMismatchSilencesAndReports)
{
    struct Case
    {
        const char *box, *error;
        // Channel counts of the main, right and control inputs. Zero means that nothing is
        // connected there.
        int nin, nright, nctl;
    };
    const Case cases[] = {
        {"pan2~", "[pan2~]: channel sizes mismatch", 3, 0, 2},
        {"pan.stereo~", "[pan.stereo~]: channel sizes mismatch", 2, 3, 0},
        {"pan.stereo~", "[pan.stereo~]: channel sizes mismatch", 2, 2, 3},
        {"width~", "[width~]: channel sizes mismatch", 2, 1, 0},
        {"width~", "[width~]: channel sizes mismatch", 3, 3, 2},
        // wider secondary inputs than the main one (the host may reuse an
        // input's signal record for an outlet)
        {"pan2~", "[pan2~]: channel sizes mismatch", 3, 0, 4},
        {"pan.stereo~", "[pan.stereo~]: channel sizes mismatch", 3, 3, 4},
        {"width~", "[width~]: channel sizes mismatch", 3, 4, 0},
    };
    for (const Case &c : cases)
    {
        std::string what = std::string(c.box) + " " + std::to_string(c.nin) + "/" +
            std::to_string(c.nright) + "/" + std::to_string(c.nctl);
        Host::get().clear_console();
        Patch p;
        int f = p.obj(c.box);
        // Boxes with a right input have their control on inlet 2, and pan2~ has it on inlet 1. The
        // pan2~ rows are the ones with nright 0.
        int ctlinlet = c.nright ? 2 : 1;
        p.connect(p.source(std::vector<std::vector<float>>(c.nin, tone(kN, 1))), 0, f, 0);
        if (c.nright)
            p.connect(p.source(std::vector<std::vector<float>>(c.nright, tone(kN, 2))), 0, f, 1);
        if (c.nctl)
            p.connect(p.source(std::vector<std::vector<float>>(c.nctl, constant(kN, 0.5f))), 0,
                f, ctlinlet);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        p.open();
        p.run(kN);
        // Exactly one line is expected for each mismatch; one per channel would fail here.
        EXPECT_EQ(Host::get().console_count(c.error), 1) << what;
        // Even in the error case the outlets keep the channel count of the main input. The inputs
        // are not zero, so the exact silence checked below cannot come from passing them through.
        EXPECT_EQ(p.channels(pl), c.nin) << what;
        for (int ch = 0; ch < c.nin; ch++)
        {
            expect_silent(p.samples(pl, ch), 0, kN, what + " left");
            expect_silent(p.samples(pr, ch), 0, kN, what + " right");
        }
    }
}

// A list of two values on one channel is a mismatch until a single value
// brings the count back to one.
TEST(TwoOutletPanners, ListCountTakesPartInTheRule)
{
    // The console belongs to the shared Host, so it is emptied before its lines are counted.
    Host::get().clear_console();
    Patch p;
    std::vector<float> in = tone(3 * kN, 5);
    int src = p.source({in});
    int f = p.obj("pan2~");
    p.connect(src, 0, f, 0);
    int pl = p.probe(f, 0);
    std::string left = p.inlet(f, 0);
    p.open();
    p.run(kN);
    p.send(left, "pan 0 1");
    p.run(kN);
    EXPECT_EQ(Host::get().console_count("[pan2~]: channel sizes mismatch"), 1);
    p.send(left, "pan -1");
    p.run(kN);
    std::vector<float> got = p.samples(pl);
    expect_signal(got, 0, kN, [&](int j) { return in[j] * pan2_ref(0).first; }, "before");
    expect_silent(got, kN, kN, "mismatch");
    // At position -1 the left gain is exactly 1, so the recovered output is the input itself.
    expect_signal(got, 2 * kN, kN, [&](int j) { return in[j]; }, "recovered");
    // an empty "pan" changes nothing
    p.send(left, "pan");
    // Still the one report from the list of two values: neither the recovery nor the empty message
    // may add another.
    EXPECT_EQ(Host::get().console_count("[pan2~]: channel sizes mismatch"), 1);
}

// ---- pan4~ -------------------------------------------------------------------

// Corners send everything to one speaker; "-mc" gives the same four values as
// the channels of one outlet; both positions run at audio rate.
TEST(Pan4, CornersAndMultichannelOutlet)
{
    struct Case
    {
        double x, y;
    };
    const Case cases[] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}, {0, 0}, {0.3, -0.6}, {2, -3}};
    for (const Case &c : cases)
        for (bool mc : {false, true})
        {
            std::string what = "x " + std::to_string(c.x) + " y " + std::to_string(c.y) +
                (mc ? " -mc" : "");
            Patch p;
            std::vector<float> in = tone(kN, 6);
            int src = p.source({in});
            // The flag has to come before the two positions in the creation arguments.
            int f = p.obj(std::string("pan4~ ") + (mc ? "-mc " : "") + std::to_string(c.x) + " " +
                std::to_string(c.y));
            p.connect(src, 0, f, 0);
            std::vector<int> probes;
            if (mc)
                probes.push_back(p.probe(f, 0));
            else
                for (int k = 0; k < 4; k++) probes.push_back(p.probe(f, k));
            p.open();
            p.run(kN);
            auto gx = pan4_axis(c.x), gy = pan4_axis(c.y);
            // Speakers 1 to 4 stand at (x, y) = (-1, -1), (-1, 1), (1, 1) and (1, -1), and each
            // gain is the product of one gain per axis. For x = 0.3 and y = -0.6, speaker 4 gets
            // about 0.951 * 0.853 = 0.811; at the centre each speaker gets 0.5.
            const double gains[4] = {gy.first * gx.first, gy.second * gx.first,
                gy.second * gx.second, gy.first * gx.second};
            if (mc) EXPECT_EQ(p.channels(probes[0]), 4) << what;
            for (int k = 0; k < 4; k++)
            {
                // With "-mc" the speakers are channels of the only probe; without it each speaker
                // has a probe of its own.
                std::vector<float> got = mc ? p.samples(probes[0], k) : p.samples(probes[k]);
                expect_signal(got, 0, kN, [&](int j) { return in[j] * gains[k]; },
                    what + " speaker " + std::to_string(k + 1));
            }
        }
    // the corner x = 1, y = -1 is speaker 4 alone
    auto gx = pan4_axis(1), gy = pan4_axis(-1);
    EXPECT_NEAR(gy.first * gx.second, 1.0, 1e-15);
}

TEST(Pan4, AudioRatePositions)
{
    const int len = 2 * kN;
    Patch p;
    std::vector<float> in = tone(len, 7), xs(len), ys(len);
    for (int j = 0; j < len; j++)
    {
        // x and y move at different rates, so exchanged inlets would be noticed, and both pass
        // beyond -1 and 1 to exercise the clamp at audio rate.
        xs[j] = (float)(1.2 * std::sin(0.11 * j));
        ys[j] = (float)(1.2 * std::cos(0.05 * j));
    }
    int f = p.obj("pan4~ -mc");
    p.connect(p.source({in}), 0, f, 0);
    p.connect(p.source({xs}), 0, f, 1);
    p.connect(p.source({ys}), 0, f, 2);
    int pr = p.probe(f, 0);
    p.open();
    p.run(len);
    for (int k = 0; k < 4; k++)
        expect_signal(p.samples(pr, k), 0, len,
            [&](int j) {
                auto gx = pan4_axis(xs[j]), gy = pan4_axis(ys[j]);
                const double g[4] = {gy.first * gx.first, gy.second * gx.first,
                    gy.second * gx.second, gy.first * gx.second};
                return in[j] * g[k];
            },
            "speaker " + std::to_string(k + 1));
}

// ---- pan.stereo~ -------------------------------------------------------------

TEST(PanStereo, PanCurveAndFoldOver)
{
    const double pans[] = {1, -1, 0, 0.4, -0.7, 2, -3};
    for (double g : pans)
        for (bool rsilent : {false, true})
        {
            std::string what = "pan " + std::to_string(g) + (rsilent ? " R silent" : "");
            Patch p;
            // With R silent, what appears on the right is the folded part of L alone, which makes
            // an error in the fold easy to tell from one in the direct path.
            std::vector<float> l = tone(kN, 8), r = rsilent ? constant(kN, 0) : tone(kN, 9);
            int f = p.obj("pan.stereo~ " + std::to_string(g));
            p.connect(p.source({l}), 0, f, 0);
            p.connect(p.source({r}), 0, f, 1);
            int pl = p.probe(f, 0), pr = p.probe(f, 1);
            p.open();
            p.run(kN);
            expect_signal(p.samples(pl), 0, kN,
                [&](int j) { return panstereo_ref(l[j], r[j], g).first; }, what + " left");
            expect_signal(p.samples(pr), 0, kN,
                [&](int j) { return panstereo_ref(l[j], r[j], g).second; }, what + " right");
        }
    // at the ends: G = 1 with R silent is 0.5 P(1) L on the right, P(0) L on the left
    auto e = panstereo_ref(1.0, 0.0, 1.0);
    EXPECT_NEAR(e.first, 0.0, 1e-15);
    EXPECT_NEAR(e.second, 0.5, 1e-15);
}

TEST(PanStereo, PerChannelListAndConnectedPan)
{
    {
        Patch p;
        std::vector<std::vector<float>> l = {tone(2 * kN, 1), tone(2 * kN, 2)},
                                        r = {tone(2 * kN, 3), tone(2 * kN, 4)};
        int f = p.obj("pan.stereo~");
        p.connect(p.source(l), 0, f, 0);
        p.connect(p.source(r), 0, f, 1);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        std::string left = p.inlet(f, 0);
        p.open();
        p.run(kN);      // the creation value reaches every channel first
        p.send(left, "pan -1 0.6");
        p.run(kN);
        // For channel 0, -1 means left = (L + R) / 2 and right = 0. For channel 1, 0.6 means right
        // = (R + 0.809 L) / 1.6.
        const double g[2] = {-1, 0.6};
        for (int ch = 0; ch < 2; ch++)
        {
            std::string what = "list ch " + std::to_string(ch);
            expect_signal(p.samples(pl, ch), kN, kN,
                [&](int j) { return panstereo_ref(l[ch][j], r[ch][j], g[ch]).first; }, what);
            expect_signal(p.samples(pr, ch), kN, kN,
                [&](int j) { return panstereo_ref(l[ch][j], r[ch][j], g[ch]).second; }, what);
        }
    }
    {
        Patch p;
        std::vector<float> l = tone(kN, 5), r = tone(kN, 6), g(kN);
        for (int j = 0; j < kN; j++) g[j] = (float)(1.3 * std::sin(0.1 * j));
        int f = p.obj("pan.stereo~ 0.5");
        p.connect(p.source({l}), 0, f, 0);
        p.connect(p.source({r}), 0, f, 1);
        p.connect(p.source({g}), 0, f, 2);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        std::string ctl = p.inlet(f, 2);
        p.open();
        // The connected signal must win over this float; if the float took effect, the right
        // output would be silent.
        p.send(ctl, "-1");
        p.run(kN);
        expect_signal(p.samples(pl), 0, kN,
            [&](int j) { return panstereo_ref(l[j], r[j], g[j]).first; }, "signal left");
        expect_signal(p.samples(pr), 0, kN,
            [&](int j) { return panstereo_ref(l[j], r[j], g[j]).second; }, "signal right");
    }
}

// ---- pan.mc~ -------------------------------------------------------------------

TEST(PanMc, QuarterAndSevenEighthsOnFourChannels)
{
    Patch p;
    std::vector<float> in = tone(2 * kN, 10);
    int f = p.obj("pan.mc~ 4");
    p.connect(p.source({in}), 0, f, 0);
    int pr = p.probe(f, 0);
    std::string pos = p.inlet(f, 2);
    p.open();
    p.send(pos, "0.25");
    p.run(kN);
    p.send(pos, "0.875");
    p.run(kN);
    EXPECT_EQ(p.channels(pr), 4);
    const double h = std::sqrt(0.5);
    // At 0.25 the peak falls on channel 1. At 0.875 it falls at 3.5, midway between channel 3 and
    // channel 0 across the seam of the ring, so each gets the square root of one half.
    const double want[2][4] = {{0, 1, 0, 0}, {h, 0, 0, h}};
    for (int b = 0; b < 2; b++)
        for (int k = 0; k < 4; k++)
        {
            // the stated gains are the lobe's
            EXPECT_NEAR(panmc_ref(4, 1, b ? 0.875 : 0.25, 1, 0, false, k), want[b][k], 1e-12);
            expect_signal(p.samples(pr, k), b * kN, kN, [&](int j) { return in[j] * want[b][k]; },
                "block " + std::to_string(b) + " channel " + std::to_string(k));
        }
}

// Polar and cartesian positions, open mode, offset, narrow and wide spreads,
// audio-rate position: every channel against the lobe.
TEST(PanMc, LobeAgainstReference)
{
    struct Case
    {
        const char *box;
        double a, b;        // gain and position, or x and y
        const char *msg;    // sent to the left inlet before running, or null
        int n;
        double spread, offset;
        bool open, cartesian;
    };
    // Rows worth knowing: a spread of 0.05 is raised to 0.1, and the peak at 2.4 then touches no
    // output, so all four are silent. A spread of 2.5 on three outputs makes the lobe wider than
    // the ring. Offset 5 is expected to be held at 1, a whole turn, and offset -2 at 0. Positions
    // 1.7 and -0.3 both wrap to 0.7.
    const Case cases[] = {
        {"pan.mc~ 5 1.7 0.1", 0.8, 0.33, nullptr, 5, 1.7, 0.1, false, false},
        {"pan.mc~ -open 4 1", 1, 0.5, nullptr, 4, 1, 0, true, false},
        {"pan.mc~ -cartesian 6 0.5", 0.3, -0.4, nullptr, 6, 0.5, 0, false, true},
        {"pan.mc~ 4 0.05", 1, 0.6, nullptr, 4, 0.05, 0, false, false},
        {"pan.mc~ 3 2.5", 1, 1.7, nullptr, 3, 2.5, 0, false, false},
        {"pan.mc~ 8 1", 1, -0.3, nullptr, 8, 1, 0, false, false},
        {"pan.mc~ 4", 1, 0.25, "offset 5", 4, 1, 1, false, false},
        {"pan.mc~ 4", 1, 0.25, "offset -2", 4, 1, 0, false, false},
        {"pan.mc~ 4", 0.5, 0.4, "open 1", 4, 1, 0, true, false},
        {"pan.mc~ 4", 0.5, 0.4, "cartesian 1", 4, 1, 0, false, true},
        {"pan.mc~ 2", 1, 0.3, "n 7", 7, 1, 0, false, false},
        {"pan.mc~ 20 1.2", 1, 0.61, nullptr, 20, 1.2, 0, false, false},
    };
    for (const Case &c : cases)
    {
        std::string what = std::string(c.box) + (c.msg ? std::string(" + ") + c.msg : "");
        Patch p;
        std::vector<float> in = tone(kN, 11);
        int f = p.obj(c.box);
        p.connect(p.source({in}), 0, f, 0);
        int pr = p.probe(f, 0);
        std::string left = p.inlet(f, 0), a = p.inlet(f, 1), b = p.inlet(f, 2);
        p.open();
        if (c.msg) p.send(left, c.msg);
        p.send(a, std::to_string(c.a));
        p.send(b, std::to_string(c.b));
        p.run(kN);
        ASSERT_EQ(p.channels(pr), c.n) << what;
        // The values reach the object as single precision floats, so the reference starts from the
        // same rounded numbers.
        double a32 = (float)c.a, b32 = (float)c.b;
        double g = c.cartesian ? std::sqrt(a32 * a32 + b32 * b32) : a32;
        // In cartesian mode the radius is the gain and the angle, in turns, is the position. For x
        // = 0.3 and y = -0.4 the gain is 0.5 and the angle about -0.148, which panmc_ref wraps to
        // 0.852.
        double pos = c.cartesian ? std::atan2(b32, a32) / (2 * kPi) : b32;
        for (int k = 0; k < c.n; k++)
        {
            double gain = panmc_ref(c.n, g, pos, (float)c.spread, (float)c.offset, c.open, k);
            expect_signal(p.samples(pr, k), 0, kN, [&](int j) { return in[j] * gain; },
                what + " channel " + std::to_string(k));
        }
    }
}

TEST(PanMc, AudioRatePositionAndSpread)
{
    const int len = 2 * kN, n = 6;
    Patch p;
    std::vector<float> in = tone(len, 12), pos(len), spread(len);
    for (int j = 0; j < len; j++)
    {
        // Runs from -0.4 to about 1.25, so the position wraps at 0 and again at 1 within the test.
        pos[j] = (float)(0.013 * j - 0.4);
        // The first three samples, 0.05, 0.07 and 0.09, lie below the floor of 0.1; the spread
        // then grows to 2.59.
        spread[j] = (float)(0.05 + 0.02 * j);
    }
    int f = p.obj("pan.mc~ 6");
    p.connect(p.source({in}), 0, f, 0);
    p.connect(p.source({pos}), 0, f, 2);
    p.connect(p.source({spread}), 0, f, 3);
    int pr = p.probe(f, 0);
    p.open();
    p.run(len);
    for (int k = 0; k < n; k++)
        expect_signal(p.samples(pr, k), 0, len,
            [&](int j) { return in[j] * panmc_ref(n, 1, pos[j], spread[j], 0, false, k); },
            "channel " + std::to_string(k));
}

TEST(PanMc, ErrorsAndChannelCounts)
{
    // more than one channel on the signal, gain or position inlet
    for (int inlet : {0, 1, 2})
    {
        Host::get().clear_console();
        Patch p;
        int f = p.obj("pan.mc~ 3");
        p.connect(p.source({tone(kN, 1), tone(kN, 2)}), 0, f, inlet);
        // When the gain or position inlet is under test, the signal inlet gets a proper single
        // channel, so that the one error counted comes from the inlet being tested.
        if (inlet) p.connect(p.source({tone(kN, 3)}), 0, f, 0);
        int pr = p.probe(f, 0);
        p.open();
        p.run(kN);
        EXPECT_EQ(Host::get().console_count("[pan.mc~] input channels cannot be greater than 1"), 1)
            << "inlet " << inlet;
        EXPECT_EQ(p.channels(pr), 3);
        for (int k = 0; k < 3; k++) expect_silent(p.samples(pr, k), 0, kN, "inlet " + std::to_string(inlet));
    }
    // A flag after a number, a word that is no flag and an unknown flag after a known one each
    // make creation fail, so the patch has no object in that place.
    for (const char *box : {"pan.mc~ 4 -open", "pan.mc~ foo", "pan.mc~ -cartesian -wide 4"})
    {
        Host::get().clear_console();
        Patch p;
        int f = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(f), nullptr) << box;
        EXPECT_TRUE(Host::get().console_has("[pan.mc~]: improper args")) << box;
    }
    // counts are truncated and held in 2 to 4096, by argument and by "n"
    struct Count
    {
        const char *box, *msg;
        int want;
    };
    // For example, 5.9 becomes 5, 0 and 1 are raised to 2, and 1e9 and 9000 are held at 4096. In
    // the row with both flags, the surplus argument 99 is accepted without changing the count.
    const Count counts[] = {{"pan.mc~ 0", nullptr, 2}, {"pan.mc~ 5.9", nullptr, 5},
        {"pan.mc~ 1e9", nullptr, 4096}, {"pan.mc~ -cartesian -open 3 1 0 99", nullptr, 3},
        {"pan.mc~ 4", "n 1", 2}, {"pan.mc~ 4", "n 9000", 4096}, {"pan.mc~ 4", "n 3.7", 3}};
    for (const Count &c : counts)
    {
        Patch p;
        int f = p.obj(c.box);
        p.connect(p.source({tone(kN, 1)}), 0, f, 0);
        int pr = p.probe(f, 0);
        std::string left = p.inlet(f, 0);
        p.open();
        if (c.msg) p.send(left, c.msg);
        p.run(kN);
        EXPECT_EQ(p.channels(pr), c.want) << c.box << " " << (c.msg ? c.msg : "");
    }
}

// ---- rotate~ and rotate.mc~ ------------------------------------------------------

// Each input comes from its own source, so the host hands the outlets the
// inputs' memory; the copies keep the result right.
TEST(Rotate, PositionsOnFourChannels)
{
    // 1, 2 and -1 are whole turns or more and pass straight through, while 0.999 still rotates: on
    // four channels it is a shift of 3.996, almost back at the start.
    const double positions[] = {0.25, 1, -0.25, 2, -1, 0, 0.1, -0.6, 0.999, 0.5};
    for (double pos : positions)
    {
        std::string what = "position " + std::to_string(pos);
        Patch p;
        std::vector<std::vector<float>> in;
        int f = p.obj("rotate~ 4 " + std::to_string(pos));
        for (int j = 0; j < 4; j++)
        {
            in.push_back(tone(kN, 20 + j));
            p.connect(p.source({in[j]}), 0, f, j);
        }
        std::vector<int> probes;
        for (int o = 0; o < 4; o++) probes.push_back(p.probe(f, o));
        p.open();
        p.run(kN);
        // The object reads its position from the six-decimal text in the box, so the reference
        // takes the same route through text and then single precision.
        double pos32 = (float)std::stod(std::to_string(pos));
        for (int o = 0; o < 4; o++)
            expect_signal(p.samples(probes[o]), 0, kN,
                [&](int i) {
                    double v = 0;
                    for (int j = 0; j < 4; j++) v += in[j][i] * rotate_ref(4, pos32, j, o);
                    return v;
                },
                what + " output " + std::to_string(o + 1));
    }
    // the stated cases, read off the reference
    EXPECT_NEAR(rotate_ref(4, 0.25, 0, 1), 1.0, 1e-15);     // input 1 to output 2
    // The shift of -1 becomes 3 on the ring, so the first input wraps round to the last output.
    EXPECT_NEAR(rotate_ref(4, -0.25, 0, 3), 1.0, 1e-15);    // input 1 to output 4
    EXPECT_NEAR(rotate_ref(4, 1, 2, 2), 1.0, 1e-15);        // straight through
    EXPECT_NEAR(rotate_ref(4, -1, 2, 2), 1.0, 1e-15);
}

// A position signal sweeps, blocks larger than the 8192-sample copies work,
// and a count no host could give is refused.
TEST(Rotate, AudioRateLargeBlocksAndRefusedCounts)
{
    for (int block : {64, 16384})
    {
        const int n = 3;
        Patch p(block);
        std::vector<std::vector<float>> in;
        std::vector<float> pos(block);
        // Sweeps from -1.1 to just below 1.1, so the block begins and ends in the range where
        // inputs pass straight through and crosses every shift in between.
        for (int i = 0; i < block; i++) pos[i] = (float)(-1.1 + 2.2 * i / block);
        int f = p.obj("rotate~ 3");
        for (int j = 0; j < n; j++)
        {
            in.push_back(tone(block, 30 + j));
            p.connect(p.source({in[j]}), 0, f, j);
        }
        // The position inlet follows the n audio inlets, so its index is n.
        p.connect(p.source({pos}), 0, f, n);
        std::vector<int> probes;
        for (int o = 0; o < n; o++) probes.push_back(p.probe(f, o));
        p.open();
        p.run(block);
        for (int o = 0; o < n; o++)
            expect_signal(p.samples(probes[o]), 0, block,
                [&](int i) {
                    double v = 0;
                    for (int j = 0; j < n; j++) v += in[j][i] * rotate_ref(n, pos[i], j, o);
                    return v;
                },
                "block " + std::to_string(block) + " output " + std::to_string(o + 1));
    }
    {
        Patch p;
        int a = p.obj("rotate~"), b = p.obj("rotate~ 1");
        p.open();
        ASSERT_NE(p.object(a), nullptr);
        ASSERT_NE(p.object(b), nullptr);
        // Without an argument the count is 2, and an argument of 1 is raised to 2. There is one
        // more inlet than there are channels, for the position, which makes three.
        EXPECT_EQ(obj_noutlets(p.object(a)), 2);
        EXPECT_EQ(obj_ninlets(p.object(b)), 3);
    }
    {
        Host::get().clear_console();
        Patch p;
        // the channel count is held at 4096 quietly
        int f = p.obj("rotate~ 1e9");
        p.open();
        ASSERT_NE(p.object(f), nullptr);
        EXPECT_EQ(obj_noutlets(p.object(f)), 4096);
        EXPECT_EQ(obj_ninlets(p.object(f)), 4097);
        EXPECT_TRUE(Host::get().console().empty());
    }
}

// Many channels with a position that jumps every sample: each outlet is
// written over chunks of the block, the ring offset changing inside a chunk.
TEST(Rotate, ManyChannelsJumpingPosition)
{
    const int n = 64, block = 1024;
    Patch p(block);
    std::vector<std::vector<float>> in;
    std::vector<float> pos(block);
    // Since 101 is prime, the product visits all 101 values from -1 to 1 in steps of 0.02 before
    // it repeats. Each sample moves by +0.74 or -1.28, a jump of more than 47 channels out of 64,
    // and both ends are reached.
    for (int i = 0; i < block; i++) pos[i] = (float)(((i * 37) % 101) / 50.0 - 1.0);
    int f = p.obj("rotate~ " + std::to_string(n));
    for (int j = 0; j < n; j++)
    {
        in.push_back(tone(block, 10 + j));
        p.connect(p.source({in[j]}), 0, f, j);
    }
    p.connect(p.source({pos}), 0, f, n);
    std::vector<int> probes;
    for (int o = 0; o < n; o++) probes.push_back(p.probe(f, o));
    p.open();
    p.run(block);
    for (int o = 0; o < n; o++)
        expect_signal(p.samples(probes[o]), 0, block,
            [&](int i) {
                double v = 0;
                for (int j = 0; j < n; j++) v += in[j][i] * rotate_ref(n, pos[i], j, o);
                return v;
            },
            "output " + std::to_string(o + 1));
}

TEST(RotateMc, PositionsAndChannelChanges)
{
    const double positions[] = {1.0 / 3, 0.5, -0.2, 1, 0};
    for (double pos : positions)
    {
        Patch p;
        std::vector<std::vector<float>> in = {tone(2 * kN, 1), tone(2 * kN, 2), tone(2 * kN, 3)};
        int src = p.source(in);
        int f = p.obj("rotate.mc~ " + std::to_string(pos));
        p.connect(src, 0, f, 0);
        int pr = p.probe(f, 0);
        p.open();
        p.run(kN);
        // five channels from the next block on: the copy follows the count
        std::vector<std::vector<float>> in5;
        for (int c = 0; c < 5; c++) in5.push_back(tone(kN, 40 + c));
        // Replaces the three-channel source while the patch is open. The new signals start at
        // their own sample 0, so the reference below reads in5 at i - kN.
        p.set_source(src, in5);
        p.run(kN);
        // Going through the text matters for 1/3: the box says 0.333333, a shift of 0.999999
        // instead of 1, which leaves a gain of about 1.6e-6 on the unshifted output. That is more
        // than the tolerance.
        double pos32 = (float)std::stod(std::to_string(pos));
        std::string what = "position " + std::to_string(pos);
        EXPECT_EQ(p.channels(pr), 5) << what;
        for (int o = 0; o < 3; o++)
            expect_signal(p.samples(pr, o), 0, kN,
                [&](int i) {
                    double v = 0;
                    for (int j = 0; j < 3; j++) v += in[j][i] * rotate_ref(3, pos32, j, o);
                    return v;
                },
                what + " 3 channels, output " + std::to_string(o));
        for (int o = 0; o < 5; o++)
            expect_signal(p.samples(pr, o), kN, kN,
                [&](int i) {
                    double v = 0;
                    for (int j = 0; j < 5; j++) v += in5[j][i - kN] * rotate_ref(5, pos32, j, o);
                    return v;
                },
                what + " 5 channels, output " + std::to_string(o));
    }
}

// ---- spread~ and spread.mc~ ----------------------------------------------------

TEST(Spread, LobesAgainstReference)
{
    struct Case
    {
        const char *box;
        // The input and output counts the box is expected to end up with, which can differ from
        // its arguments: "spread~ 5" has the default two outputs, and "spread~ 1 1" is raised to
        // two of each.
        int m, n;
        double spread;
    };
    const Case cases[] = {
        {"spread~", 2, 2, 1},
        {"spread~ 3 5 1.3", 3, 5, 1.3},
        {"spread~ 4 2", 4, 2, 1},
        {"spread~ 5", 5, 2, 1},
        {"spread~ 2 8 0.05", 2, 8, 0.05},
        {"spread~ 3 6 4", 3, 6, 4},
        {"spread~ 7 16 0.7", 7, 16, 0.7},
        {"spread~ 1 1", 2, 2, 1},
    };
    for (const Case &c : cases)
    {
        Patch p;
        std::vector<std::vector<float>> in;
        int f = p.obj(c.box);
        for (int k = 0; k < c.m; k++)
        {
            in.push_back(tone(kN, 50 + k));
            p.connect(p.source({in[k]}), 0, f, k);
        }
        std::vector<int> probes;
        for (int l = 0; l < c.n; l++) probes.push_back(p.probe(f, l));
        p.open();
        p.run(kN);
        ASSERT_EQ(obj_noutlets(p.object(f)), c.n) << c.box;
        // One inlet for each input signal and one more for the spread.
        ASSERT_EQ(obj_ninlets(p.object(f)), c.m + 1) << c.box;
        for (int l = 0; l < c.n; l++)
            expect_signal(p.samples(probes[l]), 0, kN,
                [&](int j) {
                    double v = 0;
                    for (int k = 0; k < c.m; k++)
                        v += in[k][j] * spread_ref(c.m, c.n, (float)c.spread, k, l);
                    return v;
                },
                std::string(c.box) + " output " + std::to_string(l));
    }
}

// The spread as a signal that changes within the block; NaN spreads give no
// output (the lobe has no place).
TEST(Spread, AudioRateSpread)
{
    const int m = 3, n = 7, len = 2 * kN;
    Patch p;
    std::vector<std::vector<float>> in;
    std::vector<float> spread(len);
    // The first two samples, 0.02 and 0.08, lie below the floor of 0.1. From sample 59 on, the
    // lobe, twice as wide as the spread, is wider than the seven outputs and reaches all of them.
    for (int j = 0; j < len; j++) spread[j] = (float)(0.02 + 0.06 * j);
    // A single NaN among ordinary values also shows that it does not spread to its neighbours: a
    // NaN in any output sample fails the comparison in expect_signal.
    spread[5] = NAN;
    int f = p.obj("spread~ 3 7");
    for (int k = 0; k < m; k++)
    {
        in.push_back(tone(len, 60 + k));
        p.connect(p.source({in[k]}), 0, f, k);
    }
    p.connect(p.source({spread}), 0, f, m);
    std::vector<int> probes;
    for (int l = 0; l < n; l++) probes.push_back(p.probe(f, l));
    p.open();
    p.run(len);
    for (int l = 0; l < n; l++)
        expect_signal(p.samples(probes[l]), 0, len,
            [&](int j) {
                // spread_ref would also give 0 for a NaN spread; the early return states the
                // expected result outright.
                if (j == 5) return 0.0;
                double v = 0;
                for (int k = 0; k < m; k++) v += in[k][j] * spread_ref(m, n, spread[j], k, l);
                return v;
            },
            "output " + std::to_string(l));
}

// One input channel is silence; the ratio follows the input's channel count
// and the "n" count at the next DSP build.
TEST(SpreadMc, ChannelChanges)
{
    Patch p;
    int src = p.source({tone(kN, 1)});
    int f = p.obj("spread.mc~ 4 0.8");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f, 0);
    std::string left = p.inlet(f, 0);
    p.open();
    p.run(kN);
    EXPECT_EQ(p.channels(pr), 4);
    // With one input the ratio of spread_ref would divide by zero, so this first run is checked
    // for silence and not against the reference.
    for (int l = 0; l < 4; l++) expect_silent(p.samples(pr, l), 0, kN, "one channel");

    std::vector<std::vector<float>> in2 = {tone(kN, 2), tone(kN, 3)};
    p.set_source(src, in2);
    p.run(kN);
    std::vector<std::vector<float>> in3 = {tone(kN, 4), tone(kN, 5), tone(kN, 6)};
    p.set_source(src, in3);
    p.run(kN);
    p.send(left, "n 6");
    // The signals hold only kN samples, so they are handed over again before each run, also when
    // the channels stay the same.
    p.set_source(src, in3);
    p.run(kN);
    p.send(left, "n 6");    // unchanged: nothing happens
    p.send(left, "n");      // missing count: 2
    p.set_source(src, in3);
    p.run(kN);
    struct Step
    {
        const std::vector<std::vector<float>> *in;
        int n;
    };
    // Step b describes run b + 1, since run 0 was the silent one with a single channel. The last
    // entry expects two outputs because "n" was sent without a count.
    const Step steps[] = {{&in2, 4}, {&in3, 4}, {&in3, 6}, {&in3, 2}};
    for (int b = 0; b < 4; b++)
    {
        const Step &s = steps[b];
        int m = (int)s.in->size();
        for (int l = 0; l < s.n; l++)
            expect_signal(p.samples(pr, l), (b + 1) * kN, kN,
                [&](int j) {
                    // The recording index j counts from the first run, while each source started
                    // again at its own sample 0, hence the subtraction below.
                    double v = 0;
                    for (int k = 0; k < m; k++)
                        v += (*s.in)[k][j - (b + 1) * kN] * spread_ref(m, s.n, (float)0.8, k, l);
                    return v;
                },
                "step " + std::to_string(b) + " output " + std::to_string(l));
    }
    EXPECT_EQ(p.channels(pr), 2);
}

// ---- width~ ---------------------------------------------------------------------

TEST(Width, DefaultsListsAndSignal)
{
    struct Case
    {
        const char *box;
        double width;
    };
    const Case cases[] = {{"width~", 1}, {"width~ 0", 0}, {"width~ -1", -1}, {"width~ 2.5", 2.5},
        {"width~ 0.3", 0.3}};
    for (const Case &c : cases)
    {
        Patch p;
        std::vector<float> l = tone(kN, 70), r = tone(kN, 71);
        int f = p.obj(c.box);
        p.connect(p.source({l}), 0, f, 0);
        p.connect(p.source({r}), 0, f, 1);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        p.open();
        p.run(kN);
        // The width scales half the difference of the channels, and half their sum stays as it is.
        // Width 1 returns the input, 0 gives the same mono mix on both sides, -1 swaps the sides,
        // and 2.5 makes the left output 1.75 L - 0.75 R.
        double k = (float)c.width;
        expect_signal(p.samples(pl), 0, kN,
            [&](int j) { return (l[j] + r[j]) * 0.5 + (l[j] - r[j]) * 0.5 * k; },
            std::string(c.box) + " left");
        expect_signal(p.samples(pr), 0, kN,
            [&](int j) { return (l[j] + r[j]) * 0.5 - (l[j] - r[j]) * 0.5 * k; },
            std::string(c.box) + " right");
    }
    // "width" per channel, then a float for all; then a connected signal
    {
        Patch p;
        std::vector<std::vector<float>> l = {tone(3 * kN, 1), tone(3 * kN, 2)},
                                        r = {tone(3 * kN, 3), tone(3 * kN, 4)};
        int f = p.obj("width~");
        p.connect(p.source(l), 0, f, 0);
        p.connect(p.source(r), 0, f, 1);
        int pl = p.probe(f, 0), pr = p.probe(f, 1);
        std::string left = p.inlet(f, 0), ctl = p.inlet(f, 2);
        p.open();
        p.run(kN);
        p.send(left, "width 0 2");
        p.run(kN);
        p.send(ctl, "-1");
        p.run(kN);
        // One row per run: the creation default, the list with a width for each channel, and the
        // float that replaces both widths.
        const double k[3][2] = {{1, 1}, {0, 2}, {-1, -1}};
        for (int b = 0; b < 3; b++)
            for (int ch = 0; ch < 2; ch++)
            {
                std::string what = "block " + std::to_string(b) + " ch " + std::to_string(ch);
                double kk = k[b][ch];
                expect_signal(p.samples(pl, ch), b * kN, kN,
                    [&](int j) { return (l[ch][j] + r[ch][j]) * 0.5 + (l[ch][j] - r[ch][j]) * 0.5 * kk; },
                    what);
                expect_signal(p.samples(pr, ch), b * kN, kN,
                    [&](int j) { return (l[ch][j] + r[ch][j]) * 0.5 - (l[ch][j] - r[ch][j]) * 0.5 * kk; },
                    what);
            }
    }
    {
        Patch p;
        std::vector<float> l = tone(kN, 5), r = tone(kN, 6), k(kN);
        for (int j = 0; j < kN; j++) k[j] = (float)(2 * std::sin(0.2 * j));
        int f = p.obj("width~ 0.5");
        p.connect(p.source({l}), 0, f, 0);
        p.connect(p.source({r}), 0, f, 1);
        p.connect(p.source({k}), 0, f, 2);
        int pl = p.probe(f, 0);
        std::string ctl = p.inlet(f, 2);
        p.open();
        // Must have no effect while a signal is connected; a width of 0 would turn the output into
        // the plain mono mix.
        p.send(ctl, "0");
        p.run(kN);
        expect_signal(p.samples(pl), 0, kN,
            [&](int j) { return (l[j] + r[j]) * 0.5 + (l[j] - r[j]) * 0.5 * k[j]; }, "signal");
    }
}

// ---- the demo abstraction ---------------------------------------------------------

// Two signal outlets, a moving stereo image at a peak around 0.2, no console
// errors.
TEST(MultichannelDemo, PansASoundAround)
{
    const int len = 4 * 48000;
    orvex_test::Stereo st = orvex_test::play_demo("demo_multichannel", len);
    ASSERT_TRUE(st.created);
    EXPECT_EQ(st.noutlets, 2);
    // rfind with position 0 can match only at the start of the line, so a line that merely
    // contains the word further on is accepted.
    for (const std::string &line : st.console)
        EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    const std::vector<float> &l = st.left, &r = st.right;
    ASSERT_GE((int)l.size(), len);
    float peak = 0;
    for (int i = 0; i < len; i++) peak = std::max(peak, std::max(std::fabs(l[i]), std::fabs(r[i])));
    EXPECT_GT(peak, 0.15f);
    EXPECT_LT(peak, 0.3f);
    // the balance moves: the louder side changes over the four seconds
    int leftlouder = 0, rightlouder = 0;
    // Splits the four seconds into 40 windows of a tenth of a second, long enough to compare
    // energies instead of single samples.
    for (int s = 0; s < len; s += 4800)
    {
        double el = 0, er = 0;
        for (int i = s; i < s + 4800; i++) el += l[i] * l[i], er += r[i] * r[i];
        // A side counts as louder only with more than 1.5 times the energy of the other, so
        // balanced windows and silent ones, where 0 > 0 is false, count for neither. Each side has
        // to win at least once, which a fixed pan position would not achieve.
        if (el > 1.5 * er) leftlouder++;
        if (er > 1.5 * el) rightlouder++;
    }
    EXPECT_GT(leftlouder, 0);
    EXPECT_GT(rightlouder, 0);
}
