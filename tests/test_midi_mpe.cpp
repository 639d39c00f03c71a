// MPE input and note bookkeeping: mpe.in on the host's raw MIDI input (bytes
// fed through libpd's MIDI functions on several ports) and on raw bytes,
// noteinfo's voices and times in the host's logical time, and panic's
// pass-through and note-off bookkeeping.
#include "orvex_host.h"
#include "orvex_messages.h"

#include <z_libpd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdlib.h>
#include <string>
#include <vector>

using orvex_test::Host;
using orvex_test::Patch;
using orvex_test::num;
using orvex_test::split;
using orvex_test::token_atom;

namespace {

// A box with a sink per outlet (tags as given) and receive names for its
// inlets, run by a script:
//   raw b...            floats to the left inlet (hex, nan, inf allowed)
//   list a...           a list to the left inlet
//   msg sel a...        any message to the left inlet
//   right v             a float to the right inlet
//   midibyte port b...  libpd_midibyte for each byte (ports from 0)
//   bang                a bang to the left inlet
struct Rig : orvex_test::TaggedRig
{
    using TaggedRig::TaggedRig;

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
        else if (op == "msg")
            p.send(in[0], gensym(w[1].c_str()), std::vector<t_atom>(args.begin() + 1, args.end()));
        else if (op == "right")
            p.send(in.back(), &s_float, args);
        else if (op == "bang")
            p.send(in[0], &s_bang, {});
        else if (op == "midibyte")
            for (size_t i = 2; i < w.size(); i++)
                ASSERT_EQ(libpd_midibyte(num(w[1]), num(w[i])), 0) << text;
        else
            FAIL() << "unknown step " << text;
    }

    std::vector<std::string> seen() const { return orvex_test::seen(); }
};

struct Case
{
    const char *box;
    std::vector<std::string> steps;
    std::vector<std::string> expect;
};

void run_cases(const std::vector<std::string> &tags, int ninlets, const std::vector<Case> &cases)
{
    for (const Case &c : cases)
    {
        Rig r(c.box, tags, ninlets);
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

const std::vector<std::string> kMpe = {"ev", "port"};

// ---- mpe.in --------------------------------------------------------------------------------

TEST(MpeIn, RawBytes)
{
    run_cases(kMpe, 2, {
        // member channel = MIDI channel - 2; the port of raw bytes is 0
        {"mpe.in", {"raw 0x91 60 100"},
            {"port: float 0", "ev: list 0 60 100 0", "ev: list 0 noteon 60 100"}},
        {"mpe.in", {"raw 0x81 60 30"},
            {"port: float 0", "ev: list 0 60 0 30", "ev: list 0 noteoff 60 30"}},
        {"mpe.in", {"raw 0xE2 0 64"}, {"port: float 0", "ev: list 1 bend 8192"}},
        {"mpe.in", {"raw 0xEF 127 127 0xE3 5 0"},
            {"port: float 0", "ev: list 14 bend 16383", "port: float 0", "ev: list 2 bend 5"}},
        {"mpe.in", {"raw 0xB1 74 20"}, {"port: float 0", "ev: list 0 slide 20"}},
        // other controllers are skipped while the parser waits for 74
        {"mpe.in", {"raw 0xB1 7 20"}, {}},
        {"mpe.in", {"raw 0xB1 7 74 20"}, {"port: float 0", "ev: list 0 slide 20"}},
        // pressure has one data byte
        {"mpe.in", {"raw 0xD4 99"}, {"port: float 0", "ev: list 3 pressure 99"}},
        // MIDI channel 1 is not a member channel
        {"mpe.in", {"raw 0x90 60 100", "raw 0xD0 5", "raw 0xE0 0 64"}, {}},
        // no running status
        {"mpe.in", {"raw 0x91 60 100 61 101", "raw 0xD1 5 6"},
            {"port: float 0", "ev: list 0 60 100 0", "ev: list 0 noteon 60 100",
                "port: float 0", "ev: list 0 pressure 5"}},
        // any status byte resets: real-time, system, other kinds
        {"mpe.in", {"raw 0x91 60 0xF8 100", "raw 0x92 60 0xA2 100", "raw 0xC2 5 0xF2 1 2"}, {}},
        // out of range and NaN are dropped without touching the parser; fractions cut
        {"mpe.in", {"raw 0x91 -1 256 nan 60.7 100.2"},
            {"port: float 0", "ev: list 0 60 100 0", "ev: list 0 noteon 60 100"}},
        // the port filter drops raw bytes, which come from port 0
        {"mpe.in 2", {"raw 0x91 60 100"}, {}},
        {"mpe.in", {"right 1", "raw 0x91 60 100", "right 0", "raw 0x91 61 101"},
            {"port: float 0", "ev: list 0 61 101 0", "ev: list 0 noteon 61 101"}},
    });
}

TEST(MpeIn, HostBytesOnTwoPorts)
{
    run_cases(kMpe, 2, {
        // ports counted from 1 on the outlet
        {"mpe.in", {"midibyte 0 0x91 60 100", "midibyte 1 0xE5 1 2"},
            {"port: float 1", "ev: list 0 60 100 0", "ev: list 0 noteon 60 100",
                "port: float 2", "ev: list 4 bend 257"}},
        // only port 2 (host port 1) passes
        {"mpe.in 2", {"midibyte 0 0x91 60 100", "midibyte 1 0x91 61 101", "midibyte 2 0xD1 3"},
            {"port: float 2", "ev: list 0 61 101 0", "ev: list 0 noteon 61 101"}},
        // a message begun on another port is dropped at its last byte
        {"mpe.in", {"midibyte 0 0x91 60", "right 2", "midibyte 0 100", "midibyte 1 0x91 62 102"},
            {"port: float 2", "ev: list 0 62 102 0", "ev: list 0 noteon 62 102"}},
        // host and raw bytes share the parser; the port is the last byte's
        {"mpe.in", {"midibyte 1 0x93 60", "raw 100"},
            {"port: float 0", "ev: list 2 60 100 0", "ev: list 2 noteon 60 100"}},
        // lists at the left inlet take the host path: (byte, port)
        {"mpe.in", {"list 0xB2 3", "list 74 3", "list 9 3"}, {"port: float 4", "ev: list 1 slide 9"}},
        {"mpe.in", {"list"}, {}},
    });
}

TEST(MpeIn, ExternalMode)
{
    run_cases(kMpe, 2, {
        {"mpe.in -ext", {"midibyte 0 0x91 60 100", "list 0x91 0", "list 60 0", "list 1 0",
                            "raw 0xD1 7"},
            {"port: float 0", "ev: list 0 pressure 7"}},
        {"mpe.in -ext 1", {"msg ext 0", "midibyte 0 0xD1 7", "msg ext nan", "midibyte 0 0xD1 8"},
            {"port: float 1", "ev: list 0 pressure 7"}},
        {"mpe.in", {"msg ext 1", "midibyte 0 0xD1 7", "msg ext", "midibyte 0 0xD1 8"},
            {"port: float 1", "ev: list 0 pressure 8"}},
        // a port filter as the only argument; "-ext" only first
        {"mpe.in 1", {"midibyte 0 0xD1 7", "midibyte 1 0xD1 8"}, {"port: float 1", "ev: list 0 pressure 7"}},
    });
}

// ---- noteinfo ----------------------------------------------------------------------------------

struct Note
{
    float voice, order, key, vel, ms;
};

// The noteinfo outputs seen since the last call, as (count) and (list) pairs.
struct NoteRig
{
    Patch p;
    int obj;
    std::string left, right;
    NoteRig()
    {
        obj = p.obj("noteinfo");
        p.sink(obj, 0, "note");
        p.sink(obj, 1, "count");
        left = p.inlet(obj, 0);
        right = p.inlet(obj, 1);
        p.open();
        Host::get().messages().clear();
    }
    void vel(float v) { p.send(right, &s_float, {atom(v)}); }
    void key(float k) { p.send(left, &s_float, {atom(k)}); }
    void bang() { p.send(left, &s_bang, {}); }
    static t_atom atom(float v)
    {
        t_atom a;
        SETFLOAT(&a, v);
        return a;
    }
    // every (count, note) pair, in order; fails on anything else
    std::vector<std::pair<int, Note>> take()
    {
        std::vector<std::pair<int, Note>> v;
        auto &msgs = Host::get().messages();
        for (size_t i = 0; i + 1 < msgs.size(); i += 2)
        {
            EXPECT_EQ(msgs[i].tag, "count");
            EXPECT_EQ(msgs[i + 1].tag, "note");
            EXPECT_EQ(msgs[i + 1].atoms.size(), 5u);
            if (msgs[i + 1].atoms.size() != 5) break;
            auto f = [&](int k) { return atom_getfloat(&msgs[i + 1].atoms[k]); };
            v.push_back({(int)atom_getfloat(&msgs[i].atoms[0]), {f(0), f(1), f(2), f(3), f(4)}});
        }
        EXPECT_EQ(msgs.size() % 2, 0u);
        msgs.clear();
        return v;
    }
};

const double kTick = 64 * 1000.0 / 48000;   // ms of logical time per 64 samples

void expect_note(const std::pair<int, Note> &got, int count, Note want, const std::string &what)
{
    EXPECT_EQ(got.first, count) << what;
    EXPECT_EQ(got.second.voice, want.voice) << what;
    EXPECT_EQ(got.second.order, want.order) << what;
    EXPECT_EQ(got.second.key, want.key) << what;
    EXPECT_EQ(got.second.vel, want.vel) << what;
    EXPECT_NEAR(got.second.ms, want.ms, 1e-3) << what;
}

TEST(NoteInfo, VoicesOrderAndTimes)
{
    NoteRig r;
    r.p.run(64 * 3);   // time since creation counts for the first note-on
    r.vel(100);
    r.key(60);
    r.p.run(64 * 2);
    r.key(64);
    auto got = r.take();
    ASSERT_EQ(got.size(), 2u);
    // the first note-on measures from creation (the patch opened 3 ticks ago)
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[0].second.voice, 0);
    EXPECT_EQ(got[0].second.order, 0);
    EXPECT_EQ(got[0].second.key, 60);
    EXPECT_EQ(got[0].second.vel, 100);
    EXPECT_NEAR(got[0].second.ms, 3 * kTick, 1e-3);
    expect_note(got[1], 2, {1, 1, 64, 100, 2 * kTick}, "second note-on");

    // a note-off frees its voice, which the next note-on takes again
    r.p.run(64 * 5);
    r.vel(0);
    r.key(60);
    r.vel(90);
    r.p.run(64);
    r.key(67);
    got = r.take();
    ASSERT_EQ(got.size(), 2u);
    expect_note(got[0], 1, {0, 0, 60, 0, 7 * kTick}, "note-off");
    expect_note(got[1], 2, {0, 2, 67, 90, 6 * kTick}, "voice 0 again");

    // a second note-on of a key that is on, a note-off of a key that is off,
    // and keys that are not integers from 0 to 127 send nothing
    r.key(67);
    r.vel(0);
    r.key(61);
    for (float k : {-1.0f, 128.0f, 60.5f, NAN, INFINITY}) r.key(k);
    r.vel(NAN);   // NaN is a note-on velocity
    for (float k : {-1.0f, 128.0f, 60.5f}) r.key(k);
    EXPECT_TRUE(r.take().empty());
    r.key(70);
    got = r.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 3);
    EXPECT_EQ(got[0].second.voice, 2);
    EXPECT_TRUE(std::isnan(got[0].second.vel));
}

TEST(NoteInfo, LowestFreeVoiceAndReleaseAll)
{
    NoteRig r;
    r.vel(1);
    for (int k : {10, 11, 12, 13}) r.key(k);   // voices 0 1 2 3
    r.vel(0);
    r.key(12);
    r.key(11);   // voices 1 and 2 free
    r.vel(1);
    r.key(20);   // takes 1
    r.key(21);   // takes 2
    r.key(22);   // takes 4
    auto got = r.take();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[6].second.voice, 1);
    EXPECT_EQ(got[7].second.voice, 2);
    EXPECT_EQ(got[8].second.voice, 4);
    EXPECT_EQ(got[8].second.order, 6);
    EXPECT_EQ(got[8].first, 5);

    // a bang releases every key on, from key 0 up, with the time held
    r.p.run(64 * 4);
    r.bang();
    got = r.take();
    ASSERT_EQ(got.size(), 5u);
    const int keys[] = {10, 13, 20, 21, 22}, voices[] = {0, 3, 1, 2, 4}, orders[] = {0, 3, 4, 5, 6};
    for (int i = 0; i < 5; i++)
        expect_note(got[i], 4 - i, {(float)voices[i], (float)orders[i], (float)keys[i], 0, 4 * kTick},
            "release " + std::to_string(i));
    // then everything starts over: voice 0, order 0, time from the bang
    r.p.run(64);
    r.key(30);
    got = r.take();
    ASSERT_EQ(got.size(), 1u);
    expect_note(got[0], 1, {0, 0, 30, 1, kTick}, "after the bang");
    // a bang with nothing on sends nothing
    r.vel(0);
    r.key(30);
    r.take();
    r.bang();
    EXPECT_TRUE(r.take().empty());
}

// All 128 keys on take all 128 voices.
TEST(NoteInfo, AllKeysOn)
{
    NoteRig r;
    r.vel(64);
    for (int k = 0; k < 128; k++) r.key(k);
    auto got = r.take();
    ASSERT_EQ(got.size(), 128u);
    for (int k = 0; k < 128; k++) ASSERT_EQ(got[k].second.voice, k);
    EXPECT_EQ(got.back().first, 128);
    r.bang();
    EXPECT_EQ(r.take().size(), 128u);
}

// ---- panic -------------------------------------------------------------------------------------

std::vector<std::string> bytes(std::initializer_list<int> v)
{
    std::vector<std::string> out;
    for (int b : v) out.push_back("b: float " + std::to_string(b));
    return out;
}

std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Panic, PassesBytesAndClosesOpenNotes)
{
    const std::vector<std::string> tags = {"b"};
    run_cases(tags, 1, {
        // two note-ons and one note-off: one note-off left to send
        {"panic", {"raw 0x90 60 100 0x90 60 100 0x80 60 0", "bang"},
            cat(bytes({0x90, 60, 100, 0x90, 60, 100, 0x80, 60, 0}), bytes({0x90, 60, 0}))},
        // a note-off for a key never turned on changes nothing
        {"panic", {"raw 0x83 50 10", "bang"}, bytes({0x83, 50, 10})},
        // running status, velocity 0 as note-off, channels kept apart, order of the bang
        {"panic", {"raw 0x95 61 1 62 2 61 0 0x92 70 5", "bang", "bang"},
            cat(bytes({0x95, 61, 1, 62, 2, 61, 0, 0x92, 70, 5}), bytes({0x92, 70, 0, 0x95, 62, 0}))},
        // other status bytes end the note kind; their data bytes do not count
        {"panic", {"raw 0x90 60 0xB0 61 100 0xA0 62 3", "bang"},
            bytes({0x90, 60, 0xB0, 61, 100, 0xA0, 62, 3})},
        // bytes out of range pass nothing and drop the pending key; fractions are cut
        {"panic", {"raw 0x91 64 -3 256 nan 65.9 7", "bang"}, cat(bytes({0x91, 64, 65, 7}), bytes({0x91, 65, 0}))},
        // the byte is the float truncated: -0.5 is 0 (here a velocity, closing the
        // note) and 255.9 is 255; -1 is no byte
        {"panic", {"raw 0x90 60 100 60 -0.5 -1 255.9", "bang"}, bytes({0x90, 60, 100, 60, 0, 255})},
        // a real-time byte between key and velocity ends the note kind too
        {"panic", {"raw 0x90 60 0xF8 100 101", "bang"}, bytes({0x90, 60, 0xF8, 100, 101})},
        // clear forgets without output
        {"panic", {"raw 0x90 60 100", "msg clear", "bang"}, bytes({0x90, 60, 100})},
    });
}

// More than 255 note-ons of one key: the count holds at 255 rather than
// wrapping to a number of note-offs too small (or none).
TEST(Panic, CountsHoldInsteadOfWrapping)
{
    Rig r("panic", {"b"}, 1);
    r.step("raw 0x90");
    for (int i = 0; i < 300; i++) r.step("raw 60 100");
    Host::get().messages().clear();
    r.step("bang");
    auto got = r.seen();
    ASSERT_EQ(got.size(), 3u * 255);
    for (size_t i = 0; i < got.size(); i += 3)
        ASSERT_EQ(std::vector<std::string>(got.begin() + i, got.begin() + i + 3), bytes({0x90, 60, 0}));
    Host::get().messages().clear();
    r.step("bang");
    EXPECT_TRUE(r.seen().empty());
}

} // namespace
