/*
 * Parses a page once with gumbo and copies what the tests ask for into plain strings, so no gumbo
 * node is needed once the constructor returns. The constructor goes over the tree twice: one pass
 * fills the flat element list in document order and the body's text, the other gathers the shown
 * texts. The queries then scan that list from front to back. The element pointers they hand out
 * point into it, so they are valid only while the PageDom lives.
 */
#include "PageDom.h"

#include <gumbo.h>

#include <functional>

namespace vorn::test {
namespace {

// Gumbo has no normalized name for an element it does not know, so the name is cut out of the
// source text: a start tag reading my-box a=1 gives my-box, in the page's own spelling.
std::string tagName(const GumboNode* node) {
    if (node->v.element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(node->v.element.tag);
    }
    GumboStringPiece original = node->v.element.original_tag;
    gumbo_tag_from_original_text(&original);
    return std::string(original.data, original.length);
}

// The contents of script and style are text nodes too, so they are included, while comments are
// not. Blanks stay as they are, unlike in squeezed.
void collectText(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) {
        return;
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        collectText(static_cast<const GumboNode*>(children.data[i]), out);
    }
}

std::string squeezed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            // A blank is only remembered here and written before the next other character, so
            // leading and trailing ones vanish: " a \n b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

void collectShown(const GumboNode* node, bool inBody, std::vector<std::string>& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA) {
        if (inBody) {
            if (std::string text = squeezed(node->v.text.text); !text.empty()) {
                out.push_back(std::move(text));
            }
        }
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) {
        return;
    }
    const GumboTag tag = node->v.element.tag;
    // Returning before the attributes are read leaves out a title on the svg itself as well as
    // everything below it.
    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_HEAD) {
        return;
    }
    inBody = inBody || tag == GUMBO_TAG_BODY;
    if (inBody) {
        for (const char* name : {"placeholder", "title", "aria-label"}) {
            if (const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name)) {
                if (std::string text = squeezed(a->value); !text.empty()) {
                    out.push_back(std::move(text));
                }
            }
        }
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        collectShown(static_cast<const GumboNode*>(children.data[i]), inBody, out);
    }
}

}  // namespace

PageDom::PageDom(std::string_view html) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::function<void(const GumboNode*, const std::string&, int)> walk = [&](const GumboNode* node,
                                                                              const std::string& parent, int index) {
        if (node->type != GUMBO_NODE_ELEMENT) {
            return;
        }
        Element element;
        element.tag = tagName(node);
        element.parent = parent;
        element.index = index;
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            element.attributes[attribute->name] = attribute->value;
        }
        collectText(node, element.text);
        if (element.tag == "body") {
            bodyText_ = element.text;
        }
        // The element is moved into the list before its children are walked, which gives document
        // order. Its tag is copied first because the children still need it as their parent.
        const std::string tag = element.tag;
        elements_.push_back(std::move(element));
        const GumboVector& children = node->v.element.children;
        int childIndex = 0;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT) {
                // Only elements advance the index, so two items with text between them get 0 and
                // 1.
                walk(child, tag, childIndex++);
            }
        }
    };
    walk(output->root, "", 0);
    collectShown(output->root, false, shownTexts_);
    // Has to follow both passes, since it frees the nodes they read.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}

// With a repeated id the first element in document order wins; the result is null when there is
// none.
const PageDom::Element* PageDom::byId(std::string_view id) const {
    for (const auto& element : elements_) {
        const auto found = element.attributes.find("id");
        if (found != element.attributes.end() && found->second == id) {
            return &element;
        }
    }
    return nullptr;
}

std::vector<const PageDom::Element*> PageDom::byTag(std::string_view tag) const {
    std::vector<const Element*> out;
    for (const auto& element : elements_) {
        if (element.tag == tag) {
            out.push_back(&element);
        }
    }
    return out;
}

std::vector<std::string> PageDom::handlers() const {
    std::vector<std::string> out;
    for (const auto& element : elements_) {
        for (const auto& [name, value] : element.attributes) {
            // Searching from position 0 tests the start of the name only: "onclick" counts,
            // "button" does not.
            if (name.rfind("on", 0) == 0) {
                out.push_back(value);
            }
        }
    }
    return out;
}

std::vector<std::string> PageDom::links() const {
    std::vector<std::string> out;
    for (const auto& element : elements_) {
        for (const char* name : {"href", "src", "xlink:href"}) {
            const auto found = element.attributes.find(name);
            if (found != element.attributes.end()) {
                out.push_back(found->second);
            }
        }
    }
    return out;
}

std::string PageDom::bodyText() const { return bodyText_; }

}  // namespace vorn::test
