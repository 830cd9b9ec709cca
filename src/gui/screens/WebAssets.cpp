// WebAssets: the files the screens' pages load.
#include "gui/screens/WebAssets.h"

#include "foundation/text/StringUtils.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

void WebAssets::setFileJs(std::optional<std::string> text) {
    if (text) {
        text = StringUtils::replace(*text, "CATALOG_ADDRESS", catalogAddress_());
    }
    fileJs_ = std::move(text);
}

void WebAssets::addFileFont(OptBytes bytes) {
    if (bytes) {
        fileFonts_.push_back(std::move(*bytes));
    }
}

const Bytes& WebAssets::getFileFont(std::size_t index) const {
    if (index >= fileFonts_.size()) {
        throw IndexOutOfBoundsException("font " + std::to_string(index));
    }
    return fileFonts_[index];
}

void WebAssets::addFileImg(OptBytes bytes) {
    if (bytes) {
        fileImgs_.push_back(std::move(*bytes));
    }
}

const Bytes& WebAssets::getFileImg(std::size_t index) const {
    if (index >= fileImgs_.size()) {
        throw IndexOutOfBoundsException("image " + std::to_string(index));
    }
    return fileImgs_[index];
}

}  // namespace vorn
