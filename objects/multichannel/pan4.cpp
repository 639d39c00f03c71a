// pan4~: equal-power pan of one signal to four speakers on the corners of a
// square, by an x and a y position (-1 to 1, both signals). Outlets in order:
// (x -1, y -1), (x -1, y 1), (x 1, y 1), (x 1, y -1); with "-mc" they are the
// four channels of one outlet.
#include "orvex.h"
#include "orvex_simd.h"

static t_class *pan4_class;

typedef struct _pan4
{
    t_object x_obj;
    t_inlet *x_xin;
    t_inlet *x_yin;
    int x_n;
    int x_mc;
} t_pan4;

// One axis: q = (1 + v) / 8 held in [0, 1/4]; the closed side gets
// sin(2 pi (q + 1/4)), the open side sin(2 pi q), from the frame's
// branch-free sine (a NaN position gives 0 on both).
static inline void pan4_axis(t_float v, double *c, double *s)
{
    t_float q = (1.0f + v) * 0.125f;
    q = q < 0 ? 0 : q;
    q = q > 0.25f ? 0.25f : q;
    *c = orvex_sin2pi(0.25 + q);
    *s = orvex_sin2pi(q);
}

constexpr int kPan4Chunk = 64;

// Each chunk: both axes' gains for every sample (a vector loop; the inputs of
// the chunk are read before any output of it is written), then the products.
ORVEX_BODY t_int *pan4_body(t_int *w)
{
    int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    const t_sample *xs = (const t_sample *)w[4], *ys = (const t_sample *)w[5];
    t_sample *o1 = (t_sample *)w[6], *o2 = (t_sample *)w[7];
    t_sample *o3 = (t_sample *)w[8], *o4 = (t_sample *)w[9];
    double cx[kPan4Chunk], sx[kPan4Chunk], cy[kPan4Chunk], sy[kPan4Chunk], v[kPan4Chunk];
    for (int c0 = 0; c0 < n; c0 += kPan4Chunk)
    {
        int len = n - c0 < kPan4Chunk ? n - c0 : kPan4Chunk;
        for (int j = 0; j < len; j++)
        {
            pan4_axis(xs[c0 + j], cx + j, sx + j);
            pan4_axis(ys[c0 + j], cy + j, sy + j);
            v[j] = in[c0 + j];
        }
        for (int j = 0; j < len; j++)
        {
            o1[c0 + j] = (t_sample)(v[j] * cy[j] * cx[j]);
            o2[c0 + j] = (t_sample)(v[j] * sy[j] * cx[j]);
            o3[c0 + j] = (t_sample)(v[j] * sy[j] * sx[j]);
            o4[c0 + j] = (t_sample)(v[j] * cy[j] * sx[j]);
        }
    }
    return w + 10;
}

ORVEX_PERFORM_VARIANTS(pan4_perform, pan4_body)

// Only the first channel of each input is read; every input is read at a
// sample index before any output is written at it.
static void pan4_dsp(t_pan4 *x, t_signal **sp)
{
    int n = sp[0]->s_n;
    x->x_n = n;
    t_sample *o[4];
    if (x->x_mc)
    {
        signal_setmultiout(&sp[3], 4);
        for (int k = 0; k < 4; k++) o[k] = sp[3]->s_vec + (size_t)k * n;
    }
    else
    {
        orvex::set_multiout(sp, 3, 4, 1);
        for (int k = 0; k < 4; k++) o[k] = sp[3 + k]->s_vec;
    }
    dsp_add(ORVEX_PERFORM(pan4_perform), 9, x, (t_int)n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, o[0], o[1],
        o[2], o[3]);
}

static void pan4_free(t_pan4 *x)
{
    if (x->x_xin) inlet_free(x->x_xin);
    if (x->x_yin) inlet_free(x->x_yin);
}

// "-mc" may come any number of times before the numbers; any other symbol
// there is ignored, as is anything after the numbers.
static void *pan4_new(t_symbol *, int argc, t_atom *argv)
{
    init_sine_table();
    t_pan4 *x = (t_pan4 *)pd_new(pan4_class);
    t_symbol *mc = gensym("-mc");
    t_float pos[2] = {0, 0};
    int i = 0;
    for (; i < argc && argv[i].a_type == A_SYMBOL; i++)
        if (argv[i].a_w.w_symbol == mc) x->x_mc = 1;
    for (int k = 0; k < 2 && i < argc && argv[i].a_type == A_FLOAT; k++, i++)
        pos[k] = argv[i].a_w.w_float;
    x->x_xin = orvex::signal_inlet(&x->x_obj, pos[0]);
    x->x_yin = orvex::signal_inlet(&x->x_obj, pos[1]);
    int nouts = x->x_mc ? 1 : 4;
    for (int k = 0; k < nouts; k++) outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void pan4_tilde_setup(void)
{
    pan4_class = class_new(gensym("pan4~"), (t_newmethod)pan4_new, (t_method)pan4_free,
        sizeof(t_pan4), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(pan4_class, (t_method)pan4_dsp);
    orvex::signal_only_main_inlet(pan4_class);
}
