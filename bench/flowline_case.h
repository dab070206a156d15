// The text of the sweep benchmark's case file, bench/flowline_10km.toml.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string flowline_case_text() {
    std::ifstream in(PIPSEG_SOURCE_DIR "/bench/flowline_10km.toml");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
