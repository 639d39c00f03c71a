// The channel-voice MIDI inputs on both paths: MIDI fed to the in-process host
// through libpd's MIDI input functions (the host decodes or forwards it to the
// objects' bound symbols) and raw bytes sent to the left inlet.
#include "orvex_host.h"
#include "orvex_messages.h"

#include <z_libpd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdlib.h>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::num;
using orvex_test::split;
using orvex_test::token_atom;

namespace {

// A case: a box, one sink tag per outlet (left to right), a script of steps
// and the exact messages expected, in arrival order.
//
// Steps:
//   raw b...            floats to the left inlet (hex, nan, inf allowed)
//   list a...           a list to the left inlet
//   ext [v]             the ext message (v may be nan)
//   chan v / ctl v      a float to the channel / controller inlet
//   midibyte port b...  libpd_midibyte for each byte
//   cc ch n v, bend ch v, pgm ch v, touch ch v, ptouch ch key v
//                       libpd's decoded MIDI input; ch = 16 * port + channel - 1
struct Case
{
    const char *box;
    std::vector<std::string> tags;
    std::vector<std::string> steps;
    std::vector<std::string> expect;
};

// ctl.in has three inlets, the others two.
struct Rig : orvex_test::TaggedRig
{
    Rig(const std::string &box, const std::vector<std::string> &tags)
        : TaggedRig(box, tags, box.rfind("ctl.in", 0) == 0 ? 3 : 2)
    {
    }

    void step(const std::string &text)
    {
        std::vector<std::string> w = split(text);
        ASSERT_FALSE(w.empty());
        std::vector<t_atom> args;
        for (size_t i = 1; i < w.size(); i++) args.push_back(token_atom(w[i]));
        const std::string &op = w[0];
        if (op == "raw")
            for (const t_atom &a : args) p.send(in[0], &s_float, {a});
        else if (op == "list")
            p.send(in[0], &s_list, args);
        else if (op == "ext")
            p.send(in[0], gensym("ext"), args);
        else if (op == "chan")
            p.send(in.back(), &s_float, args);
        else if (op == "ctl")
            p.send(in[1], &s_float, args);
        else if (op == "midibyte")
            for (size_t i = 2; i < w.size(); i++)
                ASSERT_EQ(libpd_midibyte(num(w[1]), num(w[i])), 0) << text;
        else if (op == "cc")
            ASSERT_EQ(libpd_controlchange(num(w[1]), num(w[2]), num(w[3])), 0) << text;
        else if (op == "bend")
            ASSERT_EQ(libpd_pitchbend(num(w[1]), num(w[2])), 0) << text;
        else if (op == "pgm")
            ASSERT_EQ(libpd_programchange(num(w[1]), num(w[2])), 0) << text;
        else if (op == "touch")
            ASSERT_EQ(libpd_aftertouch(num(w[1]), num(w[2])), 0) << text;
        else if (op == "ptouch")
            ASSERT_EQ(libpd_polyaftertouch(num(w[1]), num(w[2]), num(w[3])), 0) << text;
        else
            FAIL() << "unknown step " << text;
    }

    std::vector<std::string> seen() const { return orvex_test::seen(); }
};

void run_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
    {
        Rig r(c.box, c.tags);
        ASSERT_NE(r.p.object(r.obj), nullptr) << c.box;
        std::string script;
        for (const std::string &s : c.steps)
        {
            r.step(s);
            script += " | " + s;
        }
        EXPECT_EQ(r.seen(), c.expect) << c.box << script;
        EXPECT_TRUE(Host::get().console().empty()) << c.box << script;
    }
}

const std::vector<std::string> kNote = {"note", "ch"};
const std::vector<std::string> kNoteRel = {"note", "rel", "ch"};
const std::vector<std::string> kCtl = {"value", "ctl", "ch"};
const std::vector<std::string> kTwo = {"val", "ch"};

// ---- note.in ---------------------------------------------------------------------

TEST(NoteIn, RawBytes)
{
    run_cases({
        // all channels; running status keeps the kind
        {"note.in", kNote, {"raw 0x91 60 100", "raw 62 0"},
            {"ch: float 2", "note: list 60 100", "ch: float 2", "note: list 62 0"}},
        // a note-off drops its release velocity in the plain form
        {"note.in", kNote, {"raw 0x80 60 40 61 41"},
            {"ch: float 1", "note: list 60 0", "ch: float 1", "note: list 61 0"}},
        {"note.in -rel", kNoteRel, {"raw 0x90 60 100", "raw 0x80 60 40"},
            {"ch: float 1", "note: list 60 100", "ch: float 1", "rel: list 60 40"}},
        {"note.in -both", kNote, {"raw 0x90 60 100", "raw 0x80 60 40"},
            {"ch: float 1", "note: list 60 100 0", "ch: float 1", "note: list 60 0 40"}},
        // flags in any order and number, the last number is the channel
        {"note.in -rel -ext -rel 2 3", kNoteRel, {"raw 0x82 60 40", "raw 0x81 61 41"},
            {"ch: float 3", "rel: list 60 40"}},
        // a listened channel: other channels' data bytes are ignored too
        {"note.in 3", kNote, {"raw 0x90 60 100 61 101", "raw 0x92 62 90", "chan 0", "raw 0x90 63 80"},
            {"ch: float 3", "note: list 62 90", "ch: float 1", "note: list 63 80"}},
        // a channel change takes effect at the next status byte
        {"note.in", kNote, {"raw 0x90 60", "chan 5", "raw 100", "raw 61 101", "raw 0x94 62 102"},
            {"ch: float 1", "note: list 60 100", "ch: float 1", "note: list 61 101",
                "ch: float 5", "note: list 62 102"}},
        // any other status byte resets: real-time, system and other voice messages
        {"note.in", kNote, {"raw 0x90 60 0xF8 100", "raw 61 101"}, {}},
        {"note.in", kNote, {"raw 0x90 60 0xF0 100 0xF7", "raw 0xB0 61 101", "raw 0xA0 62 102"}, {}},
        // data bytes without a status byte
        {"note.in", kNote, {"raw 60 100 61"}, {}},
        // lists at the left inlet take the host path: (byte, port)
        {"note.in", kNote, {"list 144 0", "list 60 0", "list 100 0", "list 145 1", "list 61", "list 101"},
            {"ch: float 1", "note: list 60 100", "ch: float 18", "note: list 61 101"}},
    });
}

TEST(NoteIn, HostBytesOnSeveralPorts)
{
    run_cases({
        // the host forwards each byte with its port (from 0): channel = 16 port + channel
        {"note.in", kNote, {"midibyte 1 0x91 60 100", "midibyte 2 0x80 60 40", "midibyte 0 0x9F 1 2"},
            {"ch: float 18", "note: list 60 100", "ch: float 33", "note: list 60 0",
                "ch: float 16", "note: list 1 2"}},
        // listening to port 1 channel 2; raw bytes count as port 0
        {"note.in 18", kNote, {"midibyte 0 0x91 60 100", "raw 0x91 61 101", "midibyte 1 0x91 62 102",
                                  "midibyte 2 0x91 63 103"},
            {"ch: float 18", "note: list 62 102"}},
        {"note.in 2", kNote, {"midibyte 1 0x91 60 100", "midibyte 0 0x91 61 101", "chan 18",
                                 "midibyte 1 0x91 62 102"},
            {"ch: float 2", "note: list 61 101", "ch: float 18", "note: list 62 102"}},
        // the port offset belongs to the status byte; host and raw bytes share the parser
        {"note.in", kNote, {"midibyte 1 0x91", "raw 60 100", "raw 0x91", "midibyte 3 61 101"},
            {"ch: float 18", "note: list 60 100", "ch: float 2", "note: list 61 101"}},
        {"note.in -rel", kNoteRel, {"midibyte 1 0x90 60 100", "midibyte 1 0x80 60 40"},
            {"ch: float 17", "note: list 60 100", "ch: float 17", "rel: list 60 40"}},
        // a real-time byte from the host resets the parser as well
        {"note.in", kNote, {"midibyte 0 0x90 60 0xF8 100"}, {}},
    });
}

TEST(NoteIn, ExternalMode)
{
    run_cases({
        // host bytes and lists are ignored, raw bytes still parse
        {"note.in -ext", kNote, {"midibyte 0 0x90 60 100", "list 144 0", "list 61 0", "list 101 0",
                                    "raw 0x90 62 102"},
            {"ch: float 1", "note: list 62 102"}},
        // ignored host bytes do not reach the parser; "ext" alone switches off
        {"note.in", kNote, {"raw 0x90", "ext 1", "midibyte 0 0xF8", "raw 60 100", "ext",
                               "midibyte 1 0x91 61 101", "ext nan", "midibyte 1 0x91 62 102"},
            {"ch: float 1", "note: list 60 100", "ch: float 18", "note: list 61 101"}},
        // switching the mode leaves the parser state alone
        {"note.in", kNote, {"midibyte 0 0x90 60", "ext 1", "raw 100", "ext 0", "midibyte 0 61 101"},
            {"ch: float 1", "note: list 60 100", "ch: float 1", "note: list 61 101"}},
    });
}

// ---- ctl.in ----------------------------------------------------------------------------

TEST(CtlIn, HostControlChanges)
{
    run_cases({
        // the host's channel is 16 port + channel
        {"ctl.in", kCtl, {"cc 0 7 100", "cc 17 10 5"},
            {"ch: float 1", "ctl: float 7", "value: float 100",
                "ch: float 18", "ctl: float 10", "value: float 5"}},
        // a controller filter on every channel
        {"ctl.in 7", kCtl, {"cc 1 7 100", "cc 1 8 100", "cc 16 7 1"},
            {"ch: float 2", "ctl: float 7", "value: float 100",
                "ch: float 17", "ctl: float 7", "value: float 1"}},
        {"ctl.in 7 2", kCtl, {"cc 1 7 100", "cc 17 7 100", "cc 0 7 100", "cc 1 8 100"},
            {"ch: float 2", "ctl: float 7", "value: float 100"}},
        // channel filter on the second port; controller 0 passes all
        {"ctl.in 0 18", kCtl, {"cc 1 3 4", "cc 17 3 4", "chan 2", "cc 1 5 6", "ctl 5", "cc 1 6 7"},
            {"ch: float 18", "ctl: float 3", "value: float 4", "ch: float 2", "ctl: float 5",
                "value: float 6"}},
        // creation arguments: clipped controller, symbols read as 0, -ext first only
        {"ctl.in 200", kCtl, {"cc 0 127 1", "cc 0 100 1"},
            {"ch: float 1", "ctl: float 127", "value: float 1"}},
        {"ctl.in foo 3", kCtl, {"cc 0 7 1", "cc 2 9 1"}, {"ch: float 3", "ctl: float 9", "value: float 1"}},
        {"ctl.in 7 -ext", kCtl, {"cc 4 7 1"}, {"ch: float 5", "ctl: float 7", "value: float 1"}},
        // lists at the left inlet
        {"ctl.in", kCtl, {"list 7 100 3"}, {"ch: float 3", "ctl: float 7", "value: float 100"}},
    });
}

TEST(CtlIn, RawBytes)
{
    run_cases({
        // no running status
        {"ctl.in", kCtl, {"raw 0xB1 7 100 8 50"}, {"ch: float 2", "ctl: float 7", "value: float 100"}},
        // without a channel the controller inlet does not filter raw bytes
        {"ctl.in 7", kCtl, {"raw 0xB0 8 50"}, {"ch: float 1", "ctl: float 8", "value: float 50"}},
        // with a channel it does; a mismatching value byte stays inside the message
        {"ctl.in 7 1", kCtl, {"raw 0xB0 7 100", "raw 0xB0 8 50 7 60", "raw 0xB1 7 100"},
            {"ch: float 1", "ctl: float 7", "value: float 100"}},
        {"ctl.in 7 1", kCtl, {"ctl -1", "raw 0xB0 8 50", "ctl 0", "raw 0xB0 3 5", "raw 0xB0 0 5"},
            {"ch: float 1", "ctl: float 8", "value: float 50", "ch: float 1", "ctl: float 0",
                "value: float 5"}},
        // other channels' bytes are ignored; the inlet is read at every data byte
        {"ctl.in 0 2", kCtl, {"ctl -1", "raw 0xB0 7", "chan 1", "raw 8 100"},
            {"ch: float 1", "ctl: float 8", "value: float 100"}},
        {"ctl.in", kCtl, {"raw 0xB0 7 0xF8 100", "raw 0xB0 7 0x90 100"}, {}},
    });
}

TEST(CtlIn, ExternalMode)
{
    run_cases({
        {"ctl.in -ext", kCtl, {"cc 0 7 100", "list 7 100 1", "raw 0xB0 1 2", "ext 0", "cc 0 3 4"},
            {"ch: float 1", "ctl: float 1", "value: float 2", "ch: float 1", "ctl: float 3",
                "value: float 4"}},
        {"ctl.in", kCtl, {"ext 1", "cc 0 7 100", "ext", "cc 0 8 9"},
            {"ch: float 1", "ctl: float 8", "value: float 9"}},
    });
}

// ---- bend.in ----------------------------------------------------------------------

TEST(BendIn, HostAndRaw)
{
    run_cases({
        // libpd takes -8192..8191 and the host hands on 0..16383
        {"bend.in", kTwo, {"bend 0 -8192", "bend 0 0", "bend 17 8191"},
            {"ch: float 1", "val: float -1", "ch: float 1", "val: float 0", "ch: float 18", "val: float 1"}},
        {"bend.in -raw", kTwo, {"bend 0 -8192", "bend 0 0", "bend 33 8191"},
            {"ch: float 1", "val: float 0", "ch: float 1", "val: float 8192", "ch: float 34",
                "val: float 16383"}},
        {"bend.in 18", kTwo, {"bend 1 0", "bend 17 0", "raw 0xE1 0 64"}, {"ch: float 18", "val: float 0"}},
        // raw: low 7 bits then high 7 bits, running status
        {"bend.in", kTwo, {"raw 0xE0 0 64", "raw 127 127"},
            {"ch: float 1", "val: float 0", "ch: float 1", "val: float 1"}},
        {"bend.in -raw", kTwo, {"raw 0xE5 1 2"}, {"ch: float 6", "val: float 257"}},
        {"bend.in 2", kTwo, {"raw 0xE0 0 64", "raw 0xE1 0 64", "raw 0xE0 0 0"},
            {"ch: float 2", "val: float 0"}},
        {"bend.in -raw", kTwo, {"raw 0xE0 0 0xFE 64", "raw 0 64"}, {}},
        {"bend.in", kTwo, {"list 16383 4"}, {"ch: float 4", "val: float 1"}},
        {"bend.in -ext -raw", kTwo, {"bend 0 0", "list 1 1", "raw 0xE0 3 0", "ext 0", "bend 0 -8191"},
            {"ch: float 1", "val: float 3", "ch: float 1", "val: float 1"}},
    });
}

// Normalised bend against (v - 8192) / 8191 limited below at -1, on both paths.
TEST(BendIn, NormalisedValues)
{
    Rig r("bend.in", kTwo);
    const int values[] = {0, 1, 2, 4096, 8191, 8192, 8193, 12000, 16382, 16383};
    for (int v : values)
    {
        Host::get().messages().clear();
        ASSERT_EQ(libpd_pitchbend(0, v - 8192), 0);
        r.step("raw 0xE0 " + std::to_string(v & 127) + " " + std::to_string(v >> 7));
        double want = std::max(-1.0, (v - 8192) / 8191.0);
        auto &m = Host::get().messages();
        ASSERT_EQ(m.size(), 4u) << v;
        for (int k : {1, 3})
        {
            ASSERT_EQ(m[k].tag, "val");
            ASSERT_EQ(m[k].atoms.size(), 1u);
            EXPECT_EQ(atom_getfloat(&m[k].atoms[0]), (float)want) << v;
        }
    }
}

// ---- pgm.in, touch.in, ptouch.in -----------------------------------------------------

TEST(PgmIn, HostAndRaw)
{
    run_cases({
        // the host numbers programs from 1 and passes them on as it delivered them
        {"pgm.in", kTwo, {"pgm 0 5", "pgm 33 0"},
            {"ch: float 1", "val: float 6", "ch: float 34", "val: float 1"}},
        {"pgm.in 18", kTwo, {"pgm 1 5", "pgm 17 6", "raw 0xC1 9"}, {"ch: float 18", "val: float 7"}},
        // raw: one data byte per message, numbered from 0
        {"pgm.in", kTwo, {"raw 0xC1 5 6"}, {"ch: float 2", "val: float 5"}},
        {"pgm.in 1", kTwo, {"raw 0xC1 5", "raw 0xC0 6", "chan 2", "raw 0xC1 7"},
            {"ch: float 1", "val: float 6", "ch: float 2", "val: float 7"}},
        {"pgm.in", kTwo, {"raw 0xC0 0xF8 5"}, {}},
        {"pgm.in -ext 2", kTwo, {"pgm 1 5", "list 5 2", "raw 0xC1 9", "ext 0", "pgm 1 0"},
            {"ch: float 2", "val: float 9", "ch: float 2", "val: float 1"}},
    });
}

TEST(TouchIn, HostAndRaw)
{
    run_cases({
        {"touch.in", kTwo, {"touch 0 30", "touch 16 31"},
            {"ch: float 1", "val: float 30", "ch: float 17", "val: float 31"}},
        // the host path sends the channel also when one is listened to
        {"touch.in 17", kTwo, {"touch 0 30", "touch 16 31", "raw 0xD0 32"}, {"ch: float 17", "val: float 31"}},
        // raw: running status; a listened channel sends the pressure alone
        {"touch.in", kTwo, {"raw 0xD2 30 31"},
            {"ch: float 3", "val: float 30", "ch: float 3", "val: float 31"}},
        {"touch.in 1", kTwo, {"raw 0xD0 30 31", "raw 0xD1 32"}, {"val: float 30", "val: float 31"}},
        {"touch.in", kTwo, {"raw 0xD0 0xF8 30", "raw 0xD0 -1 31"}, {}},
        {"touch.in -ext", kTwo, {"touch 0 30", "list 30 1", "raw 0xD0 33", "ext 0", "touch 1 34"},
            {"ch: float 1", "val: float 33", "ch: float 2", "val: float 34"}},
    });
}

TEST(PtouchIn, HostAndRaw)
{
    run_cases({
        // the host sends (key, pressure, channel); the list keeps its order
        {"ptouch.in", kTwo, {"ptouch 0 60 20", "ptouch 18 61 21"},
            {"ch: float 1", "val: list 60 20", "ch: float 19", "val: list 61 21"}},
        {"ptouch.in 19", kTwo, {"ptouch 2 60 20", "ptouch 18 61 21", "raw 0xA2 62 22"},
            {"ch: float 19", "val: list 61 21"}},
        // raw: key then pressure, no running status
        {"ptouch.in", kTwo, {"raw 0xA0 60 20 61 21"}, {"ch: float 1", "val: list 60 20"}},
        {"ptouch.in 2", kTwo, {"raw 0xA0 60 20", "raw 0xA1 61 21"}, {"ch: float 2", "val: list 61 21"}},
        {"ptouch.in", kTwo, {"raw 0xA0 60 0xF8 20", "list 5.7 -6.5 3.9"}, {"ch: float 3", "val: list 5 -6"}},
        {"ptouch.in -ext", kTwo, {"ptouch 0 60 20", "list 1 2 1", "raw 0xA0 3 4", "ext 0", "ptouch 0 5 6"},
            {"ch: float 1", "val: list 3 4", "ch: float 1", "val: list 5 6"}},
    });
}

// ---- all six -------------------------------------------------------------------------------

struct CleanMessage
{
    const char *box;
    std::vector<std::string> tags;
    std::vector<float> bytes;          // status byte and data bytes
    std::vector<std::string> expect;   // what they send
    bool ignores_negative;             // a negative byte is skipped, not a reset
};

const std::vector<CleanMessage> kClean = {
    {"note.in", kNote, {0x91, 60, 100}, {"ch: float 2", "note: list 60 100"}, true},
    {"ctl.in", kCtl, {0xB2, 7, 100}, {"ch: float 3", "ctl: float 7", "value: float 100"}, false},
    {"bend.in -raw", kTwo, {0xE0, 1, 64}, {"ch: float 1", "val: float 8193"}, true},
    {"pgm.in", kTwo, {0xC1, 5}, {"ch: float 2", "val: float 5"}, false},
    {"touch.in", kTwo, {0xD0, 30}, {"ch: float 1", "val: float 30"}, false},
    {"ptouch.in", kTwo, {0xA0, 60, 20}, {"ch: float 1", "val: list 60 20"}, false},
};

// A bad byte inside a message is skipped or resets the parser, and the next
// status byte always starts clean.
TEST(MidiInputs, BadBytesNeverOutliveTheNextStatusByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {nan, -nan, inf, 256, 300, 1e30f, -1, -5, -1e30f, -inf};
    for (const CleanMessage &c : kClean)
        for (float b : bad)
        {
            Rig r(c.box, c.tags);
            std::vector<float> seq = c.bytes;
            seq.insert(seq.end() - 1, b);
            seq.insert(seq.end(), c.bytes.begin(), c.bytes.end());
            for (float v : seq)
            {
                t_atom a;
                SETFLOAT(&a, v);
                r.p.send(r.in[0], &s_float, {a});
            }
            std::vector<std::string> want;
            if (c.ignores_negative && b < 0) want = c.expect;
            want.insert(want.end(), c.expect.begin(), c.expect.end());
            EXPECT_EQ(r.seen(), want) << c.box << " bad byte " << b;
        }
}

// Fractional bytes are truncated toward zero.
TEST(MidiInputs, FractionalBytesTruncate)
{
    for (const CleanMessage &c : kClean)
    {
        Rig r(c.box, c.tags);
        for (float v : c.bytes)
        {
            t_atom a;
            SETFLOAT(&a, v + 0.75f);
            r.p.send(r.in[0], &s_float, {a});
        }
        EXPECT_EQ(r.seen(), c.expect) << c.box;
    }
}

// Odd lists at the left inlet (and so odd host lists) do no harm: afterwards a
// clean message still gives exactly its output.
TEST(MidiInputs, OddListsLeaveTheParserUsable)
{
    for (const CleanMessage &c : kClean)
    {
        Rig r(c.box, c.tags);
        for (const char *l : {"list nan nan nan", "list 1e30 -1e30 1e30", "list foo bar", "list 0x90"})
            r.step(l);
        Host::get().messages().clear();
        for (float v : c.bytes)
        {
            t_atom a;
            SETFLOAT(&a, v);
            r.p.send(r.in[0], &s_float, {a});
        }
        EXPECT_EQ(r.seen(), c.expect) << c.box;
    }
}

// Objects receive host MIDI exactly while they exist, several at once.
TEST(MidiInputs, BoundForTheirLifetime)
{
    struct Feed
    {
        const char *box;
        void (*send)();
    };
    const Feed feeds[] = {
        {"note.in", [] { libpd_midibyte(0, 0x90); libpd_midibyte(0, 60); libpd_midibyte(0, 100); }},
        {"ctl.in", [] { libpd_controlchange(0, 7, 100); }},
        {"bend.in", [] { libpd_pitchbend(0, 0); }},
        {"pgm.in", [] { libpd_programchange(0, 5); }},
        {"touch.in", [] { libpd_aftertouch(0, 30); }},
        {"ptouch.in", [] { libpd_polyaftertouch(0, 60, 20); }},
    };
    for (const Feed &f : feeds)
    {
        auto a = std::make_unique<Patch>();
        auto b = std::make_unique<Patch>();
        a->sink(a->obj(f.box), 0, "a");
        int bo = b->obj(f.box);
        b->sink(bo, 0, "b");
        b->sink(b->obj(f.box), 0, "b2");
        a->open();
        b->open();
        auto count = [](const char *tag) {
            int n = 0;
            for (const auto &m : Host::get().messages()) n += m.tag == tag;
            return n;
        };
        Host::get().messages().clear();
        f.send();
        EXPECT_EQ(count("a"), 1) << f.box;
        EXPECT_EQ(count("b"), 1) << f.box;
        EXPECT_EQ(count("b2"), 1) << f.box;
        a.reset();
        Host::get().messages().clear();
        f.send();
        EXPECT_EQ(count("a"), 0) << f.box;
        EXPECT_EQ(count("b"), 1) << f.box;
        b.reset();
        Host::get().messages().clear();
        f.send();
        EXPECT_TRUE(Host::get().messages().empty()) << f.box;
    }
}

TEST(MidiInputs, ImproperArgs)
{
    struct Bad
    {
        const char *box;
        const char *error;
    };
    const Bad cases[] = {
        {"note.in 1 -rel", "[note.in]: improper args"},
        {"note.in -foo", "[note.in]: improper args"},
        {"note.in foo 2", "[note.in]: improper args"},
        {"note.in -raw", "[note.in]: improper args"},
        {"bend.in 1 -raw", "[bend.in]: improper args"},
        {"bend.in -both", "[bend.in]: improper args"},
        {"bend.in 2 x", "[bend.in]: improper args"},
    };
    for (const Bad &c : cases) orvex_test::expect_not_created(c.box, c.error);
    // the other four take anything
    for (const char *box : {"ctl.in foo bar baz", "pgm.in foo", "touch.in -ext foo", "ptouch.in 1 -ext"})
    {
        Patch p;
        int o = p.obj(box);
        Host::get().clear_console();
        p.open();
        EXPECT_NE(p.object(o), nullptr) << box;
        EXPECT_TRUE(Host::get().console().empty()) << box;
    }
}

} // namespace
