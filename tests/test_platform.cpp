// Every built class on this platform: each is created, fed the same signals
// and messages, and its outlets recorded. The build for this machine (Linux
// x86-64) writes what it recorded to <build>/platform_output.txt; a cross
// build (Linux arm64 under qemu, Windows under wine) writes its own and
// compares it with that of the x86-64 build named by ORVEX_REFERENCE_OUTPUT:
// the same messages, symbols and sample counts, numbers equal to float
// rounding. Generators with a "seed" method are seeded first (unseeded ones
// differ from process to process by design); the host's window names
// (".x" and an address) stand for any address. Only the shape and the
// finiteness of the output count for the chaotic maps, where a difference in
// the last bit of one step (a fused multiply-add on one processor, another
// libm) grows until the sequences part, as it must in a chaotic map, and for
// datetime, which reads the clock.
#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <ctype.h>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdio.h>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::ObjectInfo;
using orvex_test::Patch;

namespace {

const int kSamples = 512;

// The maps whose output depends on every bit of every earlier step, and the
// clock.
const std::set<std::string> kShapeOnly = {"crackle~", "fbsine2~", "gray~", "henon~", "ikeda~",
    "latoocarfian~", "logistic~", "lorenz~", "quad~", "standard~", "datetime"};

// Input of signal inlet k: a sine and a slow ramp, each inlet its own.
std::vector<float> input_signal(int k)
{
    std::vector<float> v(kSamples);
    const double two_pi = 6.283185307179586;
    for (int i = 0; i < kSamples; i++)
        v[i] = (float)(0.6 * std::sin(two_pi * (110.0 + 37.0 * k) * i / 48000.0) +
            0.3 * i / kSamples - 0.1 * k);
    return v;
}

std::string symbol_token(const char *s)
{
    // a window name: the address differs from run to run and between platforms
    if (s[0] == '.' && s[1] == 'x' && s[2])
    {
        const char *c = s + 2;
        while (isxdigit((unsigned char)*c)) c++;
        if (c > s + 2) return std::string("s:.x<address>") + c;
    }
    std::string t = "s:";
    for (const char *c = s; *c; c++)
    {
        // one token per atom in the file: blanks and the escape itself escaped
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '%')
        {
            char buf[8];
            snprintf(buf, sizeof(buf), "%%%02x", (unsigned char)*c);
            t += buf;
        }
        else
            t += *c;
    }
    return t;
}

std::string float_token(double f)
{
    char buf[40];
    snprintf(buf, sizeof(buf), "f:%.9g", f);
    return buf;
}

// One recorded outlet: "name<TAB>s|m<TAB>outlet" and its tokens.
typedef std::map<std::string, std::vector<std::string>> Recording;

// Creates the object, feeds it and records its outlets into rec; false when
// it could not be created.
bool record(const ObjectInfo &info, Recording &rec)
{
    // the inlets and outlets first, from an instance of its own
    std::vector<bool> sig_in, sig_out;
    {
        Patch q;
        int k = q.obj(info.name);
        q.open();
        t_object *o = q.object(k);
        if (!o) return false;
        rec[info.name + "\tc\t0"] = {"i:" + std::to_string(obj_ninlets(o)),
            "o:" + std::to_string(obj_noutlets(o))};
        for (int i = 0; i < obj_ninlets(o); i++) sig_in.push_back(obj_issignalinlet(o, i) != 0);
        for (int i = 0; i < obj_noutlets(o); i++) sig_out.push_back(obj_issignaloutlet(o, i) != 0);
    }
    Patch p;
    int o = p.obj(info.name);
    std::vector<int> probes(sig_out.size(), -1);
    for (size_t i = 0; i < sig_in.size(); i++)
        if (sig_in[i])
        {
            int s = p.source({input_signal((int)i)});
            p.connect(s, 0, o, (int)i);
        }
    for (size_t i = 0; i < sig_out.size(); i++)
    {
        if (sig_out[i])
            probes[i] = p.probe(o, (int)i);
        else
            p.sink(o, (int)i, "o" + std::to_string(i));
    }
    std::string in0 = sig_in.empty() ? "" : p.inlet(o, 0);
    Host::get().messages().clear();
    p.open();
    if (!p.object(o)) return false;
    if (zgetfn(&p.object(o)->ob_pd, gensym("seed")))
    {
        t_atom seed;
        SETFLOAT(&seed, 7);
        pd_typedmess(&p.object(o)->ob_pd, gensym("seed"), 1, &seed);
    }
    // messages into the left inlet between the blocks
    const char *msgs[] = {"bang", "3", "list 1 2 3", "0.25", "bang"};
    int step = kSamples / (int)(sizeof(msgs) / sizeof(msgs[0]) + 1);
    for (const char *m : msgs)
    {
        p.run(step);
        if (!in0.empty()) p.send(in0, m);
    }
    p.run(kSamples - step * (int)(sizeof(msgs) / sizeof(msgs[0])));
    for (size_t i = 0; i < sig_out.size(); i++)
    {
        std::string key = info.name + "\t" + (sig_out[i] ? "s" : "m") + "\t" + std::to_string(i);
        std::vector<std::string> &tok = rec[key];
        if (sig_out[i])
        {
            int nch = p.channels(probes[i]);
            tok.push_back("n:" + std::to_string(nch));
            for (int c = 0; c < nch && c < 4; c++)
                for (float v : p.samples(probes[i], c)) tok.push_back(float_token(v));
        }
        else
        {
            for (const orvex_test::Message &m : Host::get().messages())
            {
                if (m.tag != "o" + std::to_string(i)) continue;
                tok.push_back(symbol_token(m.selector.c_str()));
                for (const t_atom &a : m.atoms)
                {
                    if (a.a_type == A_FLOAT)
                        tok.push_back(float_token(a.a_w.w_float));
                    else if (a.a_type == A_SYMBOL)
                        tok.push_back(symbol_token(a.a_w.w_symbol->s_name));
                    else
                        tok.push_back("t:" + std::to_string((int)a.a_type));
                }
                tok.push_back("|");
            }
        }
    }
    return true;
}

void write_recording(const Recording &rec, const std::string &path)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << "cannot write " << path;
    for (const auto &kv : rec)
    {
        fputs(kv.first.c_str(), f);
        for (const std::string &t : kv.second) fprintf(f, "\t%s", t.c_str());
        fputc('\n', f);
    }
    fclose(f);
}

bool read_recording(const std::string &path, Recording &rec)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f) return false;
    std::string line;
    int c;
    auto flush = [&]() {
        if (line.empty()) return;
        std::vector<std::string> fields;
        std::istringstream is(line);
        std::string field;
        while (std::getline(is, field, '\t')) fields.push_back(field);
        if (fields.size() >= 3)
            rec[fields[0] + "\t" + fields[1] + "\t" + fields[2]] =
                std::vector<std::string>(fields.begin() + 3, fields.end());
        line.clear();
    };
    while ((c = fgetc(f)) != EOF)
    {
        if (c == '\n')
            flush();
        else
            line += (char)c;
    }
    flush();
    fclose(f);
    return true;
}

// Equal to float rounding: a few units in the last place of a float, and
// near zero a few units of the smallest step the computations around it
// make.
bool close_enough(double a, double b)
{
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    if (std::isinf(a) || std::isinf(b)) return false;
    return std::fabs(a - b) <= 1e-5 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

std::string object_of(const std::string &key)
{
    return key.substr(0, key.find('\t'));
}

} // namespace

TEST(Platform, EveryClassCreatesAndMatchesTheX8664Build)
{
    std::vector<ObjectInfo> objects = orvex_test::built_objects();
    ASSERT_FALSE(objects.empty()) << "no object list at " << ORVEX_OBJECT_LIST;
    Recording rec;
    std::vector<std::string> failed;
    for (const ObjectInfo &info : objects)
        if (!record(info, rec)) failed.push_back(info.name);
    EXPECT_TRUE(failed.empty()) << failed.size() << " classes did not create, the first "
                                << failed[0];
    write_recording(rec, ORVEX_PLATFORM_OUTPUT);

    const char *ref_path = getenv("ORVEX_REFERENCE_OUTPUT");
#ifdef ORVEX_REFERENCE_OUTPUT
    if (!ref_path) ref_path = ORVEX_REFERENCE_OUTPUT;
#endif
    if (!ref_path) return;   // the x86-64 build: its recording is the reference
    Recording ref;
    ASSERT_TRUE(read_recording(ref_path, ref))
        << "no recording of the x86-64 build at " << ref_path
        << " (its test_platform writes it)";
    std::set<std::string> built;
    for (const ObjectInfo &o : objects) built.insert(o.name);
    std::set<std::string> in_ref;
    for (const auto &kv : ref) in_ref.insert(object_of(kv.first));
    for (const std::string &name : built)
        EXPECT_TRUE(in_ref.count(name)) << name << " is not in the x86-64 recording";
    int compared = 0;
    for (const auto &kv : ref)
    {
        const std::string &key = kv.first;
        if (!built.count(object_of(key))) continue;
        auto it = rec.find(key);
        if (it == rec.end())
        {
            ADD_FAILURE() << key << ": outlet missing here";
            continue;
        }
        const std::vector<std::string> &want = kv.second, &got = it->second;
        if (want.size() != got.size())
        {
            ADD_FAILURE() << key << ": " << got.size() << " values here, " << want.size()
                          << " in the x86-64 build";
            continue;
        }
        bool shape_only = kShapeOnly.count(object_of(key)) != 0;
        for (size_t i = 0; i < want.size(); i++)
        {
            const std::string &w = want[i], &g = got[i];
            bool numbers = w.compare(0, 2, "f:") == 0 && g.compare(0, 2, "f:") == 0;
            if (numbers)
            {
                double a = atof(w.c_str() + 2), b = atof(g.c_str() + 2);
                bool ok = shape_only ? std::isfinite(a) == std::isfinite(b) : close_enough(a, b);
                if (!ok)
                {
                    ADD_FAILURE() << key << " value " << i << ": " << b << " here, " << a
                                  << " in the x86-64 build";
                    break;
                }
            }
            else if (w != g)
            {
                ADD_FAILURE() << key << " token " << i << ": " << g << " here, " << w
                              << " in the x86-64 build";
                break;
            }
        }
        compared++;
    }
    EXPECT_GT(compared, 0);
    printf("compared %d outlets of %zu classes with the x86-64 build\n", compared, built.size());
}
