// del.in~: the writer of a named delay line. It binds the line's name for
// its whole life; del.out~ readers find it there at every DSP build and read
// the line directly. The line is sized at each build from the requested size
// and the largest block and highest sample rate among writer and readers.
#include "orvex.h"
#include "delline.h"

static t_class *delin_class;

static t_int *delin_perform(t_int *w)
{
    t_delin *x = (t_delin *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int nblock = (int)w[4];
    t_delline *c = &x->x_line;
    t_sample *vec = c->c_vec;
    const int end = c->c_n + 4;
    int phase = c->c_phase;
    const bool freeze = x->x_freeze;
    // every input is stored before the outlet is written: they may share a vector
    for (int i = 0; i < nblock; i++)
    {
        if (!freeze) vec[phase] = orvex::flush(in[i]);
        if (++phase == end)
        {
            vec[0] = vec[end - 4];
            vec[1] = vec[end - 3];
            vec[2] = vec[end - 2];
            vec[3] = vec[end - 1];
            phase = 4;
        }
    }
    c->c_phase = phase;
    // The outlet only serves to sort the writer ahead of a reader; silence is
    // harmless wherever it is summed in.
    memset(out, 0, (size_t)nblock * sizeof(t_sample));
    return w + 5;
}

static void delin_dsp(t_delin *x, t_signal **sp)
{
    const double sortno = delays::build_number();
    x->x_lastsort = sortno;
    delline_update(x, sortno, sp[0]->s_n, sp[0]->s_sr);
    if (x->x_line.c_n > 0)
        dsp_add(delin_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
    else
        dsp_add_zero(sp[1]->s_vec, sp[1]->s_n);
}

static void delin_clear(t_delin *x)
{
    if (x->x_line.c_n > 0)
        memset(x->x_line.c_vec, 0, ((size_t)x->x_line.c_n + 4) * sizeof(t_sample));
}

static void delin_freeze(t_delin *x, t_floatarg f)
{
    x->x_freeze = f != 0;
}

static void delin_size(t_delin *x, t_floatarg f)
{
    if (!(f >= 0)) f = 0;   // NaN too
    if (f == x->x_size) return;
    x->x_size = f;
    delin_clear(x);
    delline_apply(x, delline_length(x));
}

static void *delin_new(t_symbol *, int argc, t_atom *argv)
{
    t_delin *x = (t_delin *)pd_new(delin_class);
    t_symbol *name;
    x->x_size = 1000;
    if (!delline_args(argc, argv, &name, &x->x_size, &x->x_ms))
    {
        orvex::improper_args(x, "del.in~");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    x->x_name = delline_name(name);
    x->x_line.c_n = 0;
    x->x_line.c_vec = (t_sample *)getbytes(4 * sizeof(t_sample));
    x->x_line.c_phase = 4;
    x->x_lastsort = x->x_accsort = -1;
    pd_bind(&x->x_obj.ob_pd, x->x_name);
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

static void delin_free(t_delin *x)
{
    if (x->x_name) pd_unbind(&x->x_obj.ob_pd, x->x_name);
    if (x->x_line.c_vec)
        freebytes(x->x_line.c_vec, ((size_t)x->x_line.c_n + 4) * sizeof(t_sample));
}

ORVEX_EXPORT void setup_del0x2ein_tilde(void)
{
    delin_class = class_new(gensym("del.in~"), (t_newmethod)delin_new, (t_method)delin_free,
        sizeof(t_delin), CLASS_DEFAULT, A_GIMME, A_NULL);
    CLASS_MAINSIGNALIN(delin_class, t_delin, x_f);
    orvex::add_dsp(delin_class, (t_method)delin_dsp);
    class_addmethod(delin_class, (t_method)delin_clear, gensym("clear"), A_NULL);
    class_addmethod(delin_class, (t_method)delin_freeze, gensym("freeze"), A_FLOAT, A_NULL);
    class_addmethod(delin_class, (t_method)delin_size, gensym("size"), A_FLOAT, A_NULL);
}
