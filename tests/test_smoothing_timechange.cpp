// glide~ whose time input changes while a glide runs: the remaining steps
// follow the time recomputed at every sample, shortened to fit a shorter
// time, so the output stays on the segment from the glide's start to its
// target and never turns NaN. Expected signals come from the glide written
// out here in double precision.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using orvex_test::Patch;

namespace {

using Channels = std::vector<std::vector<float>>;

std::vector<float> steps(int n, const std::vector<int> &starts, const std::vector<float> &vals)
{
    std::vector<float> v(n, 0.0f);
    for (size_t k = 0; k < starts.size(); k++)
        for (int i = starts[k]; i < n; i++) v[i] = vals[k];
    return v;
}

double glide_step(int len, int remaining, double d, double e)
{
    double p = (double)(len - remaining) / len;
    if (std::fabs(e) == 1) return p * d;
    if (e >= 0) return d > 0 ? std::pow(p, e) * d : (1 - std::pow(1 - p, e)) * d;
    double k = -e;
    return d > 0 ? (1 - std::pow(1 - p, k)) * d : std::pow(p, k) * d;
}

// One channel of glide~ with a shared time signal t (ms) at 48 kHz.
std::vector<double> glide_ref(const std::vector<float> &x, const std::vector<float> &t, double e)
{
    const float spms = 48.0f;
    int rem = 0;
    double last = 0, out = 0, start = 0, dist = 0;
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); i++)
    {
        const double xv = x[i];
        const int N = (int)std::round((t[i] > 0 ? t[i] : 0.0f) * spms), len = N + 1;
        if (N == 0)
            last = out = xv;
        else if (xv != last)
        {
            start = out;
            dist = xv - start;
            rem = N;
            last = xv;
            out = start + glide_step(len, rem, dist, e);
        }
        else if (rem > 0)
        {
            rem = std::min(rem - 1, N);
            out = start + glide_step(len, rem, dist, e);
        }
        else
            out = xv;
        y[i] = out;
    }
    return y;
}

struct Case
{
    double e;
    float before, after;   // time in ms before and after the change
};

} // namespace

// A rise 0 -> 1 on channel 0 and a fall 0 -> -1 on channel 1 start at sample
// 10; the time changes at sample 1210, mid-glide for every time before.
TEST(GlideTimeChange, StaysOnTheSegmentAndFollowsTheRecomputedLength)
{
    const int n = 8192, begin = 10, change = 1210;
    const Case cases[] = {
        {2.5, 100, 10},    // the NaN case: non-integer exponent, shorter time
        {1, 100, 10},      // the overshoot case: straight glide, shorter time
        {-2.5, 100, 10}, {2, 100, 10}, {0.5, 50, 1}, {-0.5, 50, 1},
        {1, 100, 0.02f},   // a single step left
        {3, 100, 0},       // time 0: the output jumps to the target
        {2.5, 10, 100},    // a longer time: the remaining steps stay
        {1, 30, 100}, {-3, 40, 25.01f}, {7.25, 100, 24.99f},
    };
    Channels x = {steps(n, {begin}, {1}), steps(n, {begin}, {-1})};
    for (const Case &c : cases)
    {
        SCOPED_TRACE("exp " + std::to_string(c.e) + ", " + std::to_string(c.before) + " -> " +
            std::to_string(c.after) + " ms");
        std::vector<float> t = steps(n, {0, change}, {c.before, c.after});
        Patch p;
        char box[64];
        snprintf(box, sizeof(box), "glide~ -exp %g", c.e);
        int g = p.obj(box);
        int sx = p.source(x), st = p.source({t});
        p.connect(sx, 0, g, 0);
        p.connect(st, 0, g, 1);
        int pr = p.probe(g);
        p.open();
        p.run(n);
        for (int j = 0; j < 2; j++)
        {
            std::vector<float> got = p.samples(pr, j);
            ASSERT_GE(got.size(), (size_t)n);
            std::vector<double> want = glide_ref(x[j], t, c.e);
            const double lo = std::min(0.0f, x[j][n - 1]), hi = std::max(0.0f, x[j][n - 1]);
            for (int i = 0; i < n; i++)
            {
                ASSERT_TRUE(got[i] >= lo && got[i] <= hi)
                    << "channel " << j << " sample " << i << " is " << got[i];
                ASSERT_NEAR(got[i], want[i], 1e-5) << "channel " << j << " sample " << i;
            }
        }
    }
}
