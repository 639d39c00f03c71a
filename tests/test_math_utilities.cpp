// System utilities: datetime against the C library's own breakdown under
// fixed time zones, unsetenv on this very process's environment, and
// unserialize's groups.
#include "orvex_host.h"
#include "orvex_messages.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <string>
#include <sys/time.h>
#include <time.h>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::Lines;
using orvex_test::reset;
using orvex_test::seen;

namespace {
// While not negative, the clock every module of this process reads.
time_t g_fixed_clock = -1;
} // namespace

// This program's gettimeofday comes first for the modules it loads: the
// real clock, or the fixed one while a test sets it.
extern "C" int gettimeofday(struct timeval *__restrict tv, void *__restrict tz) __THROW
{
    if (g_fixed_clock >= 0)
    {
        tv->tv_sec = g_fixed_clock;
        tv->tv_usec = 999999;
        return 0;
    }
    using Real = int (*)(struct timeval *, void *);
    static const Real real = (Real)dlsym(RTLD_NEXT, "gettimeofday");
    return real(tv, tz);
}

namespace {

// What datetime should send for the time t, broken down by the C library.
Lines expected_at(time_t t)
{
    static const char *days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
        "Friday", "Saturday"};
    struct tm b;
    localtime_r(&t, &b);
    return {"o1: list " + std::to_string(b.tm_year + 1900) + " " + std::to_string(b.tm_mon + 1) +
            " " + std::to_string(b.tm_mday) + " " + days[b.tm_wday],
        "o0: list " + std::to_string(b.tm_hour) + " " + std::to_string(b.tm_min) + " " +
            std::to_string(b.tm_sec)};
}

struct Zone
{
    std::string old;
    bool had;
    explicit Zone(const char *tz)
    {
        const char *o = getenv("TZ");
        had = o != nullptr;
        if (o) old = o;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

} // namespace

// The date (right outlet) comes before the time (left), both in the local
// zone; the reading is compared with the breakdown of the seconds just
// before and just after the bang (a second may turn meanwhile).
TEST(MathUtilities, DatetimeInTheLocalZone)
{
    Patch p;
    int b = p.obj("datetime");
    p.sink(b, 0);
    p.sink(b, 1);
    std::string in = p.inlet(b, 0);
    p.open();
    ASSERT_EQ(obj_noutlets(p.object(b)), 2);
    for (const char *tz : {"UTC0", "ORV-5:30", "ORW+11", "EST5EDT,M3.2.0,M11.1.0"})
    {
        Zone z(tz);
        reset();
        time_t before = time(nullptr);
        p.send(in, "bang");
        time_t after = time(nullptr);
        Lines got = seen();
        EXPECT_TRUE(got == expected_at(before) || got == expected_at(after))
            << tz << ": " << (got.size() > 1 ? got[0] + " / " + got[1] : "too few messages");
    }
    // the zone moves the hour: UTC+5:30 is five and a half hours on
    time_t t = time(nullptr);
    struct tm u, k;
    {
        Zone z("UTC0");
        localtime_r(&t, &u);
    }
    {
        Zone z("ORV-5:30");
        localtime_r(&t, &k);
    }
    int du = u.tm_hour * 60 + u.tm_min, dk = k.tm_hour * 60 + k.tm_min;
    EXPECT_EQ(((dk - du) % 1440 + 1440) % 1440, 330);
}

// Fixed moments, the expectations written out by hand: the stated
// example, every weekday's name, a year turned by the zone's offset, and
// both sides of a change to summer time.
TEST(MathUtilities, DatetimeAtFixedMoments)
{
    Patch p;
    int b = p.obj("datetime");
    p.sink(b, 0);
    p.sink(b, 1);
    std::string in = p.inlet(b, 0);
    p.open();
    const struct
    {
        const char *tz;
        time_t t;
        const char *date, *time;
    } cases[] = {
        {"UTC0", 1709647629, "2024 3 5 Tuesday", "14 7 9"},
        {"ORV-5:30", 1709647629 - 19800, "2024 3 5 Tuesday", "14 7 9"},
        {"ORW+11", 1709647629 + 39600, "2024 3 5 Tuesday", "14 7 9"},
        {"UTC0", 1709474829, "2024 3 3 Sunday", "14 7 9"},
        {"UTC0", 1709561229, "2024 3 4 Monday", "14 7 9"},
        {"UTC0", 1709734029, "2024 3 6 Wednesday", "14 7 9"},
        {"UTC0", 1709820429, "2024 3 7 Thursday", "14 7 9"},
        {"UTC0", 1709906829, "2024 3 8 Friday", "14 7 9"},
        {"UTC0", 1709993229, "2024 3 9 Saturday", "14 7 9"},
        // 2023-12-31 23:30 UTC
        {"UTC0", 1704065400, "2023 12 31 Sunday", "23 30 0"},
        {"ORV-5:30", 1704065400, "2024 1 1 Monday", "5 0 0"},
        {"ORW+11", 1704065400, "2023 12 31 Sunday", "12 30 0"},
        // 2024-03-10 06:59:59 and 07:30 UTC, either side of 2:00 local
        {"EST5EDT,M3.2.0,M11.1.0", 1710053999, "2024 3 10 Sunday", "1 59 59"},
        {"EST5EDT,M3.2.0,M11.1.0", 1710055800, "2024 3 10 Sunday", "3 30 0"},
        {"UTC0", 0, "1970 1 1 Thursday", "0 0 0"},
    };
    for (const auto &c : cases)
    {
        Zone z(c.tz);
        reset();
        g_fixed_clock = c.t;
        p.send(in, "bang");
        g_fixed_clock = -1;
        EXPECT_EQ(seen(), (Lines{std::string("o1: list ") + c.date, std::string("o0: list ") + c.time}))
            << c.tz << " " << c.t;
    }
}

// A zone that changes in the environment after the C library last read it
// counts at the next bang, as it does for localtime: TZ set anew without
// tzset, and TZ removed by unsetenv in the same patch. The expectation is
// the breakdown after the library has read the environment again.
TEST(MathUtilities, DatetimeFollowsAZoneChangedMeanwhile)
{
    Patch p;
    int b = p.obj("datetime");
    int u = p.obj("unsetenv TZ");
    p.sink(b, 0);
    p.sink(b, 1);
    std::string in = p.inlet(b, 0), un = p.inlet(u, 0);
    p.open();
    Zone z("UTC0");
    reset();
    p.send(in, "bang");
    const struct
    {
        const char *tz;   // nullptr: removed by unsetenv
    } cases[] = {{"ORV-5:30"}, {"ORW+11"}, {nullptr}, {"ORV-5:30"}};
    for (const auto &c : cases)
    {
        if (c.tz)
            setenv("TZ", c.tz, 1);
        else
            p.send(un, "bang");
        ASSERT_EQ(getenv("TZ") == nullptr, c.tz == nullptr);
        reset();
        time_t before = time(nullptr);
        p.send(in, "bang");
        time_t after = time(nullptr);
        tzset();
        Lines got = seen();
        EXPECT_TRUE(got == expected_at(before) || got == expected_at(after))
            << (c.tz ? c.tz : "TZ removed") << ": "
            << (got.size() > 1 ? got[0] + " / " + got[1] : "too few messages");
    }
}

TEST(MathUtilities, UnsetenvRemovesFromThisProcess)
{
    const char *home = getenv("HOME");
    std::string saved = home ? home : "";
    setenv("HOME", "/tmp/orvex-home", 1);
    setenv("ORVEX_TEST_A", "1", 1);
    setenv("ORVEX_TEST_B", "2", 1);
    {
        Patch p;
        int a = p.obj("unsetenv HOME");
        int n = p.obj("unsetenv");
        std::string ia = p.inlet(a, 0), in0 = p.inlet(n, 0), in1 = p.inlet(n, 1);
        p.open();
        ASSERT_EQ(obj_ninlets(p.object(a)), 2);
        ASSERT_EQ(obj_noutlets(p.object(a)), 0);
        p.send(ia, "bang");
        EXPECT_EQ(getenv("HOME"), nullptr);
        // a bang with no name does nothing; a symbol at either inlet only names
        p.send(in0, "bang");
        p.send(in0, "symbol ORVEX_TEST_A");
        EXPECT_NE(getenv("ORVEX_TEST_A"), nullptr);
        p.send(in0, "bang");
        EXPECT_EQ(getenv("ORVEX_TEST_A"), nullptr);
        p.send(in1, "symbol ORVEX_TEST_B");
        EXPECT_NE(getenv("ORVEX_TEST_B"), nullptr);
        p.send(in0, "bang");
        EXPECT_EQ(getenv("ORVEX_TEST_B"), nullptr);
        // a name that is not set, twice
        p.send(in0, "bang");
    }
    if (home) setenv("HOME", saved.c_str(), 1);
}

TEST(MathUtilities, UnserializeGroups)
{
    const struct
    {
        const char *box;
        int n;
        Lines want;   // after the floats 1 .. n
    } cases[] = {
        {"unserialize 3", 7, {"o0: list 1 2 3", "o0: list 4 5 6"}},
        {"unserialize", 3, {"o0: list 1", "o0: list 2", "o0: list 3"}},
        {"unserialize 0.5", 2, {"o0: list 1", "o0: list 2"}},
        {"unserialize 300", 2, {"o0: list 1", "o0: list 2"}},
        {"unserialize -4", 1, {"o0: list 1"}},
        {"unserialize 2.9", 5, {"o0: list 1 2", "o0: list 3 4"}},
    };
    for (const auto &c : cases)
    {
        Patch p;
        int b = p.obj(c.box);
        p.sink(b, 0);
        std::string in = p.inlet(b, 0);
        p.open();
        reset();
        for (int i = 1; i <= c.n; i++) p.send(in, std::to_string(i));
        EXPECT_EQ(seen(), c.want) << c.box;
    }
    // the largest group, 256, goes out whole
    Patch p;
    int b = p.obj("unserialize 256");
    p.sink(b, 0);
    std::string in = p.inlet(b, 0);
    p.open();
    reset();
    for (int i = 0; i < 512; i++) p.send(in, std::to_string(i));
    auto &m = Host::get().messages();
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(m[1].atoms.size(), 256u);
    EXPECT_EQ(atom_getfloat(&m[1].atoms[255]), 511);
}
