// del.in~ and del.out~ in the real pd binary, whose DSP sort numbers decide
// the added delay: a reader the writer runs before adds none, a reader that
// runs first adds one block, and a reader in a block~ 256 subpatch adds none
// after the writer and one parent block before it. Each case writes a sample
// counter into its line and prints the counter minus what the reader gives
// back, which is the delay in samples.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

using orvex_test::built;

namespace {

// The patch: a counter (sig~ 1 into rpole~ 1) feeds every writer; a bang to
// orvex-order-snap after 300 ms takes every case's difference and quits.
const char *kPatch = R"(#N canvas 0 0 900 600 12;
#X obj 10 10 loadbang;
#X msg 10 40 \; pd dsp 1;
#X obj 10 70 sig~ 1;
#X obj 10 100 rpole~ 1;
#X obj 10 140 del.in~ order-a;
#X obj 10 170 del.out~ order-a;
#X obj 10 200 -~;
#X obj 10 230 snapshot~;
#X obj 10 260 print writer-first;
#X obj 200 140 del.out~ order-b;
#X obj 200 170 *~ 0;
#X obj 200 200 +~;
#X obj 200 230 del.in~ order-b;
#X obj 300 200 -~;
#X obj 300 230 snapshot~;
#X obj 300 260 print reader-first;
#X obj 450 140 del.in~ order-c;
#N canvas 0 0 400 300 sub-after 0;
#X obj 10 10 block~ 256;
#X obj 10 40 inlet~;
#X obj 10 70 del.out~ order-c;
#X obj 150 40 inlet~;
#X obj 150 100 -~;
#X obj 150 130 snapshot~;
#X obj 150 160 print sub-after-writer;
#X obj 300 100 r orvex-order-snap;
#X connect 1 0 2 0;
#X connect 3 0 4 0;
#X connect 2 0 4 1;
#X connect 4 0 5 0;
#X connect 5 0 6 0;
#X connect 7 0 5 0;
#X restore 450 170 pd sub-after;
#N canvas 0 0 400 300 sub-before 0;
#X obj 10 10 block~ 256;
#X obj 150 40 inlet~;
#X obj 10 70 del.out~ order-d;
#X obj 10 100 outlet~;
#X obj 150 100 -~;
#X obj 150 130 snapshot~;
#X obj 150 160 print sub-before-writer;
#X obj 300 100 r orvex-order-snap;
#X connect 1 0 4 0;
#X connect 2 0 4 1;
#X connect 2 0 3 0;
#X connect 4 0 5 0;
#X connect 5 0 6 0;
#X connect 7 0 5 0;
#X restore 650 140 pd sub-before;
#X obj 650 170 *~ 0;
#X obj 650 200 +~;
#X obj 650 230 del.in~ order-d;
#X obj 10 300 r orvex-order-snap;
#X obj 200 300 del 300;
#X msg 200 330 \; orvex-order-snap bang \; pd quit;
#X connect 0 0 1 0;
#X connect 2 0 3 0;
#X connect 3 0 4 0;
#X connect 4 0 5 0;
#X connect 3 0 6 0;
#X connect 5 0 6 1;
#X connect 6 0 7 0;
#X connect 7 0 8 0;
#X connect 9 0 10 0;
#X connect 3 0 11 0;
#X connect 10 0 11 1;
#X connect 11 0 12 0;
#X connect 3 0 13 0;
#X connect 9 0 13 1;
#X connect 13 0 14 0;
#X connect 14 0 15 0;
#X connect 3 0 16 0;
#X connect 16 0 17 0;
#X connect 3 0 17 1;
#X connect 3 0 18 0;
#X connect 18 0 19 0;
#X connect 19 0 20 1;
#X connect 3 0 20 0;
#X connect 20 0 21 0;
#X connect 22 0 7 0;
#X connect 22 0 14 0;
#X connect 0 0 23 0;
#X connect 23 0 24 0;
)";

} // namespace

TEST(DelayOrder, RealPdSortDecidesTheAddedDelay)
{
    if (!built("del.in~") || !built("del.out~")) GTEST_SKIP() << "del.in~/del.out~ not built";
    std::string patch = "/tmp/orvex_delay_order_" + std::to_string(getpid()) + ".pd";
    FILE *f = fopen(patch.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(kPatch, f);
    fclose(f);

    std::string env;
#ifdef ORVEX_PRELOAD
    env = "LD_PRELOAD='" ORVEX_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    std::string cmd = env + "timeout 60 pd -nogui -noaudio -nomidi -stderr -batch -path '" +
        orvex_test::Host::module_dir() + "' -open '" + patch + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    int status = pclose(p);
    unlink(patch.c_str());
    EXPECT_EQ(status, 0) << out;

    std::map<std::string, std::string> got;
    size_t a = 0;
    while (a < out.size())
    {
        size_t b = out.find('\n', a);
        if (b == std::string::npos) b = out.size();
        std::string line = out.substr(a, b - a);
        size_t colon = line.find(": ");
        if (colon != std::string::npos) got[line.substr(0, colon)] = line.substr(colon + 2);
        a = b + 1;
    }
    const struct
    {
        const char *label, *delay;
    } cases[] = {
        {"writer-first", "0"},            // the writer's outlet feeds the reader
        {"reader-first", "64"},           // the reader's output feeds the writer
        {"sub-after-writer", "0"},        // block~ 256, fed by the writer's outlet
        {"sub-before-writer", "64"},      // block~ 256, feeding the writer
    };
    for (const auto &c : cases) EXPECT_EQ(got[c.label], c.delay) << c.label << "\n" << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}
