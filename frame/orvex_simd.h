// Wider instruction sets chosen when the DSP chain is built: a perform
// routine is compiled twice, once for any x86-64 processor and once for one
// with AVX2 and FMA, and dsp adds the variant the processor runs. Modules
// thus load everywhere and use the wider registers (and fused multiply-adds)
// where they exist. No process-wide state: the processor is asked at each dsp
// call (a few hundred cycles, never in a perform routine).
#pragma once

#include "orvex.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ORVEX_HAVE_V3 1
#else
#define ORVEX_HAVE_V3 0
#endif

namespace orvex {

// True when the processor and the system support AVX2 and FMA (the
// registers' upper halves are saved by the system: XCR0 bits 1 and 2).
inline bool cpu_has_v3()
{
#if ORVEX_HAVE_V3
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const unsigned fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;
    if ((c & (fma | osxsave | avx)) != (fma | osxsave | avx)) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & (1u << 5)) != 0;   // AVX2
#else
    return false;
#endif
}

} // namespace orvex

// ORVEX_PERFORM_VARIANTS(name, body) defines name (portable) and name_v3
// (AVX2 + FMA), both running body(w), declared ORVEX_BODY (so that it is
// compiled into each variant), taking and returning t_int *;
// ORVEX_PERFORM(name) picks one at dsp time.
#define ORVEX_BODY static inline __attribute__((always_inline))
#if ORVEX_HAVE_V3
#define ORVEX_PERFORM_VARIANTS(name, body)                                            \
    static t_int *name(t_int *w) { return body(w); }                                  \
    __attribute__((target("avx2,fma"))) static t_int *name##_v3(t_int *w) { return body(w); }
#define ORVEX_PERFORM(name) (orvex::cpu_has_v3() ? name##_v3 : name)
#else
#define ORVEX_PERFORM_VARIANTS(name, body) \
    static t_int *name(t_int *w) { return body(w); }
#define ORVEX_PERFORM(name) (name)
#endif
