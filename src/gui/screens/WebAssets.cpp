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

const std::string& WebAssets::inLanguage(const std::string& english, const Translations& pages,
                                         std::string_view language) {
    const auto translated = pages.find(language);
    return translated != pages.end() && !translated->second.empty() ? translated->second : english;
}

void WebAssets::setInLanguage(std::string& english, Translations& pages, std::string_view language,
                              std::string text) {
    if (language == "en") {
        english = std::move(text);
    } else {
        pages.insert_or_assign(std::string(language), std::move(text));
    }
}

const std::string& WebAssets::getFileGuide(std::string_view language) const {
    return inLanguage(fileGuide_, translatedGuides_, language);
}

void WebAssets::setFileGuide(std::string_view language, std::string text) {
    setInLanguage(fileGuide_, translatedGuides_, language, std::move(text));
}

const std::string& WebAssets::getFileLicences(std::string_view language) const {
    return inLanguage(fileLicences_, translatedLicences_, language);
}

void WebAssets::setFileLicences(std::string_view language, std::string text) {
    setInLanguage(fileLicences_, translatedLicences_, language, std::move(text));
}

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
