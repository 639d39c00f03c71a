// Every class's output in a fixed patch, to compare a double-precision build
// with the single-precision one, or a build for another platform (Linux
// arm64 under qemu, Windows under wine) with the x86-64 one. Each runs on a
// host of its own (libpd built for that float size or platform), so each
// build has this program:
//   orvex_outputs --dump          prints every built class's outputs
//   orvex_outputs                 (a double build) compares its own outputs
//                                 with the dump of the single build's program,
//                                 (a cross build) with two dumps of the x86-64
//                                 build's program in files,
//                                 ORVEX_REFERENCE_DUMP.0.txt and .1.txt
// The patch: the object without arguments, a distinct slow signal on every
// signal inlet, bang, a float and a list on every control inlet, every outlet
// recorded over 512 samples (signals) or as messages.
#include "orvex_host.h"
#include "orvex_outputs.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <stdio.h>
#include <string.h>

using orvex_test::Host;
using orvex_test::ObjectInfo;
using orvex_test::Patch;

namespace {

const int kSamples = 512;

std::vector<float> stimulus(int inlet)
{
    std::vector<float> v(kSamples);
    for (int i = 0; i < kSamples; i++) v[i] = (float)orvex_test::stimulus_value(inlet, i);
    return v;
}

// The outputs of one class: "s<outlet> v v ..." per signal outlet, then
// "m<outlet> selector atoms" per message in arrival order.
std::string outputs_of(const std::string &name)
{
    int ninlets, noutlets;
    std::vector<bool> sig_in, sig_out;
    {
        Patch probe;
        int box = probe.obj(name);
        probe.open();
        t_object *o = probe.object(box);
        if (!o) return "not created\n";
        ninlets = obj_ninlets(o);
        noutlets = obj_noutlets(o);
        // objects with thousands of ports stand for themselves with the first few
        ninlets = std::min(ninlets, 16);
        noutlets = std::min(noutlets, 16);
        for (int k = 0; k < ninlets; k++) sig_in.push_back(obj_issignalinlet(o, k));
        for (int k = 0; k < noutlets; k++) sig_out.push_back(obj_issignaloutlet(o, k));
    }
    Patch p;
    int box = p.obj(name);
    std::vector<int> probes(noutlets, -1);
    for (int k = 0; k < noutlets; k++)
    {
        if (sig_out[k])
            probes[k] = p.probe(box, k);
        else
            p.sink(box, k);
    }
    std::vector<std::string> controls;
    for (int k = 0; k < ninlets; k++)
    {
        if (sig_in[k])
            p.connect(p.source({stimulus(k)}), 0, box, k);
        else
            controls.push_back(p.inlet(box, k));
    }
    Host::get().messages().clear();
    p.open();
    p.run(kSamples / 2);
    // right to left, as a patch sets parameters before the main inlet fires
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        for (const char *m : {"bang", "0.3", "list 2 0.7 5"})
            if (p.object(box)) p.send(*it, m);
    p.run(kSamples / 2);
    std::ostringstream out;
    char buf[64];
    for (int k = 0; k < noutlets; k++)
    {
        if (probes[k] < 0) continue;
        out << "s" << k;
        for (float v : p.samples(probes[k]))
        {
            snprintf(buf, sizeof buf, " %.9g", v);
            out << buf;
        }
        out << "\n";
    }
    for (const orvex_test::Message &m : Host::get().messages())
    {
        out << "m" << m.tag.substr(1) << " " << m.selector;
        for (const t_atom &a : m.atoms)
        {
            if (a.a_type == A_FLOAT)
                snprintf(buf, sizeof buf, " %.9g", (double)a.a_w.w_float);
            else
                atom_string(&a, buf, sizeof buf), memmove(buf + 1, buf, strlen(buf) + 1), buf[0] = ' ';
            out << buf;
        }
        out << "\n";
    }
    return out.str();
}

// Every built class as its box without arguments, and each random generator
// seeded as well: seeded, it draws the same numbers in both hosts.
std::vector<ObjectInfo> cases()
{
    std::vector<ObjectInfo> v;
    for (const ObjectInfo &o : orvex_test::built_objects())
    {
        v.push_back(o);
        if (o.family == "random") v.push_back({o.name + " -seed 7", o.setup, o.family});
    }
    return v;
}

#if defined(ORVEX_REFERENCE_PROGRAM) || defined(ORVEX_REFERENCE_DUMP)
#define ORVEX_COMPARE 1
#endif

#ifdef ORVEX_COMPARE
// One dump of the reference program: class name -> its outputs.
std::map<std::string, std::string> run_reference(int run)
{
    std::map<std::string, std::string> m;
#ifdef ORVEX_REFERENCE_PROGRAM
    (void)run;
    FILE *f = popen(ORVEX_REFERENCE_PROGRAM " --dump 2>/dev/null", "r");
#else
    FILE *f = fopen((std::string(ORVEX_REFERENCE_DUMP ".") + std::to_string(run) + ".txt").c_str(), "r");
#endif
    if (!f) return m;
    std::string cur, text;
    char line[1 << 16];
    std::string pending;
    while (fgets(line, sizeof line, f))
    {
        pending += line;
        if (pending.back() != '\n') continue;
        if (pending.compare(0, 3, "== ") == 0)
        {
            if (!cur.empty()) m[cur] = text;
            cur = pending.substr(3, pending.size() - 4);
            text.clear();
        }
        else
            text += pending;
        pending.clear();
    }
    if (!cur.empty()) m[cur] = text;
#ifdef ORVEX_REFERENCE_PROGRAM
    pclose(f);
#else
    fclose(f);
#endif
    return m;
}

const std::map<std::string, std::string> &reference(int run)
{
    // two runs: a class whose outputs differ between them depends on more than
    // its input (unseeded randomness, the clock)
    static const std::map<std::string, std::string> r0 = run_reference(0), r1 = run_reference(1);
    return run == 0 ? r0 : r1;
}

// The iterated chaotic maps: a difference in the last bit grows until the
// two sequences have nothing in common, so only their finiteness is compared.
const char *const kChaotic[] = {"lorenz~", "henon~", "ikeda~", "latoocarfian~", "logistic~",
    "standard~", "quad~", "gray~", "crackle~", "lincong~", "fbsine2~"};

// Against another float size only (between platforms of one float size
// these hold as for every class):
#if PD_FLOATSIZE == 64
// Objects that show the bits of a float: a 64-bit float has other bits.
const char *const kFloatBits[] = {"float2bits", "b2f", "f2b", "floatcup", "bitnormal~"};

// crossover~ keeps its coefficients and memories as Pd floats (32 bits in
// the single host, 64 in the double one): at the stimulus's frequencies of about 1 Hz
// its poles lie so near the unit circle that the 32-bit roundings move the
// single host's output by about 1e-4.
const char *const kFloatCoefficients[] = {"crossover~"};
#else
const char *const kFloatBits[] = {""};
const char *const kFloatCoefficients[] = {""};
#endif

// Outputs that follow the clock.
const char *const kClock[] = {"datetime"};

bool listed(const char *const *list, size_t n, const std::string &name)
{
    for (size_t i = 0; i < n; i++)
        if (name == list[i]) return true;
    return false;
}

#endif

} // namespace

#ifdef ORVEX_COMPARE
class Outputs : public ::testing::TestWithParam<ObjectInfo>
{
};

// Each number within 1e-4 of the larger of 1 and its size: a 32-bit float
// keeps about 6e-8, and recursions (filters) add their rounding up over the
// run. A decision at a threshold (a wrap, a comparison) may flip where the
// input lies on it: up to two numbers of an outlet may differ more. Unseeded
// random objects draw other numbers in every process, and chaotic maps
// diverge: of those, only which numbers are finite is compared.
TEST_P(Outputs, AgreeWithTheReferenceBuild)
{
    const std::string name = GetParam().name;
    const bool random = GetParam().family == "random" && name.find(' ') == std::string::npos;
    auto it = reference(0).find(name);
    ASSERT_NE(it, reference(0).end()) << "the reference build gave nothing for " << name;
    const std::string got = outputs_of(name);
    ASSERT_NE(got, "not created\n") << name << " does not create in this host";
    bool chaotic = listed(kChaotic, sizeof kChaotic / sizeof *kChaotic, name);
    bool bits = listed(kFloatBits, sizeof kFloatBits / sizeof *kFloatBits, name);
    bool coarse = listed(kFloatCoefficients, 1, name);
    bool varies = random || listed(kClock, sizeof kClock / sizeof *kClock, name) ||
        it->second != reference(1).at(name);
    std::vector<std::string> want = orvex_test::text_lines(it->second),
        have = orvex_test::text_lines(got);
    ASSERT_EQ(have.size(), want.size()) << name << ": another number of outlets or messages";
    for (size_t l = 0; l < want.size(); l++)
    {
        std::vector<std::string> w = orvex_test::text_words(want[l]),
            h = orvex_test::text_words(have[l]);
        ASSERT_EQ(h.size(), w.size()) << name << ", line " << l << ": " << have[l].substr(0, 80);
        int off = 0;
        std::string first;
        for (size_t i = 0; i < w.size(); i++)
        {
            double a, b;
            if (!orvex_test::text_number(w[i], &a) || !orvex_test::text_number(h[i], &b))
            {
                // the outlet an unseeded chooser (chance) sends on differs
                // from run to run, as its numbers do
                if (!bits && !varies &&
                    !(orvex_test::canvas_address(w[i]) && orvex_test::canvas_address(h[i])))
                    EXPECT_EQ(h[i], w[i]) << name << ", line " << l;
                continue;
            }
            if (chaotic || varies || bits)
            {
                EXPECT_EQ(std::isfinite(a), std::isfinite(b)) << name << ", line " << l << " at " << i;
                continue;
            }
            if (std::isnan(a) && std::isnan(b)) continue;
            double tol = (coarse ? 1e-3 : 1e-4) * std::max(1.0, std::fabs(a));
            if (!(std::fabs(a - b) <= tol) && a != b && off++ == 0)
                first = "item " + std::to_string(i) + ": reference " + w[i] + ", here " + h[i];
        }
        EXPECT_LE(off, 2) << name << ": " << off << " numbers differ on line " << l << " ("
                          << w[0] << "), the first at " << first;
    }
}

static std::string param_name(const ::testing::TestParamInfo<ObjectInfo> &info)
{
    std::string n;
    for (char c : info.param.name)
        n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : c == '-' ? 'S' : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, Outputs, ::testing::ValuesIn(cases()),
    param_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Outputs);
#endif

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--dump") == 0)
    {
        for (const ObjectInfo &o : cases())
            printf("== %s\n%s", o.name.c_str(), outputs_of(o.name).c_str());
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
