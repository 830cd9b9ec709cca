#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vorn::test {

inline std::string goldenPath(const std::string& name) {
    return std::string(VORN_SOURCE_DIR) + "/tests/transport/golden/" + name;
}

inline std::string readGolden(const std::string& name) {
    std::ifstream in(goldenPath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vorn::test
