// Every built object comes with a help patch beside its module, which opens
// in the host without a console error and shows the object itself.
#include "orvex_host.h"

#include <z_libpd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

class Help : public ::testing::TestWithParam<orvex_test::ObjectInfo>
{
};

// The name whose help patch the object's class opens: its own, or another
// object's when the class says so (lb shows loadbanger's).
static std::string help_name(const std::string &object)
{
    orvex_test::Patch p;
    int b = p.obj(object);
    p.open();
    t_object *o = p.object(b);
    return o ? class_gethelpname(pd_class(&o->ob_pd)) : object;
}

TEST_P(Help, OpensCleanlyAndShowsTheObject)
{
    const std::string name = help_name(GetParam().name);
    const std::string dir = orvex_test::Host::module_dir();
    std::ifstream f(dir + "/" + name + "-help.pd");
    ASSERT_TRUE(f.good()) << name << " has no help patch";
    std::stringstream text;
    text << f.rdbuf();
    // an object box of the object itself, with or without arguments
    std::string body = text.str();
    bool shown = body.find(" " + name + ";") != std::string::npos ||
        body.find(" " + name + " ") != std::string::npos;
    EXPECT_TRUE(shown) << name << "-help.pd holds no " << name << " box";
    orvex_test::Host::get().clear_console();
    void *patch = libpd_openfile((name + "-help.pd").c_str(), dir.c_str());
    ASSERT_NE(patch, nullptr) << name;
    orvex_test::Host::get().tick(16);
    libpd_closefile(patch);
    for (const std::string &l : orvex_test::Host::get().console())
        ADD_FAILURE() << name << "-help.pd: " << l;
}

static std::string param_name(const ::testing::TestParamInfo<orvex_test::ObjectInfo> &info)
{
    std::string n;
    for (char c : info.param.name) n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, Help, ::testing::ValuesIn(orvex_test::built_objects()),
    param_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Help);
