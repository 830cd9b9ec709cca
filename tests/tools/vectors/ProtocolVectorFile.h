#pragma once

// The reference values protocol_vectors.py computes outside the client and
// the peer, as committed beside it: one "name value" per line (hex unless a
// number), "#" starting a comment line.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn::test {

// Every value by name, read once; empty when the file cannot be read.
inline const std::map<std::string, std::string>& protocolVectors() {
    static const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> read;
        std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/tools/vectors/protocol-vectors.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            std::istringstream fields(line);
            std::string name;
            std::string value;
            fields >> name >> value;
            read[name] = value;
        }
        return read;
    }();
    return values;
}

// A value's bytes; a name the file lacks fails the test and gives none.
inline Bytes protocolVectorBytes(const std::string& name) {
    const auto found = protocolVectors().find(name);
    EXPECT_NE(found, protocolVectors().end()) << name;
    Bytes out;
    if (found == protocolVectors().end()) {
        return out;
    }
    for (std::size_t i = 0; i + 1 < found->second.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(found->second.substr(i, 2), nullptr, 16)));
    }
    return out;
}

}  // namespace vorn::test
