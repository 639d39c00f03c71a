// median~: per block, the median of consecutive segments of the input, held
// over each segment.
#include "orvex.h"

static t_class *median_class;

struct t_median
{
    t_object x_obj;
    t_outlet *x_out;
    t_float x_len;          // segment length (float inlet)
    t_sample *x_buf;        // one block of input, sorted segment by segment
    int x_bufsize;
};

// Quicksort of a[lo..hi] ascending, partitioning around the middle element
// (Hoare). Each scan stops at an element that does not compare below (above)
// the pivot, so NaN inputs cannot carry it past the segment. The smaller
// part is sorted by recursion, the larger by the loop: depth stays below
// log2 of the segment.
static void median_sort(t_sample *a, int lo, int hi)
{
    while (lo < hi)
    {
        t_sample pivot = a[lo + (hi - lo) / 2];
        int i = lo - 1, j = hi + 1;
        for (;;)
        {
            do i++; while (a[i] < pivot);
            do j--; while (a[j] > pivot);
            if (i >= j) break;
            t_sample t = a[i];
            a[i] = a[j];
            a[j] = t;
        }
        if (j - lo < hi - j)
        {
            median_sort(a, lo, j);
            lo = j + 1;
        }
        else
        {
            median_sort(a, j + 1, hi);
            hi = j;
        }
    }
}

static t_int *median_perform(t_int *w)
{
    t_median *x = (t_median *)w[1];
    const t_sample *in = (t_sample *)w[2];
    t_sample *out = (t_sample *)w[3];
    int n = (int)w[4];
    t_sample *buf = x->x_buf;
    memcpy(buf, in, (size_t)n * sizeof(t_sample));
    t_float L = x->x_len;
    if (L > n) L = n;
    if (!(L >= 1)) L = 1;
    x->x_len = L;
    int g = 0, e = (int)(L - 1);
    for (;;)
    {
        median_sort(buf, g, e);
        int cnt = e - g + 1, mid = g + cnt / 2;
        t_sample med = (cnt & 1) ? buf[mid] : (t_sample)(((double)buf[mid - 1] + buf[mid]) * 0.5);
        for (int i = g; i <= e; i++) out[i] = med;
        g = (int)(g + L);
        if (g >= n) break;
        e = (e + L >= n - 1) ? n - 1 : (int)(e + L);
    }
    return w + 5;
}

static void median_dsp(t_median *x, t_signal **sp)
{
    int n = sp[0]->s_n;
    if (n != x->x_bufsize)
    {
        t_sample *p = (t_sample *)resizebytes(x->x_buf, (size_t)x->x_bufsize * sizeof(t_sample),
            (size_t)n * sizeof(t_sample));
        if (!p)
        {
            dsp_add_zero(sp[1]->s_vec, n);
            return;
        }
        x->x_buf = p;
        x->x_bufsize = n;
    }
    dsp_add(median_perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, (t_int)n);
}

static void median_free(t_median *x)
{
    if (x->x_buf) freebytes(x->x_buf, (size_t)x->x_bufsize * sizeof(t_sample));
}

static void *median_new(t_floatarg len)
{
    t_median *x = (t_median *)pd_new(median_class);
    x->x_len = len >= 1 ? len : 1;
    x->x_bufsize = 64;
    x->x_buf = (t_sample *)getbytes(64 * sizeof(t_sample));
    floatinlet_new(&x->x_obj, &x->x_len);
    x->x_out = outlet_new(&x->x_obj, &s_signal);
    return x;
}

ORVEX_EXPORT void median_tilde_setup(void)
{
    median_class = class_new(gensym("median~"), (t_newmethod)median_new, (t_method)median_free,
        sizeof(t_median), CLASS_DEFAULT, A_DEFFLOAT, A_NULL);
    orvex::add_dsp(median_class, (t_method)median_dsp);
    orvex::signal_only_main_inlet(median_class);
}
