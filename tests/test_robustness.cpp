// Every built object against hostile use: odd creation arguments, every
// message kind on every inlet, every registered method with odd arguments,
// odd signal content on 1, 3 and 8 channels, small and large blocks, and
// deletion. Passing means: no crash, no hang, no sanitizer report.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

std::vector<float> hostile_signal(int n, int ch)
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
void pelt_inlets(Patch &p, int box, const Shape &sh)
{
    for (int k = 0; k < sh.ninlets; k++)
    {
        if (!sampled_inlet(k, sh.ninlets)) continue;
        std::string name = "orvex_rb_" + std::to_string(k) + "_" + std::to_string(box);
        int r = p.add_live("r", {s(name.c_str())});
        p.connect_live(r, 0, box, k);
        for (const Msg &m : inlet_messages())
        {
            if (!p.object(box)) return;
            p.send(name, m.sel, m.av);
        }
    }
}

void pelt_methods(Patch &p, int box)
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
        for (const std::vector<t_atom> &av : method_args())
        {
            t_object *cur = p.object(box);
            if (!cur) return;
            pd_typedmess(&cur->ob_pd, sel, (int)av.size(), (t_atom *)av.data());
            orvex_test::Host::get().tick(1);
        }
}

// Feeds every signal inlet an n-channel hostile signal and runs a few blocks.
void run_dsp(const std::string &name, const std::vector<t_atom> &args, int nchans, int blocksize)
{
    Patch p(blocksize);
    p.open();
    int box = p.add_live(name, args);
    t_object *o = p.object(box);
    if (!o) return;
    Shape sh = shape_of(o);
    for (int k = 0; k < sh.ninlets; k++)
    {
        if (!sh.signal_in[k] || !sampled_inlet(k, sh.ninlets)) continue;
        std::vector<std::vector<float>> chans;
        for (int c = 0; c < nchans; c++) chans.push_back(hostile_signal(blocksize * 4, c + k));
        int src = p.source_live(chans);
        p.connect_live(src, 0, box, k);
    }
    p.run(blocksize * 4);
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
        p.run(128);
        if (t_object *o = p.object(box)) pelt_inlets(p, box, shape_of(o));
        p.run(64);
    }
    for (int nchans : {1, 3, 8}) run_dsp(name, {}, nchans, 64);
    run_dsp(name, {}, 2, 1);
    run_dsp(name, {}, 1, 16384);
    run_dsp(name, {f(3), f(2), f(1)}, 3, 64);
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
