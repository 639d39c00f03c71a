// orvex_bench: times every built signal object of the library against the
// nearest equivalent made of the host's own objects, in one process through
// libpd, and prints one table of nanoseconds per sample and per channel.
//
// Each case is one patch file with four subpatches, each under its own
// switch~: the object graph (sources -> object -> sinks), the reference graph
// (the same sources -> host objects -> sinks), the empty graph (the same
// sources and sinks alone) and a fixed calibration workload. One round
// switches each of them on in turn, runs a fixed number of blocks through
// libpd_process_float and switches it off again; the order rotates from round
// to round. The object's and the reference's own cost is the median over
// rounds of (graph - empty graph); the calibration brings the cases, which run
// one after the other while the machine's clock moves, to one clock.
//
//   orvex_bench            full run (Google Benchmark flags are accepted,
//                          e.g. --benchmark_filter=fm)
//   orvex_bench --brief    every case for a few blocks only (CI: proves that
//                          every patch builds and runs; figures are noise)
//   orvex_bench --verbose  also Google Benchmark's own report and the patches
//   orvex_bench --self-check  each reference against itself: the ratios show
//                          the method's noise
// ORVEX_BENCH_BRIEF=1 in the environment is the same as --brief.
#include <m_pd.h>
#include <g_canvas.h>
#include <z_libpd.h>
#include <z_print_util.h>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBlock = 64;
constexpr int kTable = 8192;    // loop length of the source signals (power of two)

bool g_brief = false;
bool g_verbose = false;
// Times each reference against itself (object graph = reference graph), for
// every case whether its object is built or not: the ratios then show the
// method's own noise, and the multichannel references can be checked.
bool g_self_check = false;

// ---- what the sources play -------------------------------------------------------
//
// Every source loops a table of kTable samples; channel c starts at another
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

std::vector<float> g_tables[NKINDS];

void build_tables()
{
    const double tau = 6.283185307179586;
    uint32_t seed = 12345;
    for (int k = 0; k < NKINDS; k++) g_tables[k].resize(kTable);
    for (int i = 0; i < kTable; i++)
    {
        double t = (double)i / kTable;
        seed = seed * 1664525u + 1013904223u;
        double r = (double)(seed >> 8) / 16777216.0 * 2.0 - 1.0;
        g_tables[AUDIO][i] = (float)(0.3 * r + 0.3 * sin(tau * 37 * t));
        g_tables[FREQ][i] = (float)(1000.0 * pow(2.0, 1.5 * sin(tau * t)));
        double ph = 75.0 * t;  // 75 cycles per loop: 439.45 Hz
        g_tables[PHASE][i] = (float)(ph - floor(ph));
        g_tables[PAN][i] = (float)sin(tau * t);
        g_tables[CARRIER][i] = (float)(440.0 + 5.0 * sin(tau * t));
        double tr = 17.0 * t;   // 17 cycles per loop: 99.6 Hz
        g_tables[TRIG][i] = tr - floor(tr) < 0.5 ? 1.0f : -1.0f;
        g_tables[SWAY][i] = (float)cos(tau * 2 * t);
        g_tables[TURN][i] = (float)t;
        g_tables[DELAY][i] = (float)(25.0 + 20.0 * sin(tau * t));
    }
}

// ---- the host's test classes: source and sink ---------------------------------------

t_class *bsrc_class, *bsink_class;

struct t_bsrc
{
    t_object x_obj;
    int x_nch;
    int x_kind;
    int x_pos;
};

t_int *bsrc_perform(t_int *w)
{
    t_bsrc *x = (t_bsrc *)w[1];
    t_sample *out = (t_sample *)w[2];
    int n = (int)w[3], nch = (int)w[4];
    const float *t = g_tables[x->x_kind].data();
    int pos = x->x_pos;
    for (int c = 0; c < nch; c++)
    {
        int off = (pos + c * 613) & (kTable - 1);
        t_sample *o = out + (size_t)c * n;
        int first = std::min(n, kTable - off);
        memcpy(o, t + off, first * sizeof(float));
        if (first < n) memcpy(o + first, t, (n - first) * sizeof(float));
    }
    x->x_pos = (pos + n) & (kTable - 1);
    return w + 5;
}

void bsrc_dsp(t_bsrc *x, t_signal **sp)
{
    signal_setmultiout(&sp[0], x->x_nch);
    dsp_add(bsrc_perform, 4, x, sp[0]->s_vec, (t_int)sp[0]->s_n, (t_int)x->x_nch);
}

void *bsrc_new(t_floatarg nch, t_floatarg kind)
{
    t_bsrc *x = (t_bsrc *)pd_new(bsrc_class);
    x->x_nch = std::max(1, (int)nch);
    x->x_kind = std::min(std::max(0, (int)kind), NKINDS - 1);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

// What a sink saw: its channel count at the last DSP build and, while
// checking, the energy and the number of non-finite samples of its input.
struct SinkInfo
{
    int nch = 0;
    double sumsq = 0;
    long nonfinite = 0;
};

std::vector<std::unique_ptr<SinkInfo>> g_sinks;
// While set, sinks add a routine that inspects their input; for the timing
// they add none, so that they cost nothing.
bool g_checking = false;

struct t_bsink
{
    t_object x_obj;
    t_float x_f;
    SinkInfo *x_info;
};

t_int *bsink_perform(t_int *w)
{
    SinkInfo *s = (SinkInfo *)w[1];
    const t_sample *in = (t_sample *)w[2];
    int n = (int)w[3];
    for (int i = 0; i < n; i++)
    {
        if (!std::isfinite(in[i])) s->nonfinite++;
        else s->sumsq += (double)in[i] * in[i];
    }
    return w + 4;
}

void bsink_dsp(t_bsink *x, t_signal **sp)
{
    x->x_info->nch = sp[0]->s_nchans;
    if (g_checking)
        dsp_add(bsink_perform, 3, x->x_info, sp[0]->s_vec,
            (t_int)(sp[0]->s_n * sp[0]->s_nchans));
}

void *bsink_new(t_floatarg id)
{
    int i = (int)id;
    if (i < 0 || i >= (int)g_sinks.size()) return nullptr;
    t_bsink *x = (t_bsink *)pd_new(bsink_class);
    x->x_info = g_sinks[i].get();
    return x;
}

void register_classes()
{
    bsrc_class = class_new(gensym("bench.src~"), (t_newmethod)bsrc_new, 0, sizeof(t_bsrc),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addmethod(bsrc_class, (t_method)bsrc_dsp, gensym("dsp"), A_CANT, A_NULL);
    bsink_class = class_new(gensym("bench.sink~"), (t_newmethod)bsink_new, 0,
        sizeof(t_bsink), CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(bsink_class, t_bsink, x_f);
    class_addmethod(bsink_class, (t_method)bsink_dsp, gensym("dsp"), A_CANT, A_NULL);
}

// ---- host ---------------------------------------------------------------------------

std::vector<std::string> g_console;

void print_hook(const char *s)
{
    std::string line(s);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    g_console.push_back(line);
}

std::string env_or(const char *name, const char *fallback)
{
    const char *v = getenv(name);
    return v && *v ? v : fallback;
}

void start_host()
{
    build_tables();
    libpd_set_printhook(libpd_print_concatenator);
    libpd_set_concatenated_printhook(print_hook);
    libpd_init();
    libpd_add_to_search_path(env_or("ORVEX_MODULE_DIR", ORVEX_MODULE_DIR).c_str());
    register_classes();
    libpd_init_audio(0, 0, kSampleRate);
    libpd_start_message(1);
    libpd_add_float(1);
    libpd_finish_message("pd", "dsp");
}

void run_ticks(int ticks)
{
    float in[kBlock], out[kBlock];
    libpd_process_float(ticks, in, out);
}

// Objects of this build, from the list the build writes.
std::set<std::string> built_objects()
{
    std::set<std::string> names;
    std::ifstream f(env_or("ORVEX_OBJECT_LIST", ORVEX_OBJECT_LIST));
    std::string line;
    while (std::getline(f, line))
    {
        std::istringstream ls(line);
        std::string name;
        if (ls >> name) names.insert(name);
    }
    return names;
}

// The names of a case's `needs`.
std::vector<std::string> names_of(const std::string &needs)
{
    std::vector<std::string> names;
    std::istringstream ls(needs);
    std::string n;
    while (ls >> n) names.push_back(n);
    return names;
}

// Whether a built object processes signals: one box of it, made with no
// arguments, has a "dsp" method. Objects that cannot be made so count by
// their name (a trailing ~).
bool is_signal_object(const std::string &name)
{
    std::string file = "orvex_bench_probe_" + std::to_string(getpid()) + ".pd";
    std::string path = "/tmp/" + file;
    {
        std::ofstream f(path);
        f << "#N canvas 0 0 100 100 12;\n#X obj 10 10 " << name << ";\n";
    }
    void *patch = libpd_openfile(file.c_str(), "/tmp");
    unlink(path.c_str());
    bool sig = !name.empty() && name.back() == '~';
    if (patch)
    {
        t_gobj *y = ((t_canvas *)patch)->gl_list;
        t_object *ob = y ? pd_checkobject(&y->g_pd) : nullptr;
        // a box that failed to create is a text object of no class of ours
        if (ob && name == class_getname(pd_class(&ob->ob_pd)))
            sig = zgetfn(&ob->ob_pd, gensym("dsp")) != nullptr;
        libpd_closefile(patch);
    }
    return sig;
}

// ---- graphs and cases ------------------------------------------------------------------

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
    // A sink on outlet `outlet` of `from`, which should carry `nch` channels.
    void sink(int from, int outlet, int nch)
    {
        g_sinks.push_back(std::make_unique<SinkInfo>());
        sinks.push_back({g_sinks.back().get(), nch});
        int s = obj("bench.sink~ " + std::to_string(g_sinks.size() - 1));
        connect(from, outlet, s, 0);
    }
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
    std::string reference;    // label of the reference
    std::string needs;        // the library objects the case measures, space-separated
    std::string group;        // cases of one object at several channel counts
    int nch;                  // channels the cost is divided by
    std::vector<Src> sources;
    Builder build_object, build_reference;
};

struct Result
{
    bool ran = false;
    std::string error;
    double object_ns = 0, reference_ns = 0, empty_ns = 0;  // per sample and channel
    double calibration_ns = 0;  // the fixed workload, per sample
    long rounds = 0;
};

// Pd's biquad~ takes fb1 fb2 ff1 ff2 ff3, which are a1 a2 b0 b1 b2 of
// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct Coefs
{
    double b0, b1, b2, a1, a2;
};

std::string biquad_box(const Coefs &c)
{
    char buf[256];
    snprintf(buf, sizeof buf, "biquad~ %.9g %.9g %.9g %.9g %.9g", c.a1, c.a2, c.b0, c.b1, c.b2);
    return buf;
}

enum BandType { RESONANT, BANDPASS, BANDSTOP, ALLPASS };

// The band filters' coefficients for a frequency and a Q at kSampleRate.
Coefs band_coefs(BandType type, double freq, double q)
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
Coefs shelf_coefs(double freq, double slope, double db)
{
    double A = pow(10.0, db / 40), w = freq * M_PI / (kSampleRate * 0.5);
    double cw = cos(w), beta = sin(w) * sqrt((A * A + 1) * (1 / slope - 1) + 2 * A);
    double a0 = (A + 1) + (A - 1) * cw + beta;
    return Coefs{A * ((A + 1) - (A - 1) * cw + beta) / a0, 2 * A * ((A - 1) - (A + 1) * cw) / a0,
        A * ((A + 1) - (A - 1) * cw - beta) / a0, 2 * ((A - 1) + (A + 1) * cw) / a0,
        -((A + 1) + (A - 1) * cw - beta) / a0};
}

// source 0 -> box -> sink
Builder one_in(const std::string &box, int nch = 1)
{
    return [box, nch](Graph &g, const std::vector<int> &s) {
        int o = g.obj(box);
        g.connect(s[0], 0, o, 0);
        g.sink(o, 0, nch);
    };
}

// source 0 -> box, source 1 -> its second inlet, outlet 0 -> sink
Builder two_in(const std::string &box, int nch = 1)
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
Builder per_channel(int n, std::function<Port(Graph &, Port)> chain)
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

std::string channels_label(int nch)
{
    return " [" + std::to_string(nch) + " ch]";
}

// Equal-power gains of a position p in [-1, 1] from cos~: q = (p + 1) / 8,
// cos(2 pi q) to lr[0] and sin(2 pi q) = cos(2 pi (q - 1/4)) to lr[1].
void equal_power(Graph &g, Port pos, Port lr[2])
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

// ---- delay lines, smoothing, level meters, multichannel plumbing ----------------------

// The pole of a one-pole smoother that comes within 60 dB of a step in `ms`.
double pole_60db(double ms)
{
    return exp(log(0.001) / (ms * kSampleRate * 0.001));
}

std::string num(double v)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Source 0 split into its n channels by snake~ out (or the source itself
// when n is 1): the outlet of channel c.
std::function<Port(int)> channels_of(Graph &g, int src, int n)
{
    if (n == 1) return [src](int) { return Port{src, 0}; };
    int split = g.obj("snake~ out " + std::to_string(n));
    g.connect(src, 0, split, 0);
    return [split](int c) { return Port{split, c}; };
}

void add_later_families(std::vector<Case> &cases)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // ---- delay lines: the time moves at audio rate (5 to 45 ms) ----
    // the host's reference: delwrite~ and the four-point reader delread4~
    auto host_delay = [](const std::string &name) {
        return [name](Graph &g, const std::vector<int> &s) {
            int w = g.obj("delwrite~ " + name + " 50"), r = g.obj("delread4~ " + name);
            g.connect(s[0], 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.sink(r, 0, 1);
        };
    };
    add({"ffdelay~ 50, delay moving", "delwrite~ 50 + delread4~, delay moving", "ffdelay~", "", 1,
        {{1, AUDIO}, {1, DELAY}}, two_in("ffdelay~ 50"), host_delay("$0-ref")});
    add({"del.in~ 50 + del.out~, delay moving", "delwrite~ 50 + delread4~, delay moving",
        "del.in~ del.out~", "", 1, {{1, AUDIO}, {1, DELAY}},
        [](Graph &g, const std::vector<int> &s) {
            // del.in~'s outlet is silent (it only sorts the writer first)
            int w = g.obj("del.in~ $0-obj 50"), r = g.obj("del.out~ $0-obj");
            g.connect(s[0], 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.sink(r, 0, 1);
        },
        host_delay("$0-ref")});
    // feedback 0.6 through a resonant low-pass at 3 kHz and a saturation,
    // half wet; the host has no arctangent, so clip~ stands in for it
    Coefs lp2;
    {
        double w = 3000 * M_PI / (kSampleRate * 0.5), q = 1.0, alpha = sin(w) / (2 * q);
        double cw = cos(w), a0 = 1 + alpha;
        lp2 = Coefs{(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, 2 * cw / a0,
            -(1 - alpha) / a0};
    }
    add({"filterdelay~ -cutoff 3000 -reson 0.3 25 0.6, delay moving",
        "delwrite~ delread4~ biquad~ clip~ *~ +~ loop, *~ *~ +~ mix", "filterdelay~", "", 1,
        {{1, AUDIO}, {1, DELAY}}, two_in("filterdelay~ -cutoff 3000 -reson 0.3 25 0.6"),
        [lp2](Graph &g, const std::vector<int> &s) {
            int sum = g.obj("+~"), w = g.obj("delwrite~ $0-ref 1000"), r = g.obj("delread4~ $0-ref");
            int lp = g.obj(biquad_box(lp2)), cl = g.obj("clip~ -1 1"), fb = g.obj("*~ 0.6");
            int dry = g.obj("*~ 0.7071"), wet = g.obj("*~ 0.7071"), mix = g.obj("+~");
            g.connect(s[0], 0, sum, 0);
            g.connect(fb, 0, sum, 1);
            g.connect(sum, 0, w, 0);
            g.connect(s[1], 0, r, 0);
            g.connect(r, 0, lp, 0);
            g.connect(lp, 0, cl, 0);
            g.connect(cl, 0, fb, 0);
            g.connect(s[0], 0, dry, 0);
            g.connect(r, 0, wet, 0);
            g.connect(dry, 0, mix, 0);
            g.connect(wet, 0, mix, 1);
            g.sink(mix, 0, 1);
        }});

    // ---- level meters: float outputs, so the sink stays on the source ----
    auto meter = [](const std::string &box) {
        return [box](Graph &g, const std::vector<int> &s) {
            int m = g.obj(box);
            g.connect(s[0], 0, m, 0);
            g.sink(s[0], 0, 1);
        };
    };
    add({"rms~ 1024 512", "env~ 1024 512", "rms~", "", 1, {{1, AUDIO}}, meter("rms~ 1024 512"),
        meter("env~ 1024 512")});
    add({"vu~ 1024 512", "env~ 1024 512 (no peak)", "vu~", "", 1, {{1, AUDIO}},
        meter("vu~ 1024 512"), meter("env~ 1024 512")});
    // a running sum: x - x delayed by L samples into rpole~ 1
    auto running_sum = [](Graph &g, Port x, int len, const std::string &name) {
        int w = g.obj("delwrite~ " + name + " 100");
        int r = g.obj("delread~ " + name + " " + num(len * 1000.0 / kSampleRate));
        int d = g.obj("-~"), rp = g.obj("rpole~ 1"), sc = g.obj("*~ " + num(1.0 / len));
        g.connect(x.box, x.outlet, w, 0);
        g.connect(x.box, x.outlet, d, 0);
        g.connect(r, 0, d, 1);
        g.connect(d, 0, rp, 0);
        g.connect(rp, 0, sc, 0);
        return Port{sc, 0};
    };
    add({"mov.avg~ 100", "delwrite~ delread~ -~ rpole~ *~", "mov.avg~", "", 1, {{1, AUDIO}},
        one_in("mov.avg~ 100"), [running_sum](Graph &g, const std::vector<int> &s) {
            g.sink(running_sum(g, Port{s[0], 0}, 100, "$0-ref").box, 0, 1);
        }});
    add({"mov.rms~ 1024", "*~ delwrite~ delread~ -~ rpole~ *~ sqrt~ rmstodb~", "mov.rms~", "", 1,
        {{1, AUDIO}}, one_in("mov.rms~ 1024"),
        [running_sum](Graph &g, const std::vector<int> &s) {
            int sq = g.obj("*~");
            g.connect(s[0], 0, sq, 0);
            g.connect(s[0], 0, sq, 1);
            Port m = running_sum(g, Port{sq, 0}, 1024, "$0-ref");
            int rt = g.obj("sqrt~"), db = g.obj("rmstodb~");
            g.connect(m.box, m.outlet, rt, 0);
            g.connect(rt, 0, db, 0);
            g.sink(db, 0, 1);
        }});
    // no host object sorts a signal
    add({"median~ 16", "-", "median~", "", 1, {{1, AUDIO}}, one_in("median~ 16"), nullptr});

    // ---- smoothing: the targets move (a square wave between -1 and 1 at 100 Hz) ----
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        // slop~ with an instant cutoff and nothing beyond its linear region
        // is a pure slew limiter: at most `down` and `up` per sample
        auto slop = [](double down_per_s, double up_per_s) {
            return "slop~ 1e+09 " + num(down_per_s / kSampleRate) + " 0 " +
                num(up_per_s / kSampleRate) + " 0";
        };
        // slop~ and rpole~ take one channel only: above one channel the
        // reference is one chain per channel between snake~ out and snake~ in
        std::string per = n == 1 ? "" : std::to_string(n) + " x ";
        auto chains = [n, per, ch](const std::string &objs) {
            return n == 1 ? objs + ch : per + "(" + objs + "), snake~" + ch;
        };
        auto chain_of = [n](std::vector<std::string> boxes) {
            return per_channel(n, [boxes](Graph &g, Port in) {
                for (const std::string &b : boxes)
                {
                    int o = g.obj(b);
                    g.connect(in.box, in.outlet, o, 0);
                    in = Port{o, 0};
                }
                return in;
            });
        };
        // glide~ 5: a 2-unit step in 5 ms is 400 units per second
        add({"glide~ 5, target moving" + ch, chains("slop~ 400/s both ways"), "glide~", "glide~",
            n, {{n, TRIG}}, one_in("glide~ 5", n), chain_of({slop(400, 400)})});
        add({"slew~ 400, target moving" + ch, chains("slop~ 400/s both ways"), "slew~", "slew~", n,
            {{n, TRIG}}, one_in("slew~ 400", n), chain_of({slop(400, 400)})});
        add({"slew2~ 800 400, target moving" + ch, chains("slop~ 800/s up, 400/s down"), "slew2~",
            "slew2~", n, {{n, TRIG}}, one_in("slew2~ 800 400", n), chain_of({slop(400, 800)})});
        double c = pole_60db(10);
        add({"lag~ 10, target moving" + ch, chains("*~ rpole~, same pole"), "lag~", "lag~", n,
            {{n, TRIG}}, one_in("lag~ 10", n),
            chain_of({"*~ " + num(1 - c), "rpole~ " + num(c)})});
        double d = pole_60db(100);
        add({"decay~ 100" + ch, chains("rpole~, same pole"), "decay~", "decay~", n, {{n, AUDIO}},
            one_in("decay~ 100", n), chain_of({"rpole~ " + num(d)})});
    }

    // ---- multichannel plumbing: against snake~ and the host's multichannel
    // arithmetic; costs are per input channel ----
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        std::string h = std::to_string(std::max(1, n / 2));
        const bool one = n == 1;

        // two inputs of n channels joined: snake~ out twice, snake~ in 2n
        add({"merge~ 2, 2 x " + N + " ch", one ? "snake~ in 2" : "2 x snake~ out, snake~ in",
            "merge~", "merge~", 2 * n, {{n, AUDIO}, {n, PAN}}, two_in("merge~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                auto a = channels_of(g, s[0], n), b = channels_of(g, s[1], n);
                for (int c = 0; c < n; c++)
                {
                    g.connect(a(c).box, a(c).outlet, join, c);
                    g.connect(b(c).box, b(c).outlet, join, n + c);
                }
                g.sink(join, 0, 2 * n);
            }});
        add({"lace~ 2, 2 x " + N + " ch", one ? "snake~ in 2" : "2 x snake~ out, snake~ in",
            "lace~", "lace~", 2 * n, {{n, AUDIO}, {n, PAN}}, two_in("lace~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                auto a = channels_of(g, s[0], n), b = channels_of(g, s[1], n);
                for (int c = 0; c < n; c++)
                {
                    g.connect(a(c).box, a(c).outlet, join, 2 * c);
                    g.connect(b(c).box, b(c).outlet, join, 2 * c + 1);
                }
                g.sink(join, 0, 2 * n);
            }});
        add({"repeat~ 2" + ch, one ? "snake~ in 2" : "snake~ out, snake~ in", "repeat~",
            "repeat~", n, {{n, AUDIO}}, one_in("repeat~ 2", 2 * n),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(2 * n));
                auto a = channels_of(g, s[0], n);
                for (int c = 0; c < n; c++)
                {
                    g.connect(a(c).box, a(c).outlet, join, c);
                    g.connect(a(c).box, a(c).outlet, join, n + c);
                }
                g.sink(join, 0, 2 * n);
            }});
        // select~ 2 1: the host's multichannel *~ by 1 and by 0, summed
        add({"select~ 2 1, 2 x " + N + " ch", "*~ 1, *~ 0, +~" + ch, "select~", "select~", n,
            {{n, AUDIO}, {n, PAN}}, two_in("select~ 2 1", n),
            [n](Graph &g, const std::vector<int> &s) {
                int a = g.obj("*~ 1"), b = g.obj("*~ 0"), sum = g.obj("+~");
                g.connect(s[0], 0, a, 0);
                g.connect(s[1], 0, b, 0);
                g.connect(a, 0, sum, 0);
                g.connect(b, 0, sum, 1);
                g.sink(sum, 0, n);
            }});
        // group~ 2: channels j and j + 2, j + 4, ... summed by +~ into two
        add({"group~ 2" + ch, one ? "snake~ in 2" : "snake~ out, +~ chains, snake~ in 2", "group~",
            "group~", n, {{n, AUDIO}}, one_in("group~ 2", 2),
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in 2");
                auto a = channels_of(g, s[0], n);
                for (int k = 0; k < 2 && k < n; k++)
                {
                    Port acc = a(k);
                    for (int c = k + 2; c < n; c += 2)
                    {
                        int p = g.obj("+~");
                        g.connect(acc.box, acc.outlet, p, 0);
                        g.connect(a(c).box, a(c).outlet, p, 1);
                        acc = Port{p, 0};
                    }
                    g.connect(acc.box, acc.outlet, join, k);
                }
                g.sink(join, 0, 2);
            }});
        // the rest pass one channel straight through at n = 1: no reference there
        auto when_many = [one](Builder b) { return one ? Builder() : b; };
        add({"sum~" + ch, one ? "-" : "snake~ out, " + std::to_string(n - 1) + " x +~", "sum~",
            "sum~", n, {{n, AUDIO}}, one_in("sum~", 1),
            when_many([n](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                Port acc = a(0);
                for (int c = 1; c < n; c++)
                {
                    int p = g.obj("+~");
                    g.connect(acc.box, acc.outlet, p, 0);
                    g.connect(a(c).box, a(c).outlet, p, 1);
                    acc = Port{p, 0};
                }
                g.sink(acc.box, acc.outlet, 1);
            })});
        add({"pick~ -1" + ch, one ? "-" : "snake~ out (last outlet)", "pick~", "pick~", n,
            {{n, AUDIO}}, one_in("pick~ -1", 1),
            when_many([n](Graph &g, const std::vector<int> &s) {
                Port p = channels_of(g, s[0], n)(n - 1);
                g.sink(p.box, p.outlet, 1);
            })});
        // get~ with every channel, last first
        std::string rev = "get~";
        for (int c = n; c >= 1; c--) rev += " " + std::to_string(c);
        add({(one ? rev : "get~ " + N + " ... 1") + ch, one ? "-" : "snake~ out, snake~ in reversed",
            "get~", "get~", n, {{n, AUDIO}}, one_in(rev, n),
            when_many([n](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                int join = g.obj("snake~ in " + std::to_string(n));
                for (int c = 0; c < n; c++) g.connect(a(c).box, a(c).outlet, join, n - 1 - c);
                g.sink(join, 0, n);
            })});
        // halves: unmerge~ 2 n/2, slice~ n/2, delace~ 2 (at one channel the
        // second part is empty and gets no sink)
        auto halves = [n](const std::string &box) {
            return [n, box](Graph &g, const std::vector<int> &s) {
                int o = g.obj(box);
                g.connect(s[0], 0, o, 0);
                int m = std::max(1, n / 2);
                g.sink(o, 0, m);
                if (n > 1) g.sink(o, 1, n - m);
            };
        };
        auto host_halves = [n](bool interleaved) {
            return [n, interleaved](Graph &g, const std::vector<int> &s) {
                auto a = channels_of(g, s[0], n);
                int m = n / 2;
                int l = g.obj("snake~ in " + std::to_string(m));
                int r = g.obj("snake~ in " + std::to_string(n - m));
                for (int c = 0; c < n; c++)
                {
                    bool left = interleaved ? c % 2 == 0 : c < m;
                    int k = interleaved ? c / 2 : (left ? c : c - m);
                    g.connect(a(c).box, a(c).outlet, left ? l : r, k);
                }
                g.sink(l, 0, m);
                g.sink(r, 0, n - m);
            };
        };
        add({"unmerge~ 2 " + h + ch, one ? "-" : "snake~ out, 2 x snake~ in", "unmerge~",
            "unmerge~", n, {{n, AUDIO}}, halves("unmerge~ 2 " + h),
            when_many(host_halves(false))});
        add({"slice~ " + h + ch, one ? "-" : "snake~ out, 2 x snake~ in", "slice~", "slice~", n,
            {{n, AUDIO}}, halves("slice~ " + h), when_many(host_halves(false))});
        add({"delace~ 2" + ch, one ? "-" : "snake~ out, 2 x snake~ in (interleaved)", "delace~",
            "delace~", n, {{n, AUDIO}}, halves("delace~ 2"), when_many(host_halves(true))});
    }
    // add~ is one channel: a running sum, as rpole~ 1
    add({"add~", "rpole~ 1", "add~", "", 1, {{1, AUDIO}}, one_in("add~"), one_in("rpole~ 1")});
}

std::vector<Case> make_cases()
{
    std::vector<Case> cases;
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // Two-pole filters: constant parameters against biquad~ running the same
    // coefficients, audio-rate frequency against vcf~.
    struct Band
    {
        const char *name;
        BandType type;
        double freq, q;
    };
    const Band bands[] = {{"resonant~", RESONANT, 1000, 5}, {"bandpass~", BANDPASS, 1000, 2},
        {"bandstop~", BANDSTOP, 1000, 2}, {"allpass.2nd~", ALLPASS, 1000, 2}};
    for (const Band &b : bands)
    {
        char box[64];
        snprintf(box, sizeof box, "%s %g %g", b.name, b.freq, b.q);
        add({box, "biquad~ (same coefficients)", b.name, "", 1, {{1, AUDIO}},
            one_in(box), one_in(biquad_box(band_coefs(b.type, b.freq, b.q)))});
    }
    add({"lowshelf~ 200 0.7 6", "biquad~ (same coefficients)", "lowshelf~", "", 1,
        {{1, AUDIO}}, one_in("lowshelf~ 200 0.7 6"), one_in(biquad_box(shelf_coefs(200, 0.7, 6)))});
    for (const Band &b : bands)
    {
        char box[64], ref[64];
        snprintf(box, sizeof box, "%s %g %g", b.name, b.freq, b.q);
        snprintf(ref, sizeof ref, "vcf~ %g", b.q);
        add({std::string(box) + ", f~ sweep", std::string(ref) + ", f~ sweep", b.name, "", 1,
            {{1, AUDIO}, {1, FREQ}}, two_in(box), two_in(ref)});
    }
    add({"resonant~ -bw 1000 1, f~ sweep", "vcf~ 1.41, f~ sweep", "resonant~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("resonant~ -bw 1000 1"), two_in("vcf~ 1.41")});
    add({"lowshelf~ 200 0.7 6, f~ sweep", "vcf~ 0.7, f~ sweep", "lowshelf~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("lowshelf~ 200 0.7 6"), two_in("vcf~ 0.7")});

    add({"lop2~ 1000", "lop~ 1000", "lop2~", "", 1, {{1, AUDIO}}, one_in("lop2~ 1000"),
        one_in("lop~ 1000")});
    add({"lop2~ 1000, f~ sweep", "lop~ 1000, f~ sweep", "lop2~", "", 1,
        {{1, AUDIO}, {1, FREQ}}, two_in("lop2~ 1000"), two_in("lop~ 1000")});

    // Multichannel objects at 1, 8 and 64 channels.
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        add({"sin~" + ch, "cos~" + ch, "sin~", "sin~", n, {{n, PHASE}}, one_in("sin~", n),
            one_in("cos~", n)});

        // fm~: carrier f, modulator at 2f, deviation 3 x 2f. The host's osc~
        // and phasor~ take one channel only, so above one channel the
        // reference is one chain per channel between snake~ out and snake~ in.
        std::string per = n == 1 ? "" : std::to_string(n) + " x ";
        auto chains = [n, per](const std::string &objs) {
            return n == 1 ? objs : per + "(" + objs + "), snake~";
        };
        add({"fm~ 440 2 3" + ch, chains("osc~ *~ +~ osc~"), "fm~", "fm~", n,
            {{n, CARRIER}}, one_in("fm~ 440 2 3", n),
            per_channel(n, [](Graph &g, Port f) {
                int mf = g.obj("*~ 2"), mod = g.obj("osc~"), dev = g.obj("*~ 3");
                int mul = g.obj("*~"), add = g.obj("+~"), car = g.obj("osc~");
                g.connect(f.box, f.outlet, mf, 0);
                g.connect(mf, 0, mod, 0);
                g.connect(mf, 0, dev, 0);
                g.connect(mod, 0, mul, 0);
                g.connect(dev, 0, mul, 1);
                g.connect(mul, 0, add, 0);
                g.connect(f.box, f.outlet, add, 1);
                g.connect(add, 0, car, 0);
                return Port{car, 0};
            })});

        // pm~: carrier phase f, modulator at 2f, phase deviation 0.5 cycle.
        add({"pm~ 440 2 0.5" + ch, chains("phasor~ osc~ *~ +~ cos~"), "pm~", "pm~", n,
            {{n, CARRIER}}, one_in("pm~ 440 2 0.5", n),
            per_channel(n, [](Graph &g, Port f) {
                int ph = g.obj("phasor~"), mf = g.obj("*~ 2"), mod = g.obj("osc~");
                int idx = g.obj("*~ 0.5"), add = g.obj("+~"), out = g.obj("cos~");
                g.connect(f.box, f.outlet, ph, 0);
                g.connect(f.box, f.outlet, mf, 0);
                g.connect(mf, 0, mod, 0);
                g.connect(mod, 0, idx, 0);
                g.connect(idx, 0, add, 0);
                g.connect(ph, 0, add, 1);
                g.connect(add, 0, out, 0);
                return Port{out, 0};
            })});

        // white~ -ch n against n noise~ (which makes one channel only),
        // joined by snake~ in.
        std::string wbox = n == 1 ? "white~" : "white~ -ch " + std::to_string(n);
        add({wbox, n == 1 ? "noise~" : per + "noise~, snake~ in", "white~", "white~", n, {},
            [wbox, n](Graph &g, const std::vector<int> &) { g.sink(g.obj(wbox), 0, n); },
            [n](Graph &g, const std::vector<int> &) {
                if (n == 1)
                {
                    g.sink(g.obj("noise~"), 0, 1);
                    return;
                }
                int in = g.obj("snake~ in " + std::to_string(n));
                for (int c = 0; c < n; c++) g.connect(g.obj("noise~"), 0, in, c);
                g.sink(in, 0, n);
            }});

        // pan2~ with an audio-rate position against the same equal-power
        // law built from cos~: q = (p + 1) / 8, left cos(2 pi q), right
        // sin(2 pi q) = cos(2 pi (q - 1/4)).
        add({"pan2~, pan~ sine" + ch, "+~ *~ cos~ -~ cos~ *~ *~" + ch, "pan2~", "pan2~", n,
            {{n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan2~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                Port lr[2];
                equal_power(g, Port{s[1], 0}, lr);
                int l = g.obj("*~"), r = g.obj("*~");
                g.connect(s[0], 0, l, 0);
                g.connect(lr[0].box, 0, l, 1);
                g.connect(s[0], 0, r, 0);
                g.connect(lr[1].box, 0, r, 1);
                g.sink(l, 0, n);
                g.sink(r, 0, n);
            }});
    }
    // pan2~ with a float position: the per-channel list path.
    add({"pan2~ 0.3 (float) [8 ch]", "sig~ 0.3 +~ *~ cos~ -~ cos~ *~ *~ [8 ch]", "pan2~",
        "", 8, {{8, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int p = g.obj("pan2~ 0.3");
            g.connect(s[0], 0, p, 0);
            g.sink(p, 0, 8);
            g.sink(p, 1, 8);
        },
        [](Graph &g, const std::vector<int> &s) {
            int pos = g.obj("sig~ 0.3");
            Port lr[2];
            equal_power(g, Port{pos, 0}, lr);
            int l = g.obj("*~"), r = g.obj("*~");
            g.connect(s[0], 0, l, 0);
            g.connect(lr[0].box, 0, l, 1);
            g.connect(s[0], 0, r, 0);
            g.connect(lr[1].box, 0, r, 1);
            g.sink(l, 0, 8);
            g.sink(r, 0, 8);
        }});

    // ---- the rest of the oscillators --------------------------------------------------
    //
    // The host forbids signal loops, so the reference feeds oscillator 2
    // back to oscillator 1 one block late, through s~ and r~.
    auto cross_fm = [](Graph &g, const std::vector<int> &) {
        int back = g.obj("r~ $0-fb"), d1 = g.obj("*~ 50"), f1 = g.obj("+~ 200");
        int o1 = g.obj("osc~"), d2 = g.obj("*~ 50"), f2 = g.obj("+~ 300");
        int o2 = g.obj("osc~"), send = g.obj("s~ $0-fb");
        g.connect(back, 0, d1, 0);
        g.connect(d1, 0, f1, 0);
        g.connect(f1, 0, o1, 0);
        g.connect(o1, 0, d2, 0);
        g.connect(d2, 0, f2, 0);
        g.connect(f2, 0, o2, 0);
        g.connect(o2, 0, send, 0);
        g.sink(o1, 0, 1);
        g.sink(o2, 0, 1);
    };
    auto two_out = [](const std::string &box) {
        return [box](Graph &g, const std::vector<int> &) {
            int o = g.obj(box);
            g.sink(o, 0, 1);
            g.sink(o, 1, 1);
        };
    };
    add({"xmod~ 200 50 300 50", "osc~ pair, feedback by s~ r~", "xmod~", "", 1, {},
        two_out("xmod~ 200 50 300 50"), cross_fm});
    add({"xmod~ -pm 200 0.2 300 0.2", "phasor~ cos~ pair, feedback by s~ r~", "xmod~", "", 1, {},
        two_out("xmod~ -pm 200 0.2 300 0.2"), [](Graph &g, const std::vector<int> &) {
            int back = g.obj("r~ $0-fb"), d1 = g.obj("*~ 0.2"), p1 = g.obj("phasor~ 200");
            int a1 = g.obj("+~"), o1 = g.obj("cos~"), d2 = g.obj("*~ 0.2");
            int p2 = g.obj("phasor~ 300"), a2 = g.obj("+~"), o2 = g.obj("cos~");
            int send = g.obj("s~ $0-fb");
            g.connect(back, 0, d1, 0);
            g.connect(p1, 0, a1, 0);
            g.connect(d1, 0, a1, 1);
            g.connect(a1, 0, o1, 0);
            g.connect(o1, 0, d2, 0);
            g.connect(p2, 0, a2, 0);
            g.connect(d2, 0, a2, 1);
            g.connect(a2, 0, o2, 0);
            g.connect(o2, 0, send, 0);
            g.sink(o1, 0, 1);
            g.sink(o2, 0, 1);
        }});
    add({"xmod2~ 200 50 300 50", "osc~ pair, feedback by s~ r~", "xmod2~", "", 1, {},
        two_out("xmod2~ 200 50 300 50"), cross_fm});

    // ---- the rest of the random generators ---------------------------------------------
    add({"brown~", "noise~ *~ rpole~ clip~", "brown~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("brown~"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            int nz = g.obj("noise~"), st = g.obj("*~ 0.125"), rp = g.obj("rpole~ 1");
            int cl = g.obj("clip~ -1 1");
            g.connect(nz, 0, st, 0);
            g.connect(st, 0, rp, 0);
            g.connect(rp, 0, cl, 0);
            g.sink(cl, 0, 1);
        }});
    add({"lfnoise~ 100", "noise~ phasor~ samphold~", "lfnoise~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("lfnoise~ 100"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            int nz = g.obj("noise~"), ph = g.obj("phasor~ 100"), sh = g.obj("samphold~");
            g.connect(nz, 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.sink(sh, 0, 1);
        }});
    add({"lfnoise~ 100 1 (interpolated)", "noise~ phasor~ samphold~ lop~", "lfnoise~", "", 1, {},
        [](Graph &g, const std::vector<int> &) { g.sink(g.obj("lfnoise~ 100 1"), 0, 1); },
        [](Graph &g, const std::vector<int> &) {
            int nz = g.obj("noise~"), ph = g.obj("phasor~ 100"), sh = g.obj("samphold~");
            int lp = g.obj("lop~ 100");
            g.connect(nz, 0, sh, 0);
            g.connect(ph, 0, sh, 1);
            g.connect(sh, 0, lp, 0);
            g.sink(lp, 0, 1);
        }});
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        std::string per = n == 1 ? "" : N + " x ";
        auto chains = [n, per](const std::string &objs) {
            return n == 1 ? objs : per + "(" + objs + "), snake~";
        };
        // impulses at 100 per second: a threshold on noise~
        auto impulses = [n](Graph &g, const std::vector<int> &) {
            auto one = [&g]() {
                int nz = g.obj("noise~");
                int th = g.obj("expr~ if($v1 > 0.995833, $v1, 0)");
                g.connect(nz, 0, th, 0);
                return th;
            };
            if (n == 1)
            {
                g.sink(one(), 0, 1);
                return;
            }
            int join = g.obj("snake~ in " + std::to_string(n));
            for (int c = 0; c < n; c++) g.connect(one(), 0, join, c);
            g.sink(join, 0, n);
        };
        for (const char *dust : {"dust~", "dust2~"})
        {
            // seeded, so that the check of the first blocks sees the same
            // impulses in every run
            std::string box = std::string(dust) + " -seed 1" + (n == 1 ? "" : " -ch " + N) + " 100";
            add({box, chains("noise~ expr~"), dust, dust, n, {},
                [box, n](Graph &g, const std::vector<int> &) { g.sink(g.obj(box), 0, n); },
                impulses});
        }
        // sample and hold of noise at the trigger's edges
        for (const char *rnd : {"rand.f~ -1 1", "rand.i~ 0 10"})
        {
            std::string name(rnd, strchr(rnd, ' '));
            add({std::string(rnd) + ", trigger" + ch, chains("noise~ samphold~"), name, name, n,
                {{n, TRIG}}, one_in(rnd, n), per_channel(n, [](Graph &g, Port t) {
                    int nz = g.obj("noise~"), sh = g.obj("samphold~");
                    g.connect(nz, 0, sh, 0);
                    g.connect(t.box, t.outlet, sh, 1);
                    return Port{sh, 0};
                })});
        }
    }

    // ---- the rest of the panners --------------------------------------------------------
    add({"pan4~, x and y moving", "2 x (+~ *~ cos~ -~ cos~), 8 x *~", "pan4~", "", 1,
        {{1, AUDIO}, {1, PAN}, {1, SWAY}},
        [](Graph &g, const std::vector<int> &s) {
            int p = g.obj("pan4~");
            g.connect(s[0], 0, p, 0);
            g.connect(s[1], 0, p, 1);
            g.connect(s[2], 0, p, 2);
            for (int k = 0; k < 4; k++) g.sink(p, k, 1);
        },
        [](Graph &g, const std::vector<int> &s) {
            Port gx[2], gy[2];
            equal_power(g, Port{s[1], 0}, gx);
            equal_power(g, Port{s[2], 0}, gy);
            // corners: cy cx, sy cx, sy sx, cy sx
            const int pick[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (auto &pk : pick)
            {
                int m = g.obj("*~"), o = g.obj("*~");
                g.connect(gy[pk[0]].box, 0, m, 0);
                g.connect(gx[pk[1]].box, 0, m, 1);
                g.connect(s[0], 0, o, 0);
                g.connect(m, 0, o, 1);
                g.sink(o, 0, 1);
            }
        }});
    for (int n : {1, 8, 64})
    {
        std::string ch = channels_label(n);
        add({"pan.stereo~, pan~ sine" + ch, "+~ *~ cos~ -~ cos~, 4 x *~, 2 x +~" + ch,
            "pan.stereo~", "pan.stereo~", n, {{n, AUDIO}, {n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan.stereo~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.connect(s[2], 0, p, 2);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                Port gp[2];
                equal_power(g, Port{s[2], 0}, gp);
                int ll = g.obj("*~"), rl = g.obj("*~"), lr = g.obj("*~"), rr = g.obj("*~");
                int ol = g.obj("+~"), orr = g.obj("+~");
                g.connect(s[0], 0, ll, 0);
                g.connect(gp[0].box, 0, ll, 1);
                g.connect(s[1], 0, rl, 0);
                g.connect(gp[1].box, 0, rl, 1);
                g.connect(s[0], 0, lr, 0);
                g.connect(gp[1].box, 0, lr, 1);
                g.connect(s[1], 0, rr, 0);
                g.connect(gp[0].box, 0, rr, 1);
                g.connect(ll, 0, ol, 0);
                g.connect(rl, 0, ol, 1);
                g.connect(lr, 0, orr, 0);
                g.connect(rr, 0, orr, 1);
                g.sink(ol, 0, n);
                g.sink(orr, 0, n);
            }});
        add({"width~, width~ sine" + ch, "+~ -~ *~ *~ *~ +~ -~" + ch, "width~", "width~", n,
            {{n, AUDIO}, {n, AUDIO}, {1, PAN}},
            [n](Graph &g, const std::vector<int> &s) {
                int p = g.obj("width~");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 1);
                g.connect(s[2], 0, p, 2);
                g.sink(p, 0, n);
                g.sink(p, 1, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                int sum = g.obj("+~"), dif = g.obj("-~"), mid = g.obj("*~ 0.5");
                int hs = g.obj("*~ 0.5"), side = g.obj("*~"), ol = g.obj("+~"), orr = g.obj("-~");
                g.connect(s[0], 0, sum, 0);
                g.connect(s[1], 0, sum, 1);
                g.connect(s[0], 0, dif, 0);
                g.connect(s[1], 0, dif, 1);
                g.connect(sum, 0, mid, 0);
                g.connect(dif, 0, hs, 0);
                g.connect(hs, 0, side, 0);
                g.connect(s[2], 0, side, 1);
                g.connect(mid, 0, ol, 0);
                g.connect(side, 0, ol, 1);
                g.connect(mid, 0, orr, 0);
                g.connect(side, 0, orr, 1);
                g.sink(ol, 0, n);
                g.sink(orr, 0, n);
            }});
    }
    for (int n : {8, 64})
    {
        std::string ch = channels_label(n), N = std::to_string(n);
        // pan.mc~ n 1: a half-sine lobe two channels wide, moving round the
        // ring; the reference builds each channel's lobe from cos~.
        add({"pan.mc~ " + N + " 1, position moving" + ch,
            N + " x (-~ wrap~ *~ clip~ *~ -~ cos~ *~), snake~", "pan.mc~", "pan.mc~", n,
            {{1, AUDIO}, {1, TURN}},
            [n, N](Graph &g, const std::vector<int> &s) {
                int p = g.obj("pan.mc~ " + N + " 1");
                g.connect(s[0], 0, p, 0);
                g.connect(s[1], 0, p, 2);
                g.sink(p, 0, n);
            },
            [n](Graph &g, const std::vector<int> &s) {
                int join = g.obj("snake~ in " + std::to_string(n));
                char box[64];
                for (int k = 0; k < n; k++)
                {
                    // t = (n pos + 1 - k) / 2 wrapped to [0, n/2); gain sin(pi t) for t < 1
                    snprintf(box, sizeof box, "-~ %.9g", (k - 1.0) / n);
                    int off = g.obj(box), wr = g.obj("wrap~");
                    int sc = g.obj("*~ " + std::to_string(n / 2)), cl = g.obj("clip~ 0 1");
                    int half = g.obj("*~ 0.5"), q = g.obj("-~ 0.25"), cs = g.obj("cos~");
                    int out = g.obj("*~");
                    g.connect(s[1], 0, off, 0);
                    g.connect(off, 0, wr, 0);
                    g.connect(wr, 0, sc, 0);
                    g.connect(sc, 0, cl, 0);
                    g.connect(cl, 0, half, 0);
                    g.connect(half, 0, q, 0);
                    g.connect(q, 0, cs, 0);
                    g.connect(s[0], 0, out, 0);
                    g.connect(cs, 0, out, 1);
                    g.connect(out, 0, join, k);
                }
                g.sink(join, 0, n);
            }});
        // No host patch does what these do in a reasonable number of boxes:
        // their own cost only.
        add({"rotate.mc~, position moving" + ch, "-", "rotate.mc~", "rotate.mc~", n,
            {{n, AUDIO}, {1, TURN}}, two_in("rotate.mc~", n), nullptr});
        add({"spread.mc~ " + N + " 1.5, 4 inputs" + ch, "-", "spread.mc~", "spread.mc~", n,
            {{4, AUDIO}}, one_in("spread.mc~ " + N + " 1.5", n), nullptr});
    }
    add({"rotate~ 8, position moving [8 ch]", "-", "rotate~", "", 8,
        {{1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO},
            {1, AUDIO}, {1, TURN}},
        [](Graph &g, const std::vector<int> &s) {
            int r = g.obj("rotate~ 8");
            for (int k = 0; k < 9; k++) g.connect(s[k], 0, r, k);
            for (int k = 0; k < 8; k++) g.sink(r, k, 1);
        },
        nullptr});
    add({"spread~ 4 8 1.5 [8 ch]", "-", "spread~", "", 8,
        {{1, AUDIO}, {1, AUDIO}, {1, AUDIO}, {1, AUDIO}},
        [](Graph &g, const std::vector<int> &s) {
            int r = g.obj("spread~ 4 8 1.5");
            for (int k = 0; k < 4; k++) g.connect(s[k], 0, r, k);
            for (int k = 0; k < 8; k++) g.sink(r, k, 1);
        },
        nullptr});
    add_later_families(cases);
    return cases;
}

// ---- running a case ----------------------------------------------------------------------

// The fourth graph is a fixed workload, the same in every case (cos~ of one
// channel): its time tracks the processor's clock, which moves with the load
// of the machine, so that the figures of all cases can be brought to one clock.
constexpr int kGraphs = 4, kCalibration = 3, kCalibrationTicks = 32;
const char *const kGraphNames[kGraphs] = {"object", "reference", "empty", "calibration"};

struct OpenCase
{
    const Case *c = nullptr;
    void *patch = nullptr;
    std::string receivers[kGraphs];   // switch~ of each graph
    Graph graphs[kGraphs];
    std::string error;
};

OpenCase g_open;
int g_serial = 0;

void close_case()
{
    if (g_open.patch) libpd_closefile(g_open.patch);
    g_open = OpenCase();
}

void set_switch(int graph, bool on)
{
    libpd_float(g_open.receivers[graph].c_str(), on ? 1.0f : 0.0f);
}

// Checks every sink of a graph after it ran: channel count, finite samples,
// some signal. Returns an empty string when all is well.
std::string check_graph(int k)
{
    std::string problems;
    for (auto &[info, expect] : g_open.graphs[k].sinks)
    {
        char buf[200];
        if (info->nch != expect)
        {
            snprintf(buf, sizeof buf, "%s graph: a sink got %d channels, expected %d; ",
                kGraphNames[k], info->nch, expect);
            problems += buf;
        }
        if (info->nonfinite)
        {
            snprintf(buf, sizeof buf, "%s graph: %ld non-finite samples; ", kGraphNames[k],
                info->nonfinite);
            problems += buf;
        }
        if (!(info->sumsq > 0))
        {
            snprintf(buf, sizeof buf, "%s graph: silent output; ", kGraphNames[k]);
            problems += buf;
        }
    }
    return problems;
}

// Box text as a patch file holds it: dollars and commas escaped.
std::string pd_escape(const std::string &box)
{
    std::string out;
    for (char ch : box)
    {
        if (ch == '$') out += "\\$";
        else if (ch == ',') out += " \\, ";
        else out += ch;
    }
    return out;
}

// Opens the case's patch, runs each graph once with checking sinks, then
// rebuilds the DSP chain with sinks that cost nothing.
void open_case(const Case &c)
{
    close_case();
    g_open.c = &c;
    int serial = ++g_serial;
    for (int k = 0; k < kGraphs; k++)
    {
        Graph &g = g_open.graphs[k];
        g_open.receivers[k] = "orvex-bench-" + std::to_string(serial) + "-" + kGraphNames[k];
        if (k == kCalibration)
        {
            int src = g.obj("bench.src~ 1 " + std::to_string((int)PHASE));
            int cs = g.obj("cos~");
            g.connect(src, 0, cs, 0);
            g.sink(cs, 0, 1);
            continue;
        }
        std::vector<int> src;
        for (const Src &s : c.sources)
            src.push_back(g.obj("bench.src~ " + std::to_string(s.nch) + " " +
                std::to_string((int)s.kind)));
        if (k == 0) (g_self_check ? c.build_reference : c.build_object)(g, src);
        else if (k == 1 && c.build_reference) c.build_reference(g, src);
        else
            for (size_t i = 0; i < src.size(); i++) g.sink(src[i], 0, c.sources[i].nch);
    }

    std::ostringstream text;
    text << "#N canvas 0 0 600 400 12;\n";
    for (int k = 0; k < kGraphs; k++)
    {
        const Graph &g = g_open.graphs[k];
        text << "#N canvas 0 0 600 400 " << kGraphNames[k] << " 0;\n";
        text << "#X obj 10 10 switch~;\n";
        text << "#X obj 10 30 r " << g_open.receivers[k] << ";\n";
        int y = 50;
        for (const std::string &b : g.boxes)
            text << "#X obj 10 " << (y += 20) << " " << pd_escape(b) << ";\n";
        text << "#X connect 1 0 0 0;\n";
        for (auto &cn : g.conns)
            text << "#X connect " << cn[0] + 2 << " " << cn[1] << " " << cn[2] + 2 << " " << cn[3]
                 << ";\n";
        text << "#X restore 10 " << 10 + 30 * k << " pd " << kGraphNames[k] << ";\n";
    }
    if (g_verbose) fprintf(stderr, "---- %s\n%s", c.object.c_str(), text.str().c_str());

    std::string name = "orvex_bench_" + std::to_string(getpid()) + ".pd";
    std::string path = "/tmp/" + name;
    {
        std::ofstream f(path);
        f << text.str();
    }
    g_console.clear();
    g_checking = true;
    g_open.patch = libpd_openfile(name.c_str(), "/tmp");
    unlink(path.c_str());
    if (!g_open.patch)
    {
        g_open.error = "the patch did not open";
        g_checking = false;
        return;
    }
    // the checking sinks are in the chain; run object and reference
    for (int k = 0; k < 2; k++)
    {
        set_switch(k, true);
        // long enough for sparse output (dust~ at 100 per second) to show
        run_ticks(64);
        set_switch(k, false);
    }
    std::string problems;
    std::set<std::string> seen;
    for (const std::string &l : g_console)
        if ((l.compare(0, 6, "error:") == 0 || l.find("couldn't create") != std::string::npos) &&
            seen.insert(l).second)
            problems += l + "; ";
    for (int k = 0; k < 2; k++) problems += check_graph(k);
    g_open.error = problems;
    g_checking = false;
    canvas_update_dsp();
}

// Blocks per timed run: about 16384 samples over all channels.
int ticks_for(const Case &c)
{
    if (g_brief) return 2;
    return std::max(2, 16384 / (kBlock * c.nch));
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

std::map<const Case *, Result> g_results;

void run_case(benchmark::State &state, const Case *c)
{
    if (g_open.c != c)
    {
        open_case(*c);
        if (g_open.error.empty())
            for (int r = 0; r < (g_brief ? 1 : 20); r++)
                for (int k = 0; k < kGraphs; k++)
                {
                    set_switch(k, true);
                    run_ticks(k == kCalibration ? kCalibrationTicks : ticks_for(*c));
                    set_switch(k, false);
                }
    }
    Result &res = g_results[c];
    res.ran = true;
    res.error = g_open.error;
    if (!res.error.empty())
    {
        state.SkipWithError(res.error.c_str());
        return;
    }
    const int ticks = ticks_for(*c);
    std::vector<double> dobj, dref, empty, cal;
    long round = 0;
    for (auto _ : state)
    {
        double t[kGraphs];
        for (int j = 0; j < kGraphs; j++)
        {
            int k = (int)((round + j) % kGraphs);
            set_switch(k, true);
            auto t0 = std::chrono::steady_clock::now();
            run_ticks(k == kCalibration ? kCalibrationTicks : ticks);
            auto t1 = std::chrono::steady_clock::now();
            set_switch(k, false);
            t[k] = std::chrono::duration<double, std::nano>(t1 - t0).count();
        }
        dobj.push_back(t[0] - t[2]);
        dref.push_back(t[1] - t[2]);
        empty.push_back(t[2]);
        cal.push_back(t[kCalibration]);
        round++;
    }
    const double per = (double)ticks * kBlock * c->nch;
    res.object_ns = median(dobj) / per;
    res.reference_ns = median(dref) / per;
    res.empty_ns = median(empty) / per;
    res.calibration_ns = median(cal) / (kCalibrationTicks * kBlock);
    res.rounds = round;
    state.counters["object_ns"] = res.object_ns;
    state.counters["reference_ns"] = res.reference_ns;
    state.counters["empty_ns"] = res.empty_ns;
}

// Collects nothing: the program prints its own table (--verbose adds
// Google Benchmark's report).
class QuietReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &) override {}
};

std::string fmt(double v, int prec = 2)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%.*f", prec, v < 0 ? 0.0 : v);
    return buf;
}

std::string pad(const std::string &s, size_t w, bool right = false)
{
    // column widths count characters, not the bytes of UTF-8 text
    size_t len = 0;
    for (unsigned char ch : s) len += (ch & 0xc0) != 0x80;
    std::string fill(len < w ? w - len : 0, ' ');
    return right ? fill + s : s + fill;
}

// Brings every case's figures to the median clock of the run: each case's
// times are scaled by (median calibration / its own calibration). Returns the
// calibration's range and median, in ns per sample.
std::array<double, 3> normalise_clock()
{
    std::vector<double> cals;
    for (auto &[c, r] : g_results)
        if (r.error.empty() && r.calibration_ns > 0) cals.push_back(r.calibration_ns);
    if (cals.empty()) return {0, 0, 0};
    double m = median(cals);
    for (auto &[c, r] : g_results)
    {
        if (!r.error.empty() || !(r.calibration_ns > 0)) continue;
        double k = m / r.calibration_ns;
        r.object_ns *= k, r.reference_ns *= k, r.empty_ns *= k;
    }
    return {*std::min_element(cals.begin(), cals.end()), *std::max_element(cals.begin(), cals.end()),
        m};
}

int print_table(const std::vector<Case> &cases, const std::vector<std::string> &not_built,
    const std::vector<std::string> &no_case)
{
    const std::array<double, 3> clock = normalise_clock();
    size_t wo = 6, wr = 9;
    for (const Case &c : cases)
        if (g_results.count(&c))
            wo = std::max(wo, c.object.size()), wr = std::max(wr, c.reference.size());
    printf("%s  %s  %s  %s  %s\n", pad("object", wo).c_str(), pad("ns/sample", 9, true).c_str(),
        pad("reference", wr).c_str(), pad("ns/sample", 9, true).c_str(),
        pad("ratio", 7, true).c_str());
    printf("%s\n", std::string(wo + wr + 9 + 9 + 7 + 8, '-').c_str());
    int failures = 0;
    double emin = 1e30, emax = 0;
    bool slow = false;
    for (const Case &c : cases)
    {
        auto it = g_results.find(&c);
        if (it == g_results.end()) continue;
        const Result &r = it->second;
        if (!r.error.empty())
        {
            printf("%s  FAILED: %s\n", pad(c.object, wo).c_str(), r.error.c_str());
            failures++;
            continue;
        }
        emin = std::min(emin, r.empty_ns), emax = std::max(emax, r.empty_ns);
        // a case without a reference: the object's own cost only
        bool noref = !c.build_reference;
        std::string ratio = !noref && r.reference_ns > 0.005 ? fmt(r.object_ns / r.reference_ns) : "-";
        bool flag = !noref && r.reference_ns > 0.005 && r.object_ns > 1.5 * r.reference_ns;
        slow |= flag;
        printf("%s  %s  %s  %s  %s%s\n", pad(c.object, wo).c_str(),
            pad(fmt(r.object_ns), 9, true).c_str(), pad(c.reference, wr).c_str(),
            pad(noref ? "-" : fmt(r.reference_ns), 9, true).c_str(), pad(ratio, 7, true).c_str(),
            flag ? " *" : "");
    }
    printf("\nns per sample and per channel, 48 kHz, 64-sample blocks, the cost of the empty\n"
           "patch (same sources and sinks");
    if (emin <= emax) printf(", %s to %s ns/sample", fmt(emin, 3).c_str(), fmt(emax, 3).c_str());
    printf(") subtracted.\n");
    if (clock[2] > 0)
        printf("Figures brought to one clock: a fixed workload (cos~) measured in every case took\n"
               "%s to %s ns/sample, median %s; each case is scaled to the median.\n",
            fmt(clock[0], 3).c_str(), fmt(clock[1], 3).c_str(), fmt(clock[2], 3).c_str());
    if (slow) printf("* more than 1.5 times the reference's cost.\n");

    // per-channel cost across channel counts
    std::map<std::string, std::vector<const Case *>> groups;
    for (const Case &c : cases)
        if (!c.group.empty() && g_results.count(&c) && g_results[&c].error.empty())
            groups[c.group].push_back(&c);
    for (auto &[name, list] : groups)
    {
        if (list.size() < 2) continue;
        // The largest count against the cheapest one. At 64 channels the
        // signal vectors outgrow the first-level cache and the host's own
        // objects slow down per channel too, so growth counts only where it
        // exceeds the reference's.
        double lo = 1e30, rlo = 1e30;
        for (const Case *c : list)
            lo = std::min(lo, g_results[c].object_ns), rlo = std::min(rlo, g_results[c].reference_ns);
        const Case *last = list.back();
        const Result &rl = g_results[last];
        double grow = rl.object_ns / lo;
        double rgrow = last->build_reference && rlo > 0.005 ? rl.reference_ns / rlo : 1.0;
        if (grow > 1.25 && rl.object_ns > lo + 0.3 && grow > 1.15 * rgrow)
        {
            printf("per-channel cost of %s grows with the channel count:", name.c_str());
            for (const Case *c : list)
                printf(" %d ch %s", c->nch, fmt(g_results[c].object_ns).c_str());
            printf(" ns/sample (reference x%s)\n", fmt(rgrow).c_str());
        }
    }
    if (!not_built.empty())
    {
        printf("not in this build:");
        for (const std::string &n : not_built) printf(" %s", n.c_str());
        printf("\n");
    }
    if (!no_case.empty())
    {
        printf("built signal objects without a case yet:");
        for (const std::string &n : no_case) printf(" %s", n.c_str());
        printf("\n");
    }
    if (g_brief) printf("(brief mode: a few blocks per case, the figures are not measurements)\n");
    return failures;
}

// Keeps the process on one processor (the one it starts on, or
// ORVEX_BENCH_CPU): a move between processors mid-case shows up as a change of
// cost between cases that the interleaving within a case cannot correct.
void pin_to_cpu()
{
    int cpu = atoi(env_or("ORVEX_BENCH_CPU", "-1").c_str());
    if (cpu < 0) cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        fprintf(stderr, "orvex_bench: could not keep to processor %d\n", cpu);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; i++)
    {
        if (!strcmp(argv[i], "--brief")) g_brief = true;
        else if (!strcmp(argv[i], "--verbose")) g_verbose = true;
        else if (!strcmp(argv[i], "--self-check")) g_self_check = true;
        else args.push_back(argv[i]);
    }
    const char *b = getenv("ORVEX_BENCH_BRIEF");
    if (b && *b && strcmp(b, "0")) g_brief = true;
    int nargs = (int)args.size();
    benchmark::Initialize(&nargs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nargs, args.data())) return 2;

#ifndef NDEBUG
    fprintf(stderr, "orvex_bench: warning: not a Release build, the figures mean little\n");
#endif
    pin_to_cpu();
    start_host();
    std::set<std::string> built = built_objects();
    static std::vector<Case> cases = make_cases();
    std::set<std::string> missing;
    for (const Case &c : cases)
    {
        if (g_self_check && !c.build_reference) continue;
        bool all_built = true;
        for (const std::string &n : names_of(c.needs))
            if (!built.count(n)) all_built = false;
        if (!all_built && !g_self_check)
            for (const std::string &n : names_of(c.needs))
                if (!built.count(n)) missing.insert(n);
        if (!all_built && !g_self_check) continue;
        benchmark::internal::Benchmark *bm = benchmark::RegisterBenchmark(
            c.object.c_str(), [&c](benchmark::State &s) { run_case(s, &c); });
        bm->Unit(benchmark::kMicrosecond);
        if (g_brief) bm->Iterations(3);
        else bm->MinTime(0.3);
    }
    if (g_verbose)
        benchmark::RunSpecifiedBenchmarks();
    else
    {
        QuietReporter quiet;
        benchmark::RunSpecifiedBenchmarks(&quiet);
    }
    close_case();
    std::set<std::string> covered;
    for (const Case &c : cases)
        for (const std::string &n : names_of(c.needs)) covered.insert(n);
    std::vector<std::string> no_case;
    for (const std::string &n : built)
        if (!covered.count(n) && is_signal_object(n)) no_case.push_back(n);
    int failures = print_table(cases, std::vector<std::string>(missing.begin(), missing.end()),
        no_case);
    benchmark::Shutdown();
    return failures ? 1 : 0;
}
