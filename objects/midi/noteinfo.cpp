// noteinfo: note bookkeeping. Key numbers (with the velocity of the right
// inlet) become voice numbers, note order and timing in the host's logical
// time: (voice, order, key, velocity, ms) for each note-on and note-off, and
// the count of keys on. A bang releases every key.
#include "orvex.h"

static t_class *noteinfo_class;

constexpr int kNoteinfoKeys = 128;

struct noteinfo_key
{
    int voice;              // voice + 1; 0 while the key is off
    double onset;           // logical time of the note-on
    int64_t order;          // value of the note-on counter at the note-on
};

struct t_noteinfo
{
    t_object x_obj;
    t_outlet *x_out;
    t_outlet *x_out_count;
    t_float x_vel;          // bound to the right inlet
    noteinfo_key x_key[kNoteinfoKeys];
    int x_taken[kNoteinfoKeys];   // 1 where a voice is taken
    int x_free;             // lowest free voice (kNoteinfoKeys: none)
    int x_count;            // keys on
    int64_t x_ons;          // note-on counter
    double x_last;          // logical time of the last note-on
};

static void noteinfo_send(t_noteinfo *x, int voice, int64_t order, int key, t_float vel, double ms)
{
    t_atom at[5];
    outlet_float(x->x_out_count, x->x_count);
    SETFLOAT(at, voice);
    SETFLOAT(at + 1, (t_float)(order - 1));
    SETFLOAT(at + 2, key);
    SETFLOAT(at + 3, vel);
    SETFLOAT(at + 4, (t_float)ms);
    outlet_list(x->x_out, &s_list, 5, at);
}

static void noteinfo_on(t_noteinfo *x, int k, t_float vel)
{
    noteinfo_key &key = x->x_key[k];
    if (key.voice || x->x_free >= kNoteinfoKeys) return;
    const int v = x->x_free;
    x->x_taken[v] = 1;
    int f = v + 1;
    while (f < kNoteinfoKeys && x->x_taken[f]) f++;
    x->x_free = f;
    const double since = clock_gettimesince(x->x_last);
    x->x_last = clock_getlogicaltime();
    key.voice = v + 1;
    key.order = ++x->x_ons;
    key.onset = x->x_last;
    x->x_count++;
    noteinfo_send(x, v, key.order, k, vel, since);
}

static void noteinfo_off(t_noteinfo *x, int k)
{
    noteinfo_key &key = x->x_key[k];
    if (!key.voice) return;
    const int v = key.voice - 1;
    x->x_taken[v] = 0;
    if (v < x->x_free) x->x_free = v;
    const double held = clock_gettimesince(key.onset);
    key.voice = 0;
    x->x_count--;
    noteinfo_send(x, v, key.order, k, 0, held);
}

// A key number from 0 to 127 without fraction; anything else is ignored.
// A velocity other than 0 (NaN included) is a note-on.
static void noteinfo_float(t_noteinfo *x, t_floatarg f)
{
    if (!(f >= 0 && f < kNoteinfoKeys) || f != (t_float)(int)f) return;
    const t_float vel = x->x_vel;
    if (vel != 0)
        noteinfo_on(x, (int)f, vel);
    else
        noteinfo_off(x, (int)f);
}

static void noteinfo_reset(t_noteinfo *x)
{
    for (int k = 0; k < kNoteinfoKeys; k++) x->x_key[k].voice = 0, x->x_taken[k] = 0;
    x->x_free = 0;
    x->x_count = 0;
    x->x_ons = 0;
    x->x_last = clock_getlogicaltime();
}

// Every key that is on, from 0 up, is released (velocity 0, the time it was
// held); then everything starts over.
static void noteinfo_bang(t_noteinfo *x)
{
    for (int k = 0; k < kNoteinfoKeys; k++)
    {
        noteinfo_key &key = x->x_key[k];
        if (!key.voice) continue;
        const int v = key.voice - 1;
        key.voice = 0;
        x->x_count--;
        noteinfo_send(x, v, key.order, k, 0, clock_gettimesince(key.onset));
    }
    noteinfo_reset(x);
}

static void *noteinfo_new(void)
{
    t_noteinfo *x = (t_noteinfo *)pd_new(noteinfo_class);
    noteinfo_reset(x);
    floatinlet_new(&x->x_obj, &x->x_vel);
    x->x_out = outlet_new(&x->x_obj, &s_float);
    x->x_out_count = outlet_new(&x->x_obj, &s_float);
    return x;
}

ORVEX_EXPORT void noteinfo_setup(void)
{
    noteinfo_class = class_new(gensym("noteinfo"), (t_newmethod)noteinfo_new, 0,
        sizeof(t_noteinfo), CLASS_DEFAULT, A_NULL);
    class_addfloat(noteinfo_class, (t_method)noteinfo_float);
    class_addbang(noteinfo_class, (t_method)noteinfo_bang);
}
