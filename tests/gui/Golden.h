#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn::test {

// Compares a text with tests/gui/golden/<name> (the file holds the text and a
// final line end). With VORN_UPDATE_GOLDEN set in the environment the file is
// written instead, for a person to read and commit.
inline void expectGolden(const std::string& name, const std::string& text) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/gui/golden/" + name;
    if (std::getenv("VORN_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text << "\n";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << path;
    std::ostringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(text + "\n", stored.str()) << "golden file " << name;
}

}  // namespace vorn::test
