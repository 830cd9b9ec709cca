#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The files the screens' pages load from the program's own scheme: the
// style sheet, the page script, jQuery, the icon sprite, the pages of the
// help links, the fonts and the images. Set once at start-up, before the
// screens are shared.
class WebAssets {
public:
    // The catalogue's address, which the page script is given.
    explicit WebAssets(std::function<std::string()> catalogAddress) : catalogAddress_(std::move(catalogAddress)) {}

    const std::string& getFileCss() const { return fileCss_; }
    void setFileCss(std::string text) { fileCss_ = std::move(text); }
    const std::optional<std::string>& getFileJs() const { return fileJs_; }
    // Every "CATALOG_ADDRESS" becomes the catalogue's address.
    void setFileJs(std::optional<std::string> text);
    const std::string& getFilejQuery() const { return filejQuery_; }
    void setFilejQuery(std::string text) { filejQuery_ = std::move(text); }
    const std::string& getFileSprite() const { return fileSprite_; }
    void setFileSprite(std::string text) { fileSprite_ = std::move(text); }
    // The pages the program ships for the help links: the guide, resp. the
    // licences of the libraries it uses; empty when not loaded. Each is
    // written in every language of the text table ("en", "cz", "sk"); a
    // language without its own page gets the English one.
    const std::string& getFileGuide(std::string_view language = "en") const;
    void setFileGuide(std::string_view language, std::string text);
    const std::string& getFileLicences(std::string_view language = "en") const;
    void setFileLicences(std::string_view language, std::string text);
    void addFileFont(OptBytes bytes);
    // IndexOutOfBoundsException outside the list.
    const Bytes& getFileFont(std::size_t index) const;
    void addFileImg(OptBytes bytes);
    const Bytes& getFileImg(std::size_t index) const;

private:
    std::function<std::string()> catalogAddress_;
    std::string fileCss_;
    std::optional<std::string> fileJs_ = std::string();
    std::string filejQuery_;
    std::string fileSprite_;
    std::string fileGuide_;
    using Translations = std::map<std::string, std::string, std::less<>>;
    // The page in that language, else the English one.
    static const std::string& inLanguage(const std::string& english, const Translations& pages,
                                         std::string_view language);
    static void setInLanguage(std::string& english, Translations& pages, std::string_view language,
                              std::string text);
    Translations translatedGuides_;
    Translations translatedLicences_;
    std::string fileLicences_;
    std::vector<Bytes> fileFonts_;
    std::vector<Bytes> fileImgs_;
};

}  // namespace vorn
