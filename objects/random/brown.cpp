// brown~: Brownian noise, a random walk reflected at -1 and 1. It steps on
// every sample, or, with a signal connected to its left inlet, only on the
// samples where that signal is not 0.
#include "orvex.h"
#include "random_common.h"
#include "orvex_simd.h"

#include <cmath>

static t_class *brown_class;

struct t_brown
{
    t_object x_obj;
    t_outlet *x_out;
    t_random_state x_rstate;
    int x_id;
    t_float x_value;        // current position of the walk, kept across blocks
    t_float x_step;         // largest step, in [0, 1]
    int x_connected;        // a signal arrives at the left inlet (found at dsp)
    t_glist *x_glist;
};

static inline t_float brown_clip_step(t_float f)
{
    if (!(f > 0)) return 0;   // NaN too
    return f > 1 ? 1 : f;
}

// One step of the walk; the step is at most 1, so one reflection at each
// bound brings the value back into [-1, 1]. A value past 1 comes back to
// [0, 1) and never needs the second reflection, so one test (of the
// magnitude) finds both cases, and the reflection is 2 - v or -2 - v by the
// sign, without a second branch: fewer mispredicted branches in the loop
// that waits for each addition (1.73 against 1.97 ns a sample with the
// draws, outside the host).
static inline t_float brown_walk(t_float v, t_float d)
{
    v = v + d;
    if (__builtin_expect(std::fabs(v) > 1, 0)) v = std::copysign((t_float)2, v) - v;
    return v;
}

constexpr int kBrownChunk = 64;

// Each chunk's draws are made first in a run (with AVX2 in the V3 variant),
// then the walk takes them in order; a run of 64 (a usual block) measured
// best, shorter runs paying more for their setup than they gain from
// overlapping the draws with the walk.
template <bool V3>
ORVEX_BODY t_int *brown_body(t_int *w)
{
    t_brown *x = (t_brown *)w[1];
    t_sample *out = (t_sample *)w[2];
    const int n = (int)w[3];
    t_random_state st = x->x_rstate;
    t_float v = x->x_value;
    const t_float step = x->x_step;
    t_float r[kBrownChunk];
    for (int c0 = 0; c0 < n; c0 += kBrownChunk)
    {
        const int len = n - c0 < kBrownChunk ? n - c0 : kBrownChunk;
        orvex::random_draws_for<V3>(&st, r, len);
        // the steps first (a vector loop), so that a sample waits for one
        // addition of the one before
        for (int i = 0; i < len; i++) r[i] = r[i] * step;
        for (int i = 0; i < len; i++)
        {
            v = brown_walk(v, r[i]);
            out[c0 + i] = v;
        }
    }
    x->x_rstate = st;
    x->x_value = v;
    return w + 4;
}

ORVEX_PERFORM_VARIANTS_T(brown_perform, brown_body)

// Triggered: a step (and a draw) only where the input is not 0. Each chunk
// counts its steps, draws that many in a run, then walks; the input of a
// chunk is read before its output (which may share its memory) is written.
template <bool V3>
ORVEX_BODY t_int *brown_trig_body(t_int *w)
{
    t_brown *x = (t_brown *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    const int n = (int)w[4];
    t_random_state st = x->x_rstate;
    t_float v = x->x_value;
    const t_float step = x->x_step;
    t_float r[kBrownChunk];
    unsigned char go[kBrownChunk];
    for (int c0 = 0; c0 < n; c0 += kBrownChunk)
    {
        const int len = n - c0 < kBrownChunk ? n - c0 : kBrownChunk;
        int steps = 0;
        for (int i = 0; i < len; i++) steps += go[i] = in[c0 + i] != 0;
        orvex::random_draws_for<V3>(&st, r, steps);
        for (int i = 0; i < steps; i++) r[i] = r[i] * step;
        for (int i = 0, k = 0; i < len; i++)
        {
            if (go[i]) v = brown_walk(v, r[k++]);
            out[c0 + i] = v;
        }
    }
    x->x_rstate = st;
    x->x_value = v;
    return w + 5;
}

ORVEX_PERFORM_VARIANTS_T(brown_perform_trig, brown_trig_body)

static void brown_dsp(t_brown *x, t_signal **sp)
{
    x->x_connected = orvex_magic_inlet_connection(&x->x_obj, x->x_glist, 0, &s_signal);
    if (x->x_connected)
        dsp_add(ORVEX_PERFORM(brown_perform_trig), 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)sp[0]->s_n);
    else
        dsp_add(ORVEX_PERFORM(brown_perform), 3, x, sp[1]->s_vec, (t_int)sp[0]->s_n);
}

static void brown_float(t_brown *x, t_floatarg f)
{
    x->x_step = brown_clip_step(f);
}

static void brown_seed(t_brown *x, t_symbol *s, int ac, t_atom *av)
{
    rgen_seed_message(&x->x_rstate, s, ac, av, x->x_id);
}

// Optionally "-seed" v as the first two atoms, then optionally the step size;
// anything else is ignored.
static void *brown_new(t_symbol *s, int argc, t_atom *argv)
{
    t_brown *x = (t_brown *)pd_new(brown_class);
    x->x_id = random_get_id();
    rgen_seed_by_id(&x->x_rstate, s, x->x_id);
    x->x_step = 0.125f;
    x->x_glist = canvas_getcurrent();
    int i = 0;
    if (argc >= 2 && atom_getsymbol(argv) == gensym("-seed"))
    {
        rgen_seed_by_value(&x->x_rstate, s, argv + 1, x->x_id);
        i = 2;
    }
    if (i < argc && argv[i].a_type == A_FLOAT) x->x_step = brown_clip_step(argv[i].a_w.w_float);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void brown_tilde_setup(void)
{
    brown_class = class_new(gensym("brown~"), (t_newmethod)brown_new, 0, sizeof(t_brown),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    orvex::add_dsp(brown_class, (t_method)brown_dsp);
    orvex::signal_only_main_inlet(brown_class);
    class_addfloat(brown_class, (t_method)brown_float);
    class_addmethod(brown_class, (t_method)brown_seed, gensym("seed"), A_GIMME, A_NULL);
}
