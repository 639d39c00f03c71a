#include "orvex_host.h"
#include <gtest/gtest.h>
TEST(Filters, Probe)
{
    auto &h = orvex_test::Host::get();
    orvex_test::Patch p;
    int src = p.source({{1, 0, 0, 0, 0}});
    int f = p.obj("lop2~ 1000");
    p.connect(src, 0, f, 0);
    int pr = p.probe(f);
    p.obj("resonant~ foo");
    p.open();
    p.run(128);
    auto v = p.samples(pr);
    for (int i = 0; i < 6; i++) printf("%g ", v[i]);
    printf("\n");
    for (auto &l : h.console()) printf("console: [%s]\n", l.c_str());
}
