#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/PictureBoardModelPort.h"
#include "foundation/records/Mapable.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class ImageProcessor;
class VornBuildParams;
class VornCoreIOEnv;
class VornCoreLocalSecurityProfile;
class VornCoreStoreEnv;
class VornStoreDisc;

// One picture keyboard: `count` pictures, each with a source path, its
// picture and a hash; the display order (which picture stands at which
// place) and the pictures pressed so far. The secret it yields is the
// concatenation of the pressed pictures' hashes in pressing order. A hash is
// the digest of the picture's bytes with fresh random bytes that are never
// kept, so it is made once and travels with the board.
//
// Modes: 0 the PIN pictures "pin_NN.png", 1 the system pictures
// "pwd_NN.png", 2 stored pictures "PBM_IC-<id>-NN.png" (NN the picture's
// number from 01). Picture indices address paths, pictures and hashes;
// display positions address the order.
//
// Stored as the board record "PBM-<id>", the stored pictures and an entry in
// the id list "PBM-LIST", each with a ".sec" copy that restores a missing
// main copy. A board id must be UUID-shaped (8-4-4-4-12 hex digits) before
// it becomes part of a storage name; boards with other ids are neither
// loaded, stored nor deleted.
//
// All operations hold the board's lock: the run's thread and the screen's
// handlers hand the board between them.
class PictureBoardModel : public PictureBoardModelPort, public Mapable {
public:
    static constexpr std::int32_t PIN_MODE = 0;
    static constexpr std::int32_t SYSTEM_MODE = 1;
    static constexpr std::int32_t STORAGE_MODE = 2;
    static constexpr std::int32_t SYSTEM_PICTURES = 16;
    static constexpr std::int32_t PICTURE_SIZE = 256;
    static constexpr std::string_view SECONDARY_COPY_SUFFIX = ".sec";

    // One picture of a board record.
    class PictureSaveLoad : public Mapable {
    public:
        PictureSaveLoad() = default;
        PictureSaveLoad(std::optional<std::string> path, OptBytes hash)
            : path_(std::move(path)), hash_(std::move(hash)) {}
        const std::optional<std::string>& getPath() const { return path_; }
        const OptBytes& getHash() const { return hash_; }
        void map(MappedObject& target) const override;
        void unmap(const MappedObject& source) override;

    private:
        std::optional<std::string> path_;
        OptBytes hash_;
    };

    // The list of stored board ids.
    class IdsSaveLoad : public Mapable {
    public:
        IdsSaveLoad() = default;
        explicit IdsSaveLoad(std::vector<std::string> ids) : ids_(std::move(ids)) {}
        const std::vector<std::string>& getIds() const { return ids_; }
        void map(MappedObject& target) const override;
        void unmap(const MappedObject& source) override;

    private:
        std::vector<std::string> ids_;
    };

    // For the record reader only: no pictures, no source, no disc.
    PictureBoardModel();
    // A board of `count` pictures (none yet) over the picture source and the disc.
    PictureBoardModel(std::shared_ptr<ImageProcessor> imageProcessor, std::int32_t count,
                      std::shared_ptr<VornStoreDisc> storeDisc);
    ~PictureBoardModel() override;
    PictureBoardModel(const PictureBoardModel&) = delete;
    PictureBoardModel& operator=(const PictureBoardModel&) = delete;

    // Whether the text is a board id: 8-4-4-4-12 hex digits.
    static bool isBoardId(std::string_view id);

    // --- queries
    // The id; a new random UUID when none is set yet.
    std::optional<std::string> getId() const override;
    std::int32_t getCount() const;
    // The picture index shown at display position k.
    std::int32_t i(std::int32_t k) const;
    OptBytes getImageAt(std::int32_t k);
    OptBytes getHashAt(std::int32_t k);
    // The pictures in display order; an entry is none where there is no picture.
    std::vector<OptBytes> getImages();
    // 1 for system pictures, 0 for PIN pictures, 2 otherwise (also without a
    // first path); "unsupported feature" for a board without pictures.
    std::int32_t getMode() const;
    std::int32_t getChosenCount() const;
    // The entry rules the board was given: the shortest entry accepted.
    std::int32_t getMinimumLength() const;
    // For each PIN picture, in the order of its number ("pin_NN.png", NN from
    // 01), the index of the picture that shows it, told by the pictures'
    // bytes, so that a stored board made of them is known as well; none when
    // a picture of the board is none of them.
    std::optional<std::vector<std::int32_t>> getPinLayout();
    std::string toString() const;

    // --- changing the board
    void create(const std::optional<std::string>& id) override;
    void setId(const std::optional<std::string>& id);
    void setSecurityProfile(const VornCoreLocalSecurityProfile& profile) override;
    void setEntryProfile() override;
    void shuffle() override;
    // Refills the board in the mode; any other number only empties the chosen sequence.
    void toggle(std::int32_t mode);
    void setData(const std::optional<std::string>& path, const OptBytes& image, const OptBytes& hash, std::int32_t k);
    void setData(const std::optional<std::string>& path, std::int32_t k);
    void setData(const Bytes& data, const OptBytes& hash, std::int32_t k);
    // Notes a press of picture index j; no limit.
    void addRealChosen(std::int32_t j);
    // The secret of the presses so far (none when nothing was pressed), and
    // the presses are forgotten. A pressed picture without a hash raises and
    // keeps the presses.
    std::optional<SecureBytes> resetChosen();

    // --- storage
    // Reads the stored board of that id (from its ".sec" copy when the main
    // one is missing) into this board, shuffled; false when there is none or
    // the id is no board id. A record that cannot be read raises.
    bool load(const std::optional<std::string>& id) override;
    // Saves the pictures, the record and the id list, main and ".sec" copies;
    // false without writing a record for an incomplete board.
    bool storeBoard();
    // The port's form: IOException when the board was not stored.
    void store() override;
    // Makes picture j a stored picture; its path (the old one when it could not be saved).
    std::optional<std::string> makeStoragable(std::int32_t j);
    // Removes this stored board: its pictures, record and id, main and ".sec" copies.
    bool remove() override;
    void deleteIds(const std::string& id) override;
    static bool deleteBoard(PictureBoardModel& board, const std::shared_ptr<VornStoreDisc>& storeDisc);
    static void deleteIds(const std::string& id, const std::shared_ptr<VornStoreDisc>& storeDisc);
    // The cached ids of the disc's stored boards, read on first use.
    static std::vector<std::string> getAllIds(const std::shared_ptr<VornStoreDisc>& storeDisc);
    bool addId(const std::string& id);
    bool storeIds();
    // Removes the stored boards that no picture-keyboard factor of the
    // store uses, telling the workflow of each; every error ends it silently.
    static void checkUnused(const std::shared_ptr<VornStoreDisc>& storeDisc, VornCoreStoreEnv& coreStore,
                            VornCoreIOEnv& ioEnv);
    static std::string getPIC_BOARD_MODEL_PREFIX(const VornBuildParams& buildParams);

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    void init(const VornBuildParams& buildParams);
    void init(std::int32_t count);
    std::string getPath(std::int32_t mode, std::int32_t j) const;
    std::vector<std::string> getPaths(std::int32_t mode, std::int32_t n) const;
    OptBytes fetchImage(const std::optional<std::string>& path);
    OptBytes checkedImage(std::int32_t j);
    OptBytes checkedHash(std::int32_t j);
    void initPin();
    void initRandomFromSystem();
    void initRandomPersonal();
    bool loadPersonalFromStorage();
    bool loadPersonalFromStorage(const std::string& path, std::int32_t j);
    std::string recordName() const;
    bool storeIdsLocked();
    std::size_t at(std::int32_t k, std::size_t size) const;

    static std::vector<std::int32_t> generateRandomNumbers(std::int32_t count, std::int32_t n);
    static bool isPinPath(const std::optional<std::string>& path);
    static bool isSystemImagePath(const std::optional<std::string>& path);
    static bool isStoragePath(const std::optional<std::string>& path);
    static bool isStorableHash(const OptBytes& hash);

    mutable std::recursive_mutex mutex_;
    std::string idListPath_;
    std::string dataPath_;
    std::int32_t count_ = 0;
    mutable std::optional<std::string> id_;
    std::shared_ptr<ImageProcessor> imageProcessor_;
    std::vector<std::int32_t> order_;
    std::vector<std::optional<std::string>> paths_;
    std::vector<OptBytes> hashes_;
    std::vector<OptBytes> images_;
    std::shared_ptr<VornStoreDisc> storeDisc_;
    std::vector<std::int32_t> chosen_;
    std::optional<std::string> hashMethod_;
    std::int32_t hashRandomLength_ = 20;
    std::int32_t minimumLength_ = 4;
};

}  // namespace vorn
