// Real patch files built box by box for the canvas tests, and the host's
// canvases walked and addressed as the GUI addresses their windows.
#pragma once

#include "orvex_host.h"
#include "orvex_shared.h"

#include <g_canvas.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace orvex_test {

// Boxes of one canvas in Pd file text. probe() adds an object with a
// receive box wired to its left inlet and a sink on each listed outlet.
struct Body
{
    std::vector<std::string> lines;
    int n = 0;

    int obj(const std::string &box, int x = 10, int y = -1)
    {
        lines.push_back("#X obj " + std::to_string(x) + " " +
            std::to_string(y >= 0 ? y : 10 + 25 * n) + " " + box + ";");
        return n++;
    }
    // a whole subpatch (or any line that counts as one box)
    int raw(const std::string &text)
    {
        lines.push_back(text);
        return n++;
    }
    void connect(int a, int o, int b, int i)
    {
        lines.push_back("#X connect " + std::to_string(a) + " " + std::to_string(o) + " " +
            std::to_string(b) + " " + std::to_string(i) + ";");
    }
    int probe(const std::string &box, const std::string &recv, const std::vector<std::string> &tags)
    {
        int o = obj(box);
        if (!recv.empty()) connect(obj("r " + recv, 300), 0, o, 0);
        for (size_t k = 0; k < tags.size(); k++) connect(o, (int)k, obj("t.sink " + tags[k], 300), 0);
        return o;
    }
    std::string text(const std::string &header = "#N canvas 0 0 400 300 12;") const
    {
        std::string s = header + "\n";
        for (const std::string &l : lines) s += l + "\n";
        return s;
    }
    // this body as a subpatch box of a parent
    std::string subpatch(const std::string &name, int x, int y,
        const std::string &coords = "") const
    {
        std::string s = "#N canvas 0 0 400 300 " + name + " 0;\n";
        for (const std::string &l : lines) s += l + "\n";
        if (!coords.empty()) s += coords + "\n";
        return s + "#X restore " + std::to_string(x) + " " + std::to_string(y) + " pd " + name + ";";
    }
};

// Box `index` of a canvas (null past the last).
inline t_gobj *nth(t_glist *c, int index)
{
    t_gobj *g = c->gl_list;
    for (int i = 0; g && i < index; i++) g = g->g_next;
    return g;
}

// The name the GUI sends a canvas's window messages to.
inline std::string wsym(t_glist *c)
{
    char buf[64];
    snprintf(buf, sizeof(buf), ".x%lx", orvex_window_id(c));
    return buf;
}

// GUI message text to a canvas's window, as the GUI sends it.
inline void gui(t_glist *c, const std::string &text)
{
    ASSERT_TRUE(send_to(wsym(c), text)) << "nothing listens to the window of " << wsym(c);
}

} // namespace orvex_test
