// The support library's generator reached by name from the built module, so
// that expected values draw exactly what an object seeded the same way draws.
#pragma once

#include "orvex_host.h"
#include "orvex_shared.h"

#include <stdexcept>
#include <string>

namespace orvex_test {

struct Support
{
    void (*init)(t_random_state *, uint32_t);
    t_float (*frand)(uint32_t *, uint32_t *, uint32_t *);
    uint32_t (*trand)(uint32_t *, uint32_t *, uint32_t *);
    uint32_t (*seed)(t_symbol *, int, t_atom *, int);

    static const Support &get()
    {
        static const Support s = load();
        return s;
    }

private:
    static Support load()
    {
        std::string path = Host::shared_library();
        void *h = load_library(path);
        if (!h) throw std::runtime_error("cannot load " + path + ": " + library_error());
        Support s;
        s.init = (decltype(s.init))library_symbol(h, "random_init");
        s.frand = (decltype(s.frand))library_symbol(h, "random_frand");
        s.trand = (decltype(s.trand))library_symbol(h, "random_trand");
        s.seed = (decltype(s.seed))library_symbol(h, "get_seed");
        if (!s.init || !s.frand || !s.trand || !s.seed)
            throw std::runtime_error("support symbols missing");
        return s;
    }
};

// The draws an object seeded with `seed` makes, in order.
class Draws
{
public:
    explicit Draws(float seed)
    {
        const Support &s = Support::get();
        t_atom a;
        SETFLOAT(&a, seed);
        s.init(&st_, s.seed(gensym("seed"), 1, &a, 0));
    }
    float r() { return Support::get().frand(&st_.s1, &st_.s2, &st_.s3); }
    float u() { return (float)(0.5 * (double)r() + 0.5); }

private:
    t_random_state st_;
};

} // namespace orvex_test
