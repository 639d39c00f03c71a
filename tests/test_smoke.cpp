// The real pd binary, headless, with the built folder on its search path,
// creates every built object with its default arguments and prints no error.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

TEST(Smoke, RealPdCreatesEveryObject)
{
    auto objects = orvex_test::built_objects();
    ASSERT_FALSE(objects.empty());
    std::string patch = "/tmp/orvex_smoke_" + std::to_string(getpid()) + ".pd";
    FILE *f = fopen(patch.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "#N canvas 0 0 600 400 12;\n");
    int y = 10;
    for (const auto &o : objects) fprintf(f, "#X obj 10 %d %s;\n", y += 20, o.name.c_str());
    // a marker at the end proves the whole patch was read
    fprintf(f, "#X obj 10 %d loadbang;\n#X msg 10 %d \\; pd-smoke-done bang;\n", y + 20, y + 40);
    fprintf(f, "#X obj 200 10 r pd-smoke-done;\n#X obj 200 40 print orvex-smoke-done;\n");
    int base = (int)objects.size();
    fprintf(f, "#X connect %d 0 %d 0;\n#X connect %d 0 %d 0;\n", base, base + 1, base + 2, base + 3);
    fclose(f);

    std::string env;
#ifdef ORVEX_PRELOAD
    env = "LD_PRELOAD='" ORVEX_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    std::string cmd = env + "timeout 60 pd -nogui -noaudio -nomidi -stderr -batch -path '" +
        orvex_test::Host::module_dir() + "' -open '" + patch + "' -send 'pd quit' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    int status = pclose(p);
    unlink(patch.c_str());

    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("couldn't create"), std::string::npos) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_NE(out.find("orvex-smoke-done: bang"), std::string::npos) << out;
}
