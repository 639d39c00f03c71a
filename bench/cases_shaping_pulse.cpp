// Bench cases: pulse and trigger logic. Most have no host counterpart; sh~
// runs against samphold~.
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

// Cases with nullptr as reference builder show only their own cost: print_table prints "-" for
// reference time and ratio, and --self-check skips them.
ORVEX_BENCH_CASES(shaping_pulse)
{
    auto add = [&](Case c) { cases.push_back(std::move(c)); };

    // The check runs 64 blocks, or 4096 samples, about 8.5 cycles of the trigger. The sunk outlet
    // must give a nonzero sample in that time or the case fails as silent.
    add({"pulsediv~ 3", "-", "pulsediv~", "", 1, {{1, TRIG}}, outlet_of("pulsediv~ 3", 1), nullptr});
    add({"pulsecount~ 4", "-", "pulsecount~", "", 1, {{1, TRIG}}, one_in("pulsecount~ 4"), nullptr});
    add({"toggleff~", "-", "toggleff~", "", 1, {{1, TRIG}}, one_in("toggleff~"), nullptr});
    // The object graph contains the same clip~ as the reference, so the object's figure includes
    // the cost of making the gate.
    add({"gate2imp~", "clip~ 0 1 (gate)", "gate2imp~", "", 1, {{1, TRIG}}, gated("gate2imp~"),
        one_in("clip~ 0 1")});
    add({"above~ 0.2", "-", "above~", "", 1, {{1, AUDIO}}, one_in("above~ 0.2"), nullptr});
    add({"changed~", "-", "changed~", "", 1, {{1, AUDIO}}, one_in("changed~"), nullptr});
    add({"changed2~, direction", "-", "changed2~", "", 1, {{1, AUDIO}},
        outlet_of("changed2~", 1), nullptr});
    add({"trighold~", "clip~ 0 1 (gate)", "trighold~", "", 1, {{1, TRIG}}, gated("trighold~"),
        one_in("clip~ 0 1")});
    add({"lastvalue~", "-", "lastvalue~", "", 1, {{1, AUDIO}}, one_in("lastvalue~"), nullptr});
    // AUDIO goes in as the signal and TRIG as the control, in that order for both builders.
    add({"sh~ -tr 0.5, square", "samphold~, square", "sh~", "", 1, {{1, AUDIO}, {1, TRIG}},
        two_in("sh~ -tr 0.5"), two_in("samphold~")});
    add({"sh~ 0.5 (gate), square", "samphold~, square", "sh~", "", 1, {{1, AUDIO}, {1, TRIG}},
        two_in("sh~ 0.5"), two_in("samphold~")});
    add({"impseq~ 1 2 3", "clip~ 0 1 (gate)", "impseq~", "", 1, {{1, TRIG}},
        gated("impseq~ 1 2 3"), one_in("clip~ 0 1")});
    add({"sequencer~ 1 2 3", "clip~ 0 1 (gate)", "sequencer~", "", 1, {{1, TRIG}},
        gated("sequencer~ 1 2 3"), one_in("clip~ 0 1")});
    // The ramp repeats about every 109 samples, so it passes all four listed phases many times
    // within a run.
    add({"phaseseq~ 0 0.25 0.5 0.75, index", "-", "phaseseq~", "", 1, {{1, PHASE}},
        outlet_of("phaseseq~ 0 0.25 0.5 0.75", 1), nullptr});
    add({"status~", "clip~ 0 1 (gate)", "status~", "", 1, {{1, TRIG}}, gated("status~"),
        one_in("clip~ 0 1")});
}
