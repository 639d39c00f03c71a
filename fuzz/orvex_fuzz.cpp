// orvex_fuzz: random use of every built object class in the real host
// (libpd, in process), seeded and reproducible.
//
// The parent process starts one child per (class, seed): the child loads that
// class alone, draws a sample rate (22.05 to 96 kHz), a block size (1 to
// 4096) and a channel count (1 to 64), creates the object with random
// arguments, feeds its signal inlets, sends messages to every inlet and its
// methods between blocks, rewires its inputs and deletes it while DSP runs.
// A child that crashes, trips a sanitizer or runs past the time limit is a
// finding. In the "finite" mode inputs are finite and parameters plausible,
// and any non-finite output sample or float is a finding too. Every finding
// is printed with the command that replays it and a reproducer patch.
//
//   orvex_fuzz [--all | --class NAME ...] [--seed S] [--seeds N]
//              [--mode wild|finite|both] [--steps K] [--jobs J]
//              [--time-limit SEC] [--duration SEC] [--quiet] [--show]
//
// --show prints every run's actions and reproducer patch; --duration keeps
// drawing new seeds for that many seconds.
#include <m_pd.h>
#include <g_canvas.h>
#include <z_libpd.h>

extern "C" {
#include <m_imp.h>
}

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- random numbers --------------------------------------------------------------------

struct Rng
{
    // The whole state of the generator. It is seeded once per child, so the seed, the class and
    // the mode settle each later choice. Adding, removing or reordering a draw changes everything
    // drawn after it, and old seeds then replay a different run.
    uint64_t s;
    // SplitMix64: the state moves on by a fixed odd step, and the shifts and multiplications mix a
    // copy of it, so that neighbouring seeds such as 1 and 2 still give unrelated streams.
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so the position in the
    // stream then stays where it was.
    int below(int n) { return n <= 1 ? 0 : (int)(next() % (uint64_t)n); }
    // The top 53 bits divided by 2^53 give a double from 0 up to but not including 1, so chance(0)
    // is false and chance(1) is true.
    bool chance(double p) { return (next() >> 11) * (1.0 / 9007199254740992.0) < p; }
    // The vector must not be empty, since below(0) is 0 and v[0] would be read. The result is a
    // reference into v and lives no longer than v does.
    template <class T> const T &pick(const std::vector<T> &v) { return v[below((int)v.size())]; }
};

// Xor, then multiply, byte by byte. The result depends on the characters alone, so a class gets
// the same stream in each process. Reading them as unsigned char keeps bytes above 127 from being
// sign-extended into the high bits.
uint64_t hash_name(const std::string &s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Set in child_main after the fork, before any random draw; the parent keeps the default.
bool g_finite = false;   // the mode of this child
// Turned off for the classes listed in nonfinite_ok.txt; they still run in the finite mode, but
// the probes and sinks skip their scan.
bool g_check = true;     // whether non-finite outputs count in the finite mode

// None of these is negative, which param() relies on in the finite mode. Keep it so when adding
// values.
const std::vector<float> kPlausible = {0, 0.1f, 0.25f, 0.5f, 1, 2, 3, 4, 5, 8, 10, 16, 20, 50,
    100, 250, 440, 1000, 2000};
const std::vector<float> kWild = {NAN, INFINITY, -INFINITY, -1, -2.5f, -1e30f, 1e30f, 1e9f,
    -1e9f, 1e-42f, 4097, 65537, -4097, 0.5f, 1e-7f, 3.4e38f};
const std::vector<std::string> kSymbols = {"foo", "", "-z", "-mc", "-ch", "-exp", "-samps",
    "-seed", "-mode", "-size", "-t60", "-bw", "set", "list"};

float number(Rng &r)
{
    // Wild mode takes a plausible value six times in ten and changes the sign of a fifth of those;
    // the other four in ten come from kWild. A 0 with its sign changed is -0.0f.
    if (g_finite || r.chance(0.6)) return r.pick(kPlausible) * (r.chance(0.2) ? -1.0f : 1.0f);
    return r.pick(kWild);
}

// Finite mode: plausible values only, none negative for parameters.
float param(Rng &r)
{
    if (g_finite) return r.pick(kPlausible);
    return number(r);
}

std::vector<t_atom> random_atoms(Rng &r, int maxn)
{
    // The count is 0 to maxn inclusive, so an empty list is one of the cases: random_atoms(r, 4)
    // gives 0, 1, 2, 3 or 4 atoms.
    std::vector<t_atom> v(r.below(maxn + 1));
    for (t_atom &a : v)
    {
        // The mode is tested first, so the finite mode makes no draw here and produces floats
        // alone.
        if (!g_finite && r.chance(0.25))
            SETSYMBOL(&a, gensym(r.pick(kSymbols).c_str()));
        else
            SETFLOAT(&a, param(r));
    }
    return v;
}

std::string atoms_text(const std::vector<t_atom> &v)
{
    std::string s;
    for (const t_atom &a : v)
    {
        char buf[MAXPDSTRING];
        // Non-finite floats are spelled out here, so the log has one spelling for each, whatever
        // the sign or payload of a NaN.
        if (a.a_type == A_FLOAT && !std::isfinite(a.a_w.w_float))
            snprintf(buf, sizeof(buf), "%s", std::isnan(a.a_w.w_float) ? "nan" :
                a.a_w.w_float > 0 ? "inf" : "-inf");
        else
            atom_string(&a, buf, sizeof(buf));
        if (!s.empty()) s += " ";
        // An atom with empty text is written as a pair of quotes; otherwise it would vanish
        // between the spaces and the log would show one atom too few.
        s += buf[0] ? buf : "\"\"";
    }
    return s;
}

// ---- the action log: what the child did, for the reproducer patch --------------------------

FILE *g_log = nullptr;

// Declared apart from its definition because GCC does not accept the attribute after the
// declarator of a definition. With it the compiler checks the arguments against the format.
void logf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void logf(const char *fmt, ...)
{
    // No log is open in the parent, or when the child's fopen failed; the run goes on without one.
    if (!g_log) return;
    va_list ap;
    va_start(ap, fmt);
    vfprintf(g_log, fmt, ap);
    va_end(ap);
    fputc('\n', g_log);
    // Flushed line by line, because a child may crash or be killed at any moment and the parent
    // builds its report from what reached the file.
    fflush(g_log);
}

// ---- fuzz classes: a signal source, a probe and a message sink -----------------------------

// Channel content: a constant, a sine, noise, clicks or (wild mode) a
// pattern of NaN, infinities, subnormals and huge values.
struct Gen
{
    // One of the enum values below; fsrc_perform switches on it and gens_text uses it as an index.
    int kind;
    // a is the constant, the amplitude or the click height. b sets the sine's step (0.001 * b
    // radians a sample) or the click period in samples, and the other kinds ignore it.
    float a, b;
};
// The order matters: random_gen draws below kSpecial to leave the special pattern out of the
// finite mode, and the names in gens_text follow the same order. A new finite kind belongs before
// kSpecial.
enum { kConst, kSine, kNoise, kClicks, kSpecial, kNumKinds };

// What a source plays, kept outside the Pd object so that run_child can change it while the box is
// in use. These are allocated with new and kept until the child exits, so the pointers held by
// boxes and by the DSP chain stay valid.
struct SrcData
{
    std::vector<Gen> ch;
    // Samples played so far, shared by all channels and carried from block to block, so sines and
    // click periods run on across block borders.
    long pos = 0;
    uint32_t noise = 1;
};

// The index in this vector is the creation argument of fz.src~, which is how a box made by a Pd
// message finds its data. Entries are appended and not removed, so an index keeps its meaning in
// the second round.
std::vector<SrcData *> g_srcs;

// The first non-finite output found. Probes and sinks stop looking once seen is set, so what
// describes the earliest one, and run_child ends the run after the current step.
struct Bad
{
    bool seen = false;
    std::string what;
};
Bad g_bad;

t_class *fsrc_class, *fprobe_class, *fsink_class;

// The t_object has to be the first member, because Pd handles the instance through a pointer to
// it. The same holds for the other two classes.
struct t_fsrc
{
    t_object x_obj;
    SrcData *x_d;
};

t_int *fsrc_perform(t_int *w)
{
    SrcData *d = (SrcData *)w[1];
    t_sample *out = (t_sample *)w[2];
    // nch is the channel count from when the DSP chain was built. The vector can be resized after
    // that, so channels beyond its end play silence instead of reading past it.
    const int n = (int)w[3], nch = (int)w[4];
    static const float special[] = {NAN, INFINITY, -INFINITY, 1e-42f, -1e30f, 1e30f, 0, -0.0f};
    for (int c = 0; c < nch; c++)
    {
        const Gen g = c < (int)d->ch.size() ? d->ch[c] : Gen{kConst, 0, 0};
        for (int i = 0; i < n; i++)
        {
            long k = d->pos + i;
            float v = 0;
            switch (g.kind)
            {
            case kConst: v = g.a; break;
            // With b from 1 to 2000 the step is 0.001 to 2 radians a sample, below half the
            // sampling rate (pi radians). At 48000 Hz, b = 1000 is about 7639 Hz.
            case kSine: v = g.a * (float)sin(0.001 * g.b * (double)k); break;
            case kNoise:
                d->noise = d->noise * 1664525u + 1013904223u;
                // The upper 24 bits, 0 to 16777215, fit a float exactly. Divided by 8388608 and
                // less 1 they cover -1 up to just under 1, before the scaling by a.
                v = g.a * ((float)(d->noise >> 8) / 8388608.0f - 1.0f);
                break;
            // A period of 1 or less counts as 1, which keeps the modulo away from 0. With a = 0.5
            // and b = 4, samples 0, 4 and 8 are 0.5 and the rest 0.
            case kClicks: v = (k % (long)(g.b > 1 ? g.b : 1)) == 0 ? g.a : 0; break;
            // Adding the channel number shifts the pattern: at k = 0 channel 0 has NaN, channel 1
            // infinity and channel 2 minus infinity.
            default: v = special[(k + c) % 8]; break;
            }
            // Multichannel signals lie one channel after another, n samples each.
            out[c * n + i] = v;
        }
    }
    d->pos += n;
    // Pd runs the chain by returned pointers: one word for the function and four for its
    // arguments, hence 5. The number must change together with the count given to dsp_add.
    return w + 5;
}

void fsrc_dsp(t_fsrc *x, t_signal **sp)
{
    int nch = x->x_d->ch.empty() ? 1 : (int)x->x_d->ch.size();
    // For a multichannel class this call sets up the output signal, so s_vec may be read only
    // after it. An empty channel list still asks for one channel, which plays silence.
    signal_setmultiout(&sp[0], nch);
    dsp_add(fsrc_perform, 4, x->x_d, sp[0]->s_vec, (t_int)sp[0]->s_n, (t_int)nch);
}

void *fsrc_new(t_floatarg id)
{
    // A null result makes Pd treat the creation as failed, so an index without an entry in g_srcs
    // gives no working box.
    if (id < 0 || id >= g_srcs.size()) return nullptr;
    t_fsrc *x = (t_fsrc *)pd_new(fsrc_class);
    x->x_d = g_srcs[(size_t)id];
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

struct t_fprobe
{
    t_object x_obj;
    // Holds the value of the main signal inlet while no signal is connected, as CLASS_MAINSIGNALIN
    // requires.
    t_float x_f;
    // The number of the tested object's outlet this probe listens to, used in the finding's text.
    t_float x_outlet;
};

t_int *fprobe_perform(t_int *w)
{
    t_fprobe *x = (t_fprobe *)w[1];
    const t_sample *in = (const t_sample *)w[2];
    const int n = (int)w[3], nch = (int)w[4];
    // The cheap way out for wild mode, for exempt classes and after a first finding. It still has
    // to return the address of the next routine.
    if (!g_finite || !g_check || g_bad.seen) return w + 5;
    // The channels are contiguous, so one loop covers them, and i splits back into channel and
    // sample: with n = 64, i = 130 is channel 2, sample 2.
    for (int i = 0; i < n * nch; i++)
    {
        if (!std::isfinite(in[i]))
        {
            char buf[160];
            snprintf(buf, sizeof(buf), "signal outlet %d channel %d sample %d of a block is %g",
                (int)x->x_outlet, i / n, i % n, in[i]);
            g_bad.seen = true;
            g_bad.what = buf;
            break;
        }
    }
    return w + 5;
}

void fprobe_dsp(t_fprobe *x, t_signal **sp)
{
    dsp_add(fprobe_perform, 4, x, sp[0]->s_vec, (t_int)sp[0]->s_n, (t_int)sp[0]->s_nchans);
}

void *fprobe_new(t_floatarg outlet)
{
    t_fprobe *x = (t_fprobe *)pd_new(fprobe_class);
    x->x_outlet = outlet;
    return x;
}

struct t_fsink
{
    t_object x_obj;
    t_float x_outlet;
};

// loop runs a count of 1e30 to its end before the message that started it
// returns, as asked. The sinks stop such a run after kGovernedRun outputs
// with the object's own message for it, as a patch would stop a runaway
// loop (g_governed: the object under test, while its class is one of
// these; g_stop: that message).
const std::map<std::string, const char *> kRunsAsAsked = {{"loop", "pause"}};
constexpr long kGovernedRun = 10000;
t_object *g_governed = nullptr;
t_symbol *g_stop = nullptr;
// Counts the outputs of all the object's sinks together, over several messages if need be, and
// starts again at 0 after each stop message.
long g_governed_seen = 0;

void fsink_anything(t_fsink *x, t_symbol *s, int argc, t_atom *argv)
{
    // Done before the finite-mode test below, since a long run has to be stopped in wild mode as
    // well.
    if (g_governed && ++g_governed_seen >= kGovernedRun)
    {
        // Cleared before the message goes out: the object is still inside its own output call
        // here, and anything it sends in answer comes back into this function.
        g_governed_seen = 0;
        pd_typedmess(&g_governed->ob_pd, g_stop, 0, nullptr);
    }
    if (!g_finite || !g_check || g_bad.seen) return;
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_FLOAT && !std::isfinite(argv[i].a_w.w_float))
        {
            char buf[160];
            snprintf(buf, sizeof(buf), "control outlet %d sent \"%s\" with atom %d = %g",
                (int)x->x_outlet, s->s_name, i, argv[i].a_w.w_float);
            g_bad.seen = true;
            g_bad.what = buf;
            return;
        }
    }
}

void *fsink_new(t_floatarg outlet)
{
    t_fsink *x = (t_fsink *)pd_new(fsink_class);
    x->x_outlet = outlet;
    return x;
}

// Called once in the parent, before any fork, so each child inherits the classes and can create
// their boxes at once.
void register_classes()
{
    fsrc_class = class_new(gensym("fz.src~"), (t_newmethod)fsrc_new, 0, sizeof(t_fsrc),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    // A_CANT keeps the dsp method out of reach of patch messages, since its argument is an array
    // of signal pointers and not atoms.
    class_addmethod(fsrc_class, (t_method)fsrc_dsp, gensym("dsp"), A_CANT, A_NULL);
    fprobe_class = class_new(gensym("fz.probe~"), (t_newmethod)fprobe_new, 0, sizeof(t_fprobe),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(fprobe_class, t_fprobe, x_f);
    class_addmethod(fprobe_class, (t_method)fprobe_dsp, gensym("dsp"), A_CANT, A_NULL);
    fsink_class = class_new(gensym("fz.sink"), (t_newmethod)fsink_new, 0, sizeof(t_fsink),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    // With no typed methods added, Pd's defaults pass bangs, floats, symbols and lists on to this
    // one, so a single function sees all control output.
    class_addanything(fsink_class, (t_method)fsink_anything);
}

// Drops the host's console text; random arguments and messages would fill the output with Pd
// errors.
void quiet_print(const char *) {}

// ---- a patch built live ---------------------------------------------------------------------

struct LivePatch
{
    void *top = nullptr;
    // The subpatch the boxes go into, owned by top. It is null if the file could not be written or
    // opened, and must be tested before add() or wire().
    t_glist *body = nullptr;
    // The index the next box will get. Pd numbers boxes by their place in the canvas list and its
    // connect message uses those numbers, so the count must stay in step with the list; deleting a
    // box shifts the ones after it.
    int nboxes = 0;

    explicit LivePatch(int block)
    {
        char path[64];
        // The process id in the name keeps children that run in parallel from overwriting each
        // other's file.
        snprintf(path, sizeof(path), "/tmp/orvex_fuzz_%d.pd", (int)getpid());
        FILE *f = fopen(path, "w");
        if (!f) return;
        // block~ sits in a subpatch because block sizes are set per canvas. As the first box there
        // it takes index 0, which is why nboxes starts at 1.
        fprintf(f, "#N canvas 0 0 600 400 12;\n#N canvas 0 0 600 400 body 0;\n"
                   "#X obj 0 0 block~ %d;\n#X restore 10 10 pd body;\n", block);
        fclose(f);
        // path + 5 skips "/tmp/" and leaves the bare file name, since the directory is passed
        // separately. The patch is in memory after this call, so the file can go at once.
        top = libpd_openfile(path + 5, "/tmp");
        unlink(path);
        if (top) body = (t_glist *)((t_glist *)top)->gl_list;
        nboxes = 1;
    }
    ~LivePatch()
    {
        // Closing the patch frees the boxes still in it, at the end of a round and on an early
        // return alike.
        if (top) libpd_closefile(top);
    }
    int add(const char *name, const std::vector<t_atom> &args)
    {
        // The same three values a patch file has after "#X obj", x, y and the class name, followed
        // by the arguments.
        std::vector<t_atom> av(3);
        SETFLOAT(&av[0], 10);
        SETFLOAT(&av[1], 10 + 20 * nboxes);
        SETSYMBOL(&av[2], gensym(name));
        av.insert(av.end(), args.begin(), args.end());
        pd_typedmess(&body->gl_pd, gensym("obj"), (int)av.size(), av.data());
        // The count goes up even when the creation failed, because Pd then leaves a placeholder
        // box that takes a number as well.
        return nboxes++;
    }
    // sel is "connect" or "disconnect"; both take source box, outlet, target box and inlet in this
    // order.
    void wire(const char *sel, int from, int outlet, int to, int inlet)
    {
        t_atom av[4];
        SETFLOAT(av, from);
        SETFLOAT(av + 1, outlet);
        SETFLOAT(av + 2, to);
        SETFLOAT(av + 3, inlet);
        pd_typedmess(&body->gl_pd, gensym(sel), 4, av);
    }
    t_gobj *gobj(int index) const
    {
        t_gobj *g = body->gl_list;
        for (int i = 0; g && i < index; i++) g = g->g_next;
        return g;
    }
    t_object *object(int index) const
    {
        t_gobj *g = gobj(index);
        if (!g) return nullptr;
        t_object *o = pd_checkobject(&g->g_pd);
        // The placeholder Pd leaves for a failed creation is of class "text", so such a box counts
        // as no object here.
        if (o && strcmp(class_getname(pd_class(&g->g_pd)), "text") == 0) return nullptr;
        return o;
    }
};

// One tick is 64 samples whatever the patch's block size is. The host is opened with no audio
// channels, so the two buffers are mere placeholders.
void ticks(int n)
{
    float in[64] = {0}, out[64] = {0};
    for (int i = 0; i < n; i++) libpd_process_float(1, in, out);
}

void set_rate(int sr)
{
    // Opens the host without inputs or outputs, then sends "pd dsp 1". The parent does this at
    // 48000 Hz, and each child repeats it with its own rate before building a patch.
    libpd_init_audio(0, 0, sr);
    libpd_start_message(1);
    libpd_add_float(1);
    libpd_finish_message("pd", "dsp");
}

std::vector<t_symbol *> method_names(t_object *o)
{
    std::vector<t_symbol *> v;
    t_class *c = pd_class(&o->ob_pd);
    for (int i = 0; i < c->c_nmethod; i++)
    {
#ifdef PDINSTANCE
        // With PDINSTANCE a class keeps one method table per Pd instance, so the current instance
        // selects it.
        t_methodentry *m = c->c_methods[pd_this->pd_instanceno] + i;
#else
        t_methodentry *m = c->c_methods + i;
#endif
        // Methods marked A_CANT, such as dsp, take raw pointers and cannot be called with atoms.
        if (m->me_arg[0] == A_CANT) continue;
        v.push_back(m->me_name);
    }
    return v;
}

// In the finite mode a parameter inlet (any but the first) gets values of 0
// and above: times, frequencies and gains, not their negatives.
Gen random_gen(Rng &r, bool parameter = false)
{
    Gen g;
    // In the finite mode this is below(4), which leaves out the special pattern.
    g.kind = r.below(g_finite ? kSpecial : kNumKinds);
    // pick() refers into a temporary vector, which is fine because the float is copied before the
    // statement ends.
    g.a = g_finite ? r.pick(std::vector<float>{0, 0.1f, 0.5f, 1, 2, -1, 0.25f}) : number(r);
    g.b = (float)(1 + r.below(2000));
    if (g_finite && parameter)
    {
        // For a parameter -1 becomes 1, and sines and noise, which swing below zero, turn into
        // constants. Clicks may stay, since they switch between 0 and a.
        g.a = std::fabs(g.a);
        if (g.kind == kSine || g.kind == kNoise) g.kind = kConst;
    }
    return g;
}

// Log text of a source's channels: "kind a b" per channel.
std::string gens_text(const std::vector<Gen> &ch)
{
    static const char *names[] = {"const", "sine", "noise", "clicks", "special"};
    std::string s;
    for (const Gen &g : ch)
    {
        char buf[96];
        // Nine significant digits bring a float back exactly. reproducer_patch splits the text at
        // " , " and reads three fields per channel, so the two must change together.
        snprintf(buf, sizeof(buf), "%s%s %.9g %.9g", s.empty() ? "" : " , ", names[g.kind],
            (double)g.a, (double)g.b);
        s += buf;
    }
    return s;
}

// One child: one class, one seed. Returns 0, or 3 for a non-finite finding.
int run_child(const std::string &cls, uint64_t seed, int steps)
{
    // Mixing in the class name and the mode gives each combination its own stream, so seed 1 does
    // not repeat the same rates, blocks and steps for all classes.
    Rng r{seed ^ hash_name(cls) ^ (g_finite ? 0x5eedull : 0)};
    const int rates[] = {22050, 32000, 44100, 48000, 88200, 96000};
    const int sr = rates[r.below(6)];
    const int block = 1 << r.below(13);   // 1 to 4096
    // Half of the runs stay at 1 to 4 channels, the other half go up to 64.
    int nch = r.chance(0.5) ? 1 + r.below(4) : 1 + r.below(64);
    set_rate(sr);
    logf("rate %d", sr);
    logf("block %d", block);
    // The second round builds a new patch in the same process, so the class is created again after
    // an earlier instance was deleted and its patch closed.
    for (int round = 0; round < 2; round++)
    {
        LivePatch p(block);
        if (!p.body) return 0;
        logf("round %d", round);
        std::vector<t_atom> args = random_atoms(r, 4);
        int box = p.add(cls.c_str(), args);
        t_object *o = p.object(box);
        // When the random arguments are refused, the class gets another chance without any. The
        // refused box stays in the patch, so the new one has a different index. A class that still
        // cannot be created ends the run with 0, which is not a finding.
        if (!o)
        {
            args.clear();
            box = p.add(cls.c_str(), args);
            o = p.object(box);
            if (!o) return 0;
        }
        logf("create %s", atoms_text(args).c_str());
        auto gov = kRunsAsAsked.find(cls);
        g_governed = gov != kRunsAsAsked.end() ? o : nullptr;
        g_stop = g_governed ? gensym(gov->second) : nullptr;
        const int nin = obj_ninlets(o), nout = obj_noutlets(o);
        // Signal memory: every signal outlet carries block x channels samples.
        // An object with thousands of outlets fed dozens of channels at large
        // blocks would need gigabytes and spend the time limit in page faults,
        // so source channel counts stay within about 2^24 outlet samples.
        int nsigout = 0;
        for (int k = 0; k < nout; k++) nsigout += obj_issignaloutlet(o, k) ? 1 : 0;
        // With blocks of 4096 and 1000 signal outlets, 16777216 / 4096000 leaves 4 channels. The
        // inner max avoids a division by zero for objects without signal outlets, the outer one
        // keeps at least one channel.
        const int chcap = std::max(1, (1 << 24) / (block * std::max(1, nsigout)));
        // probes and sinks on every outlet (the first 16 of many)
        for (int k = 0; k < nout && k < 16; k++)
        {
            t_atom a;
            SETFLOAT(&a, k);
            int q = p.add(obj_issignaloutlet(o, k) ? "fz.probe~" : "fz.sink", {a});
            p.wire("connect", box, k, q, 0);
        }
        // sources on the signal inlets (the first 8 and the last)
        std::vector<std::pair<int, int>> wired;   // source box, inlet
        for (int k = 0; k < nin; k++)
        {
            if (!obj_issignalinlet(o, k) || (k >= 8 && k != nin - 1)) continue;
            // About one signal inlet in seven stays unconnected, so the object also runs with no
            // signal cord there.
            if (!r.chance(0.85)) continue;
            SrcData *d = new SrcData;
            // Most sources share the run's channel count, so inlets often agree; the others draw 1
            // to 4 and give the object mismatched counts.
            int c = std::min(chcap, r.chance(0.7) ? nch : 1 + r.below(4));
            for (int j = 0; j < c; j++) d->ch.push_back(random_gen(r, k > 0));
            // The entry must be in g_srcs before the box is added, because fsrc_new looks it up by
            // the index passed as argument.
            g_srcs.push_back(d);
            t_atom a;
            SETFLOAT(&a, g_srcs.size() - 1);
            int s = p.add("fz.src~", {a});
            p.wire("connect", s, 0, box, k);
            wired.push_back({s, k});
            logf("source %d %d %s", (int)g_srcs.size() - 1, k, gens_text(d->ch).c_str());
        }
        // a receive per inlet (the first 8 and the last) for messages
        std::vector<std::string> inlets;
        for (int k = 0; k < nin; k++)
        {
            if (k >= 8 && k != nin - 1) continue;
            // The round is part of the name, so the receivers of the two rounds have different
            // symbols, such as fz_in_0_2 and fz_in_1_2.
            std::string name = "fz_in_" + std::to_string(round) + "_" + std::to_string(k);
            t_atom a;
            SETSYMBOL(&a, gensym(name.c_str()));
            int rb = p.add("r", {a});
            p.wire("connect", rb, 0, box, k);
            inlets.push_back(name);
        }
        std::vector<t_symbol *> methods = method_names(o);
        for (int st = 0; st < steps; st++)
        {
            // Three in ten steps run whole blocks, two send to an inlet, two call a method, one
            // rewires, one changes a source and one runs a single tick. When a branch has nothing
            // to work on, the step falls through to the next that has, in the end to the tick.
            int what = r.below(10);
            if (what < 3)
            {
                int b = 1 + r.below(3);
                // Rounds the samples of b blocks up to ticks of 64: 3 blocks of 1 sample take 1
                // tick, 2 blocks of 4096 take 128.
                ticks((b * block + 63) / 64);
                logf("run %d", b);
            }
            else if (what < 5 && !inlets.empty())
            {
                int k = r.below((int)inlets.size());
                t_symbol *sel;
                std::vector<t_atom> av;
                // The finite mode sends floats and bangs; lists, symbols and arbitrary selectors
                // belong to the wild mode.
                switch (r.below(g_finite ? 2 : 5))
                {
                case 0: sel = &s_float; av = {t_atom()}; SETFLOAT(&av[0], param(r)); break;
                case 1: sel = &s_bang; break;
                case 2: sel = &s_list; av = random_atoms(r, 6); break;
                case 3: sel = &s_symbol; av = {t_atom()}; SETSYMBOL(&av[0], gensym(r.pick(kSymbols).c_str())); break;
                default: sel = gensym(r.pick(kSymbols).c_str()); av = random_atoms(r, 3); break;
                }
                t_symbol *dest = gensym(inlets[k].c_str());
                // Logged before it is sent, so a message that crashes the object is the last line
                // of the log.
                logf("inlet %d %s %s", k, sel->s_name, atoms_text(av).c_str());
                // A symbol's s_thing is whatever is bound to it, here the [r] box, and is null
                // when nothing is. The call runs the object's handler before it returns.
                if (dest->s_thing) pd_typedmess(dest->s_thing, sel, (int)av.size(), av.data());
            }
            else if (what < 7 && !methods.empty())
            {
                t_symbol *sel = r.pick(methods);
                std::vector<t_atom> av = random_atoms(r, 4);
                logf("method %s %s", sel->s_name, atoms_text(av).c_str());
                // Pd checks the atoms against the method's declared argument types, so a list that
                // does not fit ends in an error message and not in a call.
                pd_typedmess(&o->ob_pd, sel, (int)av.size(), av.data());
            }
            else if (what < 8 && !wired.empty())
            {
                // rewiring: a source moves to another signal inlet, or comes back
                auto &w = wired[r.below((int)wired.size())];
                int to = r.below(nin);
                p.wire("disconnect", w.first, 0, box, w.second);
                logf("disconnect %d", w.second);
                // The target must be a signal inlet among those wired at the start. In the finite
                // mode a source also stays on its side, first inlet or parameters: one that plays
                // -1 into inlet 0 may not move to inlet 2. Otherwise the old cord comes back.
                if (obj_issignalinlet(o, to) && (to < 8 || to == nin - 1) &&
                    (!g_finite || (to > 0) == (w.second > 0)))
                {
                    p.wire("connect", w.first, 0, box, to);
                    // Kept up to date because the next disconnect must name the inlet the cord
                    // really goes to.
                    w.second = to;
                    logf("connect %d", to);
                }
                else
                    p.wire("connect", w.first, 0, box, w.second);
            }
            else if (what < 9 && !wired.empty())
            {
                // another channel count (or content) for one source
                SrcData *d = nullptr;
                const auto &w = wired[r.below((int)wired.size())];
                t_fsrc *s = (t_fsrc *)p.object(w.first);
                if (s) d = s->x_d;
                if (d)
                {
                    int c = std::min(chcap, 1 + r.below(r.chance(0.5) ? 4 : 64));
                    // New content alone is picked up by the next block, as fsrc_perform reads the
                    // vector each time. A new count changes the size of the signals, which are
                    // laid out when the DSP chain is built, so that needs a rebuild.
                    bool rebuild = c != (int)d->ch.size();
                    d->ch.clear();
                    for (int j = 0; j < c; j++) d->ch.push_back(random_gen(r, w.second > 0));
                    logf("resource %s", gens_text(d->ch).c_str());
                    if (rebuild) canvas_update_dsp();
                }
            }
            else
            {
                // Only 64 samples, which for larger blocks is part of one, so later messages
                // arrive at varied points between two block computations.
                ticks(1);
                logf("tick");
            }
            if (g_bad.seen) return 3;
        }
        ticks((2 * block + 63) / 64);
        if (g_bad.seen) return 3;
        // deletion while DSP runs, then a few more blocks
        g_governed = nullptr;
        // The index still holds because no box was removed before this one. g_governed is cleared
        // first, so that a sink cannot send the stop message to an object that no longer exists.
        glist_delete(p.body, p.gobj(box));
        logf("delete");
        // Keeps the DSP running without the object, so that anything it left behind, such as a
        // clock or a pointer in the chain, gets used while the child is watched.
        ticks((2 * block + 63) / 64);
    }
    return 0;
}

// ---- the parent: children per class and seed, a time limit, the findings --------------------

struct Job
{
    std::string cls;
    uint64_t seed;
    bool finite;
};

struct Running
{
    // Valid from the fork until waitpid has collected the child; the entry is then erased.
    pid_t pid;
    Job job;
    double start;
    std::string log, err;
};

// The monotonic clock, so that a change of the system time neither trips nor stretches the limits.
double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// A missing file gives an empty string. The size is tested between reads of 4096 bytes, so the
// result may pass max by less than one buffer: with 20000 it ends at 20480 at most.
std::string slurp(const std::string &path, size_t max = 20000)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "r");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0 && s.size() < max) s.append(buf, n);
    fclose(f);
    return s;
}

std::vector<std::string> lines_of(const std::string &s)
{
    std::vector<std::string> v;
    size_t a = 0;
    while (a < s.size())
    {
        // A newline at the very end adds no empty line, while empty lines in the middle are kept.
        size_t b = s.find('\n', a);
        if (b == std::string::npos) b = s.size();
        v.push_back(s.substr(a, b - a));
        a = b + 1;
    }
    return v;
}

// A Pd patch that replays the child's log in the real host: the object with
// its arguments, its sources built from the host's own oscillators, and the
// messages, rewiring and source changes at their times through [del] chains.
std::string reproducer_patch(const std::string &cls, const std::string &log)
{
    // Connections are collected apart and appended at the end, because they name boxes by number
    // and those boxes must come earlier in the file.
    std::string out, conns;
    int nbox = 0, block = 64, sr = 48000;
    double t = 0;   // ms since load
    int objbox = -1, lb = -1, y = 10;
    auto box = [&](std::string text) {
        // commas and semicolons in a box are escaped in the file
        for (size_t k = 0; (k = text.find_first_of(",;", k)) != std::string::npos; k += 2)
            text.insert(k, "\\");
        // Pd numbers the boxes in file order, text and message boxes included, so each line added
        // here has to raise nbox by one.
        out += "#X " + text + ";\n";
        return nbox++;
    };
    auto conn = [&](int a, int o, int b, int i) {
        conns += "#X connect " + std::to_string(a) + " " + std::to_string(o) + " " +
            std::to_string(b) + " " + std::to_string(i) + ";\n";
    };
    auto at = [&](const std::string &msgtext, int inlet, bool to_obj) {
        char d[64];
        // Each message gets its own [del] started by the loadbang, with the time reached so far in
        // the log, so the times do not depend on one another.
        snprintf(d, sizeof(d), "obj 300 %d del %.3f", y += 22, t);
        int del = box(d);
        conn(lb, 0, del, 0);
        int m = box("msg 400 " + std::to_string(y) + " " + msgtext);
        conn(del, 0, m, 0);
        if (to_obj) conn(m, 0, objbox, inlet);
    };
    out += "#N canvas 0 0 900 700 12;\n";
    // the settings, then the last round only (the one that ended the run)
    std::vector<std::string> all = lines_of(log), lines;
    // Stays 0 when the log has no round line, and then the whole log is kept.
    size_t last = 0;
    for (size_t k = 0; k < all.size(); k++)
        if (all[k].compare(0, 6, "round ") == 0) last = k;
    for (size_t k = 0; k < all.size(); k++)
        if (k >= last || all[k].compare(0, 5, "rate ") == 0 || all[k].compare(0, 6, "block ") == 0)
            lines.push_back(all[k]);
    for (const std::string &l : lines)
    {
        char w[32] = {0};
        sscanf(l.c_str(), "%31s", w);
        // The rest begins after the word and one space; a line without arguments gives an empty
        // string.
        std::string word = w, rest = l.size() > word.size() + 1 ? l.substr(word.size() + 1) : "";
        if (word == "rate")
        {
            sr = atoi(rest.c_str());
            box("text 10 " + std::to_string(y) + " run with pd -r " + rest);
        }
        else if (word == "block")
        {
            block = atoi(rest.c_str());
            box("obj 10 " + std::to_string(y += 22) + " block~ " + rest);
        }
        else if (word == "round")
            lb = box("obj 300 " + std::to_string(y += 22) + " loadbang");
        else if (word == "create")
        {
            objbox = box("obj 10 " + std::to_string(y += 60) + " " + cls + (rest.empty() ? "" : " " + rest));
            auto gov = kRunsAsAsked.find(cls);
            if (gov != kRunsAsAsked.end())
            {
                // the fuzz's governor: its stop message after every kGovernedRun
                // outputs of the first outlet, so that the replay ends as the run did
                const std::string yy = std::to_string(y += 22);
                // [t b] turns any output into a bang, and [f] with [+ 1] counts them. The 10000th
                // output gives 9999 + 1 = 10000, whose remainder is 0, so [sel 0] fires the stop
                // message.
                int tb = box("obj 500 " + yy + " t b");
                int cnt = box("obj 540 " + yy + " f");
                int inc = box("obj 570 " + yy + " + 1");
                int mod = box("obj 610 " + yy + " mod " + std::to_string(kGovernedRun));
                int sel = box("obj 700 " + yy + " sel 0");
                int stop = box(std::string("msg 760 ") + yy + " " + gov->second);
                conn(objbox, 0, tb, 0);
                conn(tb, 0, cnt, 0);
                conn(cnt, 0, inc, 0);
                // Made before the cord to [mod], so that the new count is stored before the stop
                // message can go out and cause further output.
                conn(inc, 0, cnt, 1);
                conn(inc, 0, mod, 0);
                conn(mod, 0, sel, 0);
                conn(sel, 0, stop, 0);
                conn(stop, 0, objbox, 0);
            }
        }
        else if (word == "source")
        {
            int id, inlet, used = 0;
            // %n stores how many characters were read, which is where the first channel's text
            // begins.
            sscanf(rest.c_str(), "%d %d %n", &id, &inlet, &used);
            std::vector<int> chans;
            for (const std::string &g : lines_of([&] {
                     std::string s = rest.substr(used);
                     // Turns the separators of gens_text into newlines, so that lines_of can split
                     // the channels.
                     for (size_t k; (k = s.find(" , ")) != std::string::npos;) s.replace(k, 3, "\n");
                     return s;
                 }()))
            {
                char kind[16];
                double a, b;
                if (sscanf(g.c_str(), "%15s %lf %lf", kind, &a, &b) != 3) continue;
                std::string k = kind, yy = std::to_string(y += 22);
                char num[64];
                int src;
                if (k == "const" || k == "special")
                {
                    // A value that is not finite is written as 0, with a text beside the box
                    // saying what the fuzz used there.
                    snprintf(num, sizeof(num), "%.9g", std::isfinite(a) ? a : 0.0);
                    src = box("obj 10 " + yy + " sig~ " + num);
                    if (k == "special" || !std::isfinite(a))
                        box("text 120 " + yy + " (in the fuzz: NaN / infinities / subnormals)");
                }
                else if (k == "sine")
                {
                    // From radians a sample to Hz, the inverse of the step in fsrc_perform: b =
                    // 1000 at 48000 Hz gives about 7639.
                    snprintf(num, sizeof(num), "%.9g", b * 0.001 * sr / (2 * M_PI));
                    int osc = box("obj 10 " + yy + " osc~ " + num);
                    snprintf(num, sizeof(num), "%.9g", a);
                    src = box("obj 100 " + yy + " *~ " + num);
                    conn(osc, 0, src, 0);
                }
                else if (k == "noise")
                {
                    int nz = box("obj 10 " + yy + " noise~");
                    snprintf(num, sizeof(num), "%.9g", a);
                    src = box("obj 100 " + yy + " *~ " + num);
                    conn(nz, 0, src, 0);
                }
                else
                {
                    // The click period from samples to the milliseconds [metro] takes: 480 samples
                    // at 48000 Hz are 10 ms.
                    snprintf(num, sizeof(num), "%.9g", 1000.0 * b / sr);
                    int ph = box("obj 10 " + yy + " metro " + num);
                    conn(lb, 0, ph, 0);
                    snprintf(num, sizeof(num), "%.9g", a);
                    int m = box("msg 100 " + yy + " " + num);
                    conn(ph, 0, m, 0);
                    src = box("obj 160 " + yy + " vline~");
                    conn(m, 0, src, 0);
                }
                chans.push_back(src);
            }
            int feed = chans.empty() ? -1 : chans[0];
            if (chans.size() > 1)
            {
                // Several channels are joined into one multichannel signal by [snake~ in]; a
                // single one is connected directly.
                feed = box("obj 10 " + std::to_string(y += 22) + " snake~ in " +
                    std::to_string(chans.size()));
                for (size_t j = 0; j < chans.size(); j++) conn(chans[j], 0, feed, (int)j);
            }
            if (feed >= 0 && objbox >= 0) conn(feed, 0, objbox, inlet);
        }
        else if (word == "run")
            t += 1000.0 * atoi(rest.c_str()) * block / sr;
        else if (word == "tick")
            t += 1000.0 * 64 / sr;
        else if (word == "inlet")
        {
            int k, used = 0;
            // For "2 float 0.5" this leaves k = 2 and used = 2, so the message box gets "float
            // 0.5".
            sscanf(rest.c_str(), "%d %n", &k, &used);
            at(rest.substr(used), k, true);
        }
        else if (word == "method")
            at(rest, 0, true);
        else if (word == "disconnect" || word == "connect")
            box("text 500 " + std::to_string(y += 22) + " then " + word + " the first source " +
                (word == "connect" ? "to" : "from") + " inlet " + rest);
        else if (word == "resource")
            box("text 500 " + std::to_string(y += 22) + " then a source changes to: " + rest);
        else if (word == "delete")
            box("text 500 " + std::to_string(y += 22) + " then the box is deleted");
    }
    return out + conns;
}

// Classes whose non-finite outputs from finite input are their stated
// behaviour (a logarithm of 0, a bit pattern read as a float), one name a
// line in fuzz/nonfinite_ok.txt; the finite mode does not count them.
std::set<std::string> nonfinite_ok()
{
    std::set<std::string> v;
    // If the file cannot be read the set is empty, and all classes are checked.
    for (const std::string &l : lines_of(slurp(ORVEX_FUZZ_DIR "/nonfinite_ok.txt")))
    {
        // Without a # find returns npos and the whole line is kept. Trailing white space, a
        // carriage return included, is trimmed next, since names are compared exactly.
        std::string n = l.substr(0, l.find('#'));
        while (!n.empty() && isspace((unsigned char)n.back())) n.pop_back();
        if (!n.empty()) v.insert(n);
    }
    return v;
}

int child_main(const Job &j, int steps, const std::string &logpath, const std::string &errpath)
{
    // stderr (sanitizer reports) goes to a file the parent shows
    FILE *e = freopen(errpath.c_str(), "w", stderr);
    (void)e;
    // The log is opened and both mode flags are set before run_child, which reads them from its
    // first draw on.
    g_log = fopen(logpath.c_str(), "w");
    g_finite = j.finite;
    g_check = !nonfinite_ok().count(j.cls);
    int rc = run_child(j.cls, j.seed, steps);
    if (rc == 3) fprintf(stderr, "non-finite output from finite input: %s\n", g_bad.what.c_str());
    fflush(stderr);
    // Leaves without exit handlers or static destructors, which belong to the state inherited from
    // the parent. Since _exit flushes no stdio buffers either, stderr is flushed just before.
    _exit(rc);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> classes;
    bool all = false, quiet = false, show = false, have_seed = false;
    uint64_t seed0 = 1;
    int nseeds = 1, steps = 40, jobs = 1;
    double limit = 30, duration = 0;
    std::string mode = "both";
    for (int i = 1; i < argc; i++)
    {
        std::string a = argv[i];
        // Takes the next argument and moves i past it. At the end of the command line it gives an
        // empty string, which the number options read as 0.
        auto val = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--all") all = true;
        else if (a == "--class") classes.push_back(val());
        else if (a == "--seed") seed0 = strtoull(val().c_str(), nullptr, 10), have_seed = true;
        else if (a == "--seeds") nseeds = atoi(val().c_str());
        else if (a == "--mode") mode = val();
        else if (a == "--steps") steps = atoi(val().c_str());
        else if (a == "--jobs") jobs = std::max(1, atoi(val().c_str()));
        else if (a == "--time-limit") limit = atof(val().c_str());
        else if (a == "--duration") duration = atof(val().c_str());
        else if (a == "--quiet") quiet = true;
        else if (a == "--show") show = true;
        else
        {
            fprintf(stderr, "orvex_fuzz: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // With no class named the whole list is used; --all adds the list to the classes named.
    if (all || classes.empty())
    {
        FILE *f = fopen(ORVEX_OBJECT_LIST, "r");
        char name[256], setup[256], family[256];
        // Each entry has three words, of which the first, the class name, is used. The widths of
        // 255 leave room for the terminating zero.
        while (f && fscanf(f, "%255s %255s %255s", name, setup, family) == 3)
            classes.push_back(name);
        if (f) fclose(f);
    }
    if (classes.empty())
    {
        fprintf(stderr, "orvex_fuzz: no classes\n");
        return 2;
    }
    if (have_seed) nseeds = std::max(nseeds, 1);
    std::vector<bool> modes;
    if (mode == "wild" || mode == "both") modes.push_back(false);
    if (mode == "finite" || mode == "both") modes.push_back(true);

    // the host starts once; every child inherits it and loads its own class
    libpd_set_printhook(quiet_print);
    libpd_init();
    // The environment variable takes precedence over the directory compiled in.
    const char *dir = getenv("ORVEX_MODULE_DIR");
    libpd_add_to_search_path(dir ? dir : ORVEX_MODULE_DIR);
    register_classes();
    set_rate(48000);

    // counted runs: each class takes all its seeds in turn; runs of a given
    // duration: every class takes the next seed, round after round
    size_t ci = 0, si = 0, mi = 0;
    const double t0 = now();
    auto next_job = [&](Job &j) {
        if (duration > 0)
        {
            if (now() - t0 > duration) return false;
            j = Job{classes[ci], seed0 + si, modes[mi]};
            // The mode changes fastest, then the class, then the seed: with classes A and B the
            // order is A1 wild, A1 finite, B1 wild, B1 finite, A2 wild. The comma expression
            // resets mi only once the last mode is done.
            if (++mi == modes.size() && (mi = 0, ++ci == classes.size())) ci = 0, si++;
            return true;
        }
        if (ci >= classes.size()) return false;
        j = Job{classes[ci], seed0 + si, modes[mi]};
        // Here the seed moves before the class: A1 wild, A1 finite, A2 wild, and B begins when A
        // has used all its seeds.
        if (++mi == modes.size() && (mi = 0, ++si == (size_t)nseeds)) si = 0, ci++;
        return true;
    };

    std::vector<Running> running;
    int findings = 0, done = 0;
    bool more = true;
    while (more || !running.empty())
    {
        while (more && (int)running.size() < jobs)
        {
            Job j;
            if (!(more = next_job(j))) break;
            Running r{0, j, now(), "", ""};
            // One process starts many children, so a running number makes their file names
            // distinct.
            static int serial = 0;
            std::string base = "/tmp/orvex_fuzz_" + std::to_string(getpid()) + "_" +
                std::to_string(serial++);
            r.log = base + ".log";
            r.err = base + ".err";
            // Text still in the buffer would be copied into the child by the fork, so it is
            // written out first.
            fflush(stdout);
            pid_t pid = fork();
            // child_main ends in _exit, so the child does not go on into the parent's loop.
            if (pid == 0) child_main(j, steps, r.log, r.err);
            r.pid = pid;
            running.push_back(r);
        }
        usleep(2000);
        // No increment in the header: a finished entry is erased, which moves the next one to k,
        // and only a child still running advances k.
        for (size_t k = 0; k < running.size();)
        {
            Running &r = running[k];
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs, so one slow child does not
            // hold up the others.
            pid_t w = waitpid(r.pid, &status, WNOHANG);
            bool timed_out = false;
            if (w == 0 && now() - r.start > limit)
            {
                kill(r.pid, SIGKILL);
                // Waits without WNOHANG this time, since a killed child ends promptly and must be
                // collected before its entry goes.
                waitpid(r.pid, &status, 0);
                timed_out = true;
            }
            else if (w == 0)
            {
                k++;
                continue;
            }
            done++;
            // A status other than 0 is a finding: 3 comes from run_child for non-finite output,
            // others from whatever ended the process, such as a sanitizer.
            bool bad = timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            const char *m = r.job.finite ? "finite" : "wild";
            if (bad)
            {
                findings++;
                // The timeout is tested first, because a child killed for it would otherwise be
                // reported as having died of a signal.
                std::string why = timed_out ? "ran past the time limit" :
                    WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status)) :
                    "exited with status " + std::to_string(WEXITSTATUS(status));
                printf("\n==== orvex_fuzz FINDING: %s, seed %llu, %s mode: %s\n", r.job.cls.c_str(),
                    (unsigned long long)r.job.seed, m, why.c_str());
                printf("replay: orvex_fuzz --class '%s' --seed %llu --mode %s\n",
                    r.job.cls.c_str(), (unsigned long long)r.job.seed, m);
                std::string err = slurp(r.err);
                if (!err.empty()) printf("---- child output\n%s\n", err.c_str());
                printf("---- reproducer patch (save as fuzz-repro.pd; the replay command is exact)\n%s",
                    reproducer_patch(r.job.cls, slurp(r.log, 200000)).c_str());
                printf("---- actions\n%s====\n", slurp(r.log, 200000).c_str());
            }
            else if (!quiet)
            {
                printf("ok %s seed %llu %s (%.2f s)\n", r.job.cls.c_str(),
                    (unsigned long long)r.job.seed, m, now() - r.start);
                if (show)
                    printf("%s---- reproducer patch\n%s", slurp(r.log, 200000).c_str(),
                        reproducer_patch(r.job.cls, slurp(r.log, 200000)).c_str());
            }
            // The files go only after the report, which reads them again for the child output, the
            // patch and the actions.
            unlink(r.log.c_str());
            unlink(r.err.c_str());
            // Ends the life of the reference r, so nothing may use it after this line.
            running.erase(running.begin() + k);
        }
    }
    printf("orvex_fuzz: %d runs over %zu classes, %d finding%s, %.1f s\n", done, classes.size(),
        findings, findings == 1 ? "" : "s", now() - t0);
    // 0 without findings, 1 with at least one; 2 is used above for bad arguments or an empty class
    // list.
    return findings ? 1 : 0;
}
