// Bench cases: two-pole filters.
#include "bench_cases.h"

#include <algorithm>
#include <cstring>

using namespace orvex_bench;

ORVEX_BENCH_CASES(filters)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // Two-pole filters: constant parameters against biquad~ running the same
    // coefficients, audio-rate frequency against vcf~.
    struct Band
    {
        const char *name;
        BandType type;
        double freq, q;
    };
    // Each row feeds both sides of a case: it makes the object's box text and, through band_coefs,
    // the coefficients of the biquad~ it is timed against, so the two stay matched when a
    // frequency or Q is edited.
    const Band bands[] = {{"resonant~", RESONANT, 1000, 5}, {"bandpass~", BANDPASS, 1000, 2},
        {"bandstop~", BANDSTOP, 1000, 2}, {"allpass.2nd~", ALLPASS, 1000, 2}};
    for (const Band &b : bands)
    {
        char box[64];
        // The same text is row label and box text; the first row gives "resonant~ 1000 5". The
        // case and one_in keep copies, so the buffer may end with the loop pass.
        snprintf(box, sizeof box, "%s %g %g", b.name, b.freq, b.q);
        add({box, "biquad~ (same coefficients)", b.name, "", 1, {{1, AUDIO}},
            one_in(box), one_in(biquad_box(band_coefs(b.type, b.freq, b.q))), 1.0});
    }
    add({"lowshelf~ 200 0.7 6", "biquad~ (same coefficients)", "lowshelf~", "", 1,
        {{1, AUDIO}}, one_in("lowshelf~ 200 0.7 6"), one_in(biquad_box(shelf_coefs(200, 0.7, 6))), 1.0});
    for (const Band &b : bands)
    {
        char box[64], ref[64];
        snprintf(box, sizeof box, "%s %g %g", b.name, b.freq, b.q);
        // vcf~ is given only a Q, because its frequency arrives as the sweep on the second inlet
        // (two_in). The band type plays no part in it, so this compares the cost of following a
        // frequency, not equal responses.
        snprintf(ref, sizeof ref, "vcf~ %g", b.q);
        add({std::string(box) + ", f~ sweep", std::string(ref) + ", f~ sweep", b.name, "", 1,
            {{1, AUDIO}, {1, FREQ}}, two_in(box), two_in(ref), 1.5});
    }
    add({"resonant~ -bw 1000 1, f~ sweep", "vcf~ 1.41, f~ sweep", "resonant~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("resonant~ -bw 1000 1"), two_in("vcf~ 1.41"), 1.5});
    add({"lowshelf~ 200 0.7 6, f~ sweep", "vcf~ 0.7, f~ sweep", "lowshelf~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("lowshelf~ 200 0.7 6"), two_in("vcf~ 0.7"), 1.5});

    add({"lop2~ 1000", "lop~ 1000", "lop2~", "", 1, {{1, AUDIO}}, one_in("lop2~ 1000"),
        one_in("lop~ 1000"), 1.0});
    add({"lop2~ 1000, f~ sweep", "lop~ 1000, f~ sweep", "lop2~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("lop2~ 1000"), two_in("lop~ 1000"), 1.3});

}
