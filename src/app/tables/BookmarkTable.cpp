#include "app/tables/BookmarkTable.h"

#include <algorithm>

#include "app/tables/TableRecords.h"
#include "foundation/log/Log.h"
#include "gui/tabs/Tab.h"

namespace vorn {

std::optional<std::string> BookmarkTable::withoutSchemes(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return Tab::withoutSchemes(*text);
}

void BookmarkTable::append(const Ref& bookmark) {
    bookmark->setDescription(withoutSchemes(bookmark->getDescription()));
    bookmarks_.push_back(bookmark);
    bookmarkHash_[*bookmark->getUrl()] = bookmark;
}

void BookmarkTable::addBookmark(const Ref& bookmark) {
    if (!bookmark || !bookmark->getUrl()) {
        return;
    }
    const auto found = bookmarkHash_.find(*bookmark->getUrl());
    if (found != bookmarkHash_.end()) {
        const Ref existing = found->second;
        bookmarkHash_.erase(found);
        bookmarks_.erase(std::remove(bookmarks_.begin(), bookmarks_.end(), existing), bookmarks_.end());
        return;
    }
    append(bookmark);
}

void BookmarkTable::removeBookmark(std::string_view id) {
    const auto found =
        std::find_if(bookmarks_.begin(), bookmarks_.end(), [&](const Ref& b) { return b->getId() == id; });
    if (found == bookmarks_.end()) {
        return;
    }
    if ((*found)->getUrl()) {
        bookmarkHash_.erase(*(*found)->getUrl());
    }
    bookmarks_.erase(found);
}

void BookmarkTable::map(MappedObject& target) const {
    target.add("bookmarks", TableRecords::listValue(bookmarks_));
    target.add("history", TableRecords::listValue(history_));
}

void BookmarkTable::unmap(const MappedObject& source) {
    for (const Ref& bookmark : TableRecords::read<Bookmark>(source, "bookmarks", false)) {
        if (!bookmark->getUrl()) {
            continue;
        }
        if (bookmarkHash_.contains(*bookmark->getUrl())) {
            Log::d("BookmarkTable", "a bookmarked address comes twice; the first entry is kept");
            continue;
        }
        append(bookmark);
    }
    for (const Ref& entry : TableRecords::read<Bookmark>(source, "history", false)) {
        history_.push_back(entry);
        if (entry->getUrl()) {
            historyHash_[*entry->getUrl()] = entry;
        }
    }
}

}  // namespace vorn
