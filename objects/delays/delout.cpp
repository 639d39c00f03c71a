// del.out~: a reader of a named delay line, with cubic interpolation. It
// looks its writer up at every DSP build, so writers created or deleted later
// are noticed then; the chain is rebuilt whenever a box is deleted, so it
// never reads the line of a writer that is gone.
#include "orvex.h"
#include "delline.h"

static t_class *delout_class;

struct t_delout
{
    t_object x_obj;
    t_symbol *x_name;
    int x_ms;
    t_float x_k;        // samples per millisecond
    t_float x_f;        // delay time while no signal is connected
    int x_z;            // least delay: 0, or a block when the writer runs later
};

static t_int *delout_perform(t_int *w)
{
    t_delout *x = (t_delout *)w[1];
    const t_sample *din = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const t_delline *c = (const t_delline *)w[4];
    const int nblock = (int)w[5];
    const int n = c->c_n;
    if (n - nblock < 0)
    {
        memset(out, 0, (size_t)nblock * sizeof(t_sample));
        return w + 6;
    }
    const t_sample *vec = c->c_vec;
    const t_sample *wp = vec + c->c_phase;
    const double scale = x->x_ms ? (double)x->x_k : 1.0;
    const double z = x->x_z;
    const double maxd = (double)(n - nblock);
    for (int i = 0; i < nblock; i++)
    {
        double d = (double)din[i] * scale - z;
        if (!(d > 0)) d = 0;   // NaN too
        if (d > maxd) d = maxd;
        const double p = d + (double)(nblock - 1 - i);
        int j = (int)p;
        if (j > n - 1) j = n - 1;
        const double f = p - j;
        const t_sample *b = wp - j;
        if (b < vec + 4) b += n;
        out[i] = (t_sample)interp_spline_inline(f, b[0], b[-1], b[-2], b[-3]);
    }
    return w + 6;
}

static void delout_dsp(t_delout *x, t_signal **sp)
{
    const int nblock = sp[0]->s_n;
    x->x_k = sp[0]->s_sr * 0.001f;
    t_delin *wr = (t_delin *)pd_findbyclassname(x->x_name, gensym("del.in~"));
    if (!wr)
    {
        if (*x->x_name->s_name) pd_error(x, "[del~ out]: %s: no such delay line", x->x_name->s_name);
        dsp_add_zero(sp[1]->s_vec, nblock);
        return;
    }
    const double sortno = delays::build_number();
    delline_update(wr, sortno, nblock, sp[0]->s_sr);
    x->x_z = wr->x_lastsort == sortno ? 0 : wr->x_accblock;
    dsp_add(delout_perform, 5, x, sp[0]->s_vec, sp[1]->s_vec, &wr->x_line, (t_int)nblock);
    if (wr->x_line.c_n > 0 && wr->x_line.c_n < nblock)
        pd_error(x, "%s: read blocksize larger than write buffer", x->x_name->s_name);
}

static void *delout_new(t_symbol *, int argc, t_atom *argv)
{
    t_delout *x = (t_delout *)pd_new(delout_class);
    t_symbol *name;
    x->x_f = 0;
    if (!delline_args(argc, argv, &name, &x->x_f, &x->x_ms))
    {
        orvex::improper_args(x, "del.out~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_name = delline_name(name);
    x->x_k = sys_getsr() * 0.001f;
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void setup_del0x2eout_tilde(void)
{
    delout_class = class_new(gensym("del.out~"), (t_newmethod)delout_new, 0, sizeof(t_delout),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(delout_class, t_delout, x_f);
    orvex::add_dsp(delout_class, (t_method)delout_dsp);
}
