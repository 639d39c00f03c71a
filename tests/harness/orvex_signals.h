// Seeded test signals and the comparison of a signal with its reference, the
// same in every test that uses them.
#pragma once

#include "orvex_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvex_test {

// Seeded white noise in [-amp, amp): a 32-bit linear congruential generator
// (1664525, 1013904223), its top 24 bits scaled to [-1, 1) in double.
inline std::vector<float> noise(int n, unsigned seed = 1, float amp = 1.0f)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        v[i] = amp * (float)((seed >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

// Every sample of got within tol (1 + the reference's peak) of the double
// precision reference want; stops at the first that is not.
inline void expect_close(const std::vector<float> &got, const std::vector<double> &want,
    double tol, const std::string &what)
{
    ASSERT_GE(got.size(), want.size()) << what;
    double peak = 0;
    for (double w : want) peak = std::max(peak, std::fabs(w));
    double limit = tol * (1 + peak);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_NEAR(got[i], want[i], limit) << what << " at sample " << i;
}

// One input of a multichannel object: its channels (one: the same for every
// channel of the object), or none for an inlet left to its scalar.
using InputChannels = std::vector<std::vector<float>>;

// Runs box on all channels of its left input at once and, in the same patch,
// once per channel on that channel alone (a multichannel parameter input cut
// the same way, a single-channel one shared); every channel must come out
// bit for bit as it does alone, over several blocks of the given size. A
// message, when given, goes to the left inlet of every box after message_at
// samples.
inline void expect_channels_as_alone(const std::string &box,
    const std::vector<InputChannels> &inputs, int samples, int blocksize,
    const std::string &message = "", int message_at = 0)
{
    const int nch = (int)inputs[0].size();
    Patch p(blocksize);
    const int all = p.obj(box);
    std::vector<int> alone(nch);
    for (int j = 0; j < nch; j++) alone[j] = p.obj(box);
    for (size_t k = 0; k < inputs.size(); k++)
    {
        if (inputs[k].empty()) continue;
        p.connect(p.source(inputs[k]), 0, all, (int)k);
        const bool shared = inputs[k].size() == 1;
        const int one = shared ? p.source(inputs[k]) : -1;
        for (int j = 0; j < nch; j++)
            p.connect(shared ? one : p.source({inputs[k][j]}), 0, alone[j], (int)k);
    }
    const int probe = p.probe(all);
    std::vector<int> probes(nch);
    for (int j = 0; j < nch; j++) probes[j] = p.probe(alone[j]);
    std::vector<std::string> names;
    if (!message.empty())
    {
        names.push_back(p.inlet(all));
        for (int j = 0; j < nch; j++) names.push_back(p.inlet(alone[j]));
    }
    p.open();
    if (message.empty())
        p.run(samples);
    else
    {
        p.run(message_at);
        for (const std::string &name : names) p.send(name, message);
        p.run(samples - message_at);
    }
    ASSERT_EQ(p.channels(probe), nch) << box;
    for (int j = 0; j < nch; j++)
    {
        const std::vector<float> got = p.samples(probe, j), want = p.samples(probes[j]);
        ASSERT_EQ(got.size(), want.size()) << box;
        ASSERT_GE((int)got.size(), samples) << box;
        for (size_t i = 0; i < want.size(); i++)
        {
            // the same bits (a NaN is any NaN)
            const bool same = got[i] == want[i] ? std::signbit(got[i]) == std::signbit(want[i])
                                                : std::isnan(got[i]) && std::isnan(want[i]);
            ASSERT_TRUE(same) << box << ", " << nch << " channels, block " << blocksize
                              << ": channel " << j << " sample " << i << " is " << got[i]
                              << ", alone " << want[i];
        }
    }
}

} // namespace orvex_test
