#pragma once

#include <string>
#include <vector>

namespace vorn {

// What the removal of one of the user's servers came to, server by server
// (spid texts): the server that made the removal, and the servers that
// refused their part (the removed server refusing the removal, the home
// server refusing to drop it from its map) or could not be reached.
class VornCoreRemovalReport {
public:
    const std::vector<std::string>& getRemoved() const { return removed_; }
    const std::vector<std::string>& getRefused() const { return refused_; }
    const std::vector<std::string>& getUnreachable() const { return unreachable_; }
    void addRemoved(std::string spid) { removed_.push_back(std::move(spid)); }
    void addRefused(std::string spid) { refused_.push_back(std::move(spid)); }
    void addUnreachable(std::string spid) { unreachable_.push_back(std::move(spid)); }
    // The server was removed and every other server did its part.
    bool isComplete() const { return !removed_.empty() && refused_.empty() && unreachable_.empty(); }
    // Every server named, in the order removed, refused, unreachable.
    std::string toString() const;

private:
    std::vector<std::string> removed_;
    std::vector<std::string> refused_;
    std::vector<std::string> unreachable_;
};

}  // namespace vorn
