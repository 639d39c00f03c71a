// datetime: on bang, the local date (year, month, day, weekday name) at the
// right outlet, then the local time (hour, minute, second) at the left one.
#include "orvex.h"

#include <sys/time.h>
#include <time.h>

static t_class *datetime_class;

struct t_datetime
{
    t_object x_obj;
    t_outlet *x_time_out, *x_date_out;
};

static void datetime_bang(t_datetime *x)
{
    static const char *const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
        "Friday", "Saturday"};
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    const time_t secs = tv.tv_sec;
    struct tm t;
    // the reentrant form of localtime: the same breakdown, no shared buffer.
    // Unlike localtime it need not look at TZ again (glibc reads it once), so
    // tzset first: a zone set or removed since then (by unsetenv, say) counts.
    tzset();
#ifdef _WIN32
    if (localtime_s(&t, &secs) != 0) return;   // Windows' reentrant form
#else
    if (!localtime_r(&secs, &t)) return;
#endif
    t_atom v[4];
    SETFLOAT(v, (t_float)(t.tm_year + 1900));
    SETFLOAT(v + 1, (t_float)(t.tm_mon + 1));
    SETFLOAT(v + 2, (t_float)t.tm_mday);
    SETSYMBOL(v + 3, gensym(days[t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0]));
    outlet_list(x->x_date_out, &s_list, 4, v);
    SETFLOAT(v, (t_float)t.tm_hour);
    SETFLOAT(v + 1, (t_float)t.tm_min);
    SETFLOAT(v + 2, (t_float)t.tm_sec);
    outlet_list(x->x_time_out, &s_list, 3, v);
}

static void *datetime_new(void)
{
    t_datetime *x = (t_datetime *)pd_new(datetime_class);
    x->x_time_out = outlet_new(&x->x_obj, &s_list);
    x->x_date_out = outlet_new(&x->x_obj, &s_list);
    return x;
}

ORVEX_EXPORT void datetime_setup(void)
{
    datetime_class = class_new(gensym("datetime"), (t_newmethod)datetime_new, 0,
        sizeof(t_datetime), CLASS_DEFAULT, A_NULL);
    class_addbang(datetime_class, (t_method)datetime_bang);
}
