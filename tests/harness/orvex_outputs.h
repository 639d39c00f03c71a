// What the float-size and the multi-instance comparisons share: the stimulus
// every signal inlet gets, and the reading of outputs recorded as text (one
// line per outlet or message, numbers printed with %.9g).
#pragma once

#include <cmath>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace orvex_test {

// Sample `pos` of the stimulus on inlet `inlet`: a slow sine with an offset,
// different for every inlet, so that frequency, gain and time inlets all see
// plausible varying values.
inline double stimulus_value(int inlet, long pos)
{
    return 0.5 * inlet + 0.75 * std::sin(2 * M_PI * (pos + 1) * (inlet + 1) / 200.0);
}

inline std::vector<std::string> text_lines(const std::string &text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

inline std::vector<std::string> text_words(const std::string &line)
{
    std::vector<std::string> v;
    std::istringstream in(line);
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

inline bool text_number(const std::string &w, double *v)
{
    char *end;
    *v = strtod(w.c_str(), &end);
    return !w.empty() && *end == 0;
}

// A canvas's address as the GUI names it (".x55d0c3a0"): every patch and
// every process has another.
inline bool canvas_address(const std::string &w)
{
    return w.size() > 2 && w.compare(0, 2, ".x") == 0 &&
        w.find_first_not_of("0123456789abcdef", 2) == std::string::npos;
}

} // namespace orvex_test
