#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/records/Bookmark.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// The user's bookmarks and the browser history, each a list with a map from
// URL to entry beside it, stored as one record ("bookmarks", "history").
// The owner changes the browser history through the live list and map.
class BookmarkTable : public Mapable {
public:
    using Ref = std::shared_ptr<Bookmark>;
    using List = std::vector<Ref>;
    using Hash = std::unordered_map<std::string, Ref>;

    List& getBookmarks() { return bookmarks_; }
    Hash& getBookmarkHash() { return bookmarkHash_; }
    // Most recent visit first.
    List& getHistory() { return history_; }
    Hash& getHistoryHash() { return historyHash_; }
    const List& getBookmarks() const { return bookmarks_; }
    const List& getHistory() const { return history_; }

    // A toggle: a bookmark for a URL already bookmarked removes that one
    // instead. A new one loses every "https://", then every "http://", from
    // its description. One without URL is ignored.
    void addBookmark(const Ref& bookmark);
    // Removes the first bookmark with this id; nothing when there is none.
    void removeBookmark(std::string_view id);

    void map(MappedObject& target) const override;
    // Bookmarks are added as addBookmark adds them, except that a URL that
    // comes twice keeps its first entry; history entries are appended in file
    // order, a later one with the same URL taking the map entry.
    void unmap(const MappedObject& source) override;

private:
    static std::optional<std::string> withoutSchemes(const std::optional<std::string>& text);
    void append(const Ref& bookmark);

    List bookmarks_;
    Hash bookmarkHash_;
    List history_;
    Hash historyHash_;
};

}  // namespace vorn
