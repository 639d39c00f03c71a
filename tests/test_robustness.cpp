// Every built object against hostile use: odd creation arguments, every
// message kind on every inlet, every registered method with a symbol or NaN
// at each argument position, counts at their caps and one above, odd signal
// content on 1, 3 and 8 channels, block sizes 1 and 4096 with the largest
// channel counts, methods and messages between the blocks of a running chain,
// and deletion. Passing means: no crash, no hang, no sanitizer report. The
// sweep reads the build's object list, so every new class is covered.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string.h>

using orvex_test::Patch;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

t_atom f(float v)
{
    t_atom a;
    SETFLOAT(&a, v);
    return a;
}

t_atom s(const char *v)
{
    t_atom a;
    SETSYMBOL(&a, gensym(v));
    return a;
}

std::vector<t_atom> long_list(int n)
{
    std::vector<t_atom> v;
    for (int i = 0; i < n; i++) v.push_back(i % 7 == 3 ? s("x") : f((float)(i % 13) - 3));
    return v;
}

// Creation arguments a careless or hostile patch may give.
std::vector<std::vector<t_atom>> hostile_args()
{
    return {
        {f(kNaN)},
        {f(kInf), f(-kInf)},
        {f(-1e30f), f(1e30f), f(-1e30f)},
        {f(1e9f), f(1e9f), f(1e9f), f(1e9f)},
        {f(-1), f(-2), f(-3), f(0)},
        {f(0), f(0), f(0), f(0), f(0)},
        {s("foo")},
        {f(1), s("bar"), f(2)},
        {s("-mc"), f(1e9f)},
        {s("-ch"), f(1e9f)},
        {s("-seed")},
        {s("-seed"), f(kNaN)},
        {s("-ext"), f(1e9f)},
        {s("-bw"), s("-t60"), f(kNaN), f(kNaN)},
        long_list(2000),
    };
}

// The caps this library holds counts at (inlets and outlets 4096, channels
// 65536, the list and group bounds of the control objects), each at the cap
// and one above (16777218 being the float after 2^24), as a number at each
// of the first three positions.
const float kCaps[] = {8, 9, 127, 128, 256, 257, 4096, 4097, 65536, 65537, 16777216, 16777218};

std::vector<std::vector<t_atom>> cap_args()
{
    std::vector<std::vector<t_atom>> v;
    for (float c : kCaps)
        for (int pos = 0; pos < 3; pos++)
        {
            // the largest caps stand once each at the first position: any
            // count argument clamps them to the same object
            if (c > 65537 && pos > 0) continue;
            std::vector<t_atom> av;
            for (int k = 0; k < pos; k++) av.push_back(f(2));
            av.push_back(f(c));
            v.push_back(av);
        }
    v.push_back({f(4097), f(4097)});
    v.push_back({f(65537), f(65537), f(65537)});
    v.push_back({s("-z"), f(4097)});
    v.push_back({s("-mc"), f(65537)});
    v.push_back({s("-ch"), f(65537)});
    return v;
}

// Messages for every inlet.
struct Msg
{
    t_symbol *sel;
    std::vector<t_atom> av;
};

std::vector<Msg> inlet_messages()
{
    return {
        {&s_bang, {}},
        {&s_float, {f(0)}},
        {&s_float, {f(kNaN)}},
        {&s_float, {f(-1e30f)}},
        {&s_float, {f(1e9f)}},
        {&s_float, {f(-kInf)}},
        {&s_symbol, {s("foo")}},
        {&s_symbol, {s("")}},
        {&s_list, {f(1), f(2), f(3)}},
        {&s_list, {}},
        {&s_list, {s("a"), f(kNaN), s("b")}},
        {&s_list, long_list(2000)},
        {gensym("orvex_unknown"), {f(1), s("x")}},
    };
}

// Arguments for every registered method.
std::vector<std::vector<t_atom>> method_args()
{
    return {
        {},
        {f(kNaN)},
        {f(1e9f), f(1e9f), f(1e9f)},
        {f(-1e30f), f(-1), f(-2)},
        {f(kInf), f(0.5f)},
        {s("foo"), f(1)},
        long_list(2000),
    };
}

// A symbol, NaN or infinity at every argument position up to the sixth (the
// host's most typed arguments), after plausible numbers ({1 foo}, {1 2 foo},
// {1 nan foo}), and every count cap as the first, second and third argument.
std::vector<std::vector<t_atom>> positional_args()
{
    std::vector<std::vector<t_atom>> v;
    for (int pos = 0; pos < 6; pos++)
    {
        for (const t_atom &odd : {s("foo"), f(kNaN), f(-kInf), s("")})
        {
            std::vector<t_atom> av;
            for (int k = 0; k < pos; k++) av.push_back(f((float)(k + 1)));
            av.push_back(odd);
            v.push_back(av);
            // the odd atom followed by more atoms, so that a method reading
            // past it finds something
            av.push_back(f(1));
            av.push_back(s("bar"));
            v.push_back(av);
        }
    }
    v.push_back({f(1), f(kNaN), s("foo")});
    v.push_back({f(kNaN), s("foo"), f(kNaN)});
    for (float c : kCaps)
        for (int pos = 0; pos < 3; pos++)
        {
            std::vector<t_atom> av;
            for (int k = 0; k < pos; k++) av.push_back(f(1));
            av.push_back(f(c));
            v.push_back(av);
            if (pos == 0) v.push_back({f(-c)});
        }
    return v;
}

std::vector<float> make_hostile_signal(int n, int ch)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++)
    {
        switch ((i + ch) % 11)
        {
        case 0: v[i] = kNaN; break;
        case 1: v[i] = kInf; break;
        case 2: v[i] = -kInf; break;
        case 3: v[i] = 1e-42f; break;
        case 4: v[i] = -1e30f; break;
        case 5: v[i] = 1e9f; break;
        default: v[i] = std::sin(0.01f * i + ch) * (float)(i % 5); break;
        }
    }
    return v;
}

// The same content made once per length and channel phase (it repeats
// every 11 channels): the largest runs feed 65536 channels.
const std::vector<float> &hostile_signal(int n, int ch)
{
    static std::map<std::pair<int, int>, std::vector<float>> cache;
    auto key = std::make_pair(n, ch % 11);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make_hostile_signal(n, ch % 11)).first;
    return it->second;
}

// ---- guards past the end of every outlet's samples --------------------------------------

// The host rounds a signal's storage up (3 channels of 64 samples get 256
// samples), so a write just past an outlet's samples lands in memory the
// sanitizer cannot see as foreign. A guard on each outlet fills that slack
// with a pattern after every block and finds it changed when the object
// wrote there. The slack up to the largest input's size is left out: the host
// may hand an input's storage to an outlet, and the source still fills it.
struct t_guard
{
    t_object x_obj;
    t_float x_f;
    t_float x_outlet;
    int x_armed;
};

t_class *guard_class;
std::vector<std::string> g_guard_hits;
size_t g_guard_floor = 0;      // samples of the largest source in the run
const uint32_t kGuardBits = 0x7fa5a5a5u;   // a quiet-NaN pattern no maths makes

t_int *guard_perform(t_int *w)
{
    t_guard *x = (t_guard *)w[1];
    t_sample *v = (t_sample *)w[2];
    const size_t from = (size_t)w[3], to = (size_t)w[4];
    for (size_t i = from; x->x_armed && i < to; i++)
    {
        uint32_t b;
        memcpy(&b, v + i, sizeof(b));
        if (b != kGuardBits)
        {
            g_guard_hits.push_back("outlet " + std::to_string((int)x->x_outlet) + ": sample " +
                std::to_string(i) + " written, " + std::to_string(i - from) +
                " past the outlet's samples");
            break;
        }
    }
    for (size_t i = from; i < to; i++) memcpy(v + i, &kGuardBits, sizeof(kGuardBits));
    x->x_armed = 1;
    return w + 5;
}

void guard_dsp(t_guard *x, t_signal **sp)
{
    t_signal *s = sp[0];
    size_t used = (size_t)s->s_n * (size_t)s->s_nchans;
    size_t from = std::max(used, g_guard_floor), to = (size_t)s->s_nalloc;
    x->x_armed = 0;
    if (from < to) dsp_add(guard_perform, 4, x, s->s_vec, (t_int)from, (t_int)to);
}

void *guard_new(t_floatarg outlet)
{
    t_guard *x = (t_guard *)pd_new(guard_class);
    x->x_outlet = outlet;
    return x;
}

void register_guard()
{
    if (guard_class) return;
    guard_class = class_new(gensym("rb.guard~"), (t_newmethod)guard_new, 0, sizeof(t_guard),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(guard_class, t_guard, x_f);
    class_addmethod(guard_class, (t_method)guard_dsp, gensym("dsp"), A_CANT, A_NULL);
}

// ---- a governor for objects that run as long as asked ----------------------------------

// loop runs a count of 1e30 (or a range from -1e30 to 1e30) to its end
// before the message that started it returns: that is what it was asked
// for. The sweep stops such a run from downstream after kGovernedRun
// outputs, as a patch would stop a runaway loop, with the object's own
// message for it.
const std::map<std::string, const char *> kRunsAsAsked = {{"loop", "pause"}};
constexpr long kGovernedRun = 10000;

struct t_governor
{
    t_object x_obj;
    t_object *x_target;
    t_symbol *x_stop;
    long x_seen;
};

t_class *governor_class;

void governor_anything(t_governor *x, t_symbol *, int, t_atom *)
{
    if (++x->x_seen < kGovernedRun || !x->x_target) return;
    x->x_seen = 0;
    pd_typedmess(&x->x_target->ob_pd, x->x_stop, 0, nullptr);
}

void *governor_new()
{
    return pd_new(governor_class);
}

// A governor on the first outlet of box `box` of the open patch, when its
// class runs as long as asked.
void govern(Patch &p, int box, const std::string &name)
{
    auto it = kRunsAsAsked.find(name);
    t_object *o = p.object(box);
    if (it == kRunsAsAsked.end() || !o || obj_noutlets(o) < 1) return;
    if (!governor_class)
    {
        governor_class = class_new(gensym("rb.governor"), (t_newmethod)governor_new, 0,
            sizeof(t_governor), CLASS_DEFAULT, A_NULL);
        class_addanything(governor_class, (t_method)governor_anything);
    }
    int g = p.add_live("rb.governor", {});
    t_governor *x = (t_governor *)p.object(g);
    if (!x) return;
    x->x_target = o;
    x->x_stop = gensym(it->second);
    p.connect_live(box, 0, g, 0);
}

struct Shape
{
    int ninlets = 0, noutlets = 0;
    std::vector<bool> signal_in;
};

Shape shape_of(t_object *o)
{
    Shape sh;
    sh.ninlets = obj_ninlets(o);
    sh.noutlets = obj_noutlets(o);
    for (int i = 0; i < sh.ninlets; i++) sh.signal_in.push_back(obj_issignalinlet(o, i));
    return sh;
}

// Objects can have thousands of inlets (spread~ 4096 4096): the first few
// and the last one stand for the rest.
bool sampled_inlet(int k, int n)
{
    return k < 8 || k == n - 1;
}

// Sends every message of `msgs` to inlet `inlet` of box `box` through a
// receive box wired to it.
void pelt_inlets(Patch &p, int box, const Shape &sh, bool brief = false)
{
    // a few messages stand for the rest on objects with thousands of ports,
    // where each message that changes a map rebuilds a large DSP graph
    static const std::vector<Msg> few = {{&s_bang, {}}, {&s_float, {f(kNaN)}},
        {&s_float, {f(1e9f)}}, {&s_symbol, {s("foo")}}, {&s_list, {s("a"), f(kNaN), s("b")}}};
    static const std::vector<Msg> all = inlet_messages();
    const std::vector<Msg> &msgs = brief ? few : all;
    for (int k = 0; k < sh.ninlets; k++)
    {
        if (!sampled_inlet(k, sh.ninlets)) continue;
        std::string name = "orvex_rb_" + std::to_string(k) + "_" + std::to_string(box);
        int r = p.add_live("r", {s(name.c_str())});
        p.connect_live(r, 0, box, k);
        for (const Msg &m : msgs)
        {
            if (!p.object(box)) return;
            p.send(name, m.sel, m.av);
        }
    }
}

void pelt_methods(Patch &p, int box,
    const std::vector<std::vector<t_atom>> &arglists = method_args())
{
    t_object *o = p.object(box);
    if (!o) return;
    t_class *c = pd_class(&o->ob_pd);
    std::vector<t_symbol *> sels;
    for (int i = 0; i < c->c_nmethod; i++)
    {
#ifdef PDINSTANCE
        t_methodentry *m = c->c_methods[pd_this->pd_instanceno] + i;
#else
        t_methodentry *m = c->c_methods + i;
#endif
        if (m->me_arg[0] == A_CANT) continue;   // dsp and other host-only methods
        sels.push_back(m->me_name);
    }
    for (t_symbol *sel : sels)
        for (const std::vector<t_atom> &av : arglists)
        {
            t_object *cur = p.object(box);
            if (!cur) return;
            pd_typedmess(&cur->ob_pd, sel, (int)av.size(), (t_atom *)av.data());
            orvex_test::Host::get().tick(1);
        }
}

// Feeds every signal inlet an n-channel hostile signal and runs a few blocks.
// With `between` set, every method and every inlet message is sent between
// the blocks of the running chain, with a block after each.
void run_dsp(const std::string &name, const std::vector<t_atom> &args, int nchans, int blocksize,
    bool between = false, int nblocks = 4)
{
    register_guard();
    g_guard_hits.clear();
    g_guard_floor = (size_t)blocksize * (size_t)nchans;
    {
        Patch p(blocksize);
        p.open();
        int box = p.add_live(name, args);
        t_object *o = p.object(box);
        if (!o) return;
        govern(p, box, name);
        Shape sh = shape_of(o);
        for (int k = 0; k < sh.noutlets; k++)
        {
            if (!obj_issignaloutlet(o, k) || !sampled_inlet(k, sh.noutlets)) continue;
            int g = p.add_live("rb.guard~", {f((float)k)});
            p.connect_live(box, k, g, 0);
        }
        for (int k = 0; k < sh.ninlets; k++)
        {
            if (!sh.signal_in[k] || !sampled_inlet(k, sh.ninlets)) continue;
            std::vector<std::vector<float>> chans;
            for (int c = 0; c < nchans; c++)
                chans.push_back(hostile_signal(blocksize * nblocks, c + k));
            int src = p.source_live(chans);
            p.connect_live(src, 0, box, k);
        }
        p.run(blocksize * nblocks);
        if (between)
        {
            pelt_methods(p, box, positional_args());
            pelt_methods(p, box);
            pelt_inlets(p, box, sh);
            p.run(blocksize * 2);
        }
    }
    for (const std::string &h : g_guard_hits)
        ADD_FAILURE() << name << " at " << nchans << " channels, block size " << blocksize
                      << ", wrote past an outlet's samples: " << h;
}

// Whether the object's class has an anything method of its own: it then
// takes the unknown selector itself instead of the host refusing it.
bool takes_anything(t_object *o)
{
    static t_class *plain = class_new(gensym("orvex_rb_plain"), 0, 0, sizeof(t_pd), CLASS_PD, A_NULL);
    return pd_class(&o->ob_pd)->c_anymethod != plain->c_anymethod;
}

} // namespace

class Robustness : public ::testing::TestWithParam<orvex_test::ObjectInfo>
{
};

TEST_P(Robustness, SurvivesHostileUse)
{
    const std::string name = GetParam().name;
    {
        Patch p;
        int box = p.obj(name);
        p.open();
        t_object *o = p.object(box);
        ASSERT_NE(o, nullptr) << name << " does not create without arguments";
        govern(p, box, name);
        Shape sh = shape_of(o);
        p.run(128);
        orvex_test::Host::get().clear_console();
        pelt_inlets(p, box, sh);
        // the unknown selector reached the object (and was refused by the host,
        // unless the object takes any selector); an object without inlets
        // (keycode, click, properties, canvas.bounds) receives nothing there
        bool refused = takes_anything(o) || sh.ninlets == 0;
        for (const std::string &l : orvex_test::Host::get().console())
            refused |= l.find("orvex_unknown") != std::string::npos;
        EXPECT_TRUE(refused) << name;
        pelt_methods(p, box);
        p.run(128);
    }
    for (const std::vector<t_atom> &args : hostile_args())
    {
        Patch p;
        p.open();
        int box = p.add_live(name, args);
        govern(p, box, name);
        p.run(128);
        if (t_object *o = p.object(box)) pelt_inlets(p, box, shape_of(o));
        p.run(64);
    }
    for (int nchans : {1, 3, 8}) run_dsp(name, {}, nchans, 64);
    run_dsp(name, {}, 2, 1);
    run_dsp(name, {}, 1, 16384);
    run_dsp(name, {f(3), f(2), f(1)}, 3, 64);
}

// Every method with a symbol, NaN or a count cap at each argument position,
// on an object that has run and keeps running between the messages.
TEST_P(Robustness, MethodsTakeOddAtomsAtEveryPosition)
{
    const std::string name = GetParam().name;
    orvex_test::Host::get().clear_console();
    Patch p;
    int box = p.obj(name);
    p.open();
    ASSERT_NE(p.object(box), nullptr) << name;
    govern(p, box, name);
    p.run(128);
    pelt_methods(p, box, positional_args());
    p.run(128);
    orvex_test::Host::get().clear_console();
}

// Creation arguments at every count cap and one above, at the first three
// positions; the object (if made) runs, takes every inlet message and is
// deleted.
TEST_P(Robustness, CountsAtTheirCapsAndAbove)
{
    const std::string name = GetParam().name;
    orvex_test::Host::get().clear_console();
    std::vector<std::pair<int, int>> large;   // shapes of the port-heavy objects pelted
    for (const std::vector<t_atom> &args : cap_args())
    {
        Patch p;
        p.open();
        int box = p.add_live(name, args);
        govern(p, box, name);
        p.run(128);
        if (t_object *o = p.object(box))
        {
            // an object with thousands of ports costs a large DSP rebuild for
            // each box wired to it: one of each shape takes a few messages
            Shape sh = shape_of(o);
            std::pair<int, int> ports(sh.ninlets, sh.noutlets);
            bool heavy = sh.ninlets + sh.noutlets > 256;
            if (!heavy)
                pelt_inlets(p, box, sh);
            else if (std::find(large.begin(), large.end(), ports) == large.end())
            {
                large.push_back(ports);
                pelt_inlets(p, box, sh, true);
            }
        }
        p.run(64);
    }
    orvex_test::Host::get().clear_console();
}

// Block size 1 with the most channels a signal may carry (65536), and block
// size 4096 with 256 channels (4096 x 65536 would take a gigabyte a vector);
// methods and messages arrive between the blocks of a running chain on 3
// channels at block size 64 and on 2 channels at block size 1.
TEST_P(Robustness, DspAtExtremeBlocksAndChannelsWithMessagesBetween)
{
    const std::string name = GetParam().name;
    orvex_test::Host::get().clear_console();
    run_dsp(name, {}, 65536, 1, false, 2);
    run_dsp(name, {}, 256, 4096, false, 2);
    run_dsp(name, {}, 3, 64, true);
    run_dsp(name, {}, 2, 1, true);
    orvex_test::Host::get().clear_console();
}

static std::string param_name(const ::testing::TestParamInfo<orvex_test::ObjectInfo> &info)
{
    std::string n;
    for (char c : info.param.name) n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, Robustness, ::testing::ValuesIn(orvex_test::built_objects()),
    param_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Robustness);
