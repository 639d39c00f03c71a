// Seeded test signals and the comparison of a signal with its reference, the
// same in every test that uses them.
#pragma once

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

} // namespace orvex_test
