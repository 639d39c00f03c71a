// Message capture and message building for the tests over the host: what the
// sinks saw as text, the console with the host's "error: " prefix removed,
// atoms made by hand, script words read as atoms, a box that must not create,
// a box wired with a sink on every outlet and a sender on every inlet, and
// the tables of cases run on such boxes.
#pragma once

#include "orvex_host.h"

extern "C" {
#include <m_imp.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace orvex_test {

using Lines = std::vector<std::string>;

// Every message the sinks saw, as text ("o0: float 1"), in arrival order.
inline Lines seen()
{
    Lines v;
    for (const auto &m : Host::get().messages()) v.push_back(m.text());
    return v;
}

// The same, and the messages cleared, so that the next call shows only what
// came after.
inline Lines take_seen()
{
    Lines v = seen();
    Host::get().messages().clear();
    return v;
}

// Console lines that are errors, the host's "error: " prefix removed.
inline Lines errors()
{
    Lines v;
    for (const std::string &l : Host::get().console())
        if (l.rfind("error: ", 0) == 0) v.push_back(l.substr(7));
    return v;
}

// Every console line, the host's "error: " prefix removed from errors.
inline Lines console_lines()
{
    Lines v;
    for (std::string l : Host::get().console())
    {
        if (l.rfind("error: ", 0) == 0) l = l.substr(7);
        v.push_back(l);
    }
    return v;
}

// Messages and console cleared.
inline void reset()
{
    Host::get().messages().clear();
    Host::get().clear_console();
}

inline t_atom fa(float v)
{
    t_atom a;
    SETFLOAT(&a, v);
    return a;
}

inline t_atom sa(const std::string &v)
{
    t_atom a;
    SETSYMBOL(&a, gensym(v.c_str()));
    return a;
}

// The words of a script step.
inline std::vector<std::string> split(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

// A float if the whole word reads as one (strtof: hex, nan, inf), else a symbol.
inline t_atom token_atom(const std::string &w)
{
    t_atom a;
    char *end = nullptr;
    float f = strtof(w.c_str(), &end);
    if (end && *end == 0 && end != w.c_str())
        SETFLOAT(&a, f);
    else
        SETSYMBOL(&a, gensym(w.c_str()));
    return a;
}

// A word as an integer (decimal, or hex with 0x).
inline int num(const std::string &w)
{
    return (int)strtol(w.c_str(), nullptr, 0);
}

// A box that must not create: nothing there once its patch is open, and its
// console error printed exactly once.
inline void expect_not_created(const std::string &box, const std::string &error)
{
    Patch p;
    int b = p.obj(box);
    Host::get().clear_console();
    p.open();
    EXPECT_EQ(p.object(b), nullptr) << box;
    EXPECT_EQ(Host::get().console_count(error), 1) << box;
}

// One message to an inlet: Pd message text ("foo 1", "1 2", "bang"), or,
// with `raw`, a symbol message whose symbol is the text itself (spaces and
// all, the empty text included).
struct Send
{
    int inlet;
    std::string text;
    bool raw = false;
};

inline Send in(int inlet, const std::string &text)
{
    return Send{inlet, text, false};
}

inline Send sym(const std::string &text, int inlet = 0)
{
    return Send{inlet, text, true};
}

// A box with a sink on every outlet (tags o0, o1, ...) and a sender on each
// of its first inlets; opened at once, messages and console cleared.
struct BoxRig
{
    Patch p;
    int box;
    std::vector<std::string> inlets;

    BoxRig(const std::string &text, int noutlets, int ninlets)
    {
        box = p.obj(text);
        for (int i = 0; i < noutlets; i++) p.sink(box, i);
        for (int i = 0; i < ninlets; i++) inlets.push_back(p.inlet(box, i));
        p.open();
        reset();
    }
    void send(int inlet, const std::string &text) { p.send(inlets.at(inlet), text); }
    void send(int inlet, t_symbol *sel, const std::vector<t_atom> &av)
    {
        p.send(inlets.at(inlet), sel, av);
    }
    void send(const Send &s)
    {
        if (s.raw)
            send(s.inlet, &s_symbol, {sa(s.text)});
        else
            send(s.inlet, s.text);
    }
};

// A box with a sink on each outlet under the given tags (left to right) and
// receive names for its first ninlets inlets; opened at once, messages and
// console cleared.
struct TaggedRig
{
    Patch p;
    int obj = -1;
    std::vector<std::string> in;   // receive names of the inlets, left to right

    TaggedRig(const std::string &box, const std::vector<std::string> &tags, int ninlets)
    {
        obj = p.obj(box);
        for (size_t k = 0; k < tags.size(); k++) p.sink(obj, (int)k, tags[k]);
        for (int i = 0; i < ninlets; i++) in.push_back(p.inlet(obj, i));
        p.open();
        reset();
    }
};

// A case: a box with `noutlets` outlets, the messages sent to its inlets, and
// everything expected to come out, in order, with the console errors.
struct Case
{
    std::string box;
    int noutlets;
    std::vector<Send> sends;
    Lines expect;      // "o<outlet>: selector atoms", in order
    Lines errors = {}; // console errors, without the host's "error: "
};

// The inlets the sends reach (at least one).
inline int inlets_used(const std::vector<Send> &sends)
{
    int n = 1;
    for (const Send &s : sends) n = std::max(n, s.inlet + 1);
    return n;
}

// A case named for a failure: "[box]: <inlet:text> ...".
inline std::string case_text(const std::string &box, const std::vector<Send> &sends)
{
    std::string what = "[" + box + "]:";
    for (const Send &s : sends) what += " <" + std::to_string(s.inlet) + ":" + s.text + ">";
    return what;
}

// Each case on a box of its own: it creates with its outlets, and what came
// out and the console errors are exactly the expected ones.
inline void run_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
    {
        BoxRig r(c.box, c.noutlets, inlets_used(c.sends));
        ASSERT_NE(r.p.object(r.box), nullptr) << c.box;
        EXPECT_EQ(obj_noutlets(r.p.object(r.box)), c.noutlets) << c.box;
        for (const Send &s : c.sends) r.send(s);
        std::string what = case_text(c.box, c.sends);
        EXPECT_EQ(seen(), c.expect) << what;
        EXPECT_EQ(errors(), c.errors) << what;
    }
}

} // namespace orvex_test
