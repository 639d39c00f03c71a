// pan4~: equal-power pan of one signal to four speakers on the corners of a
// square, by an x and a y position (-1 to 1, both signals). Outlets in order:
// (x -1, y -1), (x -1, y 1), (x 1, y 1), (x 1, y -1); with "-mc" they are the
// four channels of one outlet.
#include "orvex.h"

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
// sin(2 pi (q + 1/4)), the open side sin(2 pi q). tab is the sine table.
static inline void pan4_axis(const double *tab, t_float v, double *c, double *s)
{
    t_float q = (1.0f + v) * 0.125f;
    if (q < 0) q = 0;
    if (q > 0.25f) q = 0.25f;
    *c = orvex_sintab_at(tab, 0.25 + q);
    *s = orvex_sintab_at(tab, q);
}

static t_int *pan4_perform(t_int *w)
{
    int n = (int)w[2];
    const t_sample *in = (const t_sample *)w[3];
    const t_sample *xs = (const t_sample *)w[4], *ys = (const t_sample *)w[5];
    t_sample *o1 = (t_sample *)w[6], *o2 = (t_sample *)w[7];
    t_sample *o3 = (t_sample *)w[8], *o4 = (t_sample *)w[9];
    const double *tab = orvex_sine_table();
    t_float lastx = xs[0], lasty = ys[0];
    double cx, sx, cy, sy;
    pan4_axis(tab, lastx, &cx, &sx);
    pan4_axis(tab, lasty, &cy, &sy);
    for (int j = 0; j < n; j++)
    {
        t_float xj = xs[j], yj = ys[j];
        double v = in[j];
        if (xj != lastx)
        {
            lastx = xj;
            pan4_axis(tab, xj, &cx, &sx);
        }
        if (yj != lasty)
        {
            lasty = yj;
            pan4_axis(tab, yj, &cy, &sy);
        }
        o1[j] = (t_sample)(v * cy * cx);
        o2[j] = (t_sample)(v * sy * cx);
        o3[j] = (t_sample)(v * sy * sx);
        o4[j] = (t_sample)(v * cy * sx);
    }
    return w + 10;
}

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
    dsp_add(pan4_perform, 9, x, (t_int)n, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, o[0], o[1],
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
