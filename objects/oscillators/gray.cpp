// gray~: Gray-code noise. Every sample flips one random bit of a 32-bit
// register per channel; the register, read as a signed integer, is the
// output (times 2^-31, so in [-1, 1)).
#include "orvex.h"
#include "orvex_lanes.h"
#include "../random/random_common.h"

static t_class *gray_class;

constexpr int kGrayMaxChannels = 1024;

struct t_gray
{
    t_object x_obj;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    int x_nchans;           // 1 to 1024
    int x_n;                // block size
    uint32_t *x_reg;        // one register per channel
};

// The register read as a signed number times 2^-31: the conversion to float
// rounds once, and the scaling by a power of two is exact.
static inline t_sample gray_value(uint32_t reg)
{
    return (t_sample)(int32_t)reg * (t_sample)(1.0 / 2147483648.0);
}

// Sample by sample, and within a sample channel by channel: one draw each,
// whose low five bits choose the bit to flip. The draws are made in runs
// (the support library's generator inlined, with AVX2 in the V3 variant),
// whole rows (one index, every channel) at a time.
constexpr int kGrayRun = 1024;

#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
// Several channels, 8 at a time in vector lanes, when the draw counter does
// not wrap in the block: channel j's draw at sample i is the counter
// c0 + i * nch + j, so a group's 8 draws of one sample are 8 consecutive
// counters, its 8 registers flip together, and the values go to the
// channels through the lanes' transposing copy (orvex_lanes.h). Spare lanes
// of a short last group compute draws nobody takes and are never written.
__attribute__((target("avx2,fma"))) static void gray_lanes_v3(uint32_t c0, uint32_t key,
    uint32_t *reg, t_sample *out, int n, int nch)
{
    constexpr int W = 8, C = orvex::kLaneChunk;
    const __m256i k = _mm256_set1_epi32((int)key), one = _mm256_set1_epi32(1);
    const __m256i low5 = _mm256_set1_epi32(31), step = _mm256_set1_epi32(nch);
    const __m256 scale = _mm256_set1_ps((float)(1.0 / 2147483648.0));
    alignas(32) t_sample buf[C * W];
    alignas(32) uint32_t r0[W];
    for (int j0 = 0; j0 < nch; j0 += W)
    {
        const int nl = nch - j0 < W ? nch - j0 : W;
        for (int l = 0; l < W; l++) r0[l] = l < nl ? reg[j0 + l] : 0;
        __m256i r = _mm256_load_si256((const __m256i *)r0);
        __m256i c = _mm256_add_epi32(_mm256_set1_epi32((int)(c0 + (uint32_t)j0)),
            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int i0 = 0; i0 < n; i0 += C)
        {
            const int len = n - i0 < C ? n - i0 : C;
            for (int i = 0; i < len; i++, c = _mm256_add_epi32(c, step))
            {
                const __m256i d = orvex::random_draw8_v3_(c, k);
                r = _mm256_xor_si256(r, _mm256_sllv_epi32(one, _mm256_and_si256(d, low5)));
                _mm256_store_ps(buf + i * W, _mm256_mul_ps(_mm256_cvtepi32_ps(r), scale));
            }
            t_sample *rows[W];
            orvex::lane_rows<W>(out, (size_t)n, j0, nch, i0, rows);
            orvex::lanes_out<true, W>(buf, len, rows, nl);
        }
        _mm256_store_si256((__m256i *)r0, r);
        for (int l = 0; l < nl; l++) reg[j0 + l] = r0[l];
    }
}
#endif

template <bool V3>
ORVEX_BODY t_int *gray_body(t_int *w)
{
    t_gray *x = (t_gray *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3], nch = (int)w[4];
    uint32_t *reg = x->x_reg;
    t_random_state st = x->x_rstate;
    uint32_t bits[kGrayRun];
    if (nch == 1)
    {
        uint32_t r0 = reg[0];
        for (int i0 = 0; i0 < n; i0 += kGrayRun)
        {
            const int len = n - i0 < kGrayRun ? n - i0 : kGrayRun;
            orvex::random_draws_for<V3>(&st, bits, len);
            // the bit masks and the conversions in vector loops, so that
            // only the XOR waits for the sample before
            for (int i = 0; i < len; i++) bits[i] = 1u << (bits[i] & 31);
            for (int i = 0; i < len; i++) bits[i] = r0 ^= bits[i];
            for (int i = 0; i < len; i++) out[i0 + i] = gray_value(bits[i]);
        }
        reg[0] = r0;
    }
#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
    else if (V3 && (uint64_t)n * (uint64_t)nch < 0x100000000ULL - st.s1)
    {
        gray_lanes_v3(st.s1, st.s3, reg, out, n, nch);
        st.s1 += (uint32_t)((uint64_t)n * (uint64_t)nch);
    }
#endif
    else
    {
        // at most 1024 channels: a row always fits
        const int rows = kGrayRun / nch;
        for (int i0 = 0; i0 < n; i0 += rows)
        {
            const int rr = n - i0 < rows ? n - i0 : rows;
            orvex::random_draws_for<V3>(&st, bits, rr * nch);
            for (int r = 0; r < rr; r++)
                for (int j = 0; j < nch; j++)
                {
                    reg[j] ^= 1u << (bits[r * nch + j] & 31);
                    out[(size_t)j * n + i0 + r] = gray_value(reg[j]);
                }
        }
    }
    x->x_rstate = st;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(gray_perform, gray_body)

static void gray_dsp(t_gray *x, t_signal **sp)
{
    x->x_n = sp[0]->s_n;
    signal_setmultiout(&sp[0], x->x_nchans);
    dsp_add(ORVEX_PERFORM(gray_perform), 4, x, sp[0]->s_vec, (t_int)x->x_n, (t_int)x->x_nchans);
}

// Every register to the XOR of the generator's three words.
static void gray_fill(t_gray *x)
{
    const uint32_t v = x->x_rstate.s1 ^ x->x_rstate.s2 ^ x->x_rstate.s3;
    for (int j = 0; j < x->x_nchans; j++) x->x_reg[j] = v;
}

// A new channel count, clipped to 1 ... 1024 and truncated; added registers
// start at 0. False when the count stays.
static bool gray_resize(t_gray *x, t_float f)
{
    const int n = orvex::clip_count(f, 1, kGrayMaxChannels);
    if (n == x->x_nchans || !orvex::resize_array(x->x_reg, x->x_nchans, n)) return false;
    x->x_nchans = n;
    return true;
}

static void gray_seed(t_gray *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
    gray_fill(x);
}

static void gray_ch(t_gray *x, t_floatarg f)
{
    if (gray_resize(x, f)) canvas_update_dsp();
}

static void gray_free(t_gray *x)
{
    orvex::free_array(x->x_reg, x->x_nchans);
}

// Flags "-seed" v and "-ch" n in any order; the walk ends at the first atom
// that is not a symbol, and what follows is ignored.
static void *gray_new(t_symbol *s, int argc, t_atom *argv)
{
    t_gray *x = (t_gray *)pd_new(gray_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, s, x->x_id);
    x->x_nchans = 1;
    orvex::resize_array(x->x_reg, 0, 1);
    gray_fill(x);
    for (int i = 0; i < argc && argv[i].a_type == A_SYMBOL; i++)
    {
        t_symbol *flag = argv[i].a_w.w_symbol;
        const char *err = nullptr;
        if (flag == gensym("-seed"))
        {
            if (i + 1 < argc)
            {
                rgen_seed_by_value(&x->x_rstate, s, &argv[++i], x->x_id);
                gray_fill(x);
            }
            else
                err = "[gray~]: -seed needs a seed value";
        }
        else if (flag == gensym("-ch"))
        {
            if (i + 1 < argc)
            {
                if (gray_resize(x, atom_getfloat(&argv[++i]))) canvas_update_dsp();
            }
            else
                err = "[gray~]: -ch needs a channel number value";
        }
        else
        {
            pd_error(x, "[gray~]: improper flag (%s)", flag->s_name);
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
        if (err)
        {
            pd_error(x, "%s", err);
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_n = sys_getblksize();
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void gray_tilde_setup(void)
{
    gray_class = class_new(gensym("gray~"), (t_newmethod)gray_new, (t_method)gray_free,
        sizeof(t_gray), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(gray_class, (t_method)gray_dsp);
    class_addmethod(gray_class, (t_method)gray_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(gray_class, (t_method)gray_ch, gensym("ch"), A_FLOAT, A_NULL);
}
