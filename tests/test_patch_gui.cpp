// The input objects in the real pd with its real GUI, under a virtual X
// server of this test's own: a key typed into a patch window reaches
// keycode, clicking an abstraction's box holding click bangs instead of
// opening it, moving the pointer moves mouse's x and y (zero included), and
// the window's listeners hear the GUI (canvas.mouse, canvas.vis,
// canvas.bounds, canvas.edit, canvas.zoom).
// Every wait is bounded; a step that may race the GUI is tried a few times.
#include "orvex_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool wait_until(const std::function<bool()> &cond, milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    for (;;)
    {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        usleep(20000);
    }
}

bool on_path(const std::string &prog)
{
    return system(("command -v " + prog + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child in a process group of its own (so that pd and the GUI it starts
// go together), with extra environment and its output to a file; killed if
// this test dies.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env_extra,
    const std::string &out, int keep_fd = -1)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
    {
        bool replaced = false;
        for (const std::string &x : env_extra)
            if (x.compare(0, x.find('=') + 1, *e, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(*e);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void stop_group(pid_t pid)
{
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    int status;
    if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, milliseconds(5000)))
    {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// Runs a command on the display; its output, or "" on failure or timeout.
std::string xrun(const std::string &display, const std::string &cmd)
{
    std::string full = "DISPLAY=" + display + " timeout 10 " + cmd + " 2>/dev/null";
    FILE *p = popen(full.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// A virtual X server on a display number it picks itself.
struct Display
{
    pid_t pid = -1;
    std::string name;

    bool start(const std::string &log)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen",
                        "0", "1024x768x24"},
            {}, log, fds[1]);
        close(fds[1]);
        std::string got;
        auto deadline = Clock::now() + milliseconds(30000);
        while (got.find('\n') == std::string::npos && Clock::now() < deadline)
        {
            struct pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0)
            {
                char c[16];
                ssize_t n = read(fds[0], c, sizeof(c));
                if (n <= 0) break;
                got.append(c, (size_t)n);
            }
        }
        close(fds[0]);
        if (got.find('\n') == std::string::npos) return false;
        name = ":" + std::to_string(atoi(got.c_str()));
        return true;
    }
    ~Display() { stop_group(pid); }
};

struct Pd
{
    pid_t pid = -1;
    std::string log;
    ~Pd() { stop_group(pid); }
    std::string text() const { return read_file(log); }
    bool has(const std::string &line) const { return ("\n" + text()).find("\n" + line + "\n") != std::string::npos; }
    // lines of the log from a position on
    size_t size() const { return text().size(); }
    bool has_after(size_t from, const std::string &line) const
    {
        std::string t = text();
        if (from > t.size()) return false;
        return ("\n" + t.substr(from)).find("\n" + line + "\n") != std::string::npos;
    }
};

// Retries an action a few times until its effect shows.
bool attempt(const std::function<void()> &act, const std::function<bool()> &done, int tries = 4)
{
    for (int i = 0; i < tries; i++)
    {
        act();
        if (wait_until(done, milliseconds(4000))) return true;
    }
    return false;
}

} // namespace

TEST(PatchGui, KeysClicksAndThePointerInTheRealGui)
{
    for (const char *prog : {"Xvfb", "xdotool", "pd", "wish"})
        if (!on_path(prog)) GTEST_SKIP() << prog << " is not installed";
    struct stat st;
    if (stat("/usr/lib/puredata/tcl/pd-gui.tcl", &st) != 0) GTEST_SKIP() << "no Pd GUI installed";

    char tmpl[] = "/tmp/orvex_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // the abstraction's box is wide, so that a click lands on it for sure
    std::ofstream(dir + "/clk.pd") << "#N canvas 0 0 300 200 12;\n#X obj 10 10 click;\n"
                                      "#X obj 10 40 print clicked;\n#X connect 0 0 1 0;\n";
    // keycode prints; a press of the z key (usage 29) zeroes the mouse
    std::ofstream(dir + "/main.pd")
        << "#N canvas 0 0 500 400 12;\n"
           "#X obj 20 20 clk aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;\n"
           "#X obj 20 150 keycode;\n#X obj 20 180 print key;\n#X obj 120 180 print code;\n"
           "#X obj 120 210 sel 29;\n#X msg 120 240 zero;\n"
           "#X obj 20 270 mouse;\n#X obj 20 300 print mb;\n#X obj 100 300 print mx;\n"
           "#X obj 180 300 print my;\n"
           // boxes 10 to 17: the window's own listeners
           "#X obj 300 150 canvas.mouse;\n#X obj 300 180 print cb;\n#X obj 360 210 print cx;\n"
           "#X obj 420 240 print cy;\n#X obj 300 270 canvas.vis;\n#X obj 300 300 print vis;\n"
           "#X obj 300 330 canvas.bounds;\n#X obj 300 360 print bounds;\n"
           "#X obj 400 20 canvas.edit;\n#X obj 400 50 print edit;\n"
           "#X obj 400 80 canvas.zoom;\n#X obj 400 110 print zoom;\n"
           // boxes 22 and 23: only a press of z zeroes (one request to the GUI)
           "#X obj 200 210 f;\n#X obj 200 180 sel 1;\n"
           "#X connect 1 0 2 0;\n#X connect 1 1 3 0;\n#X connect 4 0 5 0;\n"
           "#X connect 5 0 6 0;\n#X connect 6 0 7 0;\n#X connect 6 1 8 0;\n#X connect 6 2 9 0;\n"
           "#X connect 10 0 11 0;\n#X connect 10 1 12 0;\n#X connect 10 2 13 0;\n"
           "#X connect 14 0 15 0;\n#X connect 16 0 17 0;\n#X connect 18 0 19 0;\n"
           "#X connect 20 0 21 0;\n#X connect 1 1 22 1;\n#X connect 1 0 23 0;\n"
           "#X connect 23 0 22 0;\n#X connect 22 0 4 0;\n";

    Display x;
    ASSERT_TRUE(x.start(dir + "/xvfb.log")) << "no virtual X server";
    Pd pd;
    pd.log = dir + "/pd.log";
    std::vector<std::string> env = {"DISPLAY=" + x.name};
#ifdef ORVEX_PRELOAD
    env.push_back("LD_PRELOAD=" ORVEX_PRELOAD);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    pd.pid = spawn({"pd", "-stderr", "-noaudio", "-nomidi", "-nrt", "-path",
                       orvex_test::Host::module_dir(), "-open", dir + "/main.pd"},
        env, pd.log);
    ASSERT_GT(pd.pid, 0);

    std::string win;
    ASSERT_TRUE(wait_until(
        [&] {
            win = xrun(x.name, "xdotool search --name '^main.pd'");
            return !win.empty();
        },
        milliseconds(30000)))
        << "no patch window\n" << pd.text();
    win = win.substr(0, win.find('\n'));
    // the pointer feed reports the starting position once the GUI runs it
    ASSERT_TRUE(wait_until([&] { return pd.text().find("mx: ") != std::string::npos; },
        milliseconds(20000)))
        << pd.text();

    // the GUI mapped the window and told its place: the listeners bound to
    // the window's name heard it
    EXPECT_TRUE(wait_until([&] { return pd.has("vis: 1"); }, milliseconds(10000))) << pd.text();
    EXPECT_TRUE(wait_until([&] { return pd.text().find("bounds: ") != std::string::npos; },
        milliseconds(10000)))
        << pd.text();

    // a key typed into the patch window: A is usage 4, pressed then released
    size_t mark = pd.size();
    EXPECT_TRUE(attempt(
        [&] {
            xrun(x.name, "xdotool windowfocus --sync " + win);
            xrun(x.name, "xdotool key a");
        },
        [&] { return pd.has_after(mark, "code: 4") && pd.has_after(mark, "key: 1") &&
                  pd.has_after(mark, "key: 0"); }))
        << pd.text();

    // the pointer moved over the screen
    mark = pd.size();
    EXPECT_TRUE(attempt([&] { xrun(x.name, "xdotool mousemove 300 200"); },
        [&] { return pd.has_after(mark, "mx: 300") && pd.has_after(mark, "my: 200"); }))
        << pd.text();
    mark = pd.size();
    EXPECT_TRUE(attempt([&] { xrun(x.name, "xdotool mousemove 310 190"); },
        [&] { return pd.has_after(mark, "mx: 310") && pd.has_after(mark, "my: 190"); }))
        << pd.text();

    // z zeroes the mouse where the pointer is: the GUI's answer gives 0 0,
    // and further moves count from there
    mark = pd.size();
    EXPECT_TRUE(attempt(
        [&] {
            xrun(x.name, "xdotool windowfocus --sync " + win);
            xrun(x.name, "xdotool key z");
        },
        [&] { return pd.has_after(mark, "code: 29") && pd.has_after(mark, "key: 0") &&
                  pd.has_after(mark, "mx: 0") && pd.has_after(mark, "my: 0"); }))
        << pd.text();
    mark = pd.size();
    EXPECT_TRUE(attempt([&] { xrun(x.name, "xdotool mousemove 320 230"); },
        [&] { return pd.has_after(mark, "mx: 10") && pd.has_after(mark, "my: 40"); }))
        << pd.text();

    // a click on the abstraction's box, in the canvas below the menu bar
    std::string geo = xrun(x.name, "xdotool getwindowgeometry " + win);
    int wx = 0, wy = 0, ww = 0, wh = 0;
    size_t at = geo.find("Position: "), gs = geo.find("Geometry: ");
    ASSERT_TRUE(at != std::string::npos && gs != std::string::npos) << geo;
    sscanf(geo.c_str() + at, "Position: %d,%d", &wx, &wy);
    sscanf(geo.c_str() + gs, "Geometry: %dx%d", &ww, &wh);
    int menubar = wh - 400;
    ASSERT_GE(menubar, 0) << geo;
    std::string cx = std::to_string(wx + 40), cy = std::to_string(wy + menubar + 28);
    mark = pd.size();
    EXPECT_TRUE(attempt(
        [&] {
            xrun(x.name, "xdotool mousemove " + cx + " " + cy);
            usleep(300000);
            xrun(x.name, "xdotool click 1");
        },
        [&] { return pd.has_after(mark, "clicked: bang"); }, 3))
        << pd.text();
    // canvas.mouse saw the pointer over the canvas and the press and release
    EXPECT_TRUE(pd.has_after(mark, "cx: 40") && pd.has_after(mark, "cy: 28")) << pd.text();
    EXPECT_TRUE(wait_until([&] { return pd.has_after(mark, "cb: 1") && pd.has_after(mark, "cb: 0"); },
        milliseconds(4000)))
        << pd.text();
    usleep(500000);
    EXPECT_EQ(xrun(x.name, "xdotool search --name '^clk'"), "") << "the abstraction opened";

    // the GUI's edit mode and zoom keys, then placing a box (which switches
    // the canvas to edit mode); each press toggles, so each is pressed once
    // and its effect waited for
    auto press = [&](const std::string &keys, const std::string &line) {
        size_t from = pd.size();
        xrun(x.name, "xdotool windowfocus --sync " + win);
        xrun(x.name, "xdotool key " + keys);
        EXPECT_TRUE(wait_until([&] { return pd.has_after(from, line); }, milliseconds(8000)))
            << keys << " did not give " << line << "\n" << pd.text();
    };
    press("ctrl+e", "edit: 1");
    press("ctrl+e", "edit: 0");
    press("ctrl+equal", "zoom: 1");
    press("ctrl+minus", "zoom: 0");
    press("ctrl+1", "edit: 1");
    EXPECT_EQ(pd.text().find("error"), std::string::npos) << pd.text();

    stop_group(pd.pid);
    pd.pid = -1;
    for (const char *f : {"/clk.pd", "/main.pd", "/pd.log", "/xvfb.log"}) unlink((dir + f).c_str());
    rmdir(dir.c_str());
}
