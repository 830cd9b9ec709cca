#include "gui/views/UserAgentHeader.h"

namespace vorn {
namespace {

// Visible characters and the blank; in a comment also no parenthesis or
// escape, which would end or break it.
std::string kept(std::string_view text, bool inComment) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool visible = byte >= 0x20 && byte <= 0x7E;
        const bool breaksComment = c == '(' || c == ')' || c == '\\';
        if (visible && !(inComment && breaksComment)) {
            out += c;
        }
    }
    return out;
}

// Whether the text leaves a comment open.
bool insideComment(std::string_view head) {
    int depth = 0;
    for (const char c : head) {
        depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
    }
    return depth > 0;
}

}  // namespace

std::string UserAgentHeader::engineValue(std::string_view agent) {
    const std::size_t mark = agent.rfind(MARK);
    if (mark == std::string_view::npos || insideComment(agent.substr(0, mark))) {
        return kept(agent, false);
    }
    std::string head = kept(agent.substr(0, mark), false);
    while (!head.empty() && head.back() == ' ') {
        head.pop_back();
    }
    std::string value = head;
    if (!value.empty()) {
        value += ' ';
    }
    value += '(';
    value += MARK;
    value += kept(agent.substr(mark + MARK.size()), true);
    value += ')';
    return value;
}

}  // namespace vorn
