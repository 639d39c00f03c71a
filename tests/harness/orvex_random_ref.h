// The support library's generator reached by name from the built module, so
// that expected values draw exactly what an object seeded the same way draws.
#pragma once

#include "orvex_host.h"
#include "orvex_shared.h"

#include <stdint.h>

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

// The generator written out from its definition, without the library's
// code: a 64-bit count of draws (low word s1, high word s2) and a key s3;
// draw = mix(mix(s1) ^ s3), mix being the multiply-xorshift bijection
// below; when the low word wraps, the high word steps and the key becomes
// mix(key ^ (high word * 0x9e3779b9)). Integer arithmetic only, so every
// processor gives these values.
struct Model
{
    uint64_t count;   // s2:s1
    uint32_t key;

    explicit Model(const t_random_state &s) : count(((uint64_t)s.s2 << 32) | s.s1), key(s.s3) {}

    static uint32_t mix(uint32_t h)
    {
        h = (h ^ (h >> 16)) * 0x7feb352dU;
        h = (h ^ (h >> 15)) * 0x846ca68bU;
        return h ^ (h >> 16);
    }
    uint32_t bits()
    {
        uint32_t v = mix(mix((uint32_t)count) ^ key);
        count++;
        if ((uint32_t)count == 0) key = mix(key ^ ((uint32_t)(count >> 32) * 0x9e3779b9U));
        return v;
    }
    // 24 significant bits over [-1, 1)
    float r() { return (float)((double)(int32_t)(bits() & 0xFFFFFF00U) / 2147483648.0); }
    bool same_state(const t_random_state &s) const
    {
        return s.s1 == (uint32_t)count && s.s2 == (uint32_t)(count >> 32) && s.s3 == key;
    }
};

} // namespace orvex_test
