#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

class VornCoreLocalSecurityProfile;

// One picture keyboard as the workflow drives it: filled new or loaded from
// the disc, shuffled, shown (through the GUI port's PictureKeyboardDialog)
// and stored. The picture keyboard implements it.
class PictureBoardModelPort {
public:
    virtual ~PictureBoardModelPort() = default;

    // Fills it as a new keyboard of random system pictures; with no id a fresh one is made.
    virtual void create(const std::optional<std::string>& id) = 0;
    // Loads the stored keyboard of that id and shuffles it; false when there is none.
    virtual bool load(const std::optional<std::string>& id) = 0;
    // The entry rules of the run's local profile (minimum length, repeats).
    virtual void setSecurityProfile(const VornCoreLocalSecurityProfile& profile) = 0;
    // The rules of an entry that verifies or repeats a sequence: no minimum
    // length, the same picture allowed more than once.
    virtual void setEntryProfile() = 0;
    virtual void shuffle() = 0;
    virtual std::optional<std::string> getId() const = 0;
    // Writes the pictures, the keyboard and its id into the stored id list;
    // storage errors are thrown.
    virtual void store() = 0;
    // Removes the stored pictures, keyboard and id; IOException when that fails.
    virtual bool remove() = 0;
    // Removes `id` from the stored id list.
    virtual void deleteIds(const std::string& id) = 0;
};

}  // namespace vorn
