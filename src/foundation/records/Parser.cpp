#include "foundation/records/Parser.h"

#include <vector>

#include "foundation/records/MappedArena.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

namespace {

// One open object or list. Its members or items wait in the parser's lists
// until it closes, so that its node is made once, with room for all of them.
struct Frame {
    bool object;
    std::size_t from;       // where its members or items start in those lists
    std::string_view name;  // of the member whose value is being read, in the text itself
};

enum class Step {
    Value,        // a value must start here
    Members,      // after "{" or ",": a member or "}"
    MoreMembers,  // after a member: "," or "}"
    Items,        // after "[" or ",": a value or "]"
    MoreItems,    // after an item: "," or "]"
};

}  // namespace

int Parser::show() {
    if (lookahead_ == NO_TOKEN) {
        lookahead_ = lexan_.next();
    }
    return lookahead_;
}

void Parser::consume(int kind) {
    if (show() != kind) {
        throw RuntimeException(std::string("Parsing error"));
    }
    lookahead_ = NO_TOKEN;
}

void Parser::error() { throw RuntimeException(std::string("Parse error")); }

std::shared_ptr<MappedObject> Parser::parse() {
    const MappedArena::Scope arena;
    if (show() != Lexan::OBJECT_OPEN) {
        error();
    }
    std::vector<Frame> stack;
    std::vector<std::pair<std::string_view, std::shared_ptr<Mapped>>> members;  // of the open objects
    std::vector<std::shared_ptr<Mapped>> items;                                 // of the open lists
    std::shared_ptr<MappedObject> root;
    Step step = Step::Value;

    // A finished value goes to the member or list that waits for it; the top
    // object ends the walk.
    const auto deliver = [&](std::shared_ptr<Mapped> node) {
        if (stack.empty()) {
            root = std::static_pointer_cast<MappedObject>(std::move(node));
            return;
        }
        const Frame& top = stack.back();
        if (top.object) {
            members.emplace_back(top.name, std::move(node));
            step = Step::MoreMembers;
        } else {
            items.push_back(std::move(node));
            step = Step::MoreItems;
        }
    };
    const auto close = [&]() {
        lookahead_ = NO_TOKEN;  // the "}" or "]" that is waiting
        const Frame done = stack.back();
        stack.pop_back();
        if (done.object) {
            auto object = MappedArena::make<MappedObject>();
            object->adoptMembers(members.data() + done.from, members.size() - done.from);
            members.resize(done.from);
            deliver(std::move(object));
        } else {
            auto sequence = MappedArena::make<MappedSequence>();
            sequence->reserveItems(items.size() - done.from);
            for (std::size_t i = done.from; i < items.size(); ++i) {
                sequence->addNode(std::move(items[i]));
            }
            items.resize(done.from);
            deliver(std::move(sequence));
        }
    };
    const auto open = [&](Frame frame) {
        if (stack.size() >= MAX_DEPTH) {
            error();
        }
        lookahead_ = NO_TOKEN;
        stack.push_back(std::move(frame));
    };

    while (!root) {
        const int token = show();
        switch (step) {
            case Step::Value:
                if (token == Lexan::OBJECT_OPEN) {
                    open(Frame{true, members.size(), {}});
                    step = Step::Members;
                } else if (token == Lexan::LIST_OPEN) {
                    open(Frame{false, items.size(), {}});
                    step = Step::Items;
                } else if (token == Lexan::QUOTED) {
                    lookahead_ = NO_TOKEN;
                    deliver(MappedArena::make<MappedPrimitive>(lexan_.getString()));
                } else if (token == Lexan::NULL_WORD) {
                    lookahead_ = NO_TOKEN;
                    deliver(MappedNull::shared());
                } else {
                    error();
                }
                break;
            case Step::Members:
                if (token == Lexan::NAME) {
                    lookahead_ = NO_TOKEN;
                    stack.back().name = lexan_.getString();  // a name has no escapes: it stands in the text
                    if (!lexan_.takeEquals()) {
                        consume(Lexan::EQUALS);
                    }
                    step = Step::Value;
                } else if (token == Lexan::OBJECT_CLOSE) {
                    close();
                } else {
                    error();
                }
                break;
            case Step::MoreMembers:
                if (token == Lexan::SEPARATOR) {
                    lookahead_ = NO_TOKEN;
                    step = Step::Members;
                } else if (token == Lexan::OBJECT_CLOSE) {
                    close();
                } else {
                    error();
                }
                break;
            case Step::Items:
                if (token == Lexan::OBJECT_OPEN || token == Lexan::LIST_OPEN || token == Lexan::QUOTED ||
                    token == Lexan::NULL_WORD) {
                    step = Step::Value;
                } else if (token == Lexan::LIST_CLOSE) {
                    close();
                } else {
                    error();
                }
                break;
            case Step::MoreItems:
                if (token == Lexan::SEPARATOR) {
                    lookahead_ = NO_TOKEN;
                    step = Step::Items;
                } else if (token == Lexan::LIST_CLOSE) {
                    close();
                } else {
                    error();
                }
                break;
        }
    }
    consume(Lexan::END);
    return root;
}

}  // namespace vorn
