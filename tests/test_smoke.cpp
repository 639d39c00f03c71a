// The real pd binary, headless, with the built folder on its search path,
// creates every built object with its default arguments and prints no error
// but the lines an object prints by design at creation (listed as CONSOLE in
// the META subpatch of its help patch).
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// "CONSOLE <text>" comments of every help patch in the folder, as the text a
// console line shows (escapes undone, commas joined to the word before).
std::set<std::string> designed_console_lines(const std::string &dir)
{
    std::set<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent *e = readdir(d))
    {
        std::string n = e->d_name;
        if (n.size() < 9 || n.compare(n.size() - 8, 8, "-help.pd") != 0) continue;
        std::ifstream f(dir + "/" + n);
        std::string line;
        while (std::getline(f, line))
        {
            // "#X text x y CONSOLE words... [, f N];"
            std::smatch m;
            static const std::regex form(R"(^#X text -?\d+ -?\d+ CONSOLE (.*?)(, f \d+)?;\s*$)");
            if (!std::regex_match(line, m, form)) continue;
            std::istringstream in(m[1].str());
            std::string word, text;
            while (in >> word)
            {
                std::string u;
                for (size_t i = 0; i < word.size(); i++)
                    if (word[i] == '\\' && i + 1 < word.size()) u += word[++i];
                    else u += word[i];
                if (u == "," || u == ";") text += u;
                else text += (text.empty() ? "" : " ") + u;
            }
            out.insert(text);
        }
    }
    closedir(d);
    return out;
}

} // namespace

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
    std::set<std::string> designed = designed_console_lines(orvex_test::Host::module_dir());
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.find("error") == std::string::npos) continue;
        std::string text = line.rfind("error: ", 0) == 0 ? line.substr(7) : line;
        EXPECT_TRUE(designed.count(text)) << line << "\n" << out;
    }
    EXPECT_NE(out.find("orvex-smoke-done: bang"), std::string::npos) << out;
}
