// Helpers for tests that drive X11 programs: a private virtual X server per
// test, child processes with bounded waits, the process tree under /proc.
#pragma once

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace xtest {

using Clock = std::chrono::steady_clock;
// generous: a loaded two-core machine may take a while to start a server
constexpr std::chrono::seconds kTimeout{30};

// Polls cond every 10 ms until it holds or the timeout passes.
inline bool wait_until(const std::function<bool()> &cond,
                       std::chrono::milliseconds timeout = kTimeout)
{
    auto deadline = Clock::now() + timeout;
    for (;;)
    {
        if (cond())
            return true;
        if (Clock::now() >= deadline)
            return false;
        usleep(10000);
    }
}

// Starts args[0] (looked up on PATH) with DISPLAY set to display, or unset
// when display is empty. Standard output and error go to the given files
// (or /dev/null when empty). The child is killed if the test process dies.
inline pid_t spawn(const std::vector<std::string> &args, const std::string &display,
                   const std::string &out_file = "", const std::string &err_file = "")
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);

    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_file.empty() ? "/dev/null" : out_file.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_file.empty() ? "/dev/null" : err_file.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Waits for a child to end; false (and status untouched) on timeout.
inline bool wait_exit(pid_t pid, int *status, std::chrono::milliseconds timeout = kTimeout)
{
    return wait_until([&] { return waitpid(pid, status, WNOHANG) == pid; }, timeout);
}

inline void kill_and_reap(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status;
    wait_exit(pid, &status);
}

// Runs a command to its end; returns its exit status or -1.
inline int run(const std::vector<std::string> &args, const std::string &display,
               const std::string &out_file = "")
{
    pid_t pid = spawn(args, display, out_file);
    int status = 0;
    if (pid < 0)
        return -1;
    if (!wait_exit(pid, &status))
    {
        kill_and_reap(pid);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary file name, removed when the object goes.
struct TempFile {
    std::string path;
    TempFile()
    {
        char name[] = "/tmp/orvex-tools-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string text() const { return read_file(path); }
};

struct ProcInfo {
    pid_t ppid = 0, session = 0;
    char state = 0;
};

inline bool proc_info(pid_t pid, ProcInfo *info)
{
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(stat.substr(close + 1));
    int pgrp;
    rest >> info->state >> info->ppid >> pgrp >> info->session;
    return bool(rest);
}

// Live (non-zombie) processes whose parent is parent.
inline std::vector<pid_t> children_of(pid_t parent, bool include_zombies = false)
{
    std::vector<pid_t> found;
    DIR *dir = opendir("/proc");
    if (!dir)
        return found;
    while (struct dirent *entry = readdir(dir))
    {
        char *end;
        long pid = strtol(entry->d_name, &end, 10);
        ProcInfo info;
        if (*end || pid <= 0 || !proc_info(pid_t(pid), &info))
            continue;
        if (info.ppid == parent && (include_zombies || info.state != 'Z'))
            found.push_back(pid_t(pid));
    }
    closedir(dir);
    return found;
}

inline std::string fd_target(pid_t pid, int fd)
{
    char buf[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), buf, sizeof(buf));
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// A virtual X server of the test's own, on a free display number in 90-150.
// The server reports through -displayfd once it accepts connections, so a
// number taken by someone else simply makes it exit and another is tried.
class VirtualDisplay {
public:
    std::string name;
    pid_t pid = -1;

    bool start(const std::vector<std::string> &extra = {}, int screen_width = 1024,
               int screen_height = 768)
    {
        srand(unsigned(getpid()) ^ unsigned(time(nullptr)));
        std::string screen = std::to_string(screen_width) + "x" +
            std::to_string(screen_height) + "x24";
        for (int attempt = 0; attempt < 30; attempt++)
        {
            int number = 90 + rand() % 61;
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0)
                return false;
            pid_t child = fork();
            if (child == 0)
            {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                fcntl(fds[1], F_SETFD, 0);
                int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
                std::vector<std::string> args{"Xvfb", ":" + std::to_string(number),
                    "-nolisten", "tcp", "-noreset", "-screen", "0", screen,
                    "-displayfd", std::to_string(fds[1])};
                args.insert(args.end(), extra.begin(), extra.end());
                std::vector<char *> argv;
                for (auto &a : args)
                    argv.push_back(const_cast<char *>(a.c_str()));
                argv.push_back(nullptr);
                execvp("Xvfb", argv.data());
                _exit(127);
            }
            close(fds[1]);
            std::string reported;
            bool eof = false;
            auto deadline = Clock::now() + kTimeout;
            while (!eof && reported.find('\n') == std::string::npos &&
                   Clock::now() < deadline)
            {
                struct pollfd p = {fds[0], POLLIN, 0};
                if (poll(&p, 1, 100) > 0)
                {
                    char c[16];
                    ssize_t n = read(fds[0], c, sizeof(c));
                    if (n <= 0)
                        eof = true;
                    else
                        reported.append(c, size_t(n));
                }
            }
            close(fds[0]);
            if (reported.find('\n') != std::string::npos)
            {
                pid = child;
                name = ":" + std::to_string(atoi(reported.c_str()));
                return true;
            }
            kill_and_reap(child);
            if (!eof)
                return false;  // the server hung rather than refusing the number
        }
        return false;
    }

    void stop()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            int status;
            if (!wait_exit(pid, &status, std::chrono::seconds(10)))
                kill_and_reap(pid);
        }
        pid = -1;
    }

    ~VirtualDisplay() { stop(); }
};

}  // namespace xtest
