// dust~: random impulses of random height in [0, 1) at a mean density in
// impulses per second, one density per channel: from a signal connected to the
// left inlet, or else from a list of densities set by creation arguments and
// messages.
#include "orvex.h"
#include "random_common.h"

static t_class *dust_class;

// Room of the density list; longer lists are cut to this many entries.
constexpr int kDustMaxDensities = 1024;

struct t_dust
{
    t_object x_obj;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    t_float *x_density;     // kDustMaxDensities entries
    int x_count;            // entries in use, at least 1
    t_float x_sr_rec;       // 1 / sample rate
    int x_nchans;           // channel setting ("-ch", "ch")
    int x_outchans;
    int x_n;
    int x_connected;
    t_glist *x_glist;
};

// An impulse when p > u, of height u / p (u times the reciprocal of p, which
// is 0 for p <= 0), so impulses come with probability p and heights are
// uniform in [0, 1).
static inline t_sample dust_impulse(t_float density, t_float sr_rec, t_float u)
{
    t_float p = density * sr_rec;
    t_float rp = p > 0 ? 1.0f / p : 0.0f;
    return p > u ? u * rp : 0.0f;
}

// Densities from the connected signal: channel j of the input, or its single
// channel for every output channel. A draw happens at every sample of every
// channel whatever the density.
template <bool V3>
ORVEX_BODY t_int *dust_signal_body(t_int *w)
{
    t_dust *x = (t_dust *)w[1];
    rgen_impulses_from_signal<V3, dust_impulse>(&x->x_rstate, x->x_sr_rec, (t_sample *)w[2],
        (t_sample *)w[3], (int)w[4], (int)w[5], (int)w[6]);
    return w + 7;
}

ORVEX_PERFORM_VARIANTS_T(dust_perform_signal, dust_signal_body)

// Densities from the list: entry j for channel j when the list holds several
// entries, entry 0 on every channel when it holds one.
template <bool V3>
ORVEX_BODY t_int *dust_list_body(t_int *w)
{
    t_dust *x = (t_dust *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3], outchans = (int)w[4], single = (int)w[5];
    const t_float *dens = x->x_density;
    if (single)
        rgen_impulses<V3, dust_impulse>(&x->x_rstate, x->x_sr_rec, out, n, outchans,
            [dens](int, int) { return dens[0]; });
    else
        rgen_impulses<V3, dust_impulse>(&x->x_rstate, x->x_sr_rec, out, n, outchans,
            [dens](int j, int) { return dens[j]; });
    return w + 6;
}

ORVEX_PERFORM_VARIANTS_T(dust_perform_list, dust_list_body)

static void dust_dsp(t_dust *x, t_signal **sp)
{
    x->x_sr_rec = 1.0f / sp[0]->s_sr;
    x->x_n = sp[0]->s_n;
    x->x_connected = orvex_magic_inlet_connection(&x->x_obj, x->x_glist, 0, &s_signal);
    const int inchans = sp[0]->s_nchans;
    int outchans = x->x_connected ? inchans : x->x_count;
    if (outchans == 1) outchans = x->x_nchans;
    x->x_outchans = outchans;
    signal_setmultiout(&sp[1], outchans);
    if (x->x_connected)
        dsp_add(ORVEX_PERFORM(dust_perform_signal), 6, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)x->x_n,
            (t_int)inchans, (t_int)outchans);
    else
        // list mode never reads past kDustMaxDensities: several entries give
        // exactly x_count channels, one entry reads entry 0 only
        dsp_add(ORVEX_PERFORM(dust_perform_list), 5, x, sp[1]->s_vec, (t_int)x->x_n, (t_int)outchans,
            (t_int)(x->x_count == 1));
}

// A float or list: one density per entry. A list of another length changes
// the channel count, so the graph is rebuilt. Entries beyond the buffer's
// room are dropped.
static void dust_list(t_dust *x, t_symbol *, int ac, t_atom *av)
{
    if (ac <= 0) return;
    int n = ac < kDustMaxDensities ? ac : kDustMaxDensities;
    for (int k = 0; k < n; k++) x->x_density[k] = atom_getfloat(av + k);
    if (n != x->x_count)
    {
        x->x_count = n;
        canvas_update_dsp();
    }
}

// "set" index value, both read as integers; the index (from 1) is clamped
// into the list.
static void dust_set(t_dust *x, t_symbol *, int ac, t_atom *av)
{
    if (ac != 2) return;
    t_float fi = atom_getfloat(av);
    int index = fi >= x->x_count ? x->x_count : fi >= 1 ? (int)fi : 1;
    x->x_density[index - 1] = truncf(atom_getfloat(av + 1));
}

static void dust_seed(t_dust *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

static void dust_ch(t_dust *x, t_floatarg f)
{
    int n = rgen_channels(x, "dust~", f);
    if (!n) return;
    x->x_nchans = n;
    canvas_update_dsp();
}

static void dust_free(t_dust *x)
{
    if (x->x_density) freebytes(x->x_density, kDustMaxDensities * sizeof(t_float));
}

static void *dust_fail(t_dust *x)
{
    pd_free(&x->x_obj.ob_pd);
    return nullptr;
}

// Flags "-seed" v, "-ch" n and "-mc" d1 d2 ... in any order, then optionally
// one density that replaces the first entry; later atoms are ignored. When the
// first atom is a number it is the density and the rest is ignored.
static void *dust_new(t_symbol *s, int argc, t_atom *argv)
{
    t_dust *x = (t_dust *)pd_new(dust_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, s, x->x_id);
    x->x_density = (t_float *)getbytes(kDustMaxDensities * sizeof(t_float));
    x->x_count = 1;
    x->x_nchans = 1;
    x->x_sr_rec = 1.0f / sys_getsr();
    x->x_n = sys_getblksize();
    x->x_glist = canvas_getcurrent();
    int i = 0;
    while (i < argc && argv[i].a_type == A_SYMBOL)
    {
        t_symbol *flag = argv[i].a_w.w_symbol;
        bool has_value = i + 1 < argc;
        if (flag == gensym("-seed"))
        {
            if (!has_value)
            {
                pd_error(x, "[dust~]: -seed needs a seed value");
                return dust_fail(x);
            }
            rgen_seed_by_value(&x->x_rstate, s, argv + i + 1, x->x_id);
            i += 2;
        }
        else if (flag == gensym("-ch"))
        {
            if (!has_value)
            {
                pd_error(x, "[dust~]: -ch needs a channel number value");
                return dust_fail(x);
            }
            int n = rgen_channels(x, "dust~", atom_getfloat(argv + i + 1));
            if (!n) return dust_fail(x);
            x->x_nchans = n;
            canvas_update_dsp();
            i += 2;
        }
        else if (flag == gensym("-mc"))
        {
            if (!has_value || argv[i + 1].a_type != A_FLOAT)
            {
                orvex::improper_args(x, "dust~");
                return dust_fail(x);
            }
            // every number of the run belongs to the list; those beyond its
            // room are dropped
            int n = 0;
            for (i++; i < argc && argv[i].a_type == A_FLOAT; i++, n++)
                if (n < kDustMaxDensities) x->x_density[n] = argv[i].a_w.w_float;
            x->x_count = n < kDustMaxDensities ? n : kDustMaxDensities;
        }
        else
        {
            orvex::improper_args(x, "dust~");
            return dust_fail(x);
        }
    }
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_density[0] = argv[i].a_w.w_float;
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void dust_tilde_setup(void)
{
    dust_class = class_new(gensym("dust~"), (t_newmethod)dust_new, (t_method)dust_free,
        sizeof(t_dust), CLASS_MULTICHANNEL, A_GIMME, A_NULL);
    orvex::add_dsp(dust_class, (t_method)dust_dsp);
    orvex::signal_only_main_inlet(dust_class);
    class_addlist(dust_class, (t_method)dust_list);
    class_addmethod(dust_class, (t_method)dust_set, gensym("set"), A_GIMME, A_NULL);
    class_addmethod(dust_class, (t_method)dust_seed, gensym("seed"), A_GIMME, A_NULL);
    class_addmethod(dust_class, (t_method)dust_ch, gensym("ch"), A_DEFFLOAT, A_NULL);
}
