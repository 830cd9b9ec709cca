#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// A screen resource: the forms and containers (roots) the builder can make,
// each a tree of component descriptions, with themes and images. The
// application describes its screens in code.
class Resources {
public:
    struct ComponentSpec {
        std::string type;  // a component class registered with the builder
        std::optional<std::string> name;
        std::string uiid;  // "" takes the type's
        std::string text;
        std::string layout;  // "" keeps the container's default
        std::vector<ComponentSpec> children;
    };
    using Theme = std::map<std::string, std::string>;

    void addRoot(ComponentSpec root);
    const ComponentSpec* findRoot(std::string_view name) const;
    std::vector<std::string> getRootNames() const;

    void addTheme(std::string name, Theme theme);
    std::vector<std::string> getThemeResourceNames() const;
    // Empty for an unknown name.
    Theme getTheme(std::string_view name) const;

    void addImage(std::string name, std::vector<std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> getImage(std::string_view name) const;

private:
    std::vector<ComponentSpec> roots_;
    std::vector<std::pair<std::string, Theme>> themes_;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> images_;
};

}  // namespace vorn
