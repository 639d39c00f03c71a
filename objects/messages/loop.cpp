// loop: counts through a number of iterations or a range in one go, sending
// each value (or a bang); it can be paused and continued from downstream.
#include "orvex.h"

#include <cmath>

static t_class *loop_class;

// A finite count runs as asked, all of it within the message that started
// it, however long that takes: that is what the patch asked for. Only a run
// without an end is held back, with a console message: a count or range
// that is not finite (an infinite or NaN bound, a step of infinity, or a
// range whose number of steps overflows a float).
//
// Range mode counts its outputs in a long long; a count beyond its range
// (about 9.2e18 outputs, centuries of running) is held there.
constexpr long long kLoopMaxCount = 0x7fffffffffffffffLL;

enum
{
    LOOP_IDLE,
    LOOP_RUNNING,
    LOOP_PAUSED
};

struct t_loop
{
    t_object x_obj;
    t_float x_start;
    double x_end;   // a count's last value n - 1 is exact above 2^24 too
    t_float x_offset;
    double x_counter;
    t_float x_step; // above 0
    int x_count;    // count mode (else range mode)
    int x_up;       // range mode direction
    int x_bang;     // send bangs instead of numbers
    int x_state;
    int x_active;         // a run is under way further up the stack
    long long x_left;     // range mode: outputs left when paused
};

static void loop_endless(t_loop *x)
{
    pd_error(x, "[loop]: count needs to be finite - loop not run");
}

// Range mode: trunc(|(end - counter) / step|) + 1 outputs, the quotient
// rounded to a 32-bit float first; -1 when that is not finite.
static long long loop_range_count(const t_loop *x)
{
    t_float q = (t_float)((x->x_end - x->x_counter) / (double)x->x_step);
    q = fabsf(q);
    if (!std::isfinite(q)) return -1;
    if (q >= 9.2e18f) return kLoopMaxCount;
    return (long long)q + 1;
}

static void loop_output(t_loop *x)
{
    if (x->x_bang)
        outlet_bang(x->x_obj.ob_outlet);
    else
        outlet_float(x->x_obj.ob_outlet, (t_float)((double)x->x_offset + x->x_counter));
}

// Runs from the counter. The step is read at every iteration, so that a
// step sent back from downstream applies at once; a pause sent back stops
// the run after the output that caused it.
static void loop_run(t_loop *x, long long rangecount)
{
    x->x_state = LOOP_RUNNING;
    x->x_active = 1;
    if (x->x_count)
    {
        for (;;)
        {
            // the end is read again at every step: a range sent back from
            // downstream may move it, to infinity too (or the start, from
            // which a counter at infinity would never move)
            const double last = x->x_end * (double)x->x_step;
            if (!std::isfinite(last) || !std::isfinite(x->x_counter))
            {
                loop_endless(x);
                break;
            }
            if (!(x->x_counter <= last)) break;
            loop_output(x);
            x->x_counter += x->x_step;
            if (x->x_state == LOOP_PAUSED)
            {
                x->x_active = 0;
                return;
            }
        }
    }
    else if (rangecount < 0)
        loop_endless(x);
    else
    {
        for (long long i = 0; i < rangecount; i++)
        {
            loop_output(x);
            if (!x->x_bang) x->x_counter += x->x_up ? x->x_step : -x->x_step;
            if (x->x_state == LOOP_PAUSED)
            {
                x->x_left = rangecount - i - 1;
                x->x_active = 0;
                return;
            }
        }
    }
    x->x_state = LOOP_IDLE;
    x->x_active = 0;
}

// Starts from the counter unless a run is under way (a message sent back
// from downstream changes the settings but starts no nested loop).
static void loop_start(t_loop *x)
{
    if (x->x_state == LOOP_RUNNING || x->x_active) return;
    loop_run(x, loop_range_count(x));
}

static bool loop_valid_step(t_loop *x, t_float f)
{
    if (f > 0) return true;
    pd_error(x, "[loop]: step needs to be > 0");
    return false;
}

// The settings a list (or set) carries: none, a count, or a range with an
// optional step. Returns false when the list carries no settings.
static bool loop_settings(t_loop *x, int argc, t_atom *argv)
{
    if (argc == 1)
    {
        t_float n = atom_getfloat(argv);
        if (!(n >= 1)) return false;
        x->x_count = 1;
        x->x_start = 0;
        x->x_end = (double)truncf(n) - 1;
        x->x_up = 1;
    }
    else
    {
        x->x_count = 0;
        x->x_start = atom_getfloat(argv);
        x->x_end = atom_getfloat(argv + 1);
        if (argc == 3)
        {
            t_float s = atom_getfloat(argv + 2);
            if (loop_valid_step(x, s)) x->x_step = s;
        }
        x->x_up = x->x_start < x->x_end;
    }
    if (x->x_state != LOOP_RUNNING && !x->x_active) x->x_counter = x->x_start;
    return true;
}

static void loop_list(t_loop *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc == 0)
    {
        if (x->x_state == LOOP_RUNNING || x->x_active) return;
        x->x_counter = x->x_start;
        loop_start(x);
    }
    else if (loop_settings(x, argc, argv))
        loop_start(x);
}

static void loop_set(t_loop *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc > 0) loop_settings(x, argc, argv);
}

// Start and end only; the mode and direction stay.
static void loop_range(t_loop *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc != 2 || argv[0].a_type != A_FLOAT || argv[1].a_type != A_FLOAT) return;
    x->x_start = argv[0].a_w.w_float;
    x->x_end = argv[1].a_w.w_float;
}

static void loop_step(t_loop *x, t_floatarg f)
{
    if (loop_valid_step(x, f)) x->x_step = f;
}

static void loop_offset(t_loop *x, t_floatarg f)
{
    x->x_offset = f;
}

static void loop_pause(t_loop *x)
{
    if (x->x_state == LOOP_RUNNING) x->x_state = LOOP_PAUSED;
}

// Resumes from the counter: in range mode the outputs left are counted again
// from it (in bang mode, where the counter stands still, the ones left at
// the pause). A pause and a continue sent back from the same output just
// let the run go on.
static void loop_continue(t_loop *x)
{
    if (x->x_state != LOOP_PAUSED) return;
    if (x->x_active)
    {
        x->x_state = LOOP_RUNNING;
        return;
    }
    loop_run(x, x->x_bang ? x->x_left : loop_range_count(x));
}

// Flags first ("-offset" n, "-step" n, "-b"), then a count, or a start and
// an end with an optional step.
static void *loop_new(t_symbol *, int argc, t_atom *argv)
{
    t_loop *x = (t_loop *)pd_new(loop_class);
    t_symbol *s_offset = gensym("-offset"), *s_step = gensym("-step"), *s_b = gensym("-b");
    t_float step = 1, offset = 0;
    int bang = 0;
    t_float nums[3] = {1, 0, 1};
    int n = orvex::parse_args(argc, argv, nums, 3, [&](t_symbol *s, const t_atom *rest, int nrest) {
        if (s == s_b)
        {
            bang = 1;
            return 0;
        }
        if ((s == s_offset || s == s_step) && nrest > 0 && rest->a_type == A_FLOAT)
        {
            if (s == s_offset)
                offset = truncf(rest->a_w.w_float);
            else
                step = rest->a_w.w_float;
            return 1;
        }
        return -1;
    });
    if (n < 0)
    {
        orvex::improper_args(x, "loop");
        pd_free(&x->x_obj.ob_pd);
        return nullptr;
    }
    if (n == 3) step = nums[2];
    if (!(step > 0))
    {
        pd_error(x, "[loop]: step needs to be > 0 - set to default (1)");
        step = 1;
    }
    x->x_step = step;
    x->x_offset = offset;
    x->x_bang = bang;
    if (n >= 2)
    {
        x->x_start = nums[0];
        x->x_end = nums[1];
        x->x_up = x->x_start < x->x_end;
    }
    else
    {
        t_float count = n == 1 && nums[0] >= 1 ? truncf(nums[0]) : 1;
        x->x_count = 1;
        x->x_end = (double)count - 1;
        x->x_up = 1;
    }
    x->x_counter = x->x_start;
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, &s_float, gensym("set"));
    outlet_new(&x->x_obj, 0);
    return x;
}

ORVEX_EXPORT void loop_setup(void)
{
    loop_class = class_new(gensym("loop"), (t_newmethod)loop_new, 0, sizeof(t_loop),
        CLASS_DEFAULT, A_GIMME, A_NULL);
    class_addlist(loop_class, (t_method)loop_list);
    class_addmethod(loop_class, (t_method)loop_set, gensym("set"), A_GIMME, A_NULL);
    class_addmethod(loop_class, (t_method)loop_range, gensym("range"), A_GIMME, A_NULL);
    class_addmethod(loop_class, (t_method)loop_step, gensym("step"), A_FLOAT, A_NULL);
    class_addmethod(loop_class, (t_method)loop_offset, gensym("offset"), A_FLOAT, A_NULL);
    class_addmethod(loop_class, (t_method)loop_pause, gensym("pause"), A_NULL);
    class_addmethod(loop_class, (t_method)loop_continue, gensym("continue"), A_NULL);
}
