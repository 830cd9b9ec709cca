// WebAssets: the files the screens' pages load.
#include "gui/screens/WebAssets.h"

#include "foundation/text/StringUtils.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

void append(std::vector<Bytes>& files, OptBytes bytes) {
    if (bytes) {
        files.push_back(std::move(*bytes));
    }
}

const Bytes& fileAt(const std::vector<Bytes>& files, std::size_t index, const char* kind) {
    if (index >= files.size()) {
        throw IndexOutOfBoundsException(std::string(kind) + " " + std::to_string(index));
    }
    return files[index];
}

}  // namespace

void WebAssets::setFileJs(std::optional<std::string> text) {
    if (text) {
        text = StringUtils::replace(*text, "CATALOG_ADDRESS", catalogAddress_());
    }
    fileJs_ = std::move(text);
}

void WebAssets::addFileFont(OptBytes bytes) { append(fileFonts_, std::move(bytes)); }

const Bytes& WebAssets::getFileFont(std::size_t index) const { return fileAt(fileFonts_, index, "font"); }

void WebAssets::addFileImg(OptBytes bytes) { append(fileImgs_, std::move(bytes)); }

const Bytes& WebAssets::getFileImg(std::size_t index) const { return fileAt(fileImgs_, index, "image"); }

}  // namespace vorn
