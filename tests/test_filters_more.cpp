// State-variable, crossover, cascade and complex resonator filters, the two
// combs and the frequency shifter, against references computed here in
// double precision from their recursions, and against measured magnitudes
// and spectra where the behaviour is a property of the whole filter.
#include "orvex_host.h"
#include "orvex_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using orvex_test::expect_close;
using orvex_test::Host;
using orvex_test::noise;
using orvex_test::Patch;

namespace {

const double kPi = 3.14159265358979323846;
// The natural logarithm of 1000. exp(-kLn1000) is 0.001, which is -60 dB, so exp(-kLn1000 * t /
// decay) is the factor that loses 60 dB when t reaches the decay time. The references below derive
// pole radii and loop gains from it.
const double kLn1000 = 6.907755278982137;

// The phase comes from the sample index instead of a running sum, so no rounding error builds up
// over long signals. Only the finished value is rounded to float.
std::vector<float> sine(int n, double freq, double amp = 1.0, double sr = 48000)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++) v[i] = (float)(amp * std::sin(2 * kPi * freq * i / sr));
    return v;
}

// n must be at least 1, because the first sample is written unconditionally.
std::vector<float> impulse(int n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}

// Runs box with signals into its inlets (an empty vector leaves an inlet
// unconnected) and records the first nout outlets.
std::vector<std::vector<float>> run_box(const std::string &box,
    const std::vector<std::vector<float>> &ins, int nout, int samples, int blocksize = 64)
{
    Patch p(blocksize);
    int f = p.obj(box);
    for (size_t k = 0; k < ins.size(); k++)
    {
        if (ins[k].empty()) continue;
        int s = p.source({ins[k]});
        p.connect(s, 0, f, (int)k);
    }
    std::vector<int> probes;
    for (int k = 0; k < nout; k++) probes.push_back(p.probe(f, k));
    p.open();
    // This is EXPECT rather than ASSERT because the fatal googletest macros return without a value
    // and so need a void function. A box that fails to instantiate is reported here by name, and
    // the run still goes on.
    EXPECT_NE(p.object(f), nullptr) << box;
    p.run(samples);
    std::vector<std::vector<float>> out;
    for (int pr : probes)
    {
        std::vector<float> v = p.samples(pr);
        // Cuts or zero-pads the recording to the requested length, so callers may index every
        // outlet up to samples - 1.
        v.resize(samples);
        out.push_back(v);
    }
    return out;
}

// Amplitude of the component at freq in v[from, to) (a single DFT bin).
double amplitude_at(const std::vector<float> &v, int from, int to, double freq, double sr = 48000)
{
    double re = 0, im = 0;
    // The range should span a whole number of periods of freq and of the other components present,
    // otherwise they leak into this bin. Samples 4800 to 9600 at 48 kHz are 0.1 s, which holds 5
    // periods of 50 Hz and 40 of 400 Hz.
    for (int i = from; i < to; i++)
    {
        re += v[i] * std::cos(2 * kPi * freq * i / sr);
        im += v[i] * std::sin(2 * kPi * freq * i / sr);
    }
    // A sine of amplitude A over N samples correlates to A * N / 2, so 2 / N scales it back to A.
    // The hypotenuse of both sums makes the result independent of the phase.
    return 2 * std::hypot(re, im) / (to - from);
}

// The range must not be empty, as its length is the divisor. A sine of amplitude 1 over whole
// periods gives sqrt(0.5), about 0.707.
double rms(const std::vector<float> &v, int from, int to)
{
    double s = 0;
    for (int i = from; i < to; i++) s += (double)v[i] * v[i];
    return std::sqrt(s / (to - from));
}

} // namespace

// ---- svfilter~ -------------------------------------------------------------------------

struct SvfRef
{
    // The band and low states. They carry over from one call of block to the next, so consecutive
    // blocks must be passed in signal order.
    double b = 0, lo = 0;
    // one block with F and D from the block's first frequency and resonance
    void block(const float *x, int n, double f, double q, double sr, std::vector<double> *out)
    {
        double w = f * 2 * kPi / sr;
        // F is the sine of the angle per sample, held at 1 from a quarter of the sample rate up.
        // At 48 kHz, 1000 Hz gives w = 0.1309 and F = 0.1305, while 15000 Hz is past the 12000 Hz
        // limit and gives 1. A negative frequency gives 0.
        double F = w < 0 ? 0 : (w > kPi / 2 ? 1 : std::sin(w));
        double l = (1 - q) * 1.2;
        // D is the damping, which falls to 0 as the resonance rises to 1. A resonance of 0.5 gives
        // l = 0.6 and D = 0.36; 0 gives 1.44; 0.98 gives 0.024 and D = 0.000576. Resonance above 1
        // is held at no damping and below 0 at 1.44.
        double D = l < 0 ? 0 : (l > 1.2 ? 1.44 : l * l);
        for (int i = 0; i < n; i++)
        {
            // The order matters: low integrates the band value of the previous sample, high then
            // uses the new low with the old band, and band is updated last from that high.
            // Swapping these lines gives a different filter.
            lo += F * b;
            double h = x[i] - lo - D * b;
            b += F * h;
            out[0].push_back(lo);
            out[1].push_back(h);
            out[2].push_back(b);
            out[3].push_back(h + lo);
            // The cubic limit is applied after the outputs are stored, so it shapes the next
            // sample and not the recorded one. It is negligible near 1 (0.0001) but takes 2.7 off
            // a band value of 30 and 6.4 off one of 40.
            b -= b * b * b * 0.0001;
        }
    }
};

struct SvfCase
{
    const char *box;
    double f, q;            // creation values, used while no signal is connected
    bool moving;            // frequency and resonance signals changing within blocks
    float amp;
};

// googletest finds this overload by argument-dependent lookup and prints the box text for a
// failing parameter instead of its raw bytes.
void PrintTo(const SvfCase &c, std::ostream *os)
{
    *os << c.box;
}

class Svfilter : public ::testing::TestWithParam<SvfCase>
{
};

// All four outputs over many blocks; a loud input at high resonance drives
// the band state into the cubic limit.
TEST_P(Svfilter, FourOutputsMatchTheRecursion)
{
    const SvfCase c = GetParam();
    const int n = 64 * 40;
    std::vector<float> x = noise(n, 5, c.amp);
    std::vector<float> f, q;
    if (c.moving)
    {
        f.resize(n), q.resize(n);
        for (int i = 0; i < n; i++)
        {
            // The i % 64 ramps make the values differ within each block and jump back at its
            // start, so a filter reading any sample but the block's first gets other coefficients.
            // The sweep runs from 300 Hz to beyond 14000 Hz and therefore crosses the 12000 Hz
            // point where F saturates.
            f[i] = (float)(300 + 14000 * (0.5 + 0.5 * std::sin(i * 0.0031)) + (i % 64) * 7);
            // Swings from about -0.1 to above 1.1, which passes both ends of the damping clamp.
            q[i] = (float)(0.5 + 0.6 * std::sin(i * 0.002) + (i % 64) * 0.001);
        }
    }
    // With fixed parameters f and q are still empty, so run_box leaves those inlets unconnected
    // and the creation arguments apply.
    std::vector<std::vector<float>> y = run_box(c.box, {x, f, q}, 4, n);
    SvfRef ref;
    std::vector<double> want[4];
    for (int blk = 0; blk < n / 64; blk++)
    {
        int s = blk * 64;
        // One frequency and one resonance per block, taken at the block's first sample. This
        // relies on the 64-sample default block size of run_box, which the loop step repeats.
        double fb = c.moving ? f[s] : c.f, qb = c.moving ? q[s] : c.q;
        ref.block(&x[s], 64, fb, qb, 48000, want);
    }
    double peak = 0;
    for (double v : want[2]) peak = std::max(peak, std::fabs(v));
    // Guards the test itself: if the reference stayed small, the limiter term would be too weak to
    // matter and the loud case would prove nothing about it.
    if (c.amp > 10) EXPECT_GT(peak, 30) << "the band state should reach the limit";
    const char *names[] = {"low", "high", "band", "notch"};
    for (int k = 0; k < 4; k++)
        expect_close(y[k], want[k], 2e-4, std::string(c.box) + " " + names[k]);
}

INSTANTIATE_TEST_SUITE_P(Filters, Svfilter, ::testing::Values(
    SvfCase{"svfilter~ 1000 0.5", 1000, 0.5, false, 1},
    SvfCase{"svfilter~", 0, 0.01, false, 1},                  // F = 0: low stays 0
    SvfCase{"svfilter~ 3000 1", 3000, 1, false, 1},           // no damping
    SvfCase{"svfilter~ 800 0", 800, 0, false, 1},             // damping 1.44
    SvfCase{"svfilter~ 15000 0.7", 15000, 0.7, false, 1},     // F saturates at 1
    SvfCase{"svfilter~ 2000 0.98", 2000, 0.98, false, 40},    // soft limit at work
    SvfCase{"svfilter~ foo 3", 0, 0.01, false, 1},            // non-number first: defaults
    SvfCase{"svfilter~ 100 2", 0, 0, true, 1}));

TEST(Svfilter, StatesRestartAtEveryDspBuild)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 3);
    Patch p;
    int s = p.source({x});
    int f = p.obj("svfilter~ 500 0.9");
    p.connect(s, 0, f, 0);
    int pr = p.probe(f, 2);
    p.open();
    // This first run fills the states with something other than zero, so that a rebuild which kept
    // them would show up in the comparison below.
    p.run(512);
    Host::get().dsp(false);
    // The source is given x again so that the second run is fed the same samples as the fresh
    // patch. The probe is cleared as well, so that y starts with the first sample after the
    // rebuild.
    p.set_source(s, {x});
    Host::get().dsp(true);
    p.clear_probe(pr);
    p.run(512);
    std::vector<float> y = p.samples(pr);
    std::vector<std::vector<float>> fresh = run_box("svfilter~ 500 0.9", {x}, 3, 512);
    // Exact equality is justified because both sides come from the same object fed the same
    // samples, not from the double-precision reference. Outlet 2 is the band output.
    for (int i = 0; i < 512; i++) ASSERT_EQ(y[i], fresh[2][i]) << i;
}

// ---- crossover~ -------------------------------------------------------------------------

struct CrossRef
{
    // last is the frequency used when an input value is below 1 Hz. It starts at 1000, which makes
    // that the split until a valid value arrives.
    double nyq, last = 1000;
    double x1 = 0, w1 = 0, w2 = 0, yl1 = 0, yl2 = 0, u1 = 0, u2 = 0, yh1 = 0, yh2 = 0;
    explicit CrossRef(double sr) : nyq(sr / 2) {}
    void step(double x, double f, double *lo, double *hi)
    {
        // Written as a negated comparison so that a NaN also falls back to the last valid
        // frequency. The value is stored after the Nyquist limit, so what is remembered is itself
        // in range.
        if (!(f >= 1)) f = last;
        if (f > nyq) f = nyq;
        last = f;
        double K = std::tan(f / nyq * kPi / 2);
        // a simplifies to (1 - K) / (1 + K), the pole of a first-order low-pass, and b makes its
        // gain 1 at zero frequency: 2b / (1 - a) = 1. At 1000 Hz and 48 kHz K is 0.0655, a is
        // 0.877 and b is 0.0615.
        double a = (1 - K * K) / (1 + 2 * K + K * K), b = std::fabs(1 - a) / 2;
        double d = 1 + K + K * K;
        // re and im locate the complex pole pair of the second-order section, and rho2 is its
        // squared radius. Both branches share these poles and differ only in numerator and gain.
        double re = (1 - K * K) / d, im = std::sqrt(3.0) * K / d;
        double rho2 = re * re + im * im;
        // gl is a quarter of the squared distance from the pole to 1, which gives the low section
        // unit gain at zero frequency. gh uses the distance to -1 and gives the high section unit
        // gain at the Nyquist frequency.
        double gl = ((re - 1) * (re - 1) + im * im) / 4, gh = ((re + 1) * (re + 1) + im * im) / 4;
        double w = b * (x + x1) + a * w1;
        double L = gl * (w + 2 * w1 + w2) + 2 * re * yl1 - rho2 * yl2;
        // The high branch starts from what the first-order low-pass removed. Its input therefore
        // depends on w1 and x1, even though its second-order memories are separate.
        double u = x - w;
        double H = gh * (u - 2 * u1 + u2) + 2 * re * yh1 - rho2 * yh2;
        // Each older memory is overwritten before the newer one it copies from: w2 = w1 must
        // precede w1 = w, or both would hold the current value. The same holds for the other
        // pairs.
        x1 = x, w2 = w1, w1 = w, yl2 = yl1, yl1 = L, u2 = u1, u1 = u, yh2 = yh1, yh1 = H;
        *lo = L, *hi = H;
    }
    // The remembered frequency in last is also left alone. The high output still changes after a
    // clear, since u is computed from the zeroed x1 and w1.
    void clear() { x1 = w1 = w2 = yl1 = yl2 = 0; }
};

// The recursion sample by sample with an audio-rate frequency that dips
// below 1 Hz (the last valid one stays) and rises past the Nyquist frequency.
TEST(Crossover, FollowsTheRecursionWithAudioRateFrequency)
{
    const int n = 4096;
    std::vector<float> x = noise(n, 9);
    std::vector<float> f(n);
    // An exponential sweep from 50 Hz towards 30000 Hz, as 50 * 600 = 30000. It passes 24000 Hz
    // shortly before the end, so the last samples also run at the Nyquist limit.
    for (int i = 0; i < n; i++) f[i] = (float)(50 * std::pow(600.0, (double)i / n));
    // Alternates two invalid values, one positive and one negative. During these 100 samples the
    // split should stay at the frequency of sample 999, about 238 Hz.
    for (int i = 1000; i < 1100; i++) f[i] = (i % 2) ? 0.5f : -20.0f;
    for (int i = 3900; i < 3950; i++) f[i] = 30000;
    std::vector<std::vector<float>> y = run_box("crossover~", {x, f}, 2, n);
    CrossRef ref(48000);
    std::vector<double> lo, hi;
    for (int i = 0; i < n; i++)
    {
        double l, h;
        ref.step(x[i], f[i], &l, &h);
        lo.push_back(l), hi.push_back(h);
    }
    expect_close(y[0], lo, 2e-4, "low");
    expect_close(y[1], hi, 2e-4, "high");
}

// With no argument (or one below 1 Hz) the split is at 1000 Hz.
TEST(Crossover, DefaultsToAThousandHertz)
{
    const int n = 2048;
    std::vector<float> x = noise(n, 4);
    for (const char *box : {"crossover~", "crossover~ 0.5"})
    {
        std::vector<std::vector<float>> y = run_box(box, {x}, 2, n);
        CrossRef ref(48000);
        std::vector<double> lo, hi;
        for (int i = 0; i < n; i++)
        {
            double l, h;
            ref.step(x[i], 1000, &l, &h);
            lo.push_back(l), hi.push_back(h);
        }
        expect_close(y[0], lo, 2e-4, box);
        expect_close(y[1], hi, 2e-4, box);
    }
}

// Measured on sines: low + high has unit magnitude everywhere, and each
// output is 3 dB down at the crossover frequency.
TEST(Crossover, SumIsFlatAndEachOutputIsThreeDecibelsDownAtTheSplit)
{
    // 9600 samples: the first 4800 let the filter settle and the other 4800 are measured. Each
    // test frequency is a multiple of 10 Hz and so completes whole periods in that 0.1 s.
    const int n = 48000 / 5;
    for (double freq : {50.0, 400.0, 1000.0, 2000.0, 7000.0, 15000.0})
    {
        std::vector<float> x = sine(n, freq);
        std::vector<std::vector<float>> y = run_box("crossover~ 1000", {x}, 2, n);
        std::vector<float> sum(n);
        for (int i = 0; i < n; i++) sum[i] = y[0][i] + y[1][i];
        EXPECT_NEAR(amplitude_at(sum, 4800, n, freq), 1.0, 0.003) << freq;
        if (freq == 1000.0)
        {
            // -3.01 dB is 20 log10(1 / sqrt(2)). Each output carries half the power at the split,
            // yet their sum still has magnitude 1 because the two are in quadrature there.
            EXPECT_NEAR(20 * std::log10(amplitude_at(y[0], 4800, n, freq)), -3.01, 0.05);
            EXPECT_NEAR(20 * std::log10(amplitude_at(y[1], 4800, n, freq)), -3.01, 0.05);
        }
    }
}

// At a few hertz the poles lie so close to 1 that the filter follows its
// single-precision coefficients: tan, the section terms and the pole radius
// (the hypotenuse, squared) in float, the gains in double. With those the
// double recursion matches the low output; coefficients rounded otherwise
// (the squared radius as a sum of squares) move it by over 1e-3.
TEST(Crossover, LowFrequenciesFollowTheSinglePrecisionCoefficients)
{
    const int n = 48000;
    std::vector<float> x = noise(n, 1);
    for (float freq : {5.0f, 7.0f})
    {
        std::vector<std::vector<float>> y =
            run_box("crossover~ " + std::to_string((int)freq), {x}, 1, n);
        const float nyq = 24000;
        const float K = tanf((freq / nyq) * (float)(kPi / 2)), K2 = K * K;
        const float a = (1 - K2) / (1 + 2 * K + K2), b = fabsf(1 - a) / 2;
        const float d = 1 + 0.99999994f * K + K2;
        const float re = (1 - K2) / d, im = 1.7320509f * K / d;
        // The DC gain divides by 1 - 2 re + rho2, which is about 4 K^2. At 5 Hz K is 0.000327, so
        // that is only 4.3e-7, while neighbouring floats just below 1 are 6e-8 apart. Rounding
        // rho2 one step differently changes the divisor by about 14 percent, so the float
        // operations here must keep their order and form.
        const float rho = hypotf(re, im), rho2 = rho * rho;
        // The double literals lift re and im to double before subtracting and squaring. The gain
        // thus inherits the rounding of re and im but adds none of float size itself.
        const double gl = ((re - 1.0) * (re - 1.0) + (double)im * im) / 4;
        double x1 = 0, w1 = 0, w2 = 0, yl1 = 0, yl2 = 0;
        std::vector<double> lo;
        for (int i = 0; i < n; i++)
        {
            double w = b * (x[i] + x1) + a * w1;
            double L = gl * (w + 2 * w1 + w2) + 2.0 * re * yl1 - (double)rho2 * yl2;
            x1 = x[i], w2 = w1, w1 = w, yl2 = yl1, yl1 = L;
            lo.push_back(L);
        }
        expect_close(y[0], lo, 2e-4, "low at " + std::to_string((int)freq) + " Hz");
    }
}

// clear resets the input and low-pass memories only; the high branch keeps
// its own.
TEST(Crossover, ClearResetsOnlyTheStatedMemories)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 21);
    Patch p;
    int s = p.source({x});
    int f = p.obj("crossover~ 2500");
    p.connect(s, 0, f, 0);
    std::string in = p.inlet(f);
    int pl = p.probe(f, 0), ph = p.probe(f, 1);
    p.open();
    p.run(512);
    p.send(in, "clear");
    p.run(512);
    CrossRef ref(48000);
    std::vector<double> lo, hi;
    for (int i = 0; i < n; i++)
    {
        // The reference is cleared before it processes sample 512, the first one the box computes
        // after receiving the message.
        if (i == 512) ref.clear();
        double l, h;
        ref.step(x[i], 2500, &l, &h);
        lo.push_back(l), hi.push_back(h);
    }
    expect_close(p.samples(pl), lo, 2e-4, "low");
    expect_close(p.samples(ph), hi, 2e-4, "high");
}

// ---- biquads~ ----------------------------------------------------------------------------

struct Section
{
    // The feedback terms are added, not subtracted, so a pole pair of radius r and angle t is fb1
    // = 2 r cos t and fb2 = -r * r. The first five fields follow the order of the numbers in a
    // list message; the memories start at zero.
    double fb1, fb2, ff1, ff2, ff3, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Runs one sample through the sections in series, each output becoming the next input. The
// sections are taken by reference because their memories advance, so call it once per sample and
// in order. An empty cascade returns the input.
double cascade(std::vector<Section> &secs, double e)
{
    for (Section &s : secs)
    {
        double y = s.ff1 * e + s.ff2 * s.x1 + s.ff3 * s.x2 + s.fb1 * s.y1 + s.fb2 * s.y2;
        s.x2 = s.x1, s.x1 = e, s.y2 = s.y1, s.y1 = y;
        e = y;
    }
    return e;
}

std::string list_of(const std::vector<double> &v)
{
    std::string s = "list";
    char buf[64];
    for (double d : v)
    {
        // Nine significant digits are enough for a float to survive the trip through text, so the
        // box receives the same coefficients as the references, which round theirs to float.
        snprintf(buf, sizeof buf, " %.9g", d);
        s += buf;
    }
    return s;
}

// Coefficients of section k of a gentle but distinct cascade.
Section section_of(int k)
{
    // The radius grows from 0.3 at section 0 to 0.79 at section 49. It stays below 1, so each
    // section used is stable.
    double r = 0.3 + 0.01 * k, c = std::cos(0.05 * (k + 1));
    return Section{2 * r * c, -r * r, 0.6, 0.25 - 0.002 * k, 0.1};
}

TEST(Biquads, IdentitySectionAndShortListsPassTheInput)
{
    const int n = 512;
    std::vector<float> x = noise(n, 2);
    // Three ways to leave the signal alone: no message, a section with ff1 = 1 and zeros
    // elsewhere, and a list of four numbers, too short to form one section. The output must equal
    // the input bit for bit.
    for (const char *msg : {"", "list 0 0 1 0 0", "list 1 2 3 4"})
    {
        Patch p;
        int s = p.source({x});
        int f = p.obj("biquads~");
        p.connect(s, 0, f, 0);
        std::string in = p.inlet(f);
        int pr = p.probe(f);
        p.open();
        if (*msg) p.send(in, msg);
        p.run(n);
        std::vector<float> y = p.samples(pr);
        for (int i = 0; i < n; i++) ASSERT_EQ(y[i], x[i]) << msg << " at " << i;
    }
}

// 256 numbers run 50 sections (the 51st group is ignored); 254 numbers run
// 50 too, 249 run 49.
TEST(Biquads, ListLengthSetsTheSectionCount)
{
    const int n = 1024;
    std::vector<float> x = noise(n, 6);
    for (int natoms : {256, 254, 249, 10})
    {
        std::vector<double> coefs;
        for (int i = 0; i < natoms; i++)
        {
            Section s = section_of(i / 5);
            double v[5] = {s.fb1, s.fb2, s.ff1, s.ff2, s.ff3};
            // i / 5 is the section and i % 5 the coefficient within it. Numbers from index 250 on
            // are set to 5, and as feedback terms those would make the output explode if they were
            // used.
            coefs.push_back(i >= 250 ? 5.0 : v[i % 5]);   // the 51st group would blow up
        }
        // Integer division drops an incomplete last group: 254 gives 50 with four numbers left
        // over, 249 gives 49, and 10 gives 2. 256 would give 51 and is held at 50.
        int nsec = natoms >= 255 ? 50 : natoms / 5;
        std::vector<Section> secs;
        for (int k = 0; k < nsec; k++) secs.push_back(section_of(k));
        // The reference computes in double but with coefficients rounded to float, so that the
        // rounding of 50 chained sections does not count as an error of the box.
        for (Section &s : secs) s.fb1 = (float)s.fb1, s.fb2 = (float)s.fb2, s.ff2 = (float)s.ff2;
        for (Section &s : secs) s.ff1 = (float)s.ff1, s.ff3 = (float)s.ff3;
        Patch p;
        int src = p.source({x});
        int f = p.obj("biquads~");
        p.connect(src, 0, f, 0);
        std::string in = p.inlet(f);
        int pr = p.probe(f);
        p.open();
        p.send(in, list_of(coefs));
        p.run(n);
        std::vector<double> want;
        for (int i = 0; i < n; i++) want.push_back(cascade(secs, x[i]));
        expect_close(p.samples(pr), want, 1e-5, std::to_string(natoms) + " numbers");
    }
}

// A new list keeps the memories; clear zeroes them; bypass passes the input
// and keeps them.
TEST(Biquads, MemoriesSurviveListsClearAndBypass)
{
    // The runs below add up to this length: 128 samples with a, 128 with b, 64 bypassed, 64 with b
    // again and 128 after the clear. Each is a multiple of 64, and the loops that build want must
    // use the same boundaries.
    const int n = 64 * 8;
    std::vector<float> x = noise(n, 8);
    Section a{0.5, -0.2, 0.7, 0.2, 0.1}, b{-0.3, 0.1, 1.1, -0.4, 0.05};
    auto coef_list = [](const Section &s) { return list_of({s.fb1, s.fb2, s.ff1, s.ff2, s.ff3}); };
    Patch p;
    int src = p.source({x});
    int f = p.obj("biquads~");
    p.connect(src, 0, f, 0);
    std::string in = p.inlet(f);
    int pr = p.probe(f);
    p.open();
    p.send(in, coef_list(a));
    p.run(128);
    p.send(in, coef_list(b));
    p.run(128);
    p.send(in, "bypass 1");
    p.run(64);
    p.send(in, "bypass 0");
    p.run(64);
    p.send(in, "clear");
    p.run(128);
    std::vector<float> y = p.samples(pr);

    auto as_float = [](Section s) {
        s.fb1 = (float)s.fb1, s.fb2 = (float)s.fb2, s.ff1 = (float)s.ff1;
        s.ff2 = (float)s.ff2, s.ff3 = (float)s.ff3;
        return s;
    };
    std::vector<Section> secs{as_float(a)};
    std::vector<double> want;
    for (int i = 0; i < 128; i++) want.push_back(cascade(secs, x[i]));
    Section bs = as_float(b);
    // Replaces the coefficients but carries over the four memories, which is what a new list is
    // expected to do. Assigning bs without this copy would model a filter that restarts at sample
    // 128.
    bs.x1 = secs[0].x1, bs.x2 = secs[0].x2, bs.y1 = secs[0].y1, bs.y2 = secs[0].y2;
    secs[0] = bs;
    for (int i = 128; i < 256; i++) want.push_back(cascade(secs, x[i]));
    // The cascade is not stepped during bypass, so its memories stay as they were after sample
    // 255. Sample 320 resumes from them, not from the input that passed meanwhile.
    for (int i = 256; i < 320; i++) want.push_back(x[i]);
    for (int i = 320; i < 384; i++) want.push_back(cascade(secs, x[i]));
    secs[0].x1 = secs[0].x2 = secs[0].y1 = secs[0].y2 = 0;
    for (int i = 384; i < n; i++) want.push_back(cascade(secs, x[i]));
    expect_close(y, want, 1e-6, "biquads~");
}

// ---- resonator2~ -------------------------------------------------------------------------

// A unit impulse rings at the frequency with an envelope falling 60 dB in
// the decay time: re = r^n cos(n theta), im = r^n sin(n theta).
TEST(Resonator2, ImpulseRingsAtTheFrequencyAndFallsSixtyDecibels)
{
    const int n = 48000 / 5;
    for (double freq : {440.0, 3000.0})
    {
        const double decay = 100;   // ms, 4800 samples
        // The empty first vector leaves the frequency inlet unconnected, so the creation argument
        // applies. The excitation enters the second inlet.
        std::vector<std::vector<float>> y = run_box(
            "resonator2~ " + std::to_string((int)freq) + " 100", {{}, impulse(n)}, 2, n);
        // At 48 samples per millisecond, 100 ms is 4800 samples, so r = exp(-6.9078 / 4800) =
        // 0.99856 and r^4800 = 0.001. That is why the envelope is checked at index 4800.
        double theta = 2 * kPi * freq / 48000, r = std::exp(-kLn1000 / (decay * 48));
        std::vector<double> re, im;
        for (int i = 0; i < n; i++)
        {
            re.push_back(std::pow(r, i) * std::cos(i * theta));
            im.push_back(std::pow(r, i) * std::sin(i * theta));
        }
        expect_close(y[0], re, 1e-5, "real part");
        expect_close(y[1], im, 1e-5, "imaginary part");
        // the envelope after the decay time
        double env = std::hypot(y[0][4800], y[1][4800]);
        EXPECT_NEAR(20 * std::log10(env), -60, 0.01);
    }
}

TEST(Resonator2, AudioRateParametersAndZeroDecay)
{
    const int n = 2048;
    std::vector<float> x = noise(n, 12), f(n), t(n);
    for (int i = 0; i < n; i++)
    {
        f[i] = (float)(200 + 5000 * (0.5 + 0.5 * std::sin(i * 0.004)));
        t[i] = (float)(i < 1024 ? 20 + 15 * std::sin(i * 0.01) : 0);
    }
    std::vector<std::vector<float>> y = run_box("resonator2~", {f, x, t}, 2, n);
    double re = 0, im = 0;
    std::vector<double> wre, wim;
    for (int i = 0; i < n; i++)
    {
        double th = f[i] * 2 * kPi / 48000;
        // A decay of 0 is handled separately to avoid dividing by zero. r = 0 then drops the
        // previous state entirely, which leaves the input in the real part and 0 in the imaginary
        // one.
        double r = t[i] == 0 ? 0 : std::exp(-kLn1000 / (t[i] * 48.0));
        // Rotates the state by th, shrinks it by r and adds the input to the real part. Both new
        // values are computed before either is stored, because the imaginary part still needs the
        // old real one.
        double nre = r * (std::cos(th) * re - std::sin(th) * im) + x[i];
        double nim = r * (std::cos(th) * im + std::sin(th) * re);
        re = nre, im = nim;
        wre.push_back(re), wim.push_back(im);
    }
    expect_close(y[0], wre, 1e-5, "real part");
    expect_close(y[1], wim, 1e-5, "imaginary part");
    // decay 0: the excitation on the left, 0 on the right
    for (int i = 1024; i < n; i++)
    {
        ASSERT_EQ(y[0][i], x[i]) << i;
        ASSERT_EQ(y[1][i], 0.0f) << i;
    }
}

// ---- comb.filt~ and comb.rev~ --------------------------------------------------------

// The delayed read of both combs: d raised to 1, linear between neighbours.
struct Line
{
    // Histories of the input and output, as long as the whole signal and indexed by absolute time.
    // There is no circular buffer, so wrap-around errors cannot hide in the reference.
    std::vector<double> in, out;
    explicit Line(int len) : in(len, 0.0), out(len, 0.0) {}
    double read(const std::vector<double> &v, long t, double d) const
    {
        // With at least one sample of delay, a read of the output line depends only on samples
        // already computed. At exactly 1 the neighbour at time t is touched, but its weight is 0.
        d = std::max(d, 1.0);
        double p = t - d;
        // floor is needed because p is negative near the start: -0.5 must give index -1 and
        // fraction 0.5, where truncation would give 0. For a delay of 61.72 at t = 100, p is
        // 38.28, so the result lies 0.28 of the way from sample 38 to 39.
        long i = (long)std::floor(p);
        double fr = p - i;
        // Times before the start read as 0, like a line that was just emptied.
        auto at = [&](long k) { return k >= 0 && k < (long)v.size() ? v[k] : 0.0; };
        return at(i) + fr * (at(i + 1) - at(i));
    }
};

// y = x + k x[n - d] + k y[n - d] with k from the decay (or the gain).
std::vector<double> comb_filt_ref(const std::vector<float> &x, const std::vector<float> &f,
    const std::vector<float> &g, bool gainmode, double sr = 48000)
{
    long n = (long)x.size();
    Line l(n);
    std::vector<double> y(n);
    for (long t = 0; t < n; t++)
    {
        l.in[t] = x[t];
        double fr = std::min((double)f[t], sr);
        // The period in milliseconds, at most 1000. A frequency of 0.5 Hz would give 2000 and is
        // held at 1000; a frequency of 0 or less gives 0, which marks pass-through.
        double D = fr > 0 ? std::min(1000.0 / fr, 1000.0) : 0;
        if (D == 0)
        {
            // The input has been recorded but the output line keeps 0 for this sample, so a later
            // return to a positive frequency would find no feedback from the pass-through stretch.
            y[t] = x[t];
            continue;
        }
        // The gain per trip round the loop, so that the trips in |g| milliseconds lose 60 dB
        // together. A 10 ms period with a 1000 ms decay gives 0.9333. For 333 Hz and -200 ms it is
        // -0.901: the size comes from |g|, the sign from g.
        double k = gainmode ? g[t] : (g[t] == 0 ? 0 : std::copysign(std::exp(-kLn1000 * D / std::fabs(g[t])), (double)g[t]));
        double d = D * sr * 0.001;
        y[t] = x[t] + k * l.read(l.in, t, d) + k * l.read(l.out, t, d);
        l.out[t] = y[t];
    }
    return y;
}

// comb.filt~ 100 1000: echoes every 10 ms, the loop losing 60 dB a second.
TEST(CombFilt, EchoesEveryTenMillisecondsDecayingSixtyDecibelsPerSecond)
{
    const int n = 48000 + 960;
    std::vector<std::vector<float>> y = run_box("comb.filt~ 100 1000", {impulse(n)}, 1, n);
    double k = std::exp(-kLn1000 * 10 / 1000);
    std::vector<double> want(n, 0.0);
    want[0] = 1;
    // y[480] = k x[0] + k y[0] = 2k, then y[960] = k y[480] = 2k^2, ...
    for (int m = 1; m * 480 < n; m++) want[m * 480] = 2 * std::pow(k, m);
    expect_close(y[0], want, 1e-6, "comb.filt~ 100 1000");
    // From sample 480 to 48000 there are 99 further trips, each losing 0.6 dB, which is 59.4 dB or
    // 60 * 47520 / 48000.
    EXPECT_NEAR(20 * std::log10(y[0][48000] / y[0][480]), -60 * (47520.0 / 48000), 0.01);
}

struct CombCase
{
    const char *box;
    bool gainmode;
    // The values the box should end up using, not always those in its text: 60000 is entered as
    // 48000 and -5 as 0.
    double f, g;
};

void PrintTo(const CombCase &c, std::ostream *os)
{
    *os << c.box;
}

class CombFiltCase : public ::testing::TestWithParam<CombCase>
{
};

TEST_P(CombFiltCase, MatchesTheRecursion)
{
    const CombCase c = GetParam();
    const int n = 4096;
    std::vector<float> x = noise(n, 31);
    std::vector<std::vector<float>> y = run_box(c.box, {x}, 1, n);
    std::vector<double> want = comb_filt_ref(x, std::vector<float>(n, (float)c.f),
        std::vector<float>(n, (float)c.g), c.gainmode);
    expect_close(y[0], want, 1e-6, c.box);
}

INSTANTIATE_TEST_SUITE_P(Filters, CombFiltCase, ::testing::Values(
    CombCase{"comb.filt~ -gain 100 0.5", true, 100, 0.5},
    CombCase{"comb.filt~ 100 0.5 1", true, 100, 0.5},           // third number: gain mode
    CombCase{"comb.filt~ 333 -200", false, 333, -200},          // negative decay: negative k
    CombCase{"comb.filt~ 777.7 50", false, 777.7, 50},          // fractional delay
    CombCase{"comb.filt~ 60000 300", false, 48000, 300},        // above the rate: one sample
    CombCase{"comb.filt~ 0.5 300", false, 0.5, 300},            // period held at 1000 ms
    CombCase{"comb.filt~ 440 0", false, 440, 0},                // no decay: k = 0
    CombCase{"comb.filt~ -5 300", false, 0, 300},               // negative frequency: 0
    CombCase{"comb.filt~", false, 0, 0}));

TEST(CombFilt, AudioRateParametersGainMessageAndPassThrough)
{
    const int n = 4096;
    std::vector<float> x = noise(n, 17), f(n), g(n);
    for (int i = 0; i < n; i++)
    {
        // Between 50 and 250 Hz the delay moves between 960 and 192 samples, mostly at fractional
        // positions. From sample 3000 on the frequency is 0 and the input has to come through
        // unchanged.
        f[i] = (float)(i < 3000 ? 150 + 100 * std::sin(i * 0.003) : 0);   // then passes
        g[i] = (float)(400 + 300 * std::sin(i * 0.005));
    }
    std::vector<std::vector<float>> y = run_box("comb.filt~", {x, f, g}, 1, n);
    expect_close(y[0], comb_filt_ref(x, f, g, false), 1e-6, "decay mode");
    for (int i = 3000; i < n; i++) ASSERT_EQ(y[0][i], x[i]) << "frequency 0 at " << i;

    // g is reused as a plain gain. It stays within 0.4 in size, so the loop remains stable, and it
    // changes sign along the way.
    for (int i = 0; i < n; i++) g[i] = (float)(0.4 * std::sin(i * 0.002));
    Patch p;
    int sx = p.source({x}), sf = p.source({f}), sg = p.source({g});
    int c = p.obj("comb.filt~");
    p.connect(sx, 0, c, 0), p.connect(sf, 0, c, 1), p.connect(sg, 0, c, 2);
    std::string in = p.inlet(c);
    int pr = p.probe(c);
    p.open();
    p.send(in, "gain 1");
    p.run(n);
    expect_close(p.samples(pr), comb_filt_ref(x, f, g, true), 1e-6, "gain mode by message");
}

// A new sample rate re-sizes and clears the lines at the next DSP build:
// at 96 kHz the 10 ms period is 960 samples.
TEST(CombFilt, SampleRateChangeResizesTheLines)
{
    const int n = 4096;
    std::vector<float> x = noise(n, 23);
    Patch p;
    int s = p.source({x});
    int c = p.obj("comb.filt~ 100 300");
    p.connect(s, 0, c, 0);
    int pr = p.probe(c);
    p.open();
    p.run(n);
    Host::get().set_sample_rate(96000);
    p.set_source(s, {x});
    p.clear_probe(pr);
    p.run(n);
    std::vector<float> y = p.samples(pr);
    // The rate is put back before the comparison, since the references in the other tests assume
    // 48000.
    Host::get().set_sample_rate(48000);
    std::vector<double> want = comb_filt_ref(x, std::vector<float>(n, 100.0f),
        std::vector<float>(n, 300.0f), false, 96000);
    expect_close(y, want, 1e-6, "comb.filt~ at 96 kHz");
}

TEST(CombFilt, RejectsImproperArguments)
{
    for (const char *box : {"comb.filt~ 100 -gain", "comb.filt~ -foo 100", "comb.filt~ bar"})
    {
        // Emptied for each box, so that the message of an earlier box cannot satisfy the check for
        // this one.
        Host::get().clear_console();
        Patch p;
        int f = p.obj(box);
        p.open();
        EXPECT_EQ(p.object(f), nullptr) << box;
        EXPECT_TRUE(Host::get().console_has("[comb.filt~]: improper args")) << box;
    }
}

std::vector<double> comb_rev_ref(const std::vector<float> &x, const std::vector<float> &t,
    double a, double b, double fb, double maxms, double sr = 48000)
{
    long n = (long)x.size();
    Line l(n);
    std::vector<double> y(n);
    for (long i = 0; i < n; i++)
    {
        l.in[i] = x[i];
        // A negative delay becomes 0, and the read then raises it to one sample. Unlike
        // comb_filt_ref, a delay of 0 is not a pass-through here.
        double D = t[i] < 0 ? 0 : std::min((double)t[i], maxms);
        double d = sr * 0.001 * D;
        y[i] = a * x[i] + b * l.read(l.in, i, d) + fb * l.read(l.out, i, d);
        l.out[i] = y[i];
    }
    return y;
}

TEST(CombRev, FiveMillisecondsPureDelayAndSilentDefaults)
{
    const int n = 2048;
    std::vector<float> x = noise(n, 41);
    std::vector<std::vector<float>> y = run_box("comb.rev~ 5 0 1 0", {x}, 1, n);
    // 5 ms at 48 kHz is 240 samples, a whole number, so interpolation adds no rounding and the
    // delayed input can be compared exactly. Only the delayed-input gain is 1; the direct and
    // feedback gains are 0.
    for (int i = 0; i < n; i++) ASSERT_EQ(y[0][i], i < 240 ? 0.0f : x[i - 240]) << i;
    y = run_box("comb.rev~", {x}, 1, n);
    for (int i = 0; i < n; i++) ASSERT_EQ(y[0][i], 0.0f) << i;
}

TEST(CombRev, MatchesTheRecursionWithMovingDelay)
{
    const int n = 8192;
    std::vector<float> x = noise(n, 43), t(n);
    for (int i = 0; i < n; i++) t[i] = (float)(6 + 5 * std::sin(i * 0.001));   // up to 11: held at 10
    // A single negative value within the sweep. The reference reads one sample back at this point
    // and returns to the moving delay at the next.
    t[100] = -3;
    std::vector<std::vector<float>> y =
        run_box("comb.rev~ 10 0.5 0.3 0.6", {x, t}, 1, n);
    expect_close(y[0], comb_rev_ref(x, t, 0.5, 0.3, 0.6, 10), 1e-6, "comb.rev~");
}

// size 2000 at 48 kHz makes lines of 96001 samples: a 2000 ms delay works;
// size 10 afterwards holds delays at 10 ms again, and every sizing clears.
TEST(CombRev, SizeGrowsAndShrinksTheLines)
{
    const int n = 96000 + 4096;
    std::vector<float> x = noise(4096, 47);
    Patch p;
    int s = p.source({x});
    int c = p.obj("comb.rev~ 5 0 1 0");
    p.connect(s, 0, c, 0);
    std::string in = p.inlet(c), delay = p.inlet(c, 1);
    int pr = p.probe(c);
    p.open();
    p.send(in, "size 2000");
    p.send(delay, "2000");
    p.run(n);
    std::vector<float> y = p.samples(pr);
    for (int i = 0; i < 96000; i++) ASSERT_EQ(y[i], 0.0f) << i;
    // 2000 ms are 96000 samples, so the input reappears exactly there. The run is 4096 samples
    // longer than the delay to leave room for it.
    for (int i = 0; i < 4096; i++) ASSERT_EQ(y[96000 + i], x[i]) << i;

    p.send(in, "size 10");      // the lines are cleared; 2000 ms held at 10 ms
    p.set_source(s, {x});
    p.clear_probe(pr);
    p.run(4096);
    y = p.samples(pr);
    // The delay inlet is not sent a new value, so the earlier 2000 is still in force and is
    // limited to 10 ms, or 480 samples, by the smaller size.
    for (int i = 0; i < 4096; i++) ASSERT_EQ(y[i], i < 480 ? 0.0f : x[i - 480]) << i;
}

// clear in the middle of a run: svfilter~ and resonator2~ go on from zero
// states; the combs from empty lines, so that what follows is the comb of
// the rest of the input alone.
TEST(Filters, ClearZeroesTheStates)
{
    const int n = 1024, half = 512;
    std::vector<float> x = noise(n, 61);
    std::vector<float> rest(x.begin() + half, x.end());
    struct Case
    {
        const char *box;
        int inlet;      // where the input goes
        // Evaluated only when the comparison is made. The closures capture x, rest and the lengths
        // by reference, so the table must not outlive this function.
        std::function<std::vector<double>()> want;
    };
    Case cases[] = {
        {"svfilter~ 1000 0.5", 0, [&] {
             SvfRef ref;
             std::vector<double> out[4];
             for (int s = 0; s < n; s += 64)
             {
                 // half is a multiple of 64, so the reset falls on a block boundary and can be
                 // done between two calls of block.
                 if (s == half) ref.b = ref.lo = 0;
                 ref.block(&x[s], 64, 1000, 0.5, 48000, out);
             }
             return out[0];
         }},
        {"resonator2~ 440 50", 1, [&] {
             double th = 2 * kPi * 440 / 48000, r = std::exp(-kLn1000 / (50 * 48.0));
             double re = 0, im = 0;
             std::vector<double> out;
             for (int i = 0; i < n; i++)
             {
                 if (i == half) re = im = 0;
                 double nre = r * (std::cos(th) * re - std::sin(th) * im) + x[i];
                 im = r * (std::cos(th) * im + std::sin(th) * re);
                 re = nre;
                 out.push_back(re);
             }
             return out;
         }},
        {"comb.filt~ 100 300", 0, [&] {
             // Each call of the reference builds its own empty line, so computing the halves
             // separately and joining them models a clear at sample 512. No echo of the first half
             // may reach the second.
             std::vector<double> a = comb_filt_ref(std::vector<float>(x.begin(), x.begin() + half),
                 std::vector<float>(half, 100.0f), std::vector<float>(half, 300.0f), false);
             std::vector<double> b = comb_filt_ref(rest, std::vector<float>(half, 100.0f),
                 std::vector<float>(half, 300.0f), false);
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }},
        {"comb.rev~ 5 0.5 0.3 0.6", 0, [&] {
             std::vector<double> a = comb_rev_ref(std::vector<float>(x.begin(), x.begin() + half),
                 std::vector<float>(half, 5.0f), 0.5, 0.3, 0.6, 5);
             std::vector<double> b =
                 comb_rev_ref(rest, std::vector<float>(half, 5.0f), 0.5, 0.3, 0.6, 5);
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }},
    };
    for (const Case &c : cases)
    {
        Patch p;
        int s = p.source({x});
        int f = p.obj(c.box);
        p.connect(s, 0, f, c.inlet);
        std::string in = p.inlet(f);
        int pr = p.probe(f);
        p.open();
        p.run(half);
        p.send(in, "clear");
        p.run(n - half);
        expect_close(p.samples(pr), c.want(), 1e-5, c.box);
    }
}

// ---- freq.shift~ ----------------------------------------------------------------------------

// freq.shift~ 100 moves a 1000 Hz sine to 1100 Hz on the left and 900 Hz
// on the right, the other sideband well suppressed.
TEST(FreqShift, MovesASineUpOnTheLeftAndDownOnTheRight)
{
    const int n = 48000 / 2;
    std::vector<float> x = sine(n, 1000);
    for (int sign : {1, -1})
    {
        std::string box = sign > 0 ? "freq.shift~ 100" : "freq.shift~ -100";
        std::vector<std::vector<float>> y = run_box(box, {x}, 2, n);
        const int from = 4800;
        // up is the frequency expected on the left, not necessarily the higher one: for -100 it is
        // 900 Hz. The right outlet is expected at the other one, so ru is measured at down and rd
        // at up.
        double up = sign > 0 ? 1100 : 900, down = sign > 0 ? 900 : 1100;
        double lu = amplitude_at(y[0], from, n, up), ld = amplitude_at(y[0], from, n, down);
        double ru = amplitude_at(y[1], from, n, down), rd = amplitude_at(y[1], from, n, up);
        EXPECT_NEAR(lu, 1.0, 0.02) << box;
        EXPECT_NEAR(ru, 1.0, 0.02) << box;
        EXPECT_LT(ld, 0.02) << box;
        EXPECT_LT(rd, 0.02) << box;
        // A unit sine has an RMS of sqrt(0.5). Matching it shows that little energy lies outside
        // the two bins measured above.
        EXPECT_NEAR(rms(y[0], from, n), std::sqrt(0.5), 0.02) << box;
    }
}

// The all-pass pair and the oscillator, sample by sample.
TEST(FreqShift, MatchesTheHilbertPairAndOscillator)
{
    const int n = 4096;
    std::vector<float> x = noise(n, 51), s(n);
    // The shift varies between 50 and 450 Hz and then jumps to the full sample rate, which
    // advances the phase by one whole turn per sample, so the oscillator stands still from there
    // on.
    for (int i = 0; i < n; i++) s[i] = (float)(i < 3000 ? 250 + 200 * std::sin(i * 0.002) : 48000);
    std::vector<std::vector<float>> y = run_box("freq.shift~", {x, s}, 2, n);
    struct Ap { double a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        // The numerator has the denominator's coefficients in reverse order, which makes the
        // section all-pass: it changes phase but not magnitude.
        double step(double v) { double r = a2 * v - a1 * x1 + x2 + a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = r; return r; } };
    Ap a[2] = {{1.94632, 0.94657}, {0.83774, 0.06338}};
    Ap b[2] = {{-0.02569, -0.260502}, {1.8685, 0.870686}};
    double phase = 0;
    std::vector<double> up, down;
    for (int i = 0; i < n; i++)
    {
        double A = a[1].step(a[0].step(x[i])), B = b[1].step(b[0].step(x[i]));
        // The step is limited to one turn either way, so a single correction by 1 brings the phase
        // back into 0 to 1. It is advanced before use: the first sample already has the phase 250
        // / 48000.
        phase += std::max(-1.0, std::min(1.0, s[i] / 48000.0));
        if (phase > 1) phase -= 1;
        else if (phase < 0) phase += 1;
        double phi = 2 * kPi * phase;
        // A and B are nearly a quarter turn apart over most of the band, so mixing them with the
        // sine and cosine cancels one sideband. Subtracting leaves the upward shift and adding
        // leaves the downward one.
        up.push_back(B * std::cos(phi) - A * std::sin(phi));
        down.push_back(B * std::cos(phi) + A * std::sin(phi));
    }
    expect_close(y[0], up, 2e-3, "up");
    expect_close(y[1], down, 2e-3, "down");
}

// clear zeroes the all-pass memories; the oscillator's phase runs on.
TEST(FreqShift, ClearKeepsThePhase)
{
    const int n = 1024, half = 512;
    std::vector<float> x = noise(n, 53);
    Patch p;
    int src = p.source({x});
    int f = p.obj("freq.shift~ 300");
    p.connect(src, 0, f, 0);
    std::string in = p.inlet(f);
    int pu = p.probe(f, 0), pd = p.probe(f, 1);
    p.open();
    p.run(half);
    p.send(in, "clear");
    p.run(n - half);
    struct Ap { double a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double step(double v) { double r = a2 * v - a1 * x1 + x2 + a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = r; return r; } };
    Ap a[2] = {{1.94632, 0.94657}, {0.83774, 0.06338}};
    Ap b[2] = {{-0.02569, -0.260502}, {1.8685, 0.870686}};
    double phase = 0;
    std::vector<double> up, down;
    for (int i = 0; i < n; i++)
    {
        // Only the filter memories are zeroed. After 512 samples at 300 Hz the phase has made 3.2
        // turns and stands at 0.2, so an oscillator that restarted from 0 would be clearly off
        // from here on.
        if (i == half)
            for (Ap *s : {&a[0], &a[1], &b[0], &b[1]}) s->x1 = s->x2 = s->y1 = s->y2 = 0;
        double A = a[1].step(a[0].step(x[i])), B = b[1].step(b[0].step(x[i]));
        phase += 300 / 48000.0;
        if (phase > 1) phase -= 1;
        double phi = 2 * kPi * phase;
        up.push_back(B * std::cos(phi) - A * std::sin(phi));
        down.push_back(B * std::cos(phi) + A * std::sin(phi));
    }
    expect_close(p.samples(pu), up, 2e-3, "up");
    expect_close(p.samples(pd), down, 2e-3, "down");
}
