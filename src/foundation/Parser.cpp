#include "foundation/Parser.h"

#include <vector>

#include "foundation/MappedArena.h"
#include "foundation/MappedObject.h"
#include "vocabulary/Exception.h"

namespace vorn {

namespace {

// One open object or list; the name of the member whose value is being read.
struct Frame {
    std::shared_ptr<MappedObject> object;
    std::shared_ptr<MappedSequence> sequence;
    std::string_view name;  // in the text itself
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
    std::shared_ptr<MappedObject> root;
    Step step = Step::Value;

    // A finished value goes to the member or list that waits for it; the top
    // object ends the walk.
    const auto deliver = [&](std::shared_ptr<Mapped> node) {
        if (stack.empty()) {
            root = std::static_pointer_cast<MappedObject>(std::move(node));
            return;
        }
        Frame& top = stack.back();
        if (top.object) {
            top.object->addNode(top.name, std::move(node));
            step = Step::MoreMembers;
        } else {
            top.sequence->addNode(std::move(node));
            step = Step::MoreItems;
        }
    };
    const auto close = [&]() {
        lookahead_ = NO_TOKEN;  // the "}" or "]" that is waiting
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (done.object) {
            deliver(std::shared_ptr<Mapped>(std::move(done.object)));
        } else {
            deliver(std::shared_ptr<Mapped>(std::move(done.sequence)));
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
                    open(Frame{MappedArena::make<MappedObject>(), nullptr, {}});
                    step = Step::Members;
                } else if (token == Lexan::LIST_OPEN) {
                    open(Frame{nullptr, MappedArena::make<MappedSequence>(), {}});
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
                    consume(Lexan::EQUALS);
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
