// Seeded test signals, the same in every test that uses them.
#pragma once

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

} // namespace orvex_test
