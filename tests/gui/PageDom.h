#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

// A generated page as an HTML5 parser (gumbo) reads it: its elements in
// document order with their attributes, and the text of the document.
class PageDom {
public:
    struct Element {
        std::string tag;
        std::map<std::string, std::string> attributes;  // names lower case, as parsed
        std::string text;                               // all text below it
        std::string parent;                             // the parent's tag
        int index = 0;                                  // place among the parent's elements
    };

    explicit PageDom(std::string_view html);

    const std::vector<Element>& elements() const { return elements_; }
    const Element* byId(std::string_view id) const;
    std::vector<const Element*> byTag(std::string_view tag) const;
    // Every attribute of every element whose name starts with "on".
    std::vector<std::string> handlers() const;
    // Values of href and src attributes.
    std::vector<std::string> links() const;
    // The text of the whole body.
    std::string bodyText() const;
    // What a reader of the page sees as words: each text node of the body
    // (outside script, style and svg) and each placeholder, title and
    // aria-label, blanks trimmed and runs of blanks made one; empty ones left out.
    const std::vector<std::string>& shownTexts() const { return shownTexts_; }

private:
    std::vector<Element> elements_;
    std::string bodyText_;
    std::vector<std::string> shownTexts_;
};

}  // namespace vorn::test
