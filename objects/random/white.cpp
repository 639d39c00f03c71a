// white~: seeded white noise in [-1, 1) on any number of channels, optionally
// reduced to its sign (+1 / -1).
#include "orvex.h"
#include "orvex_simd.h"
#include "random_common.h"

static t_class *white_class;

struct t_white
{
    t_object x_obj;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    int x_nchans;           // channel setting ("-ch", "ch")
    int x_clip;
    int x_n;                // block size of the last dsp call
};

// The draws interleave the channels sample by sample: channel j at index i
// gets draw i * nchans + j. They are made in runs into a buffer (one channel:
// straight into the output) and dealt out to the channels. In clip mode a
// draw of exactly 0 gives -1. The mode is read once per block, so "clip"
// needs no rebuild of the graph.
static inline void white_clip_run(t_sample *v, int len)
{
    for (int i = 0; i < len; i++) v[i] = v[i] > 0 ? 1.0f : -1.0f;
}

constexpr int kWhiteBuf = 1024;

// Several channels with no wrap of the draw counter in the block: draw
// i * nch + j is the counter s1 + i * nch + j under the key, so each
// channel's draws are made in place along its own samples, counters nch
// apart, with no buffer to deal out (which cost 0.3 ns a sample beside the
// draws' 0.4 at 8 and 64 channels).
#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
__attribute__((target("avx2,fma"))) static inline void white_strided_v3(uint32_t c0, uint32_t key,
    t_sample *out, int n, int nch)
{
    const __m256i k = _mm256_set1_epi32((int)key), top = _mm256_set1_epi32((int)0xFFFFFF00U);
    const __m256 scale = _mm256_set1_ps((float)(1.0 / 2147483648.0));
    const __m256i lane = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
        _mm256_set1_epi32(nch));
    const __m256i step = _mm256_set1_epi32((int)(8u * (uint32_t)nch));
    for (int j = 0; j < nch; j++)
    {
        t_sample *o = out + (size_t)j * n;
        __m256i c = _mm256_add_epi32(_mm256_set1_epi32((int)(c0 + (uint32_t)j)), lane);
        int i = 0;
        for (; i + 8 <= n; i += 8, c = _mm256_add_epi32(c, step))
            _mm256_storeu_ps(o + i, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(
                orvex::random_draw8_v3_(c, k), top)), scale));
        for (; i < n; i++)
            o[i] = orvex_random_float(orvex_random_draw(c0 + (uint32_t)i * (uint32_t)nch + (uint32_t)j, key));
    }
}
#endif

template <bool V3>
static inline void white_strided(uint32_t c0, uint32_t key, t_sample *out, int n, int nch)
{
#if ORVEX_HAVE_V3 && PD_FLOATSIZE != 64
    if constexpr (V3)
    {
        white_strided_v3(c0, key, out, n, nch);
        return;
    }
#endif
    for (int j = 0; j < nch; j++)
    {
        t_sample *o = out + (size_t)j * n;
        const uint32_t cj = c0 + (uint32_t)j;
        for (int i = 0; i < n; i++)
            o[i] = orvex_random_float(orvex_random_draw(cj + (uint32_t)i * (uint32_t)nch, key));
    }
}

template <bool V3>
ORVEX_BODY t_int *white_body(t_int *w)
{
    t_white *x = (t_white *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3], nch = (int)w[4];
    const int clip = x->x_clip;
    t_random_state st = x->x_rstate;
    if (nch == 1)
    {
        orvex::random_draws_for<V3>(&st, out, n);
        if (clip) white_clip_run(out, n);
    }
    else if ((uint64_t)n * (uint64_t)nch < 0x100000000ULL - st.s1)
    {
        white_strided<V3>(st.s1, st.s3, out, n, nch);
        st.s1 += (uint32_t)((uint64_t)n * (uint64_t)nch);
        if (clip) white_clip_run(out, n * nch);
    }
    else if (nch <= kWhiteBuf)
    {
        // whole rows (one index, every channel) at a time
        t_sample buf[kWhiteBuf];
        const int rows = kWhiteBuf / nch;
        for (int i0 = 0; i0 < n; i0 += rows)
        {
            const int rr = n - i0 < rows ? n - i0 : rows;
            orvex::random_draws_for<V3>(&st, buf, rr * nch);
            if (clip) white_clip_run(buf, rr * nch);
            for (int r = 0; r < rr; r++)
                for (int j = 0; j < nch; j++) out[(size_t)j * n + i0 + r] = buf[r * nch + j];
        }
    }
    else
    {
        t_sample buf[kWhiteBuf];
        for (int i = 0; i < n; i++)
            for (int j0 = 0; j0 < nch; j0 += kWhiteBuf)
            {
                const int len = nch - j0 < kWhiteBuf ? nch - j0 : kWhiteBuf;
                orvex::random_draws_for<V3>(&st, buf, len);
                if (clip) white_clip_run(buf, len);
                for (int j = 0; j < len; j++) out[(size_t)(j0 + j) * n + i] = buf[j];
            }
    }
    x->x_rstate = st;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(white_perform, white_body)

static void white_dsp(t_white *x, t_signal **sp)
{
    x->x_n = sp[0]->s_n;
    signal_setmultiout(&sp[0], x->x_nchans);
    dsp_add(ORVEX_PERFORM(white_perform), 4, x, sp[0]->s_vec, (t_int)x->x_n, (t_int)x->x_nchans);
}

static void white_seed(t_white *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void white_ch(t_white *x, t_floatarg f)
{
    int n = rgen_channels(x, "white~", f);
    if (!n) return;
    x->x_nchans = n;
    canvas_update_dsp();
}

static void white_clip(t_white *x, t_floatarg f)
{
    x->x_clip = (f != 0);
}

// Any sequence of "-seed" v, "-clip" and "-ch" n; nothing else is accepted.
static void *white_new(t_symbol *s, int argc, t_atom *argv)
{
    t_white *x = (t_white *)pd_new(white_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, s, x->x_id);
    x->x_nchans = 1;
    x->x_n = sys_getblksize();
    for (int i = 0; i < argc; i++)
    {
        t_symbol *flag = argv[i].a_type == A_SYMBOL ? argv[i].a_w.w_symbol : nullptr;
        bool has_value = i + 1 < argc;
        if (flag == gensym("-seed") && has_value)
            rgen_seed_by_value(&x->x_rstate, s, &argv[++i], x->x_id);
        else if (flag == gensym("-clip"))
            x->x_clip = 1;
        else if (flag == gensym("-ch") && has_value)
        {
            int n = rgen_channels(x, "white~", atom_getfloat(&argv[++i]));
            if (!n)
            {
                pd_free(&x->x_obj.ob_pd);
                return nullptr;
            }
            x->x_nchans = n;
            canvas_update_dsp();
        }
        else
        {
            orvex::improper_args(x, "white~");
            pd_free(&x->x_obj.ob_pd);
            return nullptr;
        }
    }
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void white_tilde_setup(void)
{
    white_class = class_new(gensym("white~"), (t_newmethod)white_new, 0, sizeof(t_white),
        CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(white_class, (t_method)white_dsp);
    class_addmethod(white_class, (t_method)white_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(white_class, (t_method)white_ch, gensym("ch"), A_FLOAT, A_NULL);
    class_addmethod(white_class, (t_method)white_clip, gensym("clip"), A_FLOAT, A_NULL);
}
