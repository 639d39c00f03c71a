// tarnel_show_message under a virtual X server of each test's own: layout,
// drawing, the ways to dismiss the window and the clipboard child.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "x_session.h"

using namespace xtest;

namespace {

// Runs the message tool as a real X client and compares its geometry, pixels, exit status and
// selection answers with values worked out here. Each fixture test starts a server, opens its own
// connection and loads the font from which layout_for derives the expected geometry. A test then
// usually starts the tool, finds its window, waits for the expected picture, and sends real input
// or selection requests. The order matters: input is sent only after the first picture is seen,
// and clipboard children are ended only after the tool has exited, because only then are they
// children of the test process.
const char *const kTool = SHOW_MESSAGE_PATH;

// Expected geometry, computed from the font's metrics.
struct Layout {
    int ascent = 0, line_height = 0, pitch = 0;
    int button_width = 0, button_height = 0, button_top = 0;
    int ok_left = 0, copy_left = 0;
    int width = 0, height = 0;
};

// The margins are 20 pixels and both buttons share one width, set by the widest label. With glyphs
// 10 wide and a line height of 20, "Copy to clipboard" takes 170, so a button is 218 wide and the
// row of two is 456. The single line "x" then gives a window of 496 by 122, with the buttons at x
// 20 and 258 and y 66.
Layout layout_for(XFontStruct *font, const std::vector<std::string> &lines)
{
    auto text_width = [&](const std::string &s) {
        return XTextWidth(font, s.c_str(), int(s.size()));
    };
    Layout l;
    l.ascent = font->ascent;
    l.line_height = font->ascent + font->descent;
    l.pitch = l.line_height + 6;
    int widest = 0;
    for (auto &line : lines)
        widest = std::max(widest, text_width(line));
    // "Copied" is measured as well, so the label can change after a copy without the button
    // changing size.
    l.button_width = std::max({text_width("OK") + 48, text_width("Copy to clipboard") + 48,
                               text_width("Copied") + 48});
    l.button_height = l.line_height + 16;
    int row = 2 * l.button_width + 20;
    // The wider of text and button row decides. A line of 60 glyphs, each 10 wide, gives 640
    // instead of 496, and the row is then centred with ok_left at 92.
    l.width = std::max(widest, row) + 40;
    // An empty string still counts as a row, so blank lines push the buttons down by a full pitch.
    // The 40 is the top margin plus the gap between text and buttons.
    l.button_top = int(lines.size()) * l.pitch + 40;
    l.height = l.button_top + l.button_height + 20;
    l.ok_left = (l.width - row) / 2;
    l.copy_left = l.ok_left + l.button_width + 20;
    return l;
}

// Counts protocol errors on this process's own connections only; errors the tool or its child
// receive do not show up here. It is not reset between tests.
int g_x_errors = 0;
int count_error(Display *, XErrorEvent *)
{
    g_x_errors++;
    return 0;
}

// Separates three outcomes: no answer in time (answered is false), a refusal (answered, but
// property is None), and data, held in bytes or items depending on format.
struct Reply {
    bool answered = false;
    Atom property = None, type = None;
    int format = 0;
    std::string bytes;        // format 8
    // Xlib hands format 32 data over as an array of long, even where a long has 64 bits, so the
    // items cannot be read as 32-bit integers.
    std::vector<long> items;  // format 32
};

// Owns everything one test needs. The helpers share dpy, font and tool, so they work only after
// SetUp has succeeded, and only one tool can be tracked at a time.
class ShowMessage : public ::testing::Test {
protected:
    VirtualDisplay server;
    Display *dpy = nullptr;
    XFontStruct *font = nullptr;
    Window requestor = 0;
    // Is -1 whenever no tool is waiting to be reaped. TearDown, others() and tool_running() rely
    // on this.
    pid_t tool = -1;
    TempFile tool_out, tool_err;
    Atom clipboard = 0, utf8 = 0, targets = 0, timestamp = 0, text_atom = 0;

    // extra arguments for the X server
    virtual std::vector<std::string> server_args() const { return {}; }

    void SetUp() override
    {
        // orphans of the tool (its clipboard child) become ours to reap
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(server.start(server_args())) << "no virtual X server could be started";
        dpy = XOpenDisplay(server.name.c_str());
        ASSERT_NE(dpy, nullptr);
        // Xlib's default handler ends the process on a protocol error. Grabbing or querying a
        // window that has just closed can raise one, and the test should then fail normally.
        XSetErrorHandler(count_error);
        // The first font that loads is used for all expected geometry, so this order has to agree
        // with the tool's own choice, or every size and picture comparison fails.
        for (const char *name : {"10x20", "fixed", "9x15"})
            if (!font)
                font = XLoadQueryFont(dpy, name);
        ASSERT_NE(font, nullptr);
        // This window is never mapped. It receives the SelectionNotify events, holds the
        // properties with the answers, and acts as the new owner when a selection is taken away.
        requestor = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(dpy, "CLIPBOARD", False);
        utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        targets = XInternAtom(dpy, "TARGETS", False);
        timestamp = XInternAtom(dpy, "TIMESTAMP", False);
        text_atom = XInternAtom(dpy, "TEXT", False);
        XSync(dpy, False);
    }

    void TearDown() override
    {
        // The tool goes first: once it is dead, a clipboard child it still had is reparented to
        // this process, and the call to others() below can find it.
        kill_and_reap(tool);
        for (pid_t orphan : others())
            kill_and_reap(orphan);
        // TearDown also runs after a failed assertion in SetUp, so the connection and the font may
        // still be null.
        if (dpy)
        {
            if (font)
                XFreeFont(dpy, font);
            XCloseDisplay(dpy);
        }
        // The connection is closed before the server stops, because Xlib ends the whole process
        // when it finds its connection broken.
        server.stop();
    }

    // Our children other than the X server: reparented clipboard children.
    std::vector<pid_t> others()
    {
        std::vector<pid_t> found;
        // Zombies are included, so a child that has already ended but was not reaped is still
        // counted and can still be waited for.
        for (pid_t p : children_of(getpid(), true))
            if (p != server.pid && p != tool)
                found.push_back(p);
        return found;
    }

    void start(const std::vector<std::string> &lines)
    {
        std::vector<std::string> args{kTool};
        args.insert(args.end(), lines.begin(), lines.end());
        // Opening the output files truncates them, so in a test that starts the tool several times
        // tool_err holds only the latest run.
        tool = spawn(args, server.name, tool_out.path, tool_err.path);
        ASSERT_GT(tool, 0);
    }

    // Waits for the tool to end by itself; returns its exit status or -1.
    int finish()
    {
        int status = 0;
        // On a timeout tool keeps its value, so TearDown still kills the process.
        if (!wait_exit(tool, &status))
            return -1;
        // The pid has been reaped and may be reused, so it must not be signalled or waited for
        // again.
        tool = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Whether the tool still runs; a tool that ended is left to finish().
    bool tool_running()
    {
        siginfo_t info;
        // When the child is still running, waitid succeeds without reporting a process. A zeroed
        // si_pid is how that case is recognised below.
        memset(&info, 0, sizeof(info));
        // WNOWAIT leaves an ended tool as a zombie, so finish() can still collect its exit status.
        // Without it this check would consume the status.
        return tool > 0 && waitid(P_PID, id_t(tool), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

    // The tool's top-level window, once it is mapped.
    Window find_window()
    {
        Window found = 0;
        // The window may not exist yet, or may exist unmapped, so the whole tree is queried again
        // on each poll. On a timeout the result is 0, which callers check.
        wait_until([&] {
            Window root, parent, *kids = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &count))
                return false;
            for (unsigned i = 0; i < count && !found; i++)
            {
                char *name = nullptr;
                XWindowAttributes a;
                if (XFetchName(dpy, kids[i], &name) && name)
                {
                    if (!strcmp(name, "Tarnel") && XGetWindowAttributes(dpy, kids[i], &a) &&
                        a.map_state == IsViewable)
                        found = kids[i];
                    XFree(name);
                }
            }
            if (kids)
                XFree(kids);
            return found != 0;
        });
        return found;
    }

    // The window as the tool should have drawn it.
    XImage *reference(const std::vector<std::string> &lines, const Layout &l, bool copied)
    {
        int screen = DefaultScreen(dpy);
        unsigned long black = BlackPixel(dpy, screen), white = WhitePixel(dpy, screen);
        // The picture is drawn by the same server with the same font and depth as the window, so
        // the glyphs come out identical and the comparison can be exact.
        Pixmap pm = XCreatePixmap(dpy, DefaultRootWindow(dpy), unsigned(l.width),
                                  unsigned(l.height), unsigned(DefaultDepth(dpy, screen)));
        GC gc = XCreateGC(dpy, pm, 0, nullptr);
        XSetFont(dpy, gc, font->fid);
        XSetForeground(dpy, gc, white);
        XFillRectangle(dpy, pm, gc, 0, 0, unsigned(l.width), unsigned(l.height));
        XSetForeground(dpy, gc, black);
        // Each argument is one row, even if it contains a newline, because XDrawString does not
        // break lines. Baselines are one pitch apart: with a pitch of 26 the third is 52 below the
        // first.
        for (size_t i = 0; i < lines.size(); i++)
            XDrawString(dpy, pm, gc, 20, l.ascent + 20 + int(i) * l.pitch, lines[i].c_str(),
                        int(lines[i].size()));
        XFillRectangle(dpy, pm, gc, l.ok_left, l.button_top, unsigned(l.button_width),
                       unsigned(l.button_height));
        XFillRectangle(dpy, pm, gc, l.copy_left, l.button_top, unsigned(l.button_width),
                       unsigned(l.button_height));
        XSetForeground(dpy, gc, white);
        auto label = [&](int left, const char *text) {
            int w = XTextWidth(font, text, int(strlen(text)));
            XDrawString(dpy, pm, gc, left + (l.button_width - w) / 2,
                        l.button_top + (l.button_height - l.line_height) / 2 + l.ascent, text,
                        int(strlen(text)));
        };
        label(l.ok_left, "OK");
        label(l.copy_left, copied ? "Copied" : "Copy to clipboard");
        // The image is a client-side copy, so the pixmap can be freed right after. The caller has
        // to destroy the image.
        XImage *image = XGetImage(dpy, pm, 0, 0, unsigned(l.width), unsigned(l.height),
                                  AllPlanes, ZPixmap);
        XFreeGC(dpy, gc);
        XFreePixmap(dpy, pm);
        return image;
    }

    // A failed grab is a null image and counts as a mismatch, so a polling caller simply tries
    // again. Sizes are checked first to keep the pixel loop inside both images.
    static bool same(XImage *a, XImage *b)
    {
        if (!a || !b || a->width != b->width || a->height != b->height)
            return false;
        for (int y = 0; y < a->height; y++)
            for (int x = 0; x < a->width; x++)
                if (XGetPixel(a, x, y) != XGetPixel(b, x, y))
                    return false;
        return true;
    }

    // Takes red, green and blue from bits 16, 8 and 0 upward, which fits the 24-bit screen the
    // server is started with: 0xFF8000 is written as 255, 128, 0.
    static void save_ppm(XImage *image, const std::string &path)
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image->width << " " << image->height << "\n255\n";
        for (int y = 0; y < image->height; y++)
            for (int x = 0; x < image->width; x++)
            {
                unsigned long p = XGetPixel(image, x, y);
                char rgb[3] = {char((p >> 16) & 255), char((p >> 8) & 255), char(p & 255)};
                out.write(rgb, 3);
            }
    }

    // Waits until the window shows exactly the reference drawing; on a
    // mismatch both pictures are left in the working folder.
    bool shows(Window w, const std::vector<std::string> &lines, const Layout &l, bool copied,
               const std::string &tag)
    {
        XImage *want = reference(lines, l, copied);
        XImage *got = nullptr;
        bool ok = wait_until([&] {
            // Each poll frees the grab before it. The last one survives the loop, to be compared
            // once more and perhaps saved.
            if (got)
                XDestroyImage(got);
            got = XGetImage(dpy, w, 0, 0, unsigned(l.width), unsigned(l.height), AllPlanes,
                            ZPixmap);
            // A tool that has ended will not draw any more, so polling stops at once instead of
            // using up the timeout. The comparison after the loop still decides the result.
            return same(got, want) || !tool_running();
        }) && same(got, want);
        if (!ok || getenv("ORVEX_KEEP_SCREENSHOTS"))
        {
            if (got)
                save_ppm(got, "show_message_" + tag + "_got.ppm");
            save_ppm(want, "show_message_" + tag + "_want.ppm");
        }
        if (got)
            XDestroyImage(got);
        XDestroyImage(want);
        return ok;
    }

    // Real pointer and keyboard input through the XTEST extension.
    void click(Window w, int x, int y)
    {
        ASSERT_EQ(run({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x),
                       std::to_string(y), "click", "1"},
                      server.name),
                  0);
    }

    void key(Window w, const std::string &keys)
    {
        // The key events go to whichever window has the focus, so it is set explicitly rather than
        // left to a window manager.
        XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
        // xdotool is a separate client with its own connection. Without this round trip its keys
        // could reach the server before the focus change.
        XSync(dpy, False);
        ASSERT_EQ(run({"xdotool", "key", keys}, server.name), 0);
    }

    bool owned(Atom selection)
    {
        // Ownership is taken by another process some time after the input was sent, so one
        // immediate look could come too early.
        return wait_until([&] { return XGetSelectionOwner(dpy, selection) != None; });
    }

    // Asks the owner of a selection for a target and reads the answer.
    Reply convert(Atom selection, Atom target, Atom property, Time time = CurrentTime)
    {
        Reply r;
        XEvent ev;
        XConvertSelection(dpy, selection, target, property, requestor, time);
        XFlush(dpy);
        // The check does not block, so an owner that never answers ends in a timeout rather than a
        // hanging test.
        r.answered = wait_until([&] {
            return XCheckTypedWindowEvent(dpy, requestor, SelectionNotify, &ev) == True;
        });
        if (!r.answered)
            return r;
        r.property = ev.xselection.property;
        if (r.property == None)
            return r;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        // Passing True deletes the property once it is fully read, so the next request can reuse
        // the name without seeing old data. The length is in 32-bit units, so up to 4 MiB is read.
        XGetWindowProperty(dpy, requestor, r.property, 0, 1 << 20, True, AnyPropertyType,
                           &r.type, &r.format, &count, &after, &data);
        if (r.format == 8)
            r.bytes.assign(reinterpret_cast<char *>(data), count);
        else if (r.format == 32)
            r.items.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + count);
        if (data)
            XFree(data);
        return r;
    }

    // Asks for the same text as UTF8_STRING and as STRING. The reply type must equal the target
    // asked for, not one fixed type for both.
    void expect_text(Atom selection, const std::string &text)
    {
        Atom property = XInternAtom(dpy, "ORVEX_PASTE", False);
        for (Atom target : {utf8, Atom(XA_STRING)})
        {
            Reply r = convert(selection, target, property);
            ASSERT_TRUE(r.answered);
            EXPECT_EQ(r.property, property);
            EXPECT_EQ(r.type, target);
            EXPECT_EQ(r.format, 8);
            EXPECT_EQ(r.bytes, text);
        }
    }

    // Takes a selection away from the (orphaned) clipboard children, which
    // must then end with status 0.
    void end_clipboard_children(Atom selection)
    {
        // Sees only children already reparented to the test, so the tool must have ended before
        // this is called.
        std::vector<pid_t> children = others();
        XSetSelectionOwner(dpy, selection, requestor, CurrentTime);
        XSync(dpy, False);
        for (pid_t child : children)
        {
            // The value -1 does not decode as a normal exit, so after a timeout the status check
            // fails too instead of passing on a leftover zero.
            int status = -1;
            EXPECT_TRUE(wait_exit(child, &status)) << "clipboard child kept running";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // Gives the selection up again. If requestor stayed the owner, a later owned() would hold
        // at once without any new copy.
        XSetSelectionOwner(dpy, selection, None, CurrentTime);
        XSync(dpy, False);
    }
};

TEST(ShowMessageNoDisplay, UsageAndMissingDisplay)
{
    TempFile err;
    // The empty display name makes spawn remove DISPLAY from the environment, so this test needs
    // no server.
    pid_t pid = spawn({SHOW_MESSAGE_PATH}, "", "", err.path);
    int status = 0;
    ASSERT_TRUE(wait_exit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(err.text(), "Usage: tarnel_show_message <line> [line]...\n");

    // without a display the message still reaches the user, line by line
    pid = spawn({SHOW_MESSAGE_PATH, "first line", "", "third"}, "", "", err.path);
    ASSERT_TRUE(wait_exit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(err.text(), "first line\n\nthird\n");
}

TEST_F(ShowMessage, LayoutAndDrawing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"Hello, world", "", "This line is wider than the two buttons side by side, by far"},
        {"x"},
        {""},  // one empty row
        {"drawn as one line:\nnot split", "two"},
    };
    Atom wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    int n = 0;
    for (auto &lines : cases)
    {
        SCOPED_TRACE("case " + std::to_string(n));
        Layout l = layout_for(font, lines);
        start(lines);
        Window w = find_window();
        ASSERT_NE(w, 0u);

        Window root;
        int x, y;
        unsigned width, height, border, depth;
        XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
        EXPECT_EQ(int(width), l.width);
        EXPECT_EQ(int(height), l.height);
        EXPECT_EQ(border, 1u);
        // The window is centred on the default 1024 by 768 screen, and the border is not counted.
        // A window of 496 by 122 is expected at 264, 323.
        EXPECT_EQ(x, (1024 - l.width) / 2);
        EXPECT_EQ(y, (768 - l.height) / 2);

        Atom *protocols = nullptr;
        int count = 0;
        ASSERT_TRUE(XGetWMProtocols(dpy, w, &protocols, &count));
        EXPECT_TRUE(std::find(protocols, protocols + count, wm_delete) != protocols + count);
        XFree(protocols);

        std::string tag = std::to_string(n);
        // The uncopied picture has to be seen before the key is sent; afterwards the label has
        // changed and this state cannot be observed any more.
        ASSERT_TRUE(shows(w, lines, l, false, tag));
        // the label changes, the button keeps its size
        key(w, "ctrl+c");
        EXPECT_TRUE(shows(w, lines, l, true, tag + "_copied"));

        key(w, "Escape");
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(tool_err.text(), "");
        // The next case starts with no child left over and the clipboard without an owner.
        end_clipboard_children(clipboard);
        n++;
    }
}

// A server with only its built-in fonts has no "10x20": the tool falls back
// to "fixed" and lays the window out with that font's metrics.
class ShowMessageBuiltinFonts : public ShowMessage {
protected:
    std::vector<std::string> server_args() const override { return {"-fp", "built-ins"}; }
};

TEST_F(ShowMessageBuiltinFonts, FallsBackToFixed)
{
    XFontStruct *first = XLoadQueryFont(dpy, "10x20");
    // Confirms that this server really lacks the first choice; otherwise the test would pass
    // without exercising the fallback.
    ASSERT_EQ(first, nullptr);
    XFontStruct *fixed = XLoadQueryFont(dpy, "fixed");
    ASSERT_NE(fixed, nullptr);
    // Equal metrics show that the fixture itself chose "fixed", so the layout computed below is
    // based on the fallback font.
    EXPECT_EQ(font->ascent, fixed->ascent);
    EXPECT_EQ(font->max_bounds.width, fixed->max_bounds.width);
    XFreeFont(dpy, fixed);

    const std::vector<std::string> lines{"Built-in font only"};
    Layout l = layout_for(font, lines);
    start(lines);
    Window w = find_window();
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    EXPECT_EQ(a.width, l.width);
    EXPECT_EQ(a.height, l.height);
    EXPECT_TRUE(shows(w, lines, l, false, "fixed"));
    key(w, "Escape");
    EXPECT_EQ(finish(), 0);
}

TEST_F(ShowMessage, DismissedByOkReturnEscapeAndClose)
{
    const std::vector<std::string> lines{"Dismiss me"};
    Layout l = layout_for(font, lines);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    const std::vector<std::string> ways{"ok", "Return", "Escape", "close"};
    // Every way of closing gets a fresh tool on the same server, and all must give exit status 0.
    for (auto &way : ways)
    {
        SCOPED_TRACE(way);
        start(lines);
        Window w = find_window();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(shows(w, lines, l, false, way));
        if (way == "ok")
            click(w, l.ok_left + l.button_width / 2, l.button_top + l.button_height / 2);
        else if (way == "close")
        {
            // what a window manager sends when the user closes the window
            XEvent ev;
            memset(&ev, 0, sizeof(ev));
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = protocols;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = long(wm_delete);
            ev.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the event goes to the client that created the window,
            // whatever events that client has selected.
            XSendEvent(dpy, w, False, NoEventMask, &ev);
            XFlush(dpy);
        }
        else
            key(w, way);
        EXPECT_EQ(finish(), 0);
    }
    // An ended but unreaped child would be listed too, so this also rules out one that started and
    // quickly exited.
    EXPECT_TRUE(others().empty()) << "no copy was made, yet a child runs";
}

// A button covers its left and top edges but not its right and bottom ones. With ok_left 20 and a
// width of 218, x from 20 to 237 hits and 238 misses.
TEST_F(ShowMessage, KeypadEnterAndButtonEdgesDoNotDismiss)
{
    const std::vector<std::string> lines{"Stay open"};
    Layout l = layout_for(font, lines);
    start(lines);
    Window w = find_window();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(shows(w, lines, l, false, "edges"));

    key(w, "KP_Enter");
    // right and bottom edges lie outside a button
    click(w, l.ok_left + l.button_width, l.button_top + 2);
    click(w, l.ok_left + 2, l.button_top + l.button_height);
    // the copy button's top-left corner is inside; events are handled in
    // order, so seeing its effect means the ones before were handled too
    click(w, l.copy_left, l.button_top);
    EXPECT_TRUE(shows(w, lines, l, true, "edges_copied"));
    EXPECT_TRUE(tool_running());

    // The top-left pixel of the OK button belongs to it, so this click must close the window.
    click(w, l.ok_left, l.button_top);
    EXPECT_EQ(finish(), 0);
    end_clipboard_children(clipboard);
}

TEST_F(ShowMessage, ClipboardChildServesTextAfterWindowCloses)
{
    const std::vector<std::string> lines{"first", "", "a\nb", "last words"};
    // Arguments are joined with single newlines and none is added at the end. An empty argument
    // leaves a blank line, and a newline inside an argument is kept.
    const std::string text = "first\n\na\nb\nlast words";
    Layout l = layout_for(font, lines);
    start(lines);
    Window w = find_window();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(shows(w, lines, l, false, "clip"));
    click(w, l.copy_left + l.button_width / 2, l.button_top + l.button_height / 2);
    ASSERT_TRUE(shows(w, lines, l, true, "clip_copied"));
    ASSERT_TRUE(owned(clipboard));
    ASSERT_TRUE(owned(XA_PRIMARY));
    // One window serves both selections, which is why losing either of them can end the child.
    EXPECT_EQ(XGetSelectionOwner(dpy, clipboard), XGetSelectionOwner(dpy, XA_PRIMARY));

    // one child, detached from the terminal and the standard streams
    std::vector<pid_t> kids = children_of(tool);
    ASSERT_EQ(kids.size(), 1u);
    ProcInfo info;
    ASSERT_TRUE(proc_info(kids[0], &info));
    // A session id equal to the pid means the child leads a session of its own, so it no longer
    // belongs to the session of the tool that started it.
    EXPECT_EQ(info.session, kids[0]);
    for (int fd = 0; fd < 3; fd++)
        EXPECT_EQ(fd_target(kids[0], fd), "/dev/null") << fd;

    expect_text(clipboard, text);
    expect_text(XA_PRIMARY, text);

    Atom property = XInternAtom(dpy, "ORVEX_PASTE", False);
    Reply r = convert(clipboard, targets, property);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.type, Atom(XA_ATOM));
    EXPECT_EQ(r.format, 32);
    // The vector comparison is exact: order matters, and an extra target would fail the test.
    EXPECT_EQ(r.items, (std::vector<long>{long(targets), long(timestamp), long(XA_STRING),
                                          long(utf8)}));

    r = convert(XA_PRIMARY, timestamp, property, 4242);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.type, Atom(XA_INTEGER));
    EXPECT_EQ(r.format, 32);
    // The expected reply is the very time passed with the request above.
    EXPECT_EQ(r.items, std::vector<long>{4242});

    for (Atom refused : {text_atom, XInternAtom(dpy, "image/png", False)})
    {
        r = convert(clipboard, refused, property);
        ASSERT_TRUE(r.answered);
        // An unsupported target must get an explicit refusal. If the owner stayed silent, the
        // requesting program would be left waiting.
        EXPECT_EQ(r.property, None);
    }

    // an old-style request without a property is answered on the target
    r = convert(clipboard, utf8, None);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.property, utf8);
    EXPECT_EQ(r.bytes, text);

    // a requestor that disappears before its answer does not end the service
    Window gone = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(dpy, clipboard, utf8, property, gone, CurrentTime);
    // The answer may now be addressed to a window that no longer exists. The pastes further down
    // show whether the child survived that.
    XDestroyWindow(dpy, gone);
    XSync(dpy, False);

    key(w, "Escape");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(tool_err.text(), "");

    // still pasteable, by us and by a stock client
    expect_text(clipboard, text);
    expect_text(XA_PRIMARY, text);
    for (const char *selection : {"clipboard", "primary"})
    {
        TempFile out;
        EXPECT_EQ(run({"xclip", "-o", "-selection", selection}, server.name, out.path), 0);
        EXPECT_EQ(out.text(), text) << selection;
    }

    // taking either selection ends the child
    end_clipboard_children(XA_PRIMARY);
    // The requestor took only PRIMARY, so a CLIPBOARD without an owner shows that the child's
    // window is gone along with the child.
    EXPECT_EQ(XGetSelectionOwner(dpy, clipboard), None);
    EXPECT_EQ(g_x_errors, 0);
}

// Empty text must arrive as a real answer of format 8 with no bytes, which differs from a refusal,
// where the property is None.
TEST_F(ShowMessage, EmptyArgumentCopiesEmptyText)
{
    const std::vector<std::string> lines{""};
    Layout l = layout_for(font, lines);
    start(lines);
    Window w = find_window();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(shows(w, lines, l, false, "empty"));
    key(w, "ctrl+c");
    ASSERT_TRUE(owned(clipboard));
    expect_text(clipboard, "");
    expect_text(XA_PRIMARY, "");
    key(w, "Return");
    EXPECT_EQ(finish(), 0);
    end_clipboard_children(clipboard);
}

TEST_F(ShowMessage, SecondCopyStartsNoSecondChild)
{
    const std::vector<std::string> lines{"copy me once"};
    Layout l = layout_for(font, lines);
    start(lines);
    Window w = find_window();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(shows(w, lines, l, false, "twice"));
    int cx = l.copy_left + l.button_width / 2, cy = l.button_top + l.button_height / 2;
    click(w, cx, cy);
    ASSERT_TRUE(owned(clipboard));
    // Remembered for the checks at the end: a second child would bring its own window and change
    // the owner.
    Window owner = XGetSelectionOwner(dpy, clipboard);

    click(w, cx, cy);
    key(w, "ctrl+c");
    // The capital letter makes xdotool press Shift as well, so the tool gets the uppercase key
    // symbol.
    key(w, "ctrl+C");
    key(w, "Escape");  // handled after the copies: the tool has seen them all
    EXPECT_EQ(finish(), 0);

    // The tool has exited by now, so its children belong to the test. Ended ones are counted too,
    // so a short-lived second child would be noticed.
    EXPECT_EQ(others().size(), 1u);
    EXPECT_EQ(XGetSelectionOwner(dpy, clipboard), owner);
    EXPECT_EQ(XGetSelectionOwner(dpy, XA_PRIMARY), owner);
    expect_text(clipboard, "copy me once");
    end_clipboard_children(clipboard);
}

}  // namespace
