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

#include "bench_cases.h"

namespace orvex_bench {

namespace {

constexpr int kTable = 8192;    // loop length of the source signals (power of two)

bool g_brief = false;
bool g_verbose = false;
// Times each reference against itself (object graph = reference graph), for
// every case whether its object is built or not: the ratios then show the
// method's own noise, and the multichannel references can be checked.
bool g_self_check = false;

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
} // namespace

struct SinkInfo
{
    int nch = 0;
    double sumsq = 0;
    long nonfinite = 0;
};

namespace {
std::vector<std::unique_ptr<SinkInfo>> g_sinks;
} // namespace

void Graph::sink(int from, int outlet, int nch)
{
    g_sinks.push_back(std::make_unique<SinkInfo>());
    sinks.push_back({g_sinks.back().get(), nch});
    int s = obj("bench.sink~ " + std::to_string(g_sinks.size() - 1));
    connect(from, outlet, s, 0);
}

namespace {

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

struct Result
{
    bool ran = false;
    std::string error;
    double object_ns = 0, reference_ns = 0, empty_ns = 0;  // per sample and channel
    double calibration_ns = 0;  // the fixed workload, per sample
    long rounds = 0;
};

// ---- the cases ----------------------------------------------------------------------------

// Every cases_*.cpp file's cases, in the order of the families (a family's
// topic files after its own, by name), so that the table reads family by family.
std::vector<Case> make_cases()
{
    static const char *const order[] = {"filters", "oscillators", "random", "delays",
        "smoothing", "analysis", "multichannel", "shaping", "messages", "midi", "patch", "math"};
    auto rank = [](const std::string &key) {
        std::string family = key.substr(0, key.find('_'));
        int n = (int)(sizeof order / sizeof order[0]);
        for (int i = 0; i < n; i++)
            if (family == order[i]) return i;
        return n;
    };
    std::vector<CaseFile> files = case_files();
    std::stable_sort(files.begin(), files.end(), [&](const CaseFile &a, const CaseFile &b) {
        int ra = rank(a.key), rb = rank(b.key);
        return ra != rb ? ra < rb : std::string(a.key) < std::string(b.key);
    });
    std::vector<Case> cases;
    for (const CaseFile &f : files) f.add(cases);
    // a reference that does the same work: at or below its cost unless the
    // case says otherwise
    for (Case &c : cases)
        if (c.goal == 0 && c.build_reference) c.goal = kDefaultGoal;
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
    // trig.delay2~ says it is deprecated at every creation, by design
    const std::string deprecated = "[trig.delay2]: is deprecated, use just [trig.delay~] now";
    for (const std::string &l : g_console)
        if ((l.compare(0, 6, "error:") == 0 || l.find("couldn't create") != std::string::npos) &&
            l.find(deprecated) == std::string::npos && seen.insert(l).second)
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
    printf("%s  %s  %s  %s  %s  %s\n", pad("object", wo).c_str(), pad("ns/sample", 9, true).c_str(),
        pad("reference", wr).c_str(), pad("ns/sample", 9, true).c_str(),
        pad("ratio", 7, true).c_str(), pad("goal", 5, true).c_str());
    printf("%s\n", std::string(wo + wr + 9 + 9 + 7 + 5 + 12, '-').c_str());
    int failures = 0;
    double emin = 1e30, emax = 0;
    bool slow = false, over_goal = false;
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
        bool has_ratio = !noref && r.reference_ns > 0.005;
        std::string ratio = has_ratio ? fmt(r.object_ns / r.reference_ns) : "-";
        // a case with a goal is marked above it; one without, above 1.5
        bool flag = has_ratio && r.object_ns > (c.goal > 0 ? c.goal : 1.5) * r.reference_ns;
        (c.goal > 0 ? over_goal : slow) |= flag;
        printf("%s  %s  %s  %s  %s  %s%s\n", pad(c.object, wo).c_str(),
            pad(fmt(r.object_ns), 9, true).c_str(), pad(c.reference, wr).c_str(),
            pad(noref ? "-" : fmt(r.reference_ns), 9, true).c_str(), pad(ratio, 7, true).c_str(),
            pad(c.goal > 0 ? fmt(c.goal, 1) : "-", 5, true).c_str(),
            !flag ? "" : c.goal > 0 ? " *" : " +");
    }
    printf("\nns per sample and per channel, 48 kHz, 64-sample blocks, the cost of the empty\n"
           "patch (same sources and sinks");
    if (emin <= emax) printf(", %s to %s ns/sample", fmt(emin, 3).c_str(), fmt(emax, 3).c_str());
    printf(") subtracted.\n");
    if (clock[2] > 0)
        printf("Figures brought to one clock: a fixed workload (cos~) measured in every case took\n"
               "%s to %s ns/sample, median %s; each case is scaled to the median.\n",
            fmt(clock[0], 3).c_str(), fmt(clock[1], 3).c_str(), fmt(clock[2], 3).c_str());
    if (over_goal) printf("* above its goal (the ratio the case should stay at or below).\n");
    if (slow) printf("+ no goal set and more than 1.5 times the reference's cost.\n");

    // per-channel cost across channel counts
    std::map<std::string, std::vector<const Case *>> groups;
    for (const Case &c : cases)
        if (!c.group.empty() && g_results.count(&c) && g_results[&c].error.empty())
            groups[c.group].push_back(&c);
    // The goal: at the most channels no more than kGroupGoal times the
    // per-channel cost at the fewest. At 64 channels the signal vectors
    // outgrow the first-level cache and the host's own objects slow down per
    // channel too; the reference's growth is printed beside the object's.
    const double kGroupGoal = 1.1;
    bool group_head = false;
    for (auto &[name, list] : groups)
    {
        if (list.size() < 2) continue;
        const Case *first = list.front(), *last = list.back();
        const Result &rf = g_results[first], &rl = g_results[last];
        if (!(rf.object_ns > 0.005)) continue;
        double grow = rl.object_ns / rf.object_ns;
        if (grow <= kGroupGoal) continue;
        if (!group_head)
            printf("per-channel cost at the most channels above %s times the cost at the fewest:\n",
                fmt(kGroupGoal, 1).c_str());
        group_head = true;
        bool ref = last->build_reference && first->build_reference && rf.reference_ns > 0.005;
        printf("  %s:", name.c_str());
        for (const Case *c : list) printf(" %d ch %s", c->nch, fmt(g_results[c].object_ns).c_str());
        printf(" ns/sample, x%s", fmt(grow).c_str());
        if (ref) printf(" (reference x%s)", fmt(rl.reference_ns / rf.reference_ns).c_str());
        printf("\n");
    }
    // The multichannel oscillators and recursions: at 8 channels the cost per
    // channel should be at most half that at 1 (several channels at once, one
    // per vector lane).
    static const std::map<std::string, double> kLaneGoals = {{"fm~", 0.5}, {"pm~", 0.5},
        {"sin~", 0.5}, {"gray~", 0.5}, {"lag~", 0.5}, {"slew~", 0.5}, {"slew2~", 0.5},
        {"decay~", 0.5}, {"glide~", 0.5}};
    bool lanes_head = false;
    for (auto &[name, list] : groups)
    {
        auto goal = kLaneGoals.find(name);
        const Case *one = nullptr, *eight = nullptr;
        for (const Case *c : list)
        {
            if (c->nch == 1) one = c;
            if (c->nch == 8) eight = c;
        }
        if (goal == kLaneGoals.end() || !one || !eight || !(g_results[one].object_ns > 0.005))
            continue;
        if (!lanes_head)
            printf("per-channel cost at 8 channels against 1 (channels in vector lanes):\n");
        lanes_head = true;
        double r = g_results[eight].object_ns / g_results[one].object_ns;
        printf("  %s: 1 ch %s, 8 ch %s ns/sample, x%s, goal %s%s\n", name.c_str(),
            fmt(g_results[one].object_ns).c_str(), fmt(g_results[eight].object_ns).c_str(),
            fmt(r).c_str(), fmt(goal->second, 1).c_str(), r > goal->second ? " *" : "");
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
} // namespace orvex_bench

using namespace orvex_bench;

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
