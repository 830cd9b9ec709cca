#include "ScriptedUser.h"

#include "foundation/text/URLEncoder.h"

namespace vorn::test {
namespace {

const WebHost::ViewId kControl(WebHost::CONTROL_VIEW);

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string ScriptedUser::html() {
    const auto page = host_.currentPage(kControl);
    return page ? page->html : std::string();
}

bool ScriptedUser::waitFor(const std::function<bool(const PageDom&)>& check) {
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    for (;;) {
        const std::size_t seen = host_.pageCount(kControl);
        if (seen > since_ && check(dom())) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        host_.waitForPageAfter(kControl, seen, left);
    }
}

std::optional<std::string> ScriptedUser::attribute(const std::string& id, const std::string& name) {
    const PageDom page = dom();
    const auto* element = page.byId(id);
    if (!element) {
        return std::nullopt;
    }
    const auto it = element->attributes.find(name);
    return it == element->attributes.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> ScriptedUser::textOf(const std::string& id) {
    const PageDom page = dom();
    const auto* element = page.byId(id);
    return element ? std::optional<std::string>(element->text) : std::nullopt;
}

bool ScriptedUser::waitForId(const std::string& id) {
    return waitFor([&](const PageDom& page) { return page.byId(id) != nullptr; });
}

bool ScriptedUser::waitForText(const std::string& text) {
    return waitFor([&](const PageDom& page) { return page.bodyText().find(text) != std::string::npos; });
}

std::optional<std::string> ScriptedUser::linkOf(const PageDom::Element& element) {
    const auto href = element.attributes.find("href");
    if (href != element.attributes.end() && !href->second.empty()) {
        return href->second;
    }
    const auto onclick = element.attributes.find("onclick");
    if (onclick == element.attributes.end()) {
        return std::nullopt;
    }
    const std::string& handler = onclick->second;
    const auto call = handler.find("callVorn(");
    if (call == std::string::npos) {
        return std::nullopt;
    }
    const auto open = handler.find_first_of("\"'", call);
    if (open == std::string::npos) {
        return std::nullopt;
    }
    const auto close = handler.find(handler[open], open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return handler.substr(open + 1, close - open - 1);
}

void ScriptedUser::mark() { since_ = host_.pageCount(kControl); }

void ScriptedUser::tap(const std::string& url) {
    mark();
    host_.tap(kControl, url);
}

void ScriptedUser::tapUrl(const std::string& url) { tap(url); }

bool ScriptedUser::tapId(const std::string& id) {
    const PageDom page = dom();
    const auto* element = page.byId(id);
    if (!element) {
        return false;
    }
    const auto link = linkOf(*element);
    if (!link) {
        return false;
    }
    tap(*link);
    return true;
}

bool ScriptedUser::tapText(const std::string& text) {
    const PageDom page = dom();
    for (const auto& element : page.elements()) {
        if (trimmed(element.text) != text) {
            continue;
        }
        if (const auto link = linkOf(element)) {
            tap(*link);
            return true;
        }
    }
    return false;
}

void ScriptedUser::sendText(const std::string& text) {
    tap("http://vorndirective?textresult=" + URLEncoder::encode(text));
}

}  // namespace vorn::test
