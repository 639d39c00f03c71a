// liborvex_shared: the operations many orvex modules share. Tables are built
// once (thread-safe static initialisation) and only read afterwards.
#include "orvex_shared.h"

#include <g_canvas.h>
extern "C" {
#include <m_imp.h>
}

#include <atomic>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---- sine table ------------------------------------------------------------
// One cycle, exactly symmetric (read by orvex_sintab_at in the header).
constexpr int kSinSize = ORVEX_SINTAB_SIZE;
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct SineTable
{
    double v[kSinSize];
    SineTable()
    {
        const int q = kSinSize / 4;
        for (int i = 0; i <= q; i++)
        {
            double s = (i == q) ? 1.0 : sin(kTwoPi * i / kSinSize);
            v[i] = s;                              // first quarter
            v[2 * q - i] = s;                      // second quarter mirrors it
            if (i > 0 && i < 2 * q) v[2 * q + i] = -s;   // second half negates
            if (i > 0) v[kSinSize - i] = -s;
        }
        v[0] = 0.0;
        v[2 * q] = 0.0;
    }
};

const SineTable &sine_table()
{
    static const SineTable table;
    return table;
}

// ---- fade and pan curves ----------------------------------------------------
constexpr int kFadeSize = ORVEX_CURVE_SIZE;
constexpr double kHalfPi = 1.5707963267948966192313216916398;

double fade_shape(double p, int type)
{
    switch (type)
    {
    case ORVEX_FADE_QUARTIC: return p * p * p * p;
    case ORVEX_FADE_LIN: return p;
    case ORVEX_FADE_LINSIN: return 0.5 * (p + sin(kHalfPi * p));
    case ORVEX_FADE_SQRT: return sqrt(p);
    case ORVEX_FADE_SIN: return sin(kHalfPi * p);
    case ORVEX_FADE_HANNSIN: return sin(kHalfPi * (0.5 - 0.5 * cos(M_PI * p)));
    case ORVEX_FADE_HANN: return 0.5 - 0.5 * cos(M_PI * p);
    default: return p;
    }
}

struct FadeTables
{
    // one extra point so that p = 1 needs no special case
    double fade[ORVEX_FADE_NTYPES][kFadeSize + 2];
    double pan[kFadeSize + 2];
    FadeTables()
    {
        for (int t = 0; t < ORVEX_FADE_NTYPES; t++)
        {
            for (int i = 0; i <= kFadeSize; i++)
                fade[t][i] = fade_shape((double)i / kFadeSize, t);
            fade[t][0] = 0.0;
            fade[t][kFadeSize] = 1.0;
            fade[t][kFadeSize + 1] = 1.0;
        }
        for (int i = 0; i <= kFadeSize; i++)
            pan[i] = sin(kHalfPi * i / kFadeSize);
        pan[0] = 0.0;
        pan[kFadeSize] = 1.0;
        pan[kFadeSize + 1] = 1.0;
    }
};

const FadeTables &fade_tables()
{
    static const FadeTables tables;
    return tables;
}

// Build both sets of tables when the library is loaded, so that a module
// that forgets to call an init function still reads valid data.
struct BuildAtLoad
{
    BuildAtLoad()
    {
        sine_table();
        fade_tables();
    }
} build_at_load;

// ---- random numbers -------------------------------------------------------
inline uint32_t mix32(uint32_t h)
{
    return orvex_random_mix(h);
}

std::atomic<int> next_id{1};

uint32_t process_salt()
{
    static const uint32_t salt =
        mix32((uint32_t)time(nullptr) ^ mix32((uint32_t)getpid() * 2654435761U));
    return salt;
}

// ---- host bindings ----------------------------------------------------------
// The host keeps several objects bound to one name in a list object of the
// class "bindlist"; its layout is the host's, stable since Pd 0.38.
struct BindElem
{
    t_pd *e_who;
    BindElem *e_next;
};
struct BindList
{
    t_pd b_pd;
    BindElem *b_list;
};

} // namespace

extern "C" {

void init_sine_table(void)
{
    sine_table();
}

double read_sintab(double p)
{
    return orvex_sintab_at(sine_table().v, p);
}

const double *orvex_sine_table(void)
{
    return sine_table().v;
}

int random_get_id(void)
{
    return next_id.fetch_add(1, std::memory_order_relaxed);
}

uint32_t get_seed(t_symbol *, int ac, t_atom *av, int id)
{
    for (int i = 0; i < ac; i++)
    {
        if (av[i].a_type == A_FLOAT)
        {
            // the number as a 32-bit float, so that a double-precision host
            // seeds as a single-precision one does
            float f = (float)av[i].a_w.w_float;
            if (f == 0) f = 0;   // -0 and 0 give the same sequence
            uint32_t bits;
            memcpy(&bits, &f, sizeof(bits));
            return mix32(bits ^ 0x9e3779b9U);
        }
    }
    return mix32((uint32_t)id * 2654435761U ^ process_salt());
}

void random_init(t_random_state *rstate, uint32_t seed)
{
    // any three words will do: a starting count, a count of wraps, a key
    rstate->s1 = mix32(seed + 0x6a09e667U);
    rstate->s2 = mix32(seed + 0xbb67ae85U);
    rstate->s3 = mix32(seed + 0x3c6ef372U);
}

t_float random_frand(uint32_t *s1, uint32_t *s2, uint32_t *s3)
{
    t_random_state st = {*s1, *s2, *s3};
    t_float v = orvex_random_frand(&st);
    *s1 = st.s1, *s2 = st.s2, *s3 = st.s3;
    return v;
}

uint32_t random_trand(uint32_t *s1, uint32_t *s2, uint32_t *s3)
{
    t_random_state st = {*s1, *s2, *s3};
    uint32_t v = orvex_random_next(&st);
    *s1 = st.s1, *s2 = st.s2, *s3 = st.s3;
    return v;
}

void init_fade_tables(void)
{
    fade_tables();
}

const double *orvex_fade_table(int type)
{
    if (type < 0 || type >= ORVEX_FADE_NTYPES) type = ORVEX_FADE_LIN;
    return fade_tables().fade[type];
}

const double *orvex_pan_table(void)
{
    return fade_tables().pan;
}

double read_fadetab(double p, int type)
{
    return orvex_curve_at(orvex_fade_table(type), p);
}

double read_pantab(double p)
{
    return orvex_curve_at(orvex_pan_table(), p);
}

double interp_spline(double f, double p0, double p1, double p2, double p3)
{
    return interp_spline_inline(f, p0, p1, p2, p3);
}

int orvex_magic_inlet_connection(t_object *x, t_glist *glist, int inno, t_symbol *outsym)
{
    if (!x || !glist) return 0;
    t_linetraverser t;
    linetraverser_start(&t, glist);
    while (linetraverser_next(&t))
    {
        if (t.tr_ob2 != x || t.tr_inno != inno) continue;
        if (outsym == &s_signal)
        {
            if (obj_issignaloutlet(t.tr_ob, t.tr_outno)) return 1;
        }
        else if (!obj_issignaloutlet(t.tr_ob, t.tr_outno))
            return 1;
    }
    return 0;
}

int orvex_magic_isnan(t_float f)
{
    return f != f;
}

void orvex_magic_setnan(t_float *f)
{
    *f = NAN;
}

t_pd *pd_findbyclassname(t_symbol *name, t_symbol *classname)
{
    if (!name || !classname || !name->s_thing) return nullptr;
    t_pd *thing = name->s_thing;
    if (strcmp(class_getname(*thing), "bindlist") != 0)
        return strcmp(class_getname(*thing), classname->s_name) == 0 ? thing : nullptr;
    // several objects share the name: the first of the wanted class wins
    for (BindElem *e = ((BindList *)thing)->b_list; e; e = e->e_next)
        if (strcmp(class_getname(*e->e_who), classname->s_name) == 0) return e->e_who;
    return nullptr;
}

// mouse_gui_getscreen and the pointer event feed live in orvex_pointer.cpp.

} // extern "C"
