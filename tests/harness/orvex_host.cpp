/*
 * Embeds libpd in the test process and turns patches described box by box into Pd file text that
 * the host loads from short-lived files. A single Host starts libpd, registers three test classes
 * and runs the scheduler tick by tick. Signals reach a patch and come back through data kept in
 * global maps: the id written as a box's creation argument selects the entry, so the entry has to
 * exist before the box is created and outlive it. Messages and console lines gather in
 * process-wide lists that stay until they are cleared. The rest wraps temporary folders, library
 * loading and the sending of message text to named receivers.
 */
#include "orvex_host.h"

#include <g_canvas.h>
#include <z_libpd.h>
#include <z_print_util.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

extern "C" {
#include <m_imp.h>
}

#include <ctype.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvex_test {

namespace {

// ---- test classes: signal source, probe and message sink --------------------

struct SourceData
{
    std::vector<std::vector<float>> channels;
    // Next sample to play, shared by all channels so that they stay aligned.
    size_t pos = 0;
};

// What one perform call saw. v holds n * nchans samples, one channel after the other: with n = 64
// and nchans = 2, channel 1 sits at 64 to 127.
struct ProbeBlock
{
    int n, nchans;
    std::vector<float> v;
};

struct ProbeData
{
    std::vector<ProbeBlock> blocks;
    // Set when the DSP chain is built, so it is known even before a block has run.
    int nchans = 0;
};

// These maps own the data, while the boxes keep bare pointers into it. An entry may therefore be
// erased only once the patch using it is closed.
std::map<int, std::unique_ptr<SourceData>> g_sources;
std::map<int, std::unique_ptr<ProbeData>> g_probes;
// Shared by sources and probes. It starts at 1, so a box typed without an argument gets id 0,
// finds no entry and fails to create.
int g_next_id = 1;

t_class *src_class, *probe_class, *sink_class;

struct t_src
{
    // Has to stay the first member, because Pd treats a pointer to the struct as a pointer to its
    // t_object.
    t_object x_obj;
    SourceData *x_data;
};

// w[0] is the routine's own address and the four dsp_add arguments follow, hence the return of w +
// 5. Channels are written one after the other in out, and a channel that is absent or has run out
// gives zeros.
t_int *src_perform(t_int *w)
{
    SourceData *d = (SourceData *)w[1];
    t_sample *out = (t_sample *)w[2];
    int n = (int)w[3], nch = (int)w[4];
    for (int c = 0; c < nch; c++)
    {
        const std::vector<float> *v = c < (int)d->channels.size() ? &d->channels[c] : nullptr;
        for (int i = 0; i < n; i++)
        {
            size_t k = d->pos + i;
            out[c * n + i] = (v && k < v->size()) ? (*v)[k] : 0.0f;
        }
    }
    // Advanced only after all channels are written, so that each reads the same stretch of time.
    d->pos += n;
    return w + 5;
}

void src_dsp(t_src *x, t_signal **sp)
{
    // A source without channels still puts out one silent channel.
    int nch = x->x_data->channels.empty() ? 1 : (int)x->x_data->channels.size();
    // The output has to get its channel count before s_vec is read, since this call sets up the
    // vector that the perform routine writes to.
    signal_setmultiout(&sp[0], nch);
    dsp_add(src_perform, 4, x->x_data, sp[0]->s_vec, (t_int)sp[0]->s_n, (t_int)nch);
}

void *src_new(t_floatarg id)
{
    auto it = g_sources.find((int)id);
    // Returning null tells Pd that the creation failed; Patch::object() then gives null for the
    // box.
    if (it == g_sources.end()) return nullptr;
    t_src *x = (t_src *)pd_new(src_class);
    x->x_data = it->second.get();
    outlet_new(&x->x_obj, &s_signal);
    return x;
}

struct t_probe
{
    t_object x_obj;
    t_float x_f;
    ProbeData *x_data;
};

t_int *probe_perform(t_int *w)
{
    ProbeData *d = (ProbeData *)w[1];
    t_sample *in = (t_sample *)w[2];
    int n = (int)w[3], nch = (int)w[4];
    // The samples are copied because Pd reuses signal buffers within and between blocks.
    d->blocks.push_back(ProbeBlock{n, nch, std::vector<float>(in, in + n * nch)});
    return w + 5;
}

void probe_dsp(t_probe *x, t_signal **sp)
{
    x->x_data->nchans = sp[0]->s_nchans;
    dsp_add(probe_perform, 4, x->x_data, sp[0]->s_vec, (t_int)sp[0]->s_n,
        (t_int)sp[0]->s_nchans);
}

void *probe_new(t_floatarg id)
{
    auto it = g_probes.find((int)id);
    if (it == g_probes.end()) return nullptr;
    t_probe *x = (t_probe *)pd_new(probe_class);
    x->x_data = it->second.get();
    return x;
}

struct t_sink
{
    t_object x_obj;
    t_symbol *x_tag;
};

// Receives every kind of message, since the class defines no bang, float or list method of its
// own. A float arrives with the selector "float" and one atom.
void sink_anything(t_sink *x, t_symbol *s, int argc, t_atom *argv)
{
    Message m;
    m.tag = x->x_tag->s_name;
    m.selector = s->s_name;
    m.atoms.assign(argv, argv + argc);
    m.ms = clock_gettimesince(0);
    // symbols are interned, so the atoms stay valid after the method returns
    Host::get().messages().push_back(m);
}

void *sink_new(t_symbol *tag)
{
    t_sink *x = (t_sink *)pd_new(sink_class);
    x->x_tag = tag;
    return x;
}

// Lines printed before the host object exists (during libpd_init) land here too.
std::vector<std::string> g_console;

// Gets whole lines, already joined from Pd's print fragments by libpd_print_concatenator.
void print_hook(const char *s)
{
    std::string line(s);
    while (!line.empty() && line.back() == '\n') line.pop_back();
#ifdef _WIN32
    // Windows' C runtime, which formats the host's messages, writes an
    // exponent with three digits (1e+009); the expectations read them as the
    // C standard writes them (1e+09)
    for (size_t i = 0; i + 4 < line.size(); i++)
        if (line[i] == 'e' && (line[i + 1] == '+' || line[i + 1] == '-') && line[i + 2] == '0' &&
            isdigit((unsigned char)line[i + 3]) && isdigit((unsigned char)line[i + 4]) &&
            (i + 5 == line.size() || !isdigit((unsigned char)line[i + 5])) && i > 0 &&
            isdigit((unsigned char)line[i - 1]))
            line.erase(i + 2, 1);
#endif
    g_console.push_back(line);
}

// Needs a running libpd, as gensym and class_new work on its tables. The signal classes are
// flagged multichannel so that their dsp methods see and set channel counts themselves.
void register_test_classes()
{
    src_class = class_new(gensym("t.src~"), (t_newmethod)src_new, 0, sizeof(t_src),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    class_addmethod(src_class, (t_method)src_dsp, gensym("dsp"), A_CANT, A_NULL);

    probe_class = class_new(gensym("t.probe~"), (t_newmethod)probe_new, 0, sizeof(t_probe),
        CLASS_MULTICHANNEL, A_DEFFLOAT, A_NULL);
    // Makes the left inlet a signal inlet; x_f holds the value used when no signal is connected.
    CLASS_MAINSIGNALIN(probe_class, t_probe, x_f);
    class_addmethod(probe_class, (t_method)probe_dsp, gensym("dsp"), A_CANT, A_NULL);

    sink_class = class_new(gensym("t.sink"), (t_newmethod)sink_new, 0, sizeof(t_sink),
        CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_addanything(sink_class, (t_method)sink_anything);
}

std::string atom_text(const t_atom &a)
{
    char buf[MAXPDSTRING];
    atom_string(&a, buf, sizeof(buf));
    return buf;
}

} // namespace

// A float 3.5 seen by a sink tagged "o0" gives "o0: float 3.5".
std::string Message::text() const
{
    std::string s = tag + ": " + selector;
    for (const t_atom &a : atoms) s += " " + atom_text(a);
    return s;
}

// ---- host ------------------------------------------------------------------------

std::string Host::module_dir()
{
    // The environment variable wins over the folder compiled in.
    const char *env = getenv("ORVEX_MODULE_DIR");
    return env ? env : ORVEX_MODULE_DIR;
}

std::string Host::module_path(const std::string &name)
{
    return module_dir() + "/" + name + ORVEX_MODULE_SUFFIX;
}

std::string Host::shared_library()
{
    return module_dir() + "/" ORVEX_SHARED_FILE;
}

Host::Host()
{
#ifdef PDINSTANCE
    // a multi-instance libpd keeps the hooks in the instance libpd_init makes
    libpd_init();
    libpd_set_printhook(libpd_print_concatenator);
    libpd_set_concatenated_printhook(print_hook);
#else
    // The hooks go in before libpd_init so that what it prints is captured too.
    libpd_set_printhook(libpd_print_concatenator);
    libpd_set_concatenated_printhook(print_hook);
    libpd_init();
#endif
    libpd_add_to_search_path(module_dir().c_str());
    register_test_classes();
    // Opens no audio channels; time moves on only through tick().
    libpd_init_audio(0, 0, sr_);
    dsp(true);
}

Host &Host::get()
{
    // Built on the first call and kept for the life of the process, so all patches share one
    // console, one message list and one sample rate.
    static Host host;
    return host;
}

const std::vector<std::string> &Host::console() const
{
    return g_console;
}

void Host::clear_console()
{
    g_console.clear();
}

// "error: no such file" becomes "no such file"; a line without the prefix is returned unchanged.
static std::string strip_error(const std::string &line)
{
    static const std::string prefix = "error: ";
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

bool Host::console_has(const std::string &text) const
{
    return console_count(text) > 0;
}

int Host::console_count(const std::string &text) const
{
    int n = 0;
    for (const std::string &l : g_console)
        if (strip_error(l) == text) n++;
    return n;
}

void Host::tick(int ticks)
{
    // no audio channels are open; the buffers only satisfy the interface
    float in[64] = {0}, out[64] = {0};
    // Each call runs one 64-sample tick, which is about 1.33 ms of logical time at 48000 Hz.
    for (int i = 0; i < ticks; i++) libpd_process_float(1, in, out);
}

void Host::dsp(bool on)
{
    // Sends "dsp 1" or "dsp 0" to Pd's own receiver "pd". The 1 is the largest number of atoms the
    // message will hold.
    libpd_start_message(1);
    libpd_add_float(on ? 1 : 0);
    libpd_finish_message("pd", "dsp");
}

void Host::set_sample_rate(int sr)
{
    sr_ = sr;
    libpd_init_audio(0, 0, sr);
    // Pd ignores a start while DSP is already on, so it is stopped first; the start then rebuilds
    // the chain and each dsp method sees the new rate.
    dsp(false);
    dsp(true);
}

#ifdef _WIN32
void *load_library(const std::string &path)
{
    // the module's own folder first for the libraries it imports, as the
    // host loads it; that search needs a full Windows path
    std::string p = path;
    for (char &c : p)
        if (c == '/') c = '\\';
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(p.c_str(), sizeof(full), full, nullptr);
    // A return of 0 is a failure, and one as large as the buffer means that the path did not fit.
    if (n == 0 || n >= sizeof(full)) return nullptr;
    return (void *)LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void *library_symbol(void *lib, const char *name)
{
    return lib ? (void *)GetProcAddress((HMODULE)lib, name) : nullptr;
}

void close_library(void *lib)
{
    if (lib) FreeLibrary((HMODULE)lib);
}

std::string library_error()
{
    return "LoadLibrary error " + std::to_string((unsigned long)GetLastError());
}
#else
void *load_library(const std::string &path)
{
    // RTLD_NOW resolves the undefined symbols here, so a missing one fails the load and not a
    // later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *library_symbol(void *lib, const char *name)
{
    return lib ? dlsym(lib, name) : nullptr;
}

void close_library(void *lib)
{
    if (lib) dlclose(lib);
}

std::string library_error()
{
    // dlerror clears the error it reports, so a second call in a row gives an empty string.
    const char *e = dlerror();
    return e ? e : "";
}
#endif

// A new folder under the system's temporary folder, named from prefix.
static std::string make_temp_dir(const char *prefix)
{
#ifdef _WIN32
    // no mkdtemp: the process id and a counter, until a name is free
    static int serial = 0;
    const char *tmp = getenv("TEMP");
    std::string root = tmp ? tmp : ".";
    for (char &c : root)
        if (c == '\\') c = '/';
    // _mkdir fails on a name already taken, and each try moves the counter on.
    for (int tries = 0; tries < 1000; tries++)
    {
        std::string d = root + "/" + prefix + std::to_string(getpid()) + "_" +
            std::to_string(++serial);
        if (_mkdir(d.c_str()) == 0) return d;
    }
    throw std::runtime_error("cannot make a folder in " + root);
#else
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
    if (!mkdtemp(&tmpl[0])) throw std::runtime_error("cannot make a folder in /tmp");
    return tmpl;
#endif
}

std::vector<ObjectInfo> built_objects()
{
    std::vector<ObjectInfo> v;
    FILE *f = fopen(ORVEX_OBJECT_LIST, "r");
    // Without the list there are no built objects, and REQUIRE_OBJECT then skips its test.
    if (!f) return v;
    char name[256], setup[256], family[256];
    // Reads three words per object; the width 255 leaves room for the terminating zero. Reading
    // stops at the first incomplete triple.
    while (fscanf(f, "%255s %255s %255s", name, setup, family) == 3)
        v.push_back(ObjectInfo{name, setup, family});
    fclose(f);
    return v;
}

Stereo play_demo(const std::string &name, int samples)
{
    static bool path_added = false;
    if (!path_added) libpd_add_to_search_path(ORVEX_SOURCE_DIR "/examples");
    path_added = true;
    // Cleared before the patch opens so that the console copied at the end holds only this demo's
    // lines, creation errors included.
    Host::get().clear_console();
    Stereo st;
    Patch p;
    int d = p.obj(name);
    int left = p.probe(d, 0), right = p.probe(d, 1);
    p.open_unrecorded();
    st.created = p.object(d) != nullptr;
    if (!st.created) return st;
    st.noutlets = obj_noutlets(p.object(d));
    p.run(samples);
    st.left = p.samples(left);
    st.right = p.samples(right);
    // run() rounds up to whole ticks: 100 samples asked for record 128, cut back here to 100. A
    // recording that is too short is filled with zeros.
    st.left.resize(samples);
    st.right.resize(samples);
    st.console = Host::get().console();
    return st;
}

std::vector<t_atom> atoms(const std::string &text)
{
    t_binbuf *b = binbuf_new();
    binbuf_text(b, text.c_str(), text.size());
    // The atoms are copied out before the binbuf is freed. Their symbols are interned by Pd and
    // stay valid.
    std::vector<t_atom> v(binbuf_getvec(b), binbuf_getvec(b) + binbuf_getnatom(b));
    binbuf_free(b);
    return v;
}

// ---- patch -------------------------------------------------------------------------

Patch::Patch(int blocksize) : blocksize_(blocksize)
{
    Host::get();
    static int serial = 0;
    // The process id and the counter keep names apart between test processes and between patches
    // that share a folder.
    name_ = "orvex_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".pd";
    // 64 is Pd's default and needs no box. Otherwise block~ takes index 0 and the caller's first
    // box gets index 1.
    if (blocksize_ != 64)
    {
        lines_.push_back("#X obj 0 0 block~ " + std::to_string(blocksize_) + ";");
        nboxes_++;
    }
}

Patch::~Patch()
{
    // Closing comes first, because the boxes point into the entries erased next.
    close();
    for (int id : sources_) g_sources.erase(id);
    for (int id : probes_) g_probes.erase(id);
}

// The index is the box's position among the obj and msg lines, which is how Pd numbers boxes in
// connect lines. Connect lines do not count.
int Patch::obj(const std::string &box)
{
    lines_.push_back("#X obj 10 " + std::to_string(10 + 20 * nboxes_) + " " + box + ";");
    return nboxes_++;
}

int Patch::msg(const std::string &text)
{
    lines_.push_back("#X msg 10 " + std::to_string(10 + 20 * nboxes_) + " " + text + ";");
    return nboxes_++;
}

void Patch::connect(int from, int outlet, int to, int inlet)
{
    lines_.push_back("#X connect " + std::to_string(from) + " " + std::to_string(outlet) + " " +
        std::to_string(to) + " " + std::to_string(inlet) + ";");
}

int Patch::source(const std::vector<std::vector<float>> &channels)
{
    int id = g_next_id++;
    // Registered now, because src_new looks the id up when the patch opens.
    g_sources[id] = std::make_unique<SourceData>();
    g_sources[id]->channels = channels;
    sources_.push_back(id);
    return obj("t.src~ " + std::to_string(id));
}

void Patch::set_source(int source, const std::vector<std::vector<float>> &channels)
{
    t_object *o = object(source);
    if (!o) throw std::runtime_error("set_source: no such source");
    SourceData *d = ((t_src *)o)->x_data;
    // The channel count was fixed in the chain by src_dsp, so a new count needs a rebuild; new
    // samples alone do not.
    bool rebuild = d->channels.size() != channels.size();
    d->channels = channels;
    d->pos = 0;
    if (rebuild) canvas_update_dsp();
}

int Patch::probe(int from, int outlet)
{
    int id = g_next_id++;
    g_probes[id] = std::make_unique<ProbeData>();
    probes_.push_back(id);
    int p = obj("t.probe~ " + std::to_string(id));
    connect(from, outlet, p, 0);
    return p;
}

int Patch::sink(int from, int outlet, const std::string &tag)
{
    int s = obj("t.sink " + (tag.empty() ? "o" + std::to_string(outlet) : tag));
    connect(from, outlet, s, 0);
    return s;
}

std::string Patch::inlet(int to, int inlet)
{
    // Receive names are global in Pd, so the counter runs across all patches.
    static int serial = 0;
    std::string name = "orvex_in_" + std::to_string(++serial);
    int r = obj("r " + name);
    connect(r, 0, to, inlet);
    return name;
}

TempDir::TempDir()
{
    path_ = make_temp_dir("orvex_dir_");
}

TempDir::~TempDir()
{
    // rmdir removes only empty folders, so the files recorded by write() go first.
    for (const std::string &f : files_) unlink((path_ + "/" + f).c_str());
    rmdir(path_.c_str());
}

void TempDir::write(const std::string &name, const std::string &lines)
{
    std::string file = name + ".pd";
    FILE *f = fopen((path_ + "/" + file).c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path_ + "/" + file);
    fprintf(f, "#N canvas 0 0 400 300 12;\n%s\n", lines.c_str());
    fclose(f);
    files_.push_back(file);
}

void Patch::open()
{
    // A second call does nothing, which lets run() and send() open the patch on demand.
    if (canvas_) return;
    std::string dir = dir_;
    std::string path = dir + "/" + name_;
    FILE *f = fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    // The second header starts the subpatch "body", closed by the restore line below. The boxes
    // lie inside it, and canvas() finds it as the first box of the top canvas.
    fprintf(f, "#N canvas 0 0 600 400 12;\n#N canvas 0 0 600 400 body 0;\n");
    for (const std::string &l : lines_) fprintf(f, "%s\n", l.c_str());
    fprintf(f, "#X restore 10 10 pd body;\n");
    fclose(f);
    canvas_ = libpd_openfile(name_.c_str(), dir.c_str());
    // Pd has read the file by now. Removing it before the check leaves nothing behind when opening
    // fails.
    unlink(path.c_str());
    if (!canvas_) throw std::runtime_error("libpd could not open " + path);
}

void *open_unrecorded(const std::string &file, const std::string &dir)
{
#ifdef __SANITIZE_ADDRESS__
    // Allocations made between the two calls are left out of the leak report.
    __lsan_disable();
    void *p = libpd_openfile(file.c_str(), dir.c_str());
    __lsan_enable();
    return p;
#else
    return libpd_openfile(file.c_str(), dir.c_str());
#endif
}

void Patch::open_unrecorded()
{
#ifdef __SANITIZE_ADDRESS__
    __lsan_disable();
    open();
    __lsan_enable();
#else
    open();
#endif
}

void Patch::close()
{
    if (!canvas_) return;
    libpd_closefile(canvas_);
    // Makes a repeated close, or the destructor after an explicit one, do nothing.
    canvas_ = nullptr;
}

void Patch::run(int samples)
{
    if (!canvas_) open();
    // Rounds up: 1 to 64 samples run one tick, 65 run two, and 0 run none.
    Host::get().tick((samples + 63) / 64);
}

// Chooses the selector as Pd would: empty text is a bang, "bypass 1" is the selector bypass with
// one atom, "3.5" is a float and "1 2" is a list.
void Patch::send(const std::string &name, const std::string &text)
{
    std::vector<t_atom> av = atoms(text);
    if (av.empty())
    {
        send(name, &s_bang, av);
        return;
    }
    if (av[0].a_type == A_SYMBOL)
    {
        t_symbol *sel = av[0].a_w.w_symbol;
        send(name, sel, std::vector<t_atom>(av.begin() + 1, av.end()));
    }
    else
        send(name, av.size() == 1 ? &s_float : &s_list, av);
}

void Patch::send(const std::string &name, t_symbol *sel, const std::vector<t_atom> &av)
{
    // Receive boxes bind their names when they are created, so the patch has to be open before the
    // lookup below.
    if (!canvas_) open();
    t_symbol *s = gensym(name.c_str());
    if (!s->s_thing) throw std::runtime_error("nothing receives " + name);
    pd_typedmess(s->s_thing, sel, (int)av.size(), (t_atom *)av.data());
}

// Sends the body canvas the message "obj x y name args". The atoms never pass through text, and
// the new box lands at the end of the list, so nboxes_ remains its index.
int Patch::add_live(const std::string &name, const std::vector<t_atom> &args)
{
    if (!canvas_) open();
    std::vector<t_atom> av(3);
    SETFLOAT(&av[0], 10);
    SETFLOAT(&av[1], 10 + 20 * nboxes_);
    SETSYMBOL(&av[2], gensym(name.c_str()));
    av.insert(av.end(), args.begin(), args.end());
    pd_typedmess(&canvas()->gl_pd, gensym("obj"), (int)av.size(), av.data());
    return nboxes_++;
}

// Takes the same indices as connect(), but acts at once and needs an open patch.
void Patch::connect_live(int from, int outlet, int to, int inlet)
{
    t_atom av[4];
    SETFLOAT(av, from);
    SETFLOAT(av + 1, outlet);
    SETFLOAT(av + 2, to);
    SETFLOAT(av + 3, inlet);
    pd_typedmess(&canvas()->gl_pd, gensym("connect"), 4, av);
}

int Patch::source_live(const std::vector<std::vector<float>> &channels)
{
    int id = g_next_id++;
    g_sources[id] = std::make_unique<SourceData>();
    g_sources[id]->channels = channels;
    sources_.push_back(id);
    t_atom a;
    SETFLOAT(&a, id);
    return add_live("t.src~", {a});
}

// The index has to be one returned by probe(), as the cast does not check the class.
static ProbeData *probe_data(const Patch &p, int probe)
{
    t_object *o = p.object(probe);
    if (!o) throw std::runtime_error("no such probe");
    return ((t_probe *)o)->x_data;
}

// With n = 64, channel 1 is copied from 64 up to but not including 128. A block without that
// channel adds n zeros, so the results for different channels keep equal length and stay aligned.
std::vector<float> Patch::samples(int probe, int ch) const
{
    std::vector<float> v;
    for (const ProbeBlock &b : probe_data(*this, probe)->blocks)
    {
        if (ch < b.nchans)
            v.insert(v.end(), b.v.begin() + ch * b.n, b.v.begin() + (ch + 1) * b.n);
        else
            v.insert(v.end(), b.n, 0.0f);
    }
    return v;
}

int Patch::channels(int probe) const
{
    return probe_data(*this, probe)->nchans;
}

void Patch::clear_probe(int probe)
{
    probe_data(*this, probe)->blocks.clear();
}

t_glist *Patch::canvas() const
{
    if (!canvas_) return nullptr;
    t_glist *top = (t_glist *)canvas_;
    // The cast holds because the first box of the top canvas is the subpatch written by open(),
    // and a t_glist begins with its t_gobj.
    return top->gl_list ? (t_glist *)top->gl_list : nullptr;
}

t_object *Patch::object(int index) const
{
    t_glist *body = canvas();
    if (!body) return nullptr;
    t_gobj *g = body->gl_list;
    // An index past the last box ends with g null and gives null.
    for (int i = 0; g && i < index; i++) g = g->g_next;
    if (!g) return nullptr;
    t_object *o = pd_checkobject(&g->g_pd);
    // a box that failed to create stays a plain text object of class "text"
    if (o && strcmp(class_getname(pd_class(&g->g_pd)), "text") == 0) return nullptr;
    return o;
}

// ---- patch folder ------------------------------------------------------------------

PatchDir::PatchDir()
{
    Host::get();
    dir_ = make_temp_dir("orvex_patchdir_");
}

PatchDir::~PatchDir()
{
    // Patches are closed while their files still exist; the folder goes last, once it is empty.
    for (void *p : open_) libpd_closefile(p);
    for (const std::string &f : files_) unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
}

void PatchDir::write(const std::string &name, const std::string &text)
{
    std::string path = dir_ + "/" + name;
    FILE *f = fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    fputs(text.c_str(), f);
    fclose(f);
    files_.push_back(name);
}

t_glist *PatchDir::open(const std::string &name)
{
    void *p = libpd_openfile(name.c_str(), dir_.c_str());
    // Only patches that opened are recorded, so the destructor closes no null pointer.
    if (p) open_.push_back(p);
    return (t_glist *)p;
}

// A pointer that is not in the list is ignored. Removing the entry keeps the destructor from
// closing the patch twice.
void PatchDir::close(t_glist *patch)
{
    for (size_t i = 0; i < open_.size(); i++)
        if (open_[i] == patch)
        {
            libpd_closefile(patch);
            open_.erase(open_.begin() + i);
            return;
        }
}

// Uses the same selector rules as Patch::send, but opens nothing and reports an unbound name by
// returning false instead of throwing.
bool send_to(const std::string &name, const std::string &text)
{
    t_symbol *s = gensym(name.c_str());
    if (!s->s_thing) return false;
    std::vector<t_atom> av = atoms(text);
    if (av.empty())
        pd_bang(s->s_thing);
    else if (av[0].a_type == A_SYMBOL)
        pd_typedmess(s->s_thing, av[0].a_w.w_symbol, (int)av.size() - 1, av.data() + 1);
    else
        pd_typedmess(s->s_thing, av.size() == 1 ? &s_float : &s_list, (int)av.size(), av.data());
    return true;
}

SampleRate::SampleRate(int sr)
{
    Host::get().set_sample_rate(sr);
}

SampleRate::~SampleRate()
{
    // The rate Host starts with, whatever rate was set before this object was made.
    Host::get().set_sample_rate(48000);
}

} // namespace orvex_test

namespace {
// Start the host before any test runs, so that tests may call the host's
// functions (gensym, binbuf) directly.
struct StartHost
{
    // Defined last in the file on purpose of order: globals of one source file are constructed
    // from top to bottom, so the console list and the maps exist before the host starts printing.
    StartHost() { orvex_test::Host::get(); }
} start_host;
} // namespace
