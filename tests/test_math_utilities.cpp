// System utilities: datetime against the C library's own breakdown under
// fixed time zones, unsetenv on this very process's environment, and
// unserialize's groups.
#include "orvex_host.h"
#include "orvex_messages.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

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
