#include "platform/storage/ResourceLoader.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace vorn {

namespace {

std::string_view withoutLeadingSlash(std::string_view name) {
    return (!name.empty() && name.front() == '/') ? name.substr(1) : name;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

bool ResourceLoader::isSafeName(std::string_view name) {
    std::string_view rest = withoutLeadingSlash(name);
    if (rest.empty()) {
        return false;
    }
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (char c : segment) {
            if (!isNameChar(c)) {
                return false;
            }
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        rest = rest.substr(slash + 1);
    }
}

std::optional<std::string> DirectoryResourceLoader::read(std::string_view name) const {
    if (!isSafeName(name)) {
        return std::nullopt;
    }
    std::ifstream in(root_ / std::filesystem::path(std::string(withoutLeadingSlash(name))), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(bytes).str();
}

void MemoryResourceLoader::put(std::string name, std::string bytes) {
    std::lock_guard lock(mutex_);
    resources_[std::string(withoutLeadingSlash(name))] = std::move(bytes);
}

std::optional<std::string> MemoryResourceLoader::read(std::string_view name) const {
    if (!isSafeName(name)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    const auto found = resources_.find(withoutLeadingSlash(name));
    if (found == resources_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::filesystem::path> DirectoryResourceLoader::installedBeside(const std::filesystem::path& program) {
    const std::filesystem::path bin = program.parent_path();
    if (bin.filename() != "bin") {
        return std::nullopt;
    }
    std::filesystem::path shared = bin.parent_path() / "share" / "vorn";
    std::error_code error;
    if (!std::filesystem::is_regular_file(shared / "res.dat", error)) {
        return std::nullopt;
    }
    return shared;
}

}  // namespace vorn
