// Perform routines allocate nothing and post nothing: every built object runs
// its DSP chain for a while with the process's allocator counting calls.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

static std::atomic<long> g_allocs{0};
static std::atomic<bool> g_counting{false};

#ifdef ORVEX_SANITIZED

// Under the sanitizers the allocator is theirs: its hooks see every
// allocation of the process (malloc, calloc, realloc, new) instead. GCC
// ships no header for the hook interface; the runtime exports it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void *, size_t), void (*free_hook)(const volatile void *));

static void count_malloc(const volatile void *, size_t)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocs++;
}

static void ignore_free(const volatile void *) {}

static const bool g_hooked =
    __sanitizer_install_malloc_and_free_hooks(count_malloc, ignore_free) != 0;

#else

// The allocator of the whole process, counted while a block runs. The test
// program exports these, so the host and the modules call them too.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}

static const bool g_hooked = true;

extern "C" void *malloc(size_t n)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocs++;
    return __libc_malloc(n);
}

extern "C" void *calloc(size_t n, size_t m)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocs++;
    return __libc_calloc(n, m);
}

extern "C" void *realloc(void *p, size_t n)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocs++;
    return __libc_realloc(p, n);
}

extern "C" void free(void *p)
{
    __libc_free(p);
}

#endif

using orvex_test::Host;
using orvex_test::Patch;

class Realtime : public ::testing::TestWithParam<orvex_test::ObjectInfo>
{
};

// The counter itself counts: an allocation while counting is seen.
TEST(RealtimeCounter, SeesAnAllocation)
{
    ASSERT_TRUE(g_hooked) << "the allocator hooks could not be installed";
    g_allocs = 0;
    g_counting = true;
    void *volatile p = malloc(24);
    g_counting = false;
    free(p);
    EXPECT_GE(g_allocs.load(), 1);
}

TEST_P(Realtime, PerformRoutinesNeitherAllocateNorPost)
{
    const std::string name = GetParam().name;
    ASSERT_TRUE(g_hooked) << "the allocator hooks could not be installed";
    for (int nchans : {1, 3})
    {
        Patch p;
        p.open();
        int box = p.add_live(name, {});
        t_object *o = p.object(box);
        ASSERT_NE(o, nullptr) << name;
        bool any_signal = false;
        for (int k = 0; k < obj_ninlets(o); k++)
        {
            if (!obj_issignalinlet(o, k)) continue;
            std::vector<std::vector<float>> chans;
            for (int c = 0; c < nchans; c++)
            {
                std::vector<float> v(64 * 16);
                for (size_t i = 0; i < v.size(); i++) v[i] = (float)std::sin(0.05 * i + c + k);
                chans.push_back(v);
            }
            int src = p.source_live(chans);
            p.connect_live(src, 0, box, k);
            any_signal = true;
        }
        for (int k = 0; k < obj_noutlets(o); k++) any_signal |= obj_issignaloutlet(o, k) != 0;
        if (!any_signal) GTEST_SKIP() << name << " has no signal inlets or outlets";
        Host::get().tick(2);   // first blocks may flush a deferred rebuild
        size_t lines = Host::get().console().size();
        g_allocs = 0;
        g_counting = true;
        Host::get().tick(8);
        g_counting = false;
        EXPECT_EQ(g_allocs.load(), 0) << name << " allocates while running (" << nchans << " channels)";
        EXPECT_EQ(Host::get().console().size(), lines) << name << " posts while running";
    }
}

static std::string param_name(const ::testing::TestParamInfo<orvex_test::ObjectInfo> &info)
{
    std::string n;
    for (char c : info.param.name) n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, Realtime, ::testing::ValuesIn(orvex_test::built_objects()),
    param_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Realtime);
