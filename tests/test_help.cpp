// Every built object has a help patch (its own, or the one its class points
// to), which opens in the host without an unexpected console line, shows the
// object, and whose reference names as many inlets and outlets as the box it
// shows really has. Every help patch and example is laid out cleanly: boxes,
// as the host measures them with its font metrics, overlap no other box or
// comment and lie inside their window, no wire of a help patch runs through a
// box it does not connect, and no comment loses text to Pd's reading of
// numbers. The real pd binary opens every help patch headless,
// with DSP on, and prints no error; and each example does what it shows,
// without running away when its number boxes are at their limits.
#include "orvex_host.h"

#include <g_canvas.h>
extern "C" {
#include <m_imp.h>
}
#include <z_libpd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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

namespace {

// The root canvas of a patch file: its boxes in creation order (index ->
// statement) and its connections.
struct RootBoxes
{
    std::vector<Stmt> boxes;
    std::vector<std::array<int, 4>> connects;
};

RootBoxes root_boxes(const std::string &text)
{
    RootBoxes out;
    int depth = 0;
    for (const Stmt &s : statements(text))
    {
        if (s.w.size() >= 2 && s.w[0] == "#N" && s.w[1] == "canvas")
        {
            depth++;
            continue;
        }
        if (s.w.size() >= 2 && s.w[0] == "#X" && s.w[1] == "restore") depth--;
        if (depth != 1) continue;
        if (counts_as_box(s)) out.boxes.push_back(s);
        else if (s.w.size() == 6 && s.w[0] == "#X" && s.w[1] == "connect")
            out.connects.push_back({atoi(s.w[2].c_str()), atoi(s.w[3].c_str()),
                atoi(s.w[4].c_str()), atoi(s.w[5].c_str())});
    }
    return out;
}

// A box's text after "#X kind x y" (escapes kept).
std::string stmt_text(const Stmt &s)
{
    std::string t;
    for (size_t i = 4; i < s.w.size(); i++) t += (t.empty() ? "" : " ") + s.w[i];
    return t;
}

// The META rows "CLICK <text>": message boxes of the example that the check
// clicks (the example shows its effect only after them).
std::vector<std::string> meta_rows(const FileCanvas &fc, const std::string &key)
{
    std::vector<std::string> out;
    for (const auto &kv : fc.subs)
    {
        const Stmt &restore = fc.boxes[kv.first];
        if (restore.w.size() < 6 || restore.w[5] != "META") continue;
        for (const Stmt &s : kv.second.boxes)
            if (s.w.size() > 5 && s.w[1] == "text" && s.w[4] == key)
            {
                std::string t = comment_text(s);
                out.push_back(t.substr(key.size() + 1));
            }
    }
    return out;
}

// A message's words without commas and semicolons (a comment shows a
// message's semicolons as commas).
std::string bare(const std::string &t)
{
    std::string s;
    for (char c : t)
        if (c != ',' && c != ';') s += c;
    return normal_text(s);
}

// What one help example is run with and watched for.
struct EffectRun
{
    std::string patch;              // the help patch with the probes added
    bool sounds = false;            // it has a [pd output]
    bool moves = false;             // the object's signal outlets are probed
    std::vector<std::string> prints;    // print names whose lines count as output
    std::string why;                // why no run is possible, if so
    bool example = true;            // false for the overview
    bool signal = false;            // a signal object's example
    bool effect = false;            // META says what it shows that pd without a GUI cannot
};

// The help patch as the user opens it, with boxes appended after it (so the
// example's own boxes keep their numbers): a [loadbang] that, once the
// [pd init] start values are in, clicks the message box the check needs,
// probes on what enters [pd output] and on the object's signal outlets,
// prints on what feeds the example's number and list boxes, and a quit after
// three seconds of logical time (the host runs in batch mode, as fast as it
// can).
EffectRun effect_run(const std::string &file, const std::string &text)
{
    EffectRun r;
    const std::string name = file.substr(0, file.size() - 8);
    RootBoxes rb = root_boxes(text);
    if (file == "orvex-help.pd")
    {
        // the overview holds no example: it opens and quits
        int n = (int)rb.boxes.size();
        r.patch = text + "#X obj 0 0 loadbang;\n#X msg 0 0 \\; pd quit;\n#X connect " +
            std::to_string(n) + " 0 " + std::to_string(n + 1) + " 0;\n";
        r.example = false;
        return r;
    }
    FileCanvas fc = parse_file(text);
    std::vector<std::string> clicks = meta_rows(fc, "CLICK");
    r.effect = !meta_rows(fc, "EFFECT").empty();
    std::vector<int> outputs, mains, msgs, shown, dragged;
    static const std::set<std::string> shows = {"bng", "tgl", "nbx", "hsl", "vsl", "hradio",
        "vradio", "vu"};
    for (size_t i = 0; i < rb.boxes.size(); i++)
    {
        const Stmt &s = rb.boxes[i];
        if (s.w[1] == "restore" && s.w.size() > 5 && s.w[4] == "pd" && s.w[5] == "output")
            outputs.push_back((int)i);
        else if (s.w[1] == "obj" && s.w.size() > 4 && s.w[4] == name)
            mains.push_back((int)i);
        else if (s.w[1] == "msg")
            msgs.push_back((int)i);
        if (s.w[1] == "floatatom" && s.w.size() > 9 && s.w[9] != "-" &&
            atof(s.w[5].c_str()) < atof(s.w[6].c_str()))
            dragged.push_back((int)i);
        if (s.w[1] == "floatatom" || s.w[1] == "symbolatom" || s.w[1] == "listbox" ||
            (s.w[1] == "obj" && s.w.size() > 4 && shows.count(s.w[4])))
            shown.push_back((int)i);
    }
    for (const Stmt &s : statements(text))
        if (s.w.size() > 5 && s.w[0] == "#X" && s.w[1] == "obj" && s.w[4] == "print")
            r.prints.push_back(unescape(s.w[5]));
    r.prints.push_back("orvex-shown");
    r.sounds = !outputs.empty();
    r.signal = name.back() == '~';

    // which message boxes to click: the ones META names, else for an example
    // without sound the first one
    std::vector<int> click;
    for (const std::string &c : clicks)
    {
        bool found = false;
        for (int m : msgs)
            if (bare(stmt_text(rb.boxes[m])) == bare(c)) click.push_back(m), found = true;
        if (!found) r.why = "META names the message box '" + c + "', which the example lacks";
    }
    if (clicks.empty() && !r.sounds)
        for (int m : msgs)
            if (rb.boxes[m].w.size() > 4 && rb.boxes[m].w[4] != "\\;")
            {
                click.push_back(m);     // the first that is not a "; pd dsp 1"
                break;
            }

    std::ostringstream add;
    int n = (int)rb.boxes.size();
    auto obj = [&](const std::string &t) {
        add << "#X obj 0 0 " << t << ";\n";
        return n++;
    };
    auto connect = [&](int a, int o, int b, int i) {
        add << "#X connect " << a << " " << o << " " << b << " " << i << ";\n";
    };
    // a probe: per inlet the first four channels of what comes in, each
    // through [env~] into a threshold (with diff, through [hip~ 5] first: a
    // constant gives nothing); after the first half second (the start values
    // set, filters settled) every window above the threshold prints a line.
    // Without diff a level above 120 dB (an RMS of 10), or not a number,
    // prints at once: the example runs away.
    auto probe = [&](int inlets, bool diff, const std::string &tag) {
        add << "#N canvas 0 0 400 300 probe 12;\n";
        const int chans = 4, per = 3;       // boxes per channel
        const int stride = 2 + chans * per; // boxes per inlet
        for (int c = 0; c < inlets; c++)
        {
            add << "#X obj 10 10 inlet~;\n#X obj 10 30 snake~ out " << chans << ";\n";
            for (int j = 0; j < chans; j++)
                add << "#X obj 10 50 " << (diff ? "hip~ 5" : "moses 120") << ";\n"
                    << "#X obj 10 70 env~ 4096 2048;\n#X obj 10 90 moses 30;\n";
        }
        const int k = stride * inlets;
        add << "#X obj 10 100 spigot;\n#X obj 10 130 print " << tag << ";\n"
            << "#X obj 200 10 loadbang;\n#X obj 200 40 delay 500;\n#X msg 200 70 1;\n"
            << "#X obj 200 100 print orvex-loud;\n";
        for (int c = 0; c < inlets; c++)
        {
            int in = stride * c;
            add << "#X connect " << in << " 0 " << in + 1 << " 0;\n";
            for (int j = 0; j < chans; j++)
            {
                int b = in + 2 + per * j;   // hip~ or the loudness threshold
                add << "#X connect " << in + 1 << " " << j << " " << (diff ? b : b + 1) << " 0;\n";
                if (diff) add << "#X connect " << b << " 0 " << b + 1 << " 0;\n";
                else add << "#X connect " << b + 1 << " 0 " << b << " 0;\n#X connect " << b
                         << " 1 " << k + 5 << " 0;\n";
                add << "#X connect " << b + 1 << " 0 " << b + 2 << " 0;\n";
                add << "#X connect " << b + 2 << " 1 " << k << " 0;\n";
            }
        }
        add << "#X connect " << k << " 0 " << k + 1 << " 0;\n#X connect " << k + 2 << " 0 " << k + 3
            << " 0;\n#X connect " << k + 3 << " 0 " << k + 4 << " 0;\n#X connect " << k + 4 << " 0 "
            << k << " 1;\n";
        add << "#X restore 0 0 pd probe;\n";
        return n++;
    };
    if (r.sounds)
    {
        int channels = 1;
        for (auto &c : rb.connects)
            if (std::count(outputs.begin(), outputs.end(), c[2])) channels = std::max(channels, c[3] + 1);
        int p = probe(channels, false, "orvex-sound");
        for (auto &c : rb.connects)
            if (std::count(outputs.begin(), outputs.end(), c[2])) connect(c[0], c[1], p, c[3]);
    }
    // the object's outlets that feed a signal box (a name ending in ~),
    // through [hip~ 5]: a signal that stays constant (a trigger that never
    // comes, a held value that never changes) gives nothing
    if (r.sounds && name.back() == '~')
    {
        std::vector<std::array<int, 2>> outs;
        for (auto &c : rb.connects)
        {
            if (!std::count(mains.begin(), mains.end(), c[0])) continue;
            const Stmt &to = rb.boxes[c[2]];
            std::string cls = to.w.size() > 4 ? to.w[4] : "";
            bool sig = (to.w[1] == "obj" && !cls.empty() && cls.back() == '~') ||
                (to.w[1] == "restore" && std::count(outputs.begin(), outputs.end(), c[2]));
            std::array<int, 2> o = {c[0], c[1]};
            if (sig && !std::count(outs.begin(), outs.end(), o)) outs.push_back(o);
        }
        if (!outs.empty())
        {
            r.moves = true;
            int p = probe((int)outs.size(), true, "orvex-moves");
            for (size_t k = 0; k < outs.size(); k++) connect(outs[k][0], outs[k][1], p, (int)k);
        }
    }
    // prints on what the example's number and list boxes are sent
    if (!shown.empty())
    {
        int pr = obj("print orvex-shown");
        for (auto &c : rb.connects)
            if (std::count(shown.begin(), shown.end(), c[2])) connect(c[0], c[1], pr, 0);
    }
    // the clicks, after the start values (a marker line first: output counts
    // from there)
    int lb = obj("loadbang");
    int dl = obj("delay 600");
    connect(lb, 0, dl, 0);
    int mark = obj("print orvex-click");
    connect(dl, 0, mark, 0);
    for (int m : click) connect(dl, 0, m, 0);
    // then every number box the user drags goes to its upper limits, later
    // to its lower ones: the example must not run away at any of them
    // (their receive names begin with the patch's $0, which a message box
    // gets through [f $0] as $1)
    std::string high, low;
    for (int a : dragged)
    {
        std::string recv = rb.boxes[a].w[9];
        if (recv.rfind("\\$0", 0) == 0) recv = "\\$1" + recv.substr(3);
        high += "\\; " + recv + " " + rb.boxes[a].w[6] + " ";
        low += "\\; " + recv + " " + rb.boxes[a].w[5] + " ";
    }
    if (!dragged.empty())
    {
        int dh = obj("delay 1500"), dl2 = obj("delay 2200");
        connect(lb, 0, dh, 0);
        connect(lb, 0, dl2, 0);
        // what comes after this line does not count as the example's effect
        int limits = obj("print orvex-limits");
        connect(dh, 0, limits, 0);
        int fh = obj("f \\$0"), fl = obj("f \\$0");
        connect(dh, 0, fh, 0);
        connect(dl2, 0, fl, 0);
        add << "#X msg 0 0 " << high << ";\n";
        connect(fh, 0, n++, 0);
        add << "#X msg 0 0 " << low << ";\n";
        connect(fl, 0, n++, 0);
    }
    int quit = obj("delay 3000");
    connect(lb, 0, quit, 0);
    add << "#X msg 0 0 \\; pd quit;\n";
    connect(quit, 0, n++, 0);
    r.patch = text + add.str();
    return r;
}

} // namespace

// The real pd binary opens each help patch headless, with DSP on, and prints
// neither "couldn't create" nor an error line that the patch does not list as
// expected; and the example does what it shows, with nothing clicked but what
// it needs (the first message box of a control example, the message boxes a
// META "CLICK" row names): what enters [pd output] is not silent, the object's
// signal outlets do not stay constant, and an example without sound prints or
// shows a message after the click (unless a META "EFFECT" row says what only
// the GUI shows). Then its number boxes go to their upper, later their lower
// limits, and what enters [pd output] must not run away. The patches run side
// by side, one pd each.
TEST(HelpInRealPd, EveryHelpPatchOpensWithoutErrorAndItsExampleDoesSomething)
{
    std::string dir = orvex_test::Host::module_dir();
    std::vector<std::string> helps = files_in(dir, "-help.pd");
    ASSERT_FALSE(helps.empty());
    std::string env;
#ifdef ORVEX_PRELOAD
    env = "LD_PRELOAD='" ORVEX_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    std::string tmp = "/tmp/orvex_helprun_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0) << tmp;
    std::vector<std::string> failures(helps.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < helps.size();)
        {
            const std::string &file = helps[i];
            std::string text = read_file(dir + "/" + file);
            std::vector<std::string> allowed = expected_console(parse_file(text));
            EffectRun run = effect_run(file, text);
            std::string &fail = failures[i];
            if (!run.why.empty())
            {
                fail += file + ": " + run.why + "\n";
                continue;
            }
            std::string path = tmp + "/" + file;
            {
                std::ofstream f(path);
                f << run.patch;
            }
            std::string cmd = env + "timeout 60 pd -nogui -noaudio -nomidi -stderr -batch -path '" +
                dir + "' -open '" + path + "' -send 'pd dsp 1' 2>&1";
            FILE *pp = popen(cmd.c_str(), "r");
            if (!pp)
            {
                fail += file + ": pd could not be started\n";
                continue;
            }
            std::string out;
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), pp)) > 0) out.append(buf, n);
            int status = pclose(pp);
            if (status != 0) fail += file + ": pd exited with " + std::to_string(status) + "\n";
            bool sound = false, moves = false, clicked = false, printed = false, loud = false,
                 limits = false;
            std::istringstream lines(out);
            std::string line;
            while (std::getline(lines, line))
            {
                if (line.rfind("orvex-sound:", 0) == 0) sound = sound || !limits;
                else if (line.rfind("orvex-moves:", 0) == 0) moves = moves || !limits;
                else if (line.rfind("orvex-click:", 0) == 0) clicked = true;
                else if (line.rfind("orvex-loud:", 0) == 0) loud = true;
                else if (line.rfind("orvex-limits:", 0) == 0) limits = true;
                else if (line.find("couldn't create") != std::string::npos)
                    fail += file + ": " + line + "\n";
                else if (line.find("error") != std::string::npos && !expected(allowed, line))
                    fail += file + ": " + line + "\n";
                else if (clicked && !limits)
                    for (const std::string &p : run.prints)
                        // a signal object's example shows a level; 0 is
                        // what a silent one shows
                        if (line.rfind(p + ":", 0) == 0 &&
                            !(run.signal && line.substr(p.size() + 1) == " 0"))
                            printed = true;
            }
            if (loud) fail += file + ": [pd output] runs away (above an RMS of 10)\n";
            if (run.example && !clicked) fail += file + ": the run ended before the example was clicked\n";
            else if (run.example && run.sounds && !sound)
                fail += file + ": [pd output] stays silent\n";
            else if (run.example && run.moves && !moves)
                fail += file + ": the object's signal outlets stay constant\n";
            else if (run.example && !run.sounds && !printed && !run.effect)
                fail += file + ": the example prints and shows nothing\n";
            // a failing run's patch stays for a look
            if (fail.empty()) unlink(path.c_str());
            else fail += "  (run: pd -path '" + dir + "' -open '" + path + "')\n";
        }
    };
    unsigned jobs = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < jobs; k++) pool.emplace_back(work);
    for (std::thread &t : pool) t.join();
    rmdir(tmp.c_str());     // kept when a failing run's patch is in it
    for (const std::string &f : failures)
        if (!f.empty()) ADD_FAILURE() << f;
}
