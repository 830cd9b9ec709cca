#pragma once

#include <memory>

#include "foundation/records/Lexan.h"
#include "foundation/records/StringReader.h"

namespace vorn {

class MappedObject;

// The KSON parser: one token of look-ahead, loops and an explicit stack instead
// of recursion, so long lists and deep nesting cannot exhaust the call stack.
// Text from servers goes through it too: nesting beyond MAX_DEPTH objects and
// lists is refused with "Parse error".
class Parser {
public:
    static constexpr std::size_t MAX_DEPTH = 256;

    explicit Parser(StringReader& reader) : lexan_(reader) {}

    // The top-level object of the text. Errors (RuntimeException): "Parse error"
    // where a rule cannot start, "Parsing error" where a required token (the "="
    // after a name, the end after the final "}") is missing.
    std::shared_ptr<MappedObject> parse();

private:
    static constexpr int NO_TOKEN = -50;

    int show();
    void consume(int kind);
    [[noreturn]] static void error();

    Lexan lexan_;
    int lookahead_ = NO_TOKEN;
};

}  // namespace vorn
