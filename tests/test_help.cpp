// Every built object has a help patch (its own, or the one its class points
// to), which opens in the host without an unexpected console line, shows the
// object, and whose reference names as many inlets and outlets as the box it
// shows really has. Every help patch and example is laid out cleanly: boxes,
// as the host measures them with its font metrics, overlap no other box or
// comment and lie inside their window, no wire of a help patch runs through a
// box it does not connect, and no comment loses text to Pd's reading of
// numbers. The real pd binary opens every help patch headless,
// with DSP on, and prints no error.
#include "orvex_host.h"

#include <g_canvas.h>
extern "C" {
#include <m_imp.h>
}
#include <z_libpd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

// ------------------------------------------------------------ Pd file text

// One statement of a Pd file, cut into words (escapes kept).
struct Stmt
{
    std::vector<std::string> w;
};

// A canvas of the file: its header and the statements that are boxes of it,
// in the order the host creates them; subcanvases hang off their restore.
struct FileCanvas
{
    std::vector<std::string> header;        // "#N canvas ..." words
    std::vector<Stmt> boxes;
    std::map<size_t, FileCanvas> subs;      // box index of "#X restore" -> canvas
};

std::vector<Stmt> statements(const std::string &text)
{
    std::vector<Stmt> out;
    Stmt cur;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) cur.w.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size())
        {
            word += c;
            word += text[++i];
        }
        else if (c == ';')
        {
            flush();
            if (!cur.w.empty()) out.push_back(cur);
            cur = Stmt();
        }
        else if (c == ',')
        {
            flush();
            cur.w.push_back(",");
        }
        else if (isspace((unsigned char)c))
            flush();
        else
            word += c;
    }
    return out;
}

bool counts_as_box(const Stmt &s)
{
    if (s.w.size() < 2 || s.w[0] != "#X") return false;
    static const std::set<std::string> kinds = {"obj", "msg", "floatatom", "symbolatom",
        "listbox", "text", "restore", "scalar"};
    return kinds.count(s.w[1]) > 0;
}

FileCanvas parse_file(const std::string &text)
{
    std::vector<FileCanvas> stack;
    FileCanvas root;
    bool have_root = false;
    for (const Stmt &s : statements(text))
    {
        if (s.w.size() >= 2 && s.w[0] == "#N" && s.w[1] == "canvas")
        {
            if (!have_root)
            {
                root.header = s.w;
                have_root = true;
                stack.push_back(root);
            }
            else
            {
                FileCanvas c;
                c.header = s.w;
                stack.push_back(c);
            }
            continue;
        }
        if (stack.empty()) continue;
        if (s.w.size() >= 2 && s.w[0] == "#X" && s.w[1] == "restore" && stack.size() > 1)
        {
            FileCanvas child = stack.back();
            stack.pop_back();
            stack.back().subs[stack.back().boxes.size()] = child;
            stack.back().boxes.push_back(s);
            continue;
        }
        if (counts_as_box(s)) stack.back().boxes.push_back(s);
    }
    return stack.empty() ? FileCanvas() : stack.front();
}

std::string unescape(const std::string &w)
{
    std::string out;
    for (size_t i = 0; i < w.size(); i++)
        if (w[i] == '\\' && i + 1 < w.size()) out += w[++i];
        else out += w[i];
    return out;
}

// Text as a reader sees it: words split at white space, no backslashes,
// commas and semicolons attached to the word before.
std::string normal_text(const std::string &t)
{
    std::string s;
    for (char c : t)
        if (c != '\\') s += c;
    std::istringstream in(s);
    std::string w, out;
    while (in >> w)
    {
        if (!out.empty() && w != "," && w != ";") out += ' ';
        out += w;
    }
    return out;
}

// The words a comment statement was meant to show: after "#X text x y",
// without the trailing ", f N" width.
std::string comment_text(const Stmt &s)
{
    std::vector<std::string> w(s.w.begin() + 4, s.w.end());
    if (w.size() >= 3 && w[w.size() - 3] == "," && w[w.size() - 2] == "f")
        w.resize(w.size() - 3);
    std::string out;
    for (const std::string &x : w) out += (out.empty() ? "" : " ") + unescape(x);
    return normal_text(out);
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

std::vector<std::string> files_in(const std::string &dir, const std::string &suffix)
{
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str()))
    {
        while (dirent *e = readdir(d))
        {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string binbuf_text(t_binbuf *b)
{
    char *buf;
    int n;
    binbuf_gettext(b, &buf, &n);
    std::string s(buf, n);
    freebytes(buf, n);
    return s;
}

// ------------------------------------------------------------ layout

struct Rect
{
    int x1, y1, x2, y2;
    std::string what;
    int owner;          // box index the rectangle belongs to
};

bool overlap(const Rect &a, const Rect &b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Does the segment from (x1, y1) to (x2, y2) pass through the inside of r
// (a pixel in from its edges)? Liang-Barsky clipping.
bool crosses(double x1, double y1, double x2, double y2, const Rect &r)
{
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {x1 - (r.x1 + 1), (r.x2 - 1) - x1, y1 - (r.y1 + 1), (r.y2 - 1) - y1};
    for (int i = 0; i < 4; i++)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Where a number box's or an IEM GUI's label is drawn, from the file words
// (the host keeps these fields private).
bool label_rect(const Stmt &s, const Rect &box, int fw, int fh, Rect &out)
{
    const auto &w = s.w;
    if (w.size() >= 9 && (w[1] == "floatatom" || w[1] == "symbolatom" || w[1] == "listbox"))
    {
        std::string label = unescape(w[8]);
        if (label == "-" || label.empty()) return false;
        int len = (int)label.size() * fw + 4, pos = atoi(w[7].c_str());
        out = box;
        if (pos == 0) out.x1 = box.x1 - len, out.x2 = box.x1;
        else if (pos == 1) out.x1 = box.x2, out.x2 = box.x2 + len;
        else if (pos == 2) out.y1 = box.y1 - fh, out.y2 = box.y1, out.x2 = box.x1 + len;
        else out.y1 = box.y2, out.y2 = box.y2 + fh, out.x2 = box.x1 + len;
        out.what = "label " + label;
        return true;
    }
    if (w.size() < 5 || w[1] != "obj") return false;
    // the label's place among the class's own fields (after "#X obj x y class")
    static const std::map<std::string, int> at = {{"bng", 6}, {"tgl", 4}, {"nbx", 8},
        {"hsl", 8}, {"vsl", 8}, {"hradio", 6}, {"vradio", 6}, {"vu", 3}, {"cnv", 5}};
    auto it = at.find(w[4]);
    if (it == at.end()) return false;
    size_t k = 5 + it->second;
    if (w.size() <= k + 4) return false;
    std::string label = unescape(w[k]);
    if (label == "empty" || label.empty()) return false;
    int ldx = atoi(w[k + 1].c_str()), ldy = atoi(w[k + 2].c_str());
    int fs = atoi(w[k + 4].c_str());
    int lw = sys_fontwidth(fs), lh = sys_fontheight(fs);
    out.x1 = box.x1 + ldx;
    out.x2 = out.x1 + (int)label.size() * lw + 2;
    out.y1 = box.y1 + ldy - lh / 2;
    out.y2 = box.y1 + ldy + lh / 2;
    out.what = "label " + label;
    return true;
}

std::string box_text(t_gobj *g)
{
    if (t_object *ob = pd_checkobject(&g->g_pd))
        if (ob->te_binbuf) return normal_text(binbuf_text(ob->te_binbuf));
    return class_getname(pd_class(&g->g_pd));
}

// Checks one canvas (and its subpatches) of a loaded patch against its file.
void check_canvas(const std::string &where, t_glist *c, const FileCanvas &fc, bool wires)
{
    canvas_create_editor(c);
    int fw = glist_fontwidth(c), fh = glist_fontheight(c);
    // window size from the header: "#N canvas x y w h ..."
    int ww = fc.header.size() > 5 ? atoi(fc.header[4].c_str()) : 0;
    int wh = fc.header.size() > 5 ? atoi(fc.header[5].c_str()) : 0;
    std::vector<Rect> rects;
    std::map<t_gobj *, int> index;
    size_t i = 0;
    for (t_gobj *g = c->gl_list; g; g = g->g_next, i++)
    {
        index[g] = (int)i;
        if (i >= fc.boxes.size())
        {
            ADD_FAILURE() << where << ": more boxes loaded than the file holds";
            return;
        }
        const Stmt &s = fc.boxes[i];
        Rect r;
        gobj_getrect(g, c, &r.x1, &r.y1, &r.x2, &r.y2);
        r.what = box_text(g);
        r.owner = (int)i;
        bool background = s.w.size() > 4 && s.w[1] == "obj" && s.w[4] == "cnv";
        if (!background) rects.push_back(r);
        Rect l;
        if (label_rect(s, r, fw, fh, l))
        {
            l.owner = (int)i;
            rects.push_back(l);
        }
        // comments read back as the file wrote them
        if (s.w[1] == "text")
        {
            t_object *ob = pd_checkobject(&g->g_pd);
            ASSERT_NE(ob, nullptr);
            EXPECT_EQ(normal_text(binbuf_text(ob->te_binbuf)), comment_text(s))
                << where << ": a comment reads back differently";
        }
        if (pd_class(&g->g_pd) == canvas_class && fc.subs.count(i))
        {
            t_glist *sub = (t_glist *)g;
            if (!sub->gl_isgraph || sub->gl_list == nullptr ||
                pd_class(&sub->gl_list->g_pd) != garray_class)
                check_canvas(where + " [" + r.what + "]", sub, fc.subs.at(i), wires);
        }
    }
    for (const Rect &r : rects)
    {
        EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= ww && r.y2 <= wh)
            << where << ": '" << r.what << "' at " << r.x1 << " " << r.y1 << " " << r.x2
            << " " << r.y2 << " lies outside the window " << ww << " x " << wh;
    }
    // no wire runs through a box, label or comment it does not connect; the
    // wire's ends as the host draws them, from the middle of the outlet at
    // the bottom of one box to the middle of the inlet on top of the other
    std::map<int, Rect> box_of;
    for (const Rect &r : rects)
        if (!box_of.count(r.owner)) box_of[r.owner] = r;
    auto io_x = [](const Rect &r, int k, int n) {
        const int iow = 7;
        return r.x1 + (n > 1 ? (r.x2 - r.x1 - iow) * k / (n - 1) : 0) + iow / 2;
    };
    t_linetraverser t;
    linetraverser_start(&t, c);
    while (wires && linetraverser_next(&t))
    {
        int from = index[&t.tr_ob->te_g], to = index[&t.tr_ob2->te_g];
        if (!box_of.count(from) || !box_of.count(to)) continue;
        const Rect &a = box_of[from], &b = box_of[to];
        int x1 = io_x(a, t.tr_outno, obj_noutlets(t.tr_ob)), y1 = a.y2;
        int x2 = io_x(b, t.tr_inno, obj_ninlets(t.tr_ob2)), y2 = b.y1;
        for (const Rect &r : rects)
            if (r.owner != from && r.owner != to && crosses(x1, y1, x2, y2, r))
                ADD_FAILURE() << where << ": the wire from '" << a.what << "' to '" << b.what
                              << "' runs through '" << r.what << "'";
    }
    for (size_t a = 0; a < rects.size(); a++)
        for (size_t b = a + 1; b < rects.size(); b++)
            if (rects[a].owner != rects[b].owner && overlap(rects[a], rects[b]))
                ADD_FAILURE() << where << ": '" << rects[a].what << "' (" << rects[a].x1 << " "
                              << rects[a].y1 << " " << rects[a].x2 << " " << rects[a].y2
                              << ") overlaps '" << rects[b].what << "' (" << rects[b].x1 << " "
                              << rects[b].y1 << " " << rects[b].x2 << " " << rects[b].y2 << ")";
}

// ------------------------------------------------------------ help data

// Lines that opening a help patch is meant to print, listed in its META
// subpatch as "CONSOLE <text>".
std::vector<std::string> expected_console(const FileCanvas &fc)
{
    std::vector<std::string> out;
    for (const auto &kv : fc.subs)
    {
        const Stmt &restore = fc.boxes[kv.first];
        if (restore.w.size() < 6 || restore.w[5] != "META") continue;
        for (const Stmt &s : kv.second.boxes)
            if (s.w.size() > 5 && s.w[1] == "text" && s.w[4] == "CONSOLE")
            {
                std::string t = comment_text(s);
                out.push_back(t.substr(std::string("CONSOLE ").size()));
            }
    }
    return out;
}

bool expected(const std::vector<std::string> &allowed, const std::string &line)
{
    std::string l = normal_text(line);
    if (l.rfind("error: ", 0) == 0) l = l.substr(7);
    for (const std::string &a : allowed)
        if (l == a) return true;
    return false;
}

t_glist *subpatch(t_glist *c, const char *name)
{
    for (t_gobj *g = c->gl_list; g; g = g->g_next)
        if (pd_class(&g->g_pd) == canvas_class && ((t_glist *)g)->gl_name == gensym(name))
            return (t_glist *)g;
    return nullptr;
}

// How many inlets or outlets the reference's "inlet 1: ..." and
// "inlets 2-3: ..." items name.
int named_count(t_glist *ref, const std::string &word)
{
    int n = 0;
    for (t_gobj *g = ref->gl_list; g; g = g->g_next)
    {
        t_object *ob = pd_checkobject(&g->g_pd);
        if (!ob || ob->te_type != T_TEXT) continue;
        std::istringstream in(binbuf_text(ob->te_binbuf));
        std::string w, range;
        in >> w >> range;
        if (range.empty() || range.back() != ':') continue;
        range.pop_back();
        if (w == word) n += 1;
        else if (w == word + "s")
        {
            size_t dash = range.find('-');
            if (dash == std::string::npos) continue;
            n += atoi(range.c_str() + dash + 1) - atoi(range.c_str()) + 1;
        }
    }
    return n;
}

std::string help_name_of(const std::string &object)
{
    std::string path = "/tmp/orvex_helpname_" + std::to_string(getpid()) + ".pd";
    {
        std::ofstream f(path);
        f << "#N canvas 0 0 200 200 12;\n#X obj 10 10 " << object << ";\n";
    }
    std::string name;
    void *p = libpd_openfile(path.substr(5).c_str(), "/tmp");
    if (p)
    {
        t_glist *c = (t_glist *)p;
        t_object *ob = c->gl_list ? pd_checkobject(&c->gl_list->g_pd) : nullptr;
        if (ob && ob->te_type == T_OBJECT && pd_class(&ob->te_pd) != canvas_class)
            name = class_gethelpname(pd_class(&c->gl_list->g_pd));
        libpd_closefile(p);
    }
    unlink(path.c_str());
    return name;
}

std::string param_name(const std::string &s)
{
    std::string n;
    for (char c : s) n += isalnum((unsigned char)c) ? c : (c == '~' ? 'T' : '_');
    return n;
}

} // namespace

// ------------------------------------------------------------ every object

class Help : public ::testing::TestWithParam<orvex_test::ObjectInfo>
{
};

TEST_P(Help, OpensCleanlyShowsTheObjectAndNamesItsInletsAndOutlets)
{
    const std::string name = GetParam().name;
    const std::string dir = orvex_test::Host::module_dir();
    // the class's help name: its own, or the shared patch it points to
    std::string help = help_name_of(name);
    ASSERT_FALSE(help.empty()) << name << " could not be created";
    std::string file = help + "-help.pd";
    std::string text = read_file(dir + "/" + file);
    ASSERT_FALSE(text.empty()) << name << " has no help patch " << file;
    FileCanvas fc = parse_file(text);
    if (help != name)
    {
        // an alias: the shared patch's META names it, for the package list
        bool listed = false;
        for (const auto &kv : fc.subs)
            for (const Stmt &s : kv.second.boxes)
                if (s.w.size() > 5 && s.w[1] == "text" && s.w[4] == "ALIAS" && s.w[5] == name)
                    listed = true;
        EXPECT_TRUE(listed) << file << " does not list " << name << " as an alias in its META";
        return;
    }

    std::vector<std::string> allowed = expected_console(fc);
    orvex_test::Host::get().clear_console();
    void *patch = orvex_test::open_unrecorded(file, dir);
    ASSERT_NE(patch, nullptr) << name;
    orvex_test::Host::get().tick(16);
    t_glist *c = (t_glist *)patch;

    // the box of the object itself
    t_object *shown = nullptr;
    for (t_gobj *g = c->gl_list; g && !shown; g = g->g_next)
        if (t_object *ob = pd_checkobject(&g->g_pd))
            if (ob->te_type == T_OBJECT && class_getname(pd_class(&g->g_pd)) == name)
                shown = ob;
    EXPECT_NE(shown, nullptr) << file << " shows no " << name << " box";

    t_glist *ref = subpatch(c, "reference");
    EXPECT_NE(ref, nullptr) << file << " has no [pd reference]";
    EXPECT_NE(subpatch(c, "META"), nullptr) << file << " has no [pd META]";
    if (shown && ref)
    {
        EXPECT_EQ(named_count(ref, "inlet"), obj_ninlets(shown))
            << file << ": the reference names another number of inlets than the box has";
        EXPECT_EQ(named_count(ref, "outlet"), obj_noutlets(shown))
            << file << ": the reference names another number of outlets than the box has";
    }
    libpd_closefile(patch);
    for (const std::string &l : orvex_test::Host::get().console())
        if (!expected(allowed, l)) ADD_FAILURE() << file << ": " << l;
}

INSTANTIATE_TEST_SUITE_P(AllObjects, Help, ::testing::ValuesIn(orvex_test::built_objects()),
    [](const ::testing::TestParamInfo<orvex_test::ObjectInfo> &info) {
        return param_name(info.param.name);
    });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Help);

// ------------------------------------------------------------ layout

struct PatchFile
{
    std::string dir, file;
};
void PrintTo(const PatchFile &p, std::ostream *os)
{
    *os << p.file;
}

std::vector<PatchFile> every_patch()
{
    std::vector<PatchFile> out;
    std::string dir = orvex_test::Host::module_dir();
    for (const std::string &f : files_in(dir, ".pd")) out.push_back({dir, f});
    std::string ex = ORVEX_SOURCE_DIR "/examples";
    for (const std::string &f : files_in(ex, ".pd")) out.push_back({ex, f});
    return out;
}

class Layout : public ::testing::TestWithParam<PatchFile>
{
};

TEST_P(Layout, BoxesApartInsideTheWindowAndCommentsReadBackWhole)
{
    const PatchFile &p = GetParam();
    FileCanvas fc = parse_file(read_file(p.dir + "/" + p.file));
    ASSERT_FALSE(fc.header.empty()) << p.file;
    void *patch = orvex_test::open_unrecorded(p.file, p.dir);
    ASSERT_NE(patch, nullptr) << p.file;
    // wires are checked in the help patches, which a reader follows box by
    // box; the examples' inner workings are not
    bool help = p.file.size() > 8 && p.file.compare(p.file.size() - 8, 8, "-help.pd") == 0;
    check_canvas(p.file, (t_glist *)patch, fc, help);
    libpd_closefile(patch);
    orvex_test::Host::get().clear_console();
}

INSTANTIATE_TEST_SUITE_P(EveryPatch, Layout, ::testing::ValuesIn(every_patch()),
    [](const ::testing::TestParamInfo<PatchFile> &info) {
        return param_name(info.param.file);
    });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Layout);

// ------------------------------------------------------------ real pd

// The real pd binary opens each help patch headless, switches DSP on, and
// prints neither "couldn't create" nor an error line that the patch does not
// list as expected.
TEST(HelpInRealPd, EveryHelpPatchOpensWithoutError)
{
    std::string dir = orvex_test::Host::module_dir();
    std::vector<std::string> helps = files_in(dir, "-help.pd");
    ASSERT_FALSE(helps.empty());
    std::string env;
#ifdef ORVEX_PRELOAD
    env = "LD_PRELOAD='" ORVEX_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    for (const std::string &file : helps)
    {
        std::vector<std::string> allowed = expected_console(parse_file(read_file(dir + "/" + file)));
        std::string cmd = env + "timeout 30 pd -nogui -noaudio -nomidi -stderr -batch -path '" +
            dir + "' -open '" + dir + "/" + file + "' -send 'pd dsp 1' -send 'pd quit' 2>&1";
        FILE *pp = popen(cmd.c_str(), "r");
        ASSERT_NE(pp, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), pp)) > 0) out.append(buf, n);
        int status = pclose(pp);
        EXPECT_EQ(status, 0) << file << ":\n" << out;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line))
        {
            if (line.find("couldn't create") != std::string::npos)
                ADD_FAILURE() << file << ": " << line;
            else if (line.find("error") != std::string::npos && !expected(allowed, line))
                ADD_FAILURE() << file << ": " << line;
        }
    }
}
