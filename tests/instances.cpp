// Every class in eight host instances on eight threads at once (a libpd built
// with PDINSTANCE and PDTHREADS, the modules built for it): each instance
// opens a patch of its own per class, runs it and sends it messages while the
// others do the same. Each instance's outputs equal those of the class run
// alone in one instance beforehand (seeded random objects included; unseeded
// ones draw other numbers in each instance, so of those only which numbers
// are finite is compared); a message sent to a name in one instance reaches
// only that instance's receivers, the host's [r] and this library's
// `receiver` alike; and one instance closes its patch halfway while the
// others run on undisturbed.
#include "orvex_host.h"
#include "orvex_outputs.h"

#include <g_canvas.h>
#include <z_libpd.h>

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <stdio.h>
#include <string.h>
#include <thread>
#include <unistd.h>

using orvex_test::ObjectInfo;

namespace {

const int kThreads = 8;
const int kTicks = 8;     // 512 samples at the default block size

// What one instance's patch recorded: signal outlets and messages as text.
// Each instance writes only its own slot, from its own thread.
struct Record
{
    std::string text;
};
Record g_records[kThreads + 1];

// ---- the patch's stimulus and recorders (instance slot as first argument) ----

t_class *src_class, *probe_class, *sink_class;

struct t_mi_src
{
    t_object x_obj;
    t_float x_inlet;
    long x_pos;
};

// The stimulus of the float-size comparison.
t_int *mi_src_perform(t_int *w)
{
    t_mi_src *x = (t_mi_src *)w[1];
    t_sample *out = (t_sample *)w[2];
    int n = (int)w[3];
    for (int i = 0; i < n; i++, x->x_pos++)
        out[i] = (t_sample)orvex_test::stimulus_value((int)x->x_inlet, x->x_pos);
    return w + 4;
}

void mi_src_dsp(t_mi_src *x, t_signal **sp)
{
    dsp_add(mi_src_perform, 3, x, sp[0]->s_vec, (t_int)sp[0]->s_n);
}

void *mi_src_new(t_floatarg inlet)
{
    t_mi_src *x = (t_mi_src *)pd_new(src_class);
    x->x_inlet = inlet;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

struct t_mi_probe
{
    t_object x_obj;
    t_float x_f;
    int x_slot, x_outlet;
};

t_int *mi_probe_perform(t_int *w)
{
    t_mi_probe *x = (t_mi_probe *)w[1];
    t_sample *in = (t_sample *)w[2];
    int n = (int)w[3] * (int)w[4];
    std::string &t = g_records[x->x_slot].text;
    char buf[32];
    t += "s" + std::to_string(x->x_outlet);
    for (int i = 0; i < n; i++)
    {
        snprintf(buf, sizeof buf, " %.9g", (double)in[i]);
        t += buf;
    }
    t += "\n";
    return w + 5;
}

void mi_probe_dsp(t_mi_probe *x, t_signal **sp)
{
    dsp_add(mi_probe_perform, 4, x, sp[0]->s_vec, (t_int)sp[0]->s_n, (t_int)sp[0]->s_nchans);
}

void *mi_probe_new(t_floatarg slot, t_floatarg outlet)
{
    t_mi_probe *x = (t_mi_probe *)pd_new(probe_class);
    x->x_slot = (int)slot;
    x->x_outlet = (int)outlet;
    return x;
}

struct t_mi_sink
{
    t_object x_obj;
    int x_slot, x_outlet;
};

void mi_sink_anything(t_mi_sink *x, t_symbol *s, int argc, t_atom *argv)
{
    std::string &t = g_records[x->x_slot].text;
    char buf[MAXPDSTRING];
    t += "m" + std::to_string(x->x_outlet) + " " + s->s_name;
    for (int i = 0; i < argc; i++)
    {
        if (argv[i].a_type == A_FLOAT)
            snprintf(buf, sizeof buf, "%.9g", (double)argv[i].a_w.w_float);
        else
            atom_string(argv + i, buf, sizeof buf);
        t += std::string(" ") + buf;
    }
    t += "\n";
}

void *mi_sink_new(t_floatarg slot, t_floatarg outlet)
{
    t_mi_sink *x = (t_mi_sink *)pd_new(sink_class);
    x->x_slot = (int)slot;
    x->x_outlet = (int)outlet;
    return x;
}

void register_classes()
{
    src_class = class_new(gensym("mi.src~"), (t_newmethod)mi_src_new, 0, sizeof(t_mi_src),
        CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    class_addmethod(src_class, (t_method)mi_src_dsp, gensym("dsp"), A_CANT, A_NULL);
    probe_class = class_new(gensym("mi.probe~"), (t_newmethod)mi_probe_new, 0,
        sizeof(t_mi_probe), CLASS_MULTICHANNEL, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(probe_class, t_mi_probe, x_f);
    class_addmethod(probe_class, (t_method)mi_probe_dsp, gensym("dsp"), A_CANT, A_NULL);
    sink_class = class_new(gensym("mi.sink"), (t_newmethod)mi_sink_new, 0, sizeof(t_mi_sink),
        CLASS_DEFAULT, A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addanything(sink_class, (t_method)mi_sink_anything);
}

// ---- one class in one instance ----------------------------------------------------------

struct Case
{
    std::string name, args;
    std::string label() const { return args.empty() ? name : name + " " + args; }
};

// The shape of a class: which of its first inlets and outlets carry signals.
struct Shape
{
    std::vector<bool> sig_in, sig_out;
    bool created = false;
};

void dsp_on()
{
    libpd_start_message(1);
    libpd_add_float(1);
    libpd_finish_message("pd", "dsp");
}

void tick(int n)
{
    float in[64] = {0}, out[64] = {0};
    libpd_process_float(n, in, out);
}

void *open_text(const std::string &dir, const std::string &file, const std::string &text)
{
    FILE *f = fopen((dir + "/" + file).c_str(), "w");
    if (!f) return nullptr;
    fputs(text.c_str(), f);
    fclose(f);
    void *p = libpd_openfile(file.c_str(), dir.c_str());
    unlink((dir + "/" + file).c_str());
    return p;
}

// The patch of one case in the instance of `slot`: the object, a stimulus on
// every signal inlet, a receive box "mi_in_<k>" on every control inlet, a
// recorder on every outlet (the first 16 of each), and the two cross-talk
// paths: [r mi_cross] and [receiver mi_bus] to recorders 98 and 99, fed by
// [r mi_send] -> [sender mi_bus].
std::string patch_text(const Case &c, const Shape &sh, int slot)
{
    std::ostringstream p;
    int n = 0;
    auto obj = [&](const std::string &box) {
        p << "#X obj 10 " << 10 + 20 * n << " " << box << ";\n";
        return n++;
    };
    auto connect = [&](int a, int o, int b, int i) {
        p << "#X connect " << a << " " << o << " " << b << " " << i << ";\n";
    };
    std::string s = std::to_string(slot);
    p << "#N canvas 0 0 600 400 12;\n";
    int box = obj(c.label());
    for (size_t k = 0; k < sh.sig_in.size(); k++)
        connect(sh.sig_in[k] ? obj("mi.src~ " + std::to_string(k))
                             : obj("r mi_in_" + std::to_string(k)),
            0, box, (int)k);
    for (size_t k = 0; k < sh.sig_out.size(); k++)
        connect(box, (int)k,
            obj((sh.sig_out[k] ? "mi.probe~ " : "mi.sink ") + s + " " + std::to_string(k)), 0);
    connect(obj("r mi_cross"), 0, obj("mi.sink " + s + " 98"), 0);
    connect(obj("receiver mi_bus"), 0, obj("mi.sink " + s + " 99"), 0);
    connect(obj("r mi_send"), 0, obj("sender mi_bus"), 0);
    return p.str();
}

// Runs one case in the current instance and returns what it recorded.
// `close_early` closes the patch after half the run.
std::string run_case(const Case &c, const Shape &sh, int slot, const std::string &dir,
    bool close_early)
{
    g_records[slot].text.clear();
    std::string file = "mi_" + std::to_string(getpid()) + "_" + std::to_string(slot) + ".pd";
    void *patch = open_text(dir, file, patch_text(c, sh, slot));
    if (!patch) return "patch did not open\n";
    tick(kTicks / 2);
    if (close_early)
    {
        libpd_closefile(patch);
        return g_records[slot].text;
    }
    // right to left, as a patch sets parameters before the main inlet fires
    for (int k = (int)sh.sig_in.size() - 1; k >= 0; k--)
    {
        if (sh.sig_in[k]) continue;
        std::string r = "mi_in_" + std::to_string(k);
        libpd_bang(r.c_str());
        libpd_float(r.c_str(), 0.3f);
        libpd_start_message(3);
        libpd_add_float(2);
        libpd_add_float(0.7f);
        libpd_add_float(5);
        libpd_finish_list(r.c_str());
    }
    tick(kTicks / 2);
    // the instance's own number on both paths: no other instance's may arrive
    libpd_float("mi_cross", (float)slot);
    libpd_float("mi_send", (float)slot);
    libpd_closefile(patch);
    return g_records[slot].text;
}

// ---- comparison ----------------------------------------------------------------------

using orvex_test::canvas_address;
using orvex_test::text_lines;
using orvex_test::text_number;
using orvex_test::text_words;

// Equal, or (for an object that draws unseeded numbers) equal but for which
// numbers are, the same numbers being finite. Returns the first difference.
std::string compare(const std::string &want, const std::string &got, bool finite_only)
{
    std::vector<std::string> wl = text_lines(want), gl = text_lines(got);
    if (wl.size() != gl.size())
        return std::to_string(gl.size()) + " output lines, alone " + std::to_string(wl.size());
    for (size_t l = 0; l < wl.size(); l++)
    {
        std::vector<std::string> w = text_words(wl[l]), g = text_words(gl[l]);
        if (w.size() != g.size()) return "line " + std::to_string(l) + ": " + gl[l].substr(0, 80);
        for (size_t i = 0; i < w.size(); i++)
        {
            double a, b;
            if (w[i] == g[i] || (canvas_address(w[i]) && canvas_address(g[i]))) continue;
            if (finite_only && text_number(w[i], &a) && text_number(g[i], &b) &&
                std::isfinite(a) == std::isfinite(b))
                continue;
            return "line " + std::to_string(l) + " (" + w[0] + ") item " + std::to_string(i) +
                ": alone " + w[i] + ", here " + g[i];
        }
    }
    return "";
}

// The recorded lines of the cross-talk recorders, and the rest.
std::string without_cross(const std::string &text, std::string *cross)
{
    std::string rest;
    for (const std::string &l : text_lines(text))
        (l.compare(0, 4, "m98 ") == 0 || l.compare(0, 4, "m99 ") == 0 ? *cross : rest) += l + "\n";
    return rest;
}

// The threads meet before each case, so that every class runs in all the
// instances at once.
class Barrier
{
public:
    explicit Barrier(int n) : n_(n) {}
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_);
        int round = round_;
        if (++waiting_ == n_)
        {
            waiting_ = 0;
            round_++;
            cv_.notify_all();
        }
        else
            cv_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int n_, waiting_ = 0, round_ = 0;
};

} // namespace

TEST(Instances, EveryClassInEightInstancesOnEightThreads)
{
    // the harness has started the host (libpd_init) in the main instance
    orvex_test::Host::get();
    register_classes();
    std::vector<Case> cases;
    std::vector<std::string> family;
    for (const ObjectInfo &o : orvex_test::built_objects())
    {
        cases.push_back({o.name, ""});
        family.push_back(o.family);
        // a seeded generator draws the same numbers in every instance
        if (o.family == "random")
        {
            cases.push_back({o.name, "-seed 7"});
            family.push_back(o.family);
        }
    }
    ASSERT_FALSE(cases.empty()) << "no objects listed in " ORVEX_OBJECT_LIST;
    char tmpl[] = "/tmp/orvex_instances_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;

    // one reference instance and the eight of the threads
    t_pdinstance *inst[kThreads + 1];
    for (t_pdinstance *&p : inst)
    {
        p = libpd_new_instance();
        ASSERT_NE(p, nullptr) << "this libpd was built without PDINSTANCE";
        libpd_set_instance(p);
        // the objects' errors at the odd messages are expected: not printed
        libpd_set_printhook([](const char *) {});
        libpd_init_audio(0, 0, 48000);
        libpd_add_to_search_path(orvex_test::Host::module_dir().c_str());
        dsp_on();
    }

    // alone: each case in the reference instance, twice (what differs between
    // the runs draws unseeded numbers or follows the clock); the shapes come
    // from there too, and every module is loaded before the threads start
    const int ref = kThreads;
    libpd_set_instance(inst[ref]);
    std::vector<Shape> shapes(cases.size());
    std::vector<std::string> alone(cases.size());
    std::vector<bool> varies(cases.size());
    for (size_t i = 0; i < cases.size(); i++)
    {
        std::string file = "mi_shape.pd";
        void *p = open_text(dir, file, "#N canvas 0 0 600 400 12;\n#X obj 10 10 " + cases[i].label() + ";\n");
        ASSERT_NE(p, nullptr);
        t_glist *g = (t_glist *)p;
        t_object *o = g->gl_list ? pd_checkobject(&g->gl_list->g_pd) : nullptr;
        if (o && strcmp(class_getname(pd_class(&o->ob_pd)), "text") != 0)
        {
            shapes[i].created = true;
            for (int k = 0; k < std::min(obj_ninlets(o), 16); k++)
                shapes[i].sig_in.push_back(obj_issignalinlet(o, k));
            for (int k = 0; k < std::min(obj_noutlets(o), 16); k++)
                shapes[i].sig_out.push_back(obj_issignaloutlet(o, k));
        }
        libpd_closefile(p);
        if (!shapes[i].created) continue;
        alone[i] = run_case(cases[i], shapes[i], ref, dir, false);
        // unseeded generators may draw alike twice by chance (one draw of few
        // values), and the clock may stand still over two runs
        varies[i] = (family[i] == "random" && cases[i].args.empty()) || cases[i].name == "datetime" ||
            run_case(cases[i], shapes[i], ref, dir, false) != alone[i];
    }

    // the threads: every case in turn, instance 0 closing each patch halfway
    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(cases.size()));
    Barrier barrier(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            libpd_set_instance(inst[t]);
            for (size_t i = 0; i < cases.size(); i++)
            {
                if (!shapes[i].created) continue;
                barrier.wait();
                got[t][i] = run_case(cases[i], shapes[i], t, dir, t == 0);
            }
        });
    for (std::thread &th : threads) th.join();

    int created = 0;
    for (size_t i = 0; i < cases.size(); i++)
    {
        if (!shapes[i].created) continue;
        created++;
        std::string want_cross;
        std::string want = without_cross(alone[i], &want_cross);
        for (int t = 0; t < kThreads; t++)
        {
            std::string cross;
            std::string mine = without_cross(got[t][i], &cross);
            if (t == 0)
            {
                // closed halfway: what it recorded until then
                std::string half;
                std::vector<std::string> wl = text_lines(want);
                for (size_t l = 0; l < text_lines(mine).size() && l < wl.size(); l++) half += wl[l] + "\n";
                std::string d = compare(half, mine, varies[i]);
                EXPECT_EQ(d, "") << cases[i].label() << " in the instance closed halfway";
                continue;
            }
            std::string d = compare(want, mine, varies[i]);
            EXPECT_EQ(d, "") << cases[i].label() << " in instance " << t << " on its thread";
            std::string s = std::to_string(t);
            EXPECT_EQ(cross, "m98 float " + s + "\nm99 float " + s + "\n")
                << cases[i].label() << ": instance " << t << " received another's messages";
        }
    }
    // every class creates without arguments; of the seeded variants, those
    // of the classes that take a seed flag
    int classes = (int)orvex_test::built_objects().size();
    printf("instances: %d cases of %d classes ran in %d instances on as many threads\n", created,
        classes, kThreads);
    EXPECT_GE(created, classes);

    for (int t = 0; t <= kThreads; t++) libpd_free_instance(inst[t]);
    libpd_set_instance(libpd_main_instance());
    rmdir(dir.c_str());
}
