// Every family's example abstraction (examples/demo_*.pd) opens without a
// console error, has a left and a right outlet and sounds at a modest level:
// what the demo patch plays is made of these.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <set>

namespace {

std::vector<std::string> demo_names()
{
    std::vector<std::string> names;
    if (DIR *d = opendir(ORVEX_SOURCE_DIR "/examples"))
    {
        while (dirent *e = readdir(d))
        {
            std::string n = e->d_name;
            if (n.rfind("demo_", 0) == 0 && n.size() > 3 && n.compare(n.size() - 3, 3, ".pd") == 0)
                names.push_back(n.substr(0, n.size() - 3));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Demos, EveryExampleSoundsCleanly)
{
    std::vector<std::string> names = demo_names();
    ASSERT_FALSE(names.empty());
    std::set<std::string> families;
    for (const auto &o : orvex_test::built_objects()) families.insert(o.family);
    for (const std::string &name : names)
    {
        // demo_<family> needs its family's objects in this build
        if (!families.count(name.substr(5))) continue;
        orvex_test::Stereo st = orvex_test::play_demo(name, 3 * 48000);
        ASSERT_TRUE(st.created) << name;
        EXPECT_EQ(st.noutlets, 2) << name;
        for (const std::string &l : st.console) ADD_FAILURE() << name << ": " << l;
        double peak = 0;
        for (const std::vector<float> *side : {&st.left, &st.right})
            for (float v : *side)
            {
                ASSERT_TRUE(std::isfinite(v)) << name;
                peak = std::max(peak, (double)std::fabs(v));
            }
        EXPECT_GT(peak, 0.05) << name;
        EXPECT_LT(peak, 0.5) << name;
    }
}

// The demo plays every family of the build: each has its example.
TEST(Demos, EveryBuiltFamilyHasAnExample)
{
    std::vector<std::string> names = demo_names();
    std::set<std::string> have(names.begin(), names.end());
    std::set<std::string> families;
    for (const auto &o : orvex_test::built_objects()) families.insert(o.family);
    for (const std::string &f : families)
        EXPECT_TRUE(have.count("demo_" + f)) << "no examples/demo_" << f << ".pd for the demo";
}
