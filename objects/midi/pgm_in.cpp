// pgm.in: program changes from the host ("#pgmin", numbered from 1 as the
// host delivers them) or from raw bytes at the left inlet (0..127 as in the
// stream). Outlets: program number, channel (sent right to left).
#include "orvex.h"
#include "midi_common.h"

static t_class *pgmin_class;

typedef struct _pgmin
{
    t_object x_obj;
    t_outlet *x_out_pgm;
    t_outlet *x_out_chan;
    t_float x_chan_in;     // channel inlet: 1-based, 0 or less = all
    t_symbol *x_bound;
    int x_ext;
    // raw parser
    int x_active;          // last status byte was a program change
    int x_channel;
} t_pgmin;

static void pgmin_output(t_pgmin *x, int channel, int pgm)
{
    outlet_float(x->x_out_chan, channel);
    outlet_float(x->x_out_pgm, pgm);
}

// Raw bytes: one data byte per message, no running status.
static void pgmin_float(t_pgmin *x, t_floatarg f)
{
    int b;
    if (!midi::raw_data(&x->x_active, &x->x_channel, f, 0xC0, &b)) return;
    x->x_active = 0;
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != x->x_channel) return;
    pgmin_output(x, x->x_channel, b);
}

// The host's list is (program, channel).
static void pgmin_list(t_pgmin *x, t_symbol *s, int argc, t_atom *argv)
{
    if (argc < 1 || x->x_ext) return;
    int pgm = midi::list_int(0, argc, argv);
    int channel = midi::list_int(1, argc, argv);
    int listen = midi::listen_channel(x->x_chan_in);
    if (listen > 0 && listen != channel) return;
    pgmin_output(x, channel, pgm);
}

static void pgmin_ext(t_pgmin *x, t_floatarg f)
{
    x->x_ext = midi::ext_flag(f);
}

static void pgmin_free(t_pgmin *x)
{
    pd_unbind(&x->x_obj.ob_pd, x->x_bound);
}

// [-ext] [channel]; nothing is rejected, a symbol reads as 0.
static void *pgmin_new(t_symbol *s, int argc, t_atom *argv)
{
    t_pgmin *x = (t_pgmin *)pd_new(pgmin_class);
    int first = midi::parse_ext_first(argc, argv, &x->x_ext);
    x->x_chan_in = midi::list_int(first, argc, argv);
    floatinlet_new(&x->x_obj, &x->x_chan_in);
    x->x_out_pgm = outlet_new(&x->x_obj, &s_float);
    x->x_out_chan = outlet_new(&x->x_obj, &s_float);
    x->x_bound = gensym("#pgmin");
    pd_bind(&x->x_obj.ob_pd, x->x_bound);
    return x;
}

ORVEX_EXPORT void setup_pgm0x2ein(void)
{
    pgmin_class = class_new(gensym("pgm.in"), (t_newmethod)pgmin_new, (t_method)pgmin_free,
        sizeof(t_pgmin), CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addfloat(pgmin_class, (t_method)pgmin_float);
    class_addlist(pgmin_class, (t_method)pgmin_list);
    class_addmethod(pgmin_class, (t_method)pgmin_ext, gensym("ext"), A_DEFFLOAT, A_NULL);
}
