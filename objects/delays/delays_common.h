// Helpers shared by the delay lines: the longest line any of them allocates
// and the host's DSP build counter.
#pragma once

#include "orvex.h"

// The host's DSP build counter: two objects that see the same number are
// being sorted in the same build. Pd exports it without declaring it in m_pd.h;
// libpd keeps it hidden, hence the weak reference.
extern "C" int ugen_getsortno(void) __attribute__((weak));

namespace delays {

// Longest line allocated on request (2^25 samples: over eleven minutes at
// 48 kHz). Anything longer is refused like a failed allocation, so that a
// stray huge size never reserves and clears gigabytes.
constexpr int kMaxLine = 1 << 25;

// Number of the DSP build in progress. Without the host's counter the
// logical time stands in: no tick passes during a build, so members of one
// build agree; two builds within one tick count as one (the line may then be
// sized for both, and a reader may take its writer for still running first,
// which shifts its delay by a block until the next build, never its reach).
inline double build_number()
{
    if (ugen_getsortno) return (double)ugen_getsortno();
    return pd_this->pd_systime;
}

} // namespace delays
