// bench_cases.h: what a family's bench cases are made of. Each family's
// cases live in bench/cases_<family>.cpp (or cases_<family>_<topic>.cpp),
// which the build picks up by name; a file registers its cases with
// ORVEX_BENCH_CASES(<family or family_topic>) { ... add({...}); ... }.
// The runner (orvex_bench.cpp) builds each case's patch, times it and prints
// the table. See bench/README.md.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_bench {

constexpr int kSampleRate = 48000;
constexpr int kBlock = 64;
// The goal of a case whose reference does the same work and that names none.
constexpr double kDefaultGoal = 1.0;

// ---- what the sources play -------------------------------------------------------
//
// Every source loops a table of samples; channel c starts at another
// offset, so the channels of a multichannel source differ. The loops are
// whole cycles, so there is no jump at the wrap.
enum Kind
{
    AUDIO,      // noise plus a tone, about +-0.6: something to filter or pan
    FREQ,       // a sweep between 350 and 2800 Hz: an audio-rate cutoff
    PHASE,      // a ramp from 0 to 1 at about 440 Hz: a phase to take the sine of
    PAN,        // a slow sine between -1 and 1: an audio-rate pan position
    CARRIER,    // 440 Hz with a 5 Hz deep vibrato: an oscillator frequency
    TRIG,       // a square wave between -1 and 1 at about 100 Hz: a trigger
    SWAY,       // a cosine between -1 and 1, twice as fast as PAN: a second position
    TURN,       // a ramp from 0 to 1 over the loop: a position in turns
    DELAY,      // a sine between 5 and 45 (ms) at about 6 Hz: a moving delay time
    NKINDS
};

// ---- graphs and cases ------------------------------------------------------------------

struct SinkInfo;   // the runner's record of what a sink saw

// The boxes of one subpatch, indexed from 0 in the order they were added.
struct Graph
{
    std::vector<std::string> boxes;
    std::vector<std::array<int, 4>> conns;
    std::vector<std::pair<SinkInfo *, int>> sinks;   // sink, channels expected

    int obj(const std::string &text)
    {
        boxes.push_back(text);
        return (int)boxes.size() - 1;
    }
    void connect(int from, int outlet, int to, int inlet)
    {
        conns.push_back({from, outlet, to, inlet});
    }
    // A sink on outlet `outlet` of `from`, which should carry `nch` channels
    // (defined by the runner).
    void sink(int from, int outlet, int nch);
};

struct Src
{
    int nch;
    Kind kind;
};

typedef std::function<void(Graph &, const std::vector<int> &)> Builder;

struct Case
{
    std::string object;       // label of the object row
    std::string reference;    // label of the reference ("-": none)
    std::string needs;        // the library objects the case measures, space-separated
    std::string group;        // cases of one object at several channel counts
    int nch;                  // channels the cost is divided by
    std::vector<Src> sources;
    Builder build_object, build_reference;   // build_reference may be empty
    // The ratio (object / reference) the case should stay at or below; 0:
    // kDefaultGoal when there is a reference; negative: none (a reference
    // that does not do the same work, shown for scale). The table prints it
    // and marks every case above it.
    double goal = 0;
};

// ---- registration ----------------------------------------------------------------------

typedef void (*CaseAdder)(std::vector<Case> &);
struct CaseFile
{
    const char *key;   // family or family_topic
    CaseAdder add;
};
inline std::vector<CaseFile> &case_files()
{
    static std::vector<CaseFile> files;
    return files;
}
struct RegisterCases
{
    RegisterCases(const char *key, CaseAdder add) { case_files().push_back({key, add}); }
};

// ORVEX_BENCH_CASES(filters) { cases.push_back({...}); ... }
#define ORVEX_BENCH_CASES(key)                                                          \
    static void orvex_bench_cases_##key(std::vector<orvex_bench::Case> &cases);         \
    static orvex_bench::RegisterCases orvex_bench_register_##key(#key,                  \
        orvex_bench_cases_##key);                                                       \
    static void orvex_bench_cases_##key(std::vector<orvex_bench::Case> &cases)

// ---- graph-building helpers ----------------------------------------------------------------

// Pd's biquad~ takes fb1 fb2 ff1 ff2 ff3, which are a1 a2 b0 b1 b2 of
// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct Coefs
{
    double b0, b1, b2, a1, a2;
};

inline std::string biquad_box(const Coefs &c)
{
    char buf[256];
    snprintf(buf, sizeof buf, "biquad~ %.9g %.9g %.9g %.9g %.9g", c.a1, c.a2, c.b0, c.b1, c.b2);
    return buf;
}

enum BandType { RESONANT, BANDPASS, BANDSTOP, ALLPASS };

// The band filters' coefficients for a frequency and a Q at kSampleRate.
inline Coefs band_coefs(BandType type, double freq, double q)
{
    double w = freq * M_PI / (kSampleRate * 0.5);
    double alpha = sin(w) / (2 * q), cosw = cos(w), oa = 1 + alpha;
    Coefs c{0, 0, 0, 2 * cosw / oa, (alpha - 1) / oa};
    switch (type)
    {
    case RESONANT: c.b0 = q * alpha / oa, c.b2 = -c.b0; break;
    case BANDPASS: c.b0 = alpha / oa, c.b2 = -c.b0; break;
    case BANDSTOP: c.b0 = 1 / oa, c.b1 = -2 * cosw / oa, c.b2 = c.b0; break;
    case ALLPASS: c.b0 = (1 - alpha) / oa, c.b1 = -2 * cosw / oa, c.b2 = 1; break;
    }
    return c;
}

// The low shelf's coefficients (frequency, slope, gain in dB).
inline Coefs shelf_coefs(double freq, double slope, double db)
{
    double A = pow(10.0, db / 40), w = freq * M_PI / (kSampleRate * 0.5);
    double cw = cos(w), beta = sin(w) * sqrt((A * A + 1) * (1 / slope - 1) + 2 * A);
    double a0 = (A + 1) + (A - 1) * cw + beta;
    return Coefs{A * ((A + 1) - (A - 1) * cw + beta) / a0, 2 * A * ((A - 1) - (A + 1) * cw) / a0,
        A * ((A + 1) - (A - 1) * cw - beta) / a0, 2 * ((A - 1) + (A + 1) * cw) / a0,
        -((A + 1) + (A - 1) * cw - beta) / a0};
}

// source 0 -> box -> sink
inline Builder one_in(const std::string &box, int nch = 1)
{
    return [box, nch](Graph &g, const std::vector<int> &s) {
        int o = g.obj(box);
        g.connect(s[0], 0, o, 0);
        g.sink(o, 0, nch);
    };
}

// source 0 -> box, source 1 -> its second inlet, outlet 0 -> sink
inline Builder two_in(const std::string &box, int nch = 1)
{
    return [box, nch](Graph &g, const std::vector<int> &s) {
        int o = g.obj(box);
        g.connect(s[0], 0, o, 0);
        g.connect(s[1], 0, o, 1);
        g.sink(o, 0, nch);
    };
}

// An outlet: box and outlet index.
struct Port
{
    int box, outlet;
};

// Source 0 (n channels) split by snake~ out, chain() built once per channel,
// the chains joined by snake~ in into the sink; with one channel, chain()
// alone between source and sink.
inline Builder per_channel(int n, std::function<Port(Graph &, Port)> chain)
{
    return [n, chain](Graph &g, const std::vector<int> &s) {
        if (n == 1)
        {
            Port o = chain(g, Port{s[0], 0});
            g.sink(o.box, o.outlet, 1);
            return;
        }
        int split = g.obj("snake~ out " + std::to_string(n));
        int join = g.obj("snake~ in " + std::to_string(n));
        g.connect(s[0], 0, split, 0);
        for (int c = 0; c < n; c++)
        {
            Port o = chain(g, Port{split, c});
            g.connect(o.box, o.outlet, join, c);
        }
        g.sink(join, 0, n);
    };
}

inline std::string channels_label(int nch)
{
    return " [" + std::to_string(nch) + " ch]";
}

// Equal-power gains of a position p in [-1, 1] from cos~: q = (p + 1) / 8,
// cos(2 pi q) to lr[0] and sin(2 pi q) = cos(2 pi (q - 1/4)) to lr[1].
inline void equal_power(Graph &g, Port pos, Port lr[2])
{
    int off = g.obj("+~ 1"), sc = g.obj("*~ 0.125"), cl = g.obj("cos~");
    int sh = g.obj("-~ 0.25"), cr = g.obj("cos~");
    g.connect(pos.box, pos.outlet, off, 0);
    g.connect(off, 0, sc, 0);
    g.connect(sc, 0, cl, 0);
    g.connect(sc, 0, sh, 0);
    g.connect(sh, 0, cr, 0);
    lr[0] = Port{cl, 0};
    lr[1] = Port{cr, 0};
}

// The pole of a one-pole smoother that comes within 60 dB of a step in `ms`.
inline double pole_60db(double ms)
{
    return exp(log(0.001) / (ms * kSampleRate * 0.001));
}

inline std::string num(double v)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Source 0 split into its n channels by snake~ out (or the source itself
// when n is 1): the outlet of channel c.
inline std::function<Port(int)> channels_of(Graph &g, int src, int n)
{
    if (n == 1) return [src](int) { return Port{src, 0}; };
    int split = g.obj("snake~ out " + std::to_string(n));
    g.connect(src, 0, split, 0);
    return [split](int c) { return Port{split, c}; };
}

} // namespace orvex_bench
