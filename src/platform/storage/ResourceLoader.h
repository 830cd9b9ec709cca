#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The application's bundled resources ("/res.dat", "/theme"), read whole.
class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;

    // The bytes of the named resource; absent when there is none or it cannot
    // be read. Names are "/"-separated paths below the resource root.
    virtual std::optional<std::string> read(std::string_view name) const = 0;

    // Whether a resource name stays below the root: segments of letters,
    // digits, ".", "_" and "-", none of them "." or "..".
    static bool isSafeName(std::string_view name);
};

// Headless: resources are files below a directory. Names that would leave the
// directory are refused (absent).
class DirectoryResourceLoader : public ResourceLoader {
public:
    explicit DirectoryResourceLoader(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> read(std::string_view name) const override;

    // The installed programs' resources: "<prefix>/share/vorn" when the
    // program sits in "<prefix>/bin" and that directory holds the text table
    // ("res.dat"); none for a program run from its build tree.
    static std::optional<std::filesystem::path> installedBeside(const std::filesystem::path& program);

private:
    std::filesystem::path root_;
};

// Headless: resources held in memory, for tests.
class MemoryResourceLoader : public ResourceLoader {
public:
    void put(std::string name, std::string bytes);
    std::optional<std::string> read(std::string_view name) const override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> resources_;
};

}  // namespace vorn
