// Bench cases: pulse and trigger logic. Where host objects together do the
// same work they are the reference: the steps of a 0/1 gate are rzero~ 1
// then max~ 0, a held value is samphold~ on a control that falls where it
// should take the input, a list position is a count of the steps (rpole~ 1)
// taken modulo the length (wrap~); the others have no host counterpart.
#include "bench_cases.h"

using namespace orvex_bench;

namespace {

// The square trigger made a 0/1 gate (for the objects that react to steps
// away from 0), then box, outlet `outlet` to the sink.
Builder gated(const std::string &box, int outlet = 0)
{
    // The returned builder runs long after this call, so it keeps its own copies of the text and
    // outlet number.
    return [box, outlet](Graph &g, const std::vector<int> &s) {
        // clip~ turns the trigger's -1 into 0 and leaves its 1 alone.
        int c = g.obj("clip~ 0 1"), o = g.obj(box);
        g.connect(s[0], 0, c, 0);
        g.connect(c, 0, o, 0);
        g.sink(o, outlet, 1);
    };
}

// The gate of gated(), its differences (rzero~ 1) and its steps (max~ 0):
// box indices.
struct GateSteps
{
    int gate, diff, step;
};
GateSteps gate_steps(Graph &g, const std::vector<int> &s)
{
    int c = g.obj("clip~ 0 1"), d = g.obj("rzero~ 1"), r = g.obj("max~ 0");
    g.connect(s[0], 0, c, 0);
    g.connect(c, 0, d, 0);
    g.connect(d, 0, r, 0);
    return {c, d, r};
}

// gated() with both outlets to sinks.
Builder gated2(const std::string &box)
{
    return [box](Graph &g, const std::vector<int> &s) {
        int c = g.obj("clip~ 0 1"), o = g.obj(box);
        g.connect(s[0], 0, c, 0);
        g.connect(c, 0, o, 0);
        g.sink(o, 0, 1);
        g.sink(o, 1, 1);
    };
}

// impseq~ and sequencer~ 1 2 3 in host objects: the steps counted (rpole~ 1),
// the position (count - 1) mod 3 (wrap~ of a third), the value position + 1
// (times the steps for `impulses`), the end the steps where the position is 2.
Builder host_sequence(bool impulses)
{
    return [impulses](Graph &g, const std::vector<int> &s) {
        GateSteps t = gate_steps(g, s);
        int c = g.obj("rpole~ 1"), d = g.obj("-~ 1"), third = g.obj("*~ 0.333333");
        int w = g.obj("wrap~"), pos = g.obj("*~ 3"), v = g.obj("+~ 1");
        int e = g.obj("expr~ $v1*($v2>1.5)");
        g.connect(t.step, 0, c, 0);
        g.connect(c, 0, d, 0);
        g.connect(d, 0, third, 0);
        g.connect(third, 0, w, 0);
        g.connect(w, 0, pos, 0);
        g.connect(pos, 0, v, 0);
        g.connect(t.step, 0, e, 0);
        g.connect(pos, 0, e, 1);
        if (impulses)
        {
            int m = g.obj("*~");
            g.connect(v, 0, m, 0);
            g.connect(t.step, 0, m, 1);
            g.sink(m, 0, 1);
        }
        else
            g.sink(v, 0, 1);
        g.sink(e, 0, 1);
    };
}

// sh~ 0.5 in host objects: the control above 0.5 (expr~) made a signal that
// falls where samphold~ should take the input: at the upward crossings
// (trigger mode) or at every sample above (gate mode, through a running
// count of them).
Builder host_sh(bool trigger)
{
    return [trigger](Graph &g, const std::vector<int> &s) {
        int a = g.obj("expr~ $v1>0.5"), neg = g.obj("*~ -1"), h = g.obj("samphold~");
        g.connect(s[1], 0, a, 0);
        if (trigger)
            g.connect(a, 0, neg, 0);
        else
        {
            int c = g.obj("rpole~ 1");
            g.connect(a, 0, c, 0);
            g.connect(c, 0, neg, 0);
        }
        g.connect(neg, 0, h, 1);
        g.connect(s[0], 0, h, 0);
        g.sink(h, 0, 1);
    };
}

// Feeds the first source to the box and sinks one chosen outlet, counted from 0, so outlet 1 is
// the second one.
Builder outlet_of(const std::string &box, int outlet)
{
    return [box, outlet](Graph &g, const std::vector<int> &s) {
        int o = g.obj(box);
        g.connect(s[0], 0, o, 0);
        g.sink(o, outlet, 1);
    };
}

} // namespace

ORVEX_BENCH_CASES(shaping_pulse)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    add({"pulsediv~ 3", "-", "pulsediv~", "", 1, {{1, TRIG}}, outlet_of("pulsediv~ 3", 1), nullptr});
    add({"pulsecount~ 4", "-", "pulsecount~", "", 1, {{1, TRIG}}, one_in("pulsecount~ 4"), nullptr});
    add({"toggleff~", "-", "toggleff~", "", 1, {{1, TRIG}}, one_in("toggleff~"), nullptr});
    add({"gate2imp~", "clip~ 0 1, rzero~ 1, max~ 0", "gate2imp~", "", 1, {{1, TRIG}},
        gated("gate2imp~"),
        [](Graph &g, const std::vector<int> &s) { g.sink(gate_steps(g, s).step, 0, 1); }});
    add({"above~ 0.2", "-", "above~", "", 1, {{1, AUDIO}}, one_in("above~ 0.2"), nullptr});
    add({"changed~", "-", "changed~", "", 1, {{1, AUDIO}}, one_in("changed~"), nullptr});
    add({"changed2~, direction", "-", "changed2~", "", 1, {{1, AUDIO}},
        outlet_of("changed2~", 1), nullptr});
    add({"trighold~", "clip~ 0 1, *~ -1, samphold~", "trighold~", "", 1, {{1, TRIG}},
        gated("trighold~"), [](Graph &g, const std::vector<int> &s) {
            int c = g.obj("clip~ 0 1"), neg = g.obj("*~ -1"), h = g.obj("samphold~");
            g.connect(s[0], 0, c, 0);
            g.connect(c, 0, neg, 0);
            g.connect(c, 0, h, 0);
            g.connect(neg, 0, h, 1);
            g.sink(h, 0, 1);
        }});
    add({"lastvalue~", "-", "lastvalue~", "", 1, {{1, AUDIO}}, one_in("lastvalue~"), nullptr});
    add({"sh~ -tr 0.5, square", "expr~ $v1>0.5, *~ -1, samphold~", "sh~", "", 1,
        {{1, AUDIO}, {1, TRIG}}, two_in("sh~ -tr 0.5"), host_sh(true)});
    add({"sh~ 0.5 (gate), square", "expr~ $v1>0.5, rpole~ 1, *~ -1, samphold~", "sh~", "", 1,
        {{1, AUDIO}, {1, TRIG}}, two_in("sh~ 0.5"), host_sh(false)});
    add({"impseq~ 1 2 3", "steps, rpole~ 1, wrap~ of a third, *~, expr~", "impseq~", "", 1,
        {{1, TRIG}}, gated2("impseq~ 1 2 3"), host_sequence(true)});
    add({"sequencer~ 1 2 3", "steps, rpole~ 1, wrap~ of a third, expr~", "sequencer~", "", 1,
        {{1, TRIG}}, gated2("sequencer~ 1 2 3"), host_sequence(false)});
    add({"phaseseq~ 0 0.25 0.5 0.75, index", "-", "phaseseq~", "", 1, {{1, PHASE}},
        outlet_of("phaseseq~ 0 0.25 0.5 0.75", 1), nullptr});
    add({"status~", "clip~ 0 1, rzero~ 1, max~ 0, *~ -1, max~ 0", "status~", "", 1, {{1, TRIG}},
        gated2("status~"), [](Graph &g, const std::vector<int> &s) {
            GateSteps t = gate_steps(g, s);
            int neg = g.obj("*~ -1"), off = g.obj("max~ 0");
            g.connect(t.diff, 0, neg, 0);
            g.connect(neg, 0, off, 0);
            g.sink(t.step, 0, 1);
            g.sink(off, 0, 1);
        }});
}
