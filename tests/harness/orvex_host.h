// In-process Pd host for the tests: libpd with the built modules on its
// search path, patches built from Pd file text, signal sources and probes,
// message sinks and console capture.
#pragma once

#include <m_pd.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvex_test {

// One message seen by a sink: its tag, selector and atoms as Pd prints them.
struct Message
{
    std::string tag;
    std::string selector;
    std::vector<t_atom> atoms;
    // the host's logical time when it arrived, in ms since the host started
    double ms = 0;
    // "tag: selector a1 a2 ..." with atoms rendered by the host
    std::string text() const;
};

// The process-wide host. Tests normally use it only through Patch.
class Host
{
public:
    static Host &get();
    // Sets the host's sample rate; the DSP chain is rebuilt.
    void set_sample_rate(int sr);
    int sample_rate() const { return sr_; }
    // Console lines (errors and posts), each without its trailing newline.
    const std::vector<std::string> &console() const;
    void clear_console();
    // True if some console line equals text exactly (the host's "error: "
    // prefix removed).
    bool console_has(const std::string &text) const;
    int console_count(const std::string &text) const;
    // Messages seen by all sinks, in arrival order.
    std::vector<Message> &messages() { return messages_; }
    // Runs the scheduler for a number of 64-sample ticks.
    void tick(int ticks = 1);
    void dsp(bool on);
    // Folder holding the built modules.
    static std::string module_dir();
    // An object's module file there (.pd_linux, or a double build's
    // .linux-<cpu>-64.so).
    static std::string module_path(const std::string &name);
    // The support library built beside them (its name carries the float size).
    static std::string shared_library();

private:
    Host();
    int sr_ = 48000;
    std::vector<Message> messages_;
};

// A module or library opened by path (dlopen, LoadLibrary), the address of
// one of its exported functions, and why the last open failed.
void *load_library(const std::string &path);
void *library_symbol(void *lib, const char *name);
void close_library(void *lib);
std::string library_error();

// A built object as the build lists it.
struct ObjectInfo
{
    std::string name, setup, family;
};
inline void PrintTo(const ObjectInfo &o, std::ostream *os)
{
    *os << o.name;
}
// Every object module of this build, sorted by name.
std::vector<ObjectInfo> built_objects();

// True when this build made the object (a build of a few families leaves
// the others out).
inline bool built(const std::string &name)
{
    for (const ObjectInfo &o : built_objects())
        if (o.name == name) return true;
    return false;
}

// Skips a test whose object this build did not make.
#define REQUIRE_OBJECT(name) \
    do { \
        if (!orvex_test::built(name)) GTEST_SKIP() << name << " is not built"; \
    } while (0)

// The sample rate for one test, restored to the default afterwards.
struct SampleRate
{
    explicit SampleRate(int sr);
    ~SampleRate();
};

// A family's example abstraction (examples/<name>.pd, a left and a right
// signal outlet) played for a number of samples.
struct Stereo
{
    bool created = false;
    int noutlets = 0;
    std::vector<float> left, right;
    std::vector<std::string> console;   // what the host printed meanwhile
};
Stereo play_demo(const std::string &name, int samples);

// Atoms from Pd message text ("1 2 foo"), parsed by the host.
std::vector<t_atom> atoms(const std::string &text);

// A folder of its own under /tmp, removed with its files on destruction.
// A patch opened from it (Patch::folder) finds the abstractions written there.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    // Writes <name>.pd: the canvas header line, then `lines` (Pd file text,
    // "#X obj 10 10 inlet;" ...) as given.
    void write(const std::string &name, const std::string &lines);

private:
    std::string path_;
    std::vector<std::string> files_;
};

// A patch built box by box, opened in the host and closed on destruction.
// The boxes live in a subpatch so that a block size can be set with block~.
class Patch
{
public:
    explicit Patch(int blocksize = 64);
    ~Patch();
    Patch(const Patch &) = delete;
    Patch &operator=(const Patch &) = delete;

    // Adds an object box ("resonant~ 440 2"); returns its index.
    int obj(const std::string &box);
    // Adds a message box; returns its index.
    int msg(const std::string &text);
    void connect(int from, int outlet, int to, int inlet);

    // A signal source: one vector per channel (a multichannel signal when
    // there are several). Plays once from the start, then zeros.
    int source(const std::vector<std::vector<float>> &channels);
    // Replaces a source's channels and restarts it (the patch may be running;
    // a change of channel count takes effect at the next DSP build).
    void set_source(int source, const std::vector<std::vector<float>> &channels);
    // A probe recording every sample of outlet `outlet` of object `from`.
    int probe(int from, int outlet = 0);
    // A sink recording every message of outlet `outlet` of object `from`,
    // under tag (default "o<outlet>").
    int sink(int from, int outlet = 0, const std::string &tag = "");
    // A receive box connected to inlet `inlet` of `to`; send() addresses it.
    std::string inlet(int to, int inlet = 0);

    // Writes and opens the patch in this folder instead of /tmp (call before
    // open), so that abstractions there are found.
    void folder(const std::string &dir) { dir_ = dir; }

    // Opens the patch (DSP is on); objects that fail to create are reported
    // on the console by the host and return null from object().
    void open();
    // The same, with the sanitized build's leak check not recording what the
    // opening allocates (see open_unrecorded below).
    void open_unrecorded();
    bool is_open() const { return canvas_ != nullptr; }
    void close();

    // Runs n samples (rounded up to whole 64-sample ticks).
    void run(int samples);
    // Sends Pd message text ("bypass 1", "3.5", "list 1 2", "symbol foo") to
    // a name returned by inlet().
    void send(const std::string &name, const std::string &text);
    void send(const std::string &name, t_symbol *sel, const std::vector<t_atom> &av);

    // Samples of channel `ch` of a probe, all blocks concatenated.
    std::vector<float> samples(int probe, int ch = 0) const;
    // Channel count the probe saw at the last DSP build.
    int channels(int probe) const;
    void clear_probe(int probe);

    // Adds a box to the open patch from atoms, so that arguments may hold
    // values Pd file text cannot (NaN, infinities); returns its index.
    int add_live(const std::string &name, const std::vector<t_atom> &args);
    void connect_live(int from, int outlet, int to, int inlet);
    // A source added to the open patch.
    int source_live(const std::vector<std::vector<float>> &channels);

    // The object of box `index` once open (null if it failed to create).
    t_object *object(int index) const;
    // The subpatch that holds the boxes.
    t_glist *canvas() const;

private:
    std::string name_;
    std::string dir_ = "/tmp";
    int blocksize_;
    std::vector<std::string> lines_;
    int nboxes_ = 0;
    void *canvas_ = nullptr;
    std::vector<int> sources_, probes_;
};

// A folder of patch files under /tmp (a main patch and the abstractions it
// uses), opened in the host as the files they are. Patches still open and
// the folder go when the object does.
class PatchDir
{
public:
    PatchDir();
    ~PatchDir();
    PatchDir(const PatchDir &) = delete;
    PatchDir &operator=(const PatchDir &) = delete;

    const std::string &path() const { return dir_; }
    // Writes <name> (for example "main.pd") with Pd file text.
    void write(const std::string &name, const std::string &text);
    // Opens a written patch; returns its top-level canvas (null on failure).
    t_glist *open(const std::string &name);
    void close(t_glist *patch);

private:
    std::string dir_;
    std::vector<std::string> files_;
    std::vector<void *> open_;
};

// Opens a patch file (libpd_openfile) without the sanitized build's leak
// check recording what the opening allocates. For whole patches of the
// host's own boxes, the help patches and the examples: the host never gives
// back a block of each inlet~ and outlet~ (vinlet_free and voutlet_free,
// g_io.c, free the buffers but not their array) and of each IEM GUI
// (iemgui_free, g_all_guis.c, leaves the private block), in functions it
// does not export, so that no suppression can name them. The modules'
// constructors are checked where the tests build patches box by box.
void *open_unrecorded(const std::string &file, const std::string &dir);

// Sends Pd message text ("bang", "list 1 2", "zoom 2") to whatever is bound
// to a name; false when nothing is.
bool send_to(const std::string &name, const std::string &text);

} // namespace orvex_test
