/*
 * Holds the pictures of a picture keyboard: paths, images and hashes by stored index, plus order_,
 * a random mapping from display position to stored index. toggle fills the board with pin, system
 * or personal pictures; presses gather stored indices in chosen_, and resetChosen turns them into
 * the joined picture hashes. storeBoard gives the pictures storage paths, then writes the record
 * and the id list, each with a second copy to fall back on; load brings a board back. Methods take
 * mutex_ while already holding it, so it has to be recursive.
 */
#include "localfactor/boards/PictureBoardModel.h"

#include <cstdio>
#include <map>
#include <set>

#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornBuildParams.h"
#include "env/VornStoreDisc.h"
#include "env/VornStoreUtils.h"
#include "foundation/log/Log.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "localfactor/boards/ImageProcessor.h"
#include "localfactor/VornLocalSecurityProfile.h"
#include "vocabulary/errors/IOException.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "PictureBoardModel";
constexpr std::string_view UTILS_TAG = "PictureBoardUtils";
// Picked by fixed position: 0 for pin, 1 for system and 2 for storage pictures, so the order must
// match getPath and the three path tests. The prefixes also stand in stored records; after a
// change fetchImage would refuse the old paths.
constexpr std::string_view MODE_PREFIXES[] = {"pin_", "pwd_", "PBM_IC-"};
// The list shares its prefix with the board records, but LIST is not an id that isBoardId accepts,
// so no board record can take this name.
constexpr std::string_view ID_LIST = "PBM-LIST";
constexpr std::string_view BOARD_PREFIX = "PBM-";

bool startsWith(const std::optional<std::string>& text, std::string_view prefix) {
    return text && text->compare(0, prefix.size(), prefix) == 0;
}

// Names count from 1 with at least two digits: index 0 gives 01 and index 9 gives 10.
std::string number(std::int32_t j) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", j + 1);
    return text;
}

// n must be above 0; a negative one would turn into a huge unsigned bound.
std::int32_t uniformBelow(std::int32_t n) {
    return static_cast<std::int32_t>(VornCryptoServices::uniformBelow(static_cast<std::uint64_t>(n)));
}

std::string idListPathOf(const VornStoreDisc& disc) {
    const auto& params = disc.getVornParams();
    return (params ? params->getDataPath().value_or("") : std::string()) + std::string(ID_LIST);
}

// The stored board ids, one list per disc, read from the disc once and then
// kept for the life of the process; every change goes to the list first.
class IdCache {
public:
    static IdCache& instance() {
        static IdCache cache;
        return cache;
    }

    // Returns a copy, so a caller can walk it while boards are added or removed.
    std::vector<std::string> get(const std::shared_ptr<VornStoreDisc>& disc) {
        std::lock_guard lock(mutex_);
        return listOf(disc);
    }
    // False means the id is already listed, which keeps the list free of duplicates. Only memory
    // changes here; storeIdList has to follow to write it.
    bool add(const std::shared_ptr<VornStoreDisc>& disc, const std::string& id) {
        std::lock_guard lock(mutex_);
        auto& ids = listOf(disc);
        for (const auto& known : ids) {
            if (known == id) {
                return false;
            }
        }
        ids.push_back(id);
        return true;
    }
    bool remove(const std::shared_ptr<VornStoreDisc>& disc, const std::string& id) {
        std::lock_guard lock(mutex_);
        auto& ids = listOf(disc);
        for (auto it = ids.begin(); it != ids.end(); ++it) {
            if (*it == id) {
                ids.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    // Needs mutex_ held, and the reference may be used only under it. The keys are weak, so the
    // cache keeps no disc alive, and owner_less can still order them once their disc is gone.
    // Entries of such discs are dropped first.
    std::vector<std::string>& listOf(const std::shared_ptr<VornStoreDisc>& disc) {
        for (auto it = lists_.begin(); it != lists_.end();) {
            it = it->first.expired() ? lists_.erase(it) : std::next(it);
        }
        const auto found = lists_.find(disc);
        if (found != lists_.end()) {
            return found->second;
        }
        return lists_.emplace(disc, read(*disc)).first->second;
    }

    // Tries the main list, then the second copy; a list that gives nothing on loading counts as
    // absent. With neither, the disc starts with an empty list.
    static std::vector<std::string> read(VornStoreDisc& disc) {
        const std::string main = idListPathOf(disc);
        if (VornStoreUtils::exists(main, disc)) {
            if (auto list = VornStoreUtils::load<PictureBoardModel::IdsSaveLoad>(main, disc)) {
                return list->getIds();
            }
        }
        const std::string secondary = main + std::string(PictureBoardModel::SECONDARY_COPY_SUFFIX);
        if (VornStoreUtils::exists(secondary, disc)) {
            if (auto list = VornStoreUtils::load<PictureBoardModel::IdsSaveLoad>(secondary, disc)) {
                VornStoreUtils::store(main, *list, disc);  // the main copy again
                return list->getIds();
            }
        }
        return {};
    }

    std::mutex mutex_;
    std::map<std::weak_ptr<VornStoreDisc>, std::vector<std::string>, std::owner_less<>> lists_;
};

// Writes the cached list under both names. One good copy is enough, because IdCache can read
// either.
bool storeIdList(const std::shared_ptr<VornStoreDisc>& disc) {
    const PictureBoardModel::IdsSaveLoad record(IdCache::instance().get(disc));
    const std::string main = idListPathOf(*disc);
    const bool mainOk = VornStoreUtils::store(main, record, *disc);
    const bool copyOk = VornStoreUtils::store(main + std::string(PictureBoardModel::SECONDARY_COPY_SUFFIX), record,
                                              *disc);
    return mainOk || copyOk;
}

// A stored board record read into a board of its own; none when there is no
// such entry.
std::unique_ptr<PictureBoardModel> readRecord(const std::string& name, VornStoreDisc& disc) {
    if (!VornStoreUtils::exists(name, disc)) {
        return nullptr;
    }
    const auto text = disc.readTxtFile(name);
    if (!text) {
        throw IOException("cannot read " + name);
    }
    // This board has no disc and no image processor; it only carries the count, paths and hashes
    // that load copies out.
    auto record = std::make_unique<PictureBoardModel>();
    record->unmap(*Serializer::parse(*text));
    return record;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// ---------------------------------------------------------------- stored forms

void PictureBoardModel::PictureSaveLoad::map(MappedObject& target) const {
    target.add("path", path_);
    target.add("hash", hash_);
}

// The present values serve as defaults for fields the source does not have.
void PictureBoardModel::PictureSaveLoad::unmap(const MappedObject& source) {
    path_ = source.getString("path", path_);
    hash_ = source.getByteArray("hash", hash_);
}

void PictureBoardModel::IdsSaveLoad::map(MappedObject& target) const { target.add("ids", ids_); }

// A source without the list leaves ids_ as it is; null entries are dropped.
void PictureBoardModel::IdsSaveLoad::unmap(const MappedObject& source) {
    const auto list = source.getList<std::string>("ids", std::nullopt);
    if (!list) {
        return;
    }
    ids_.clear();
    for (const auto& id : *list) {
        if (id) {
            ids_.push_back(*id);
        }
    }
}

// Entries go out by stored index, without order_ or images_: load shuffles anew, and images are
// fetched by their paths. The hashes have to be written because they are made with random salt and
// could not be computed again.
void PictureBoardModel::map(MappedObject& target) const {
    Lock guard(mutex_);
    std::vector<PictureSaveLoad> store;
    store.reserve(paths_.size());
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        store.emplace_back(paths_[j], hashes_[j]);
    }
    target.add("store", store);
    target.add("id", getId());
}

void PictureBoardModel::unmap(const MappedObject& source) {
    Lock guard(mutex_);
    const auto store = source.getList<PictureSaveLoad>("store");
    if (!store) {
        throw IOException(std::string("a picture keyboard without pictures"));
    }
    // Sizes the arrays to the stored list first, so the indices below are in range. A null entry
    // leaves its picture without path and hash.
    init(static_cast<std::int32_t>(store->size()));
    for (std::size_t j = 0; j < store->size(); ++j) {
        if ((*store)[j]) {
            paths_[j] = (*store)[j]->getPath();
            hashes_[j] = (*store)[j]->getHash();
        }
    }
    // A record without an id gets a fresh one.
    id_ = source.getString("id", VornCryptoServices::generateUUID());
}

// ---------------------------------------------------------------- construction

PictureBoardModel::PictureBoardModel() = default;

// A negative count is refused before init, where the cast to an unsigned size would make it huge.
// init shuffles, so with two or more pictures the random provider must be ready by now. The
// minimum length ends up as 0 instead of the profile's default 4.
PictureBoardModel::PictureBoardModel(std::shared_ptr<ImageProcessor> imageProcessor, std::int32_t count,
                                     std::shared_ptr<VornStoreDisc> storeDisc)
    : imageProcessor_(std::move(imageProcessor)), storeDisc_(std::move(storeDisc)) {
    if (count < 0) {
        throw IllegalArgumentException("picture count " + std::to_string(count));
    }
    Log::d(UTILS_TAG, "Create PictureBoardModel");
    if (storeDisc_ && storeDisc_->getVornParams()) {
        init(*storeDisc_->getVornParams());
    }
    init(count);
    VornLocalSecurityProfile profile;
    profile.setLocalFactorMinPwdLength(0);
    profile.setLocalFactorPwdRepeatDisabled(0);
    setSecurityProfile(profile);
}

// resetChosen builds its result from these hashes, so they are overwritten before their memory is
// given back.
PictureBoardModel::~PictureBoardModel() {
    for (auto& hash : hashes_) {
        if (hash) {
            SecureBytes::wipe(*hash);
        }
    }
}

// Accepts 32 hex digits in groups of 8, 4, 4, 4 and 12 with dashes between them, 36 characters in
// all. Ids become part of item names, so this test comes before a board is loaded, stored or
// deleted.
bool PictureBoardModel::isBoardId(std::string_view id) {
    constexpr std::size_t groups[] = {8, 4, 4, 4, 12};
    std::size_t at = 0;
    for (std::size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (at >= id.size() || id[at] != '-') {
                return false;
            }
            ++at;
        }
        for (std::size_t n = 0; n < groups[g]; ++n, ++at) {
            if (at >= id.size() || !isHex(id[at])) {
                return false;
            }
        }
    }
    // Text left over after the last group makes the id invalid.
    return at == id.size();
}

void PictureBoardModel::init(const VornBuildParams& buildParams) {
    dataPath_ = buildParams.getDataPath().value_or("");
    idListPath_ = dataPath_ + std::string(ID_LIST);
}

// Drops the pictures and presses and starts from the identity order, which shuffle then mixes. As
// shuffle only swaps, order_ remains a permutation of 0 to count - 1, and the other methods rely
// on that when they index by it.
void PictureBoardModel::init(std::int32_t count) {
    count_ = count;
    const auto n = static_cast<std::size_t>(count);
    paths_.assign(n, std::nullopt);
    images_.assign(n, std::nullopt);
    hashes_.assign(n, std::nullopt);
    order_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        order_[k] = static_cast<std::int32_t>(k);
    }
    shuffle();
    chosen_.clear();
}

std::string PictureBoardModel::getPIC_BOARD_MODEL_PREFIX(const VornBuildParams& buildParams) {
    return buildParams.getDataPath().value_or("") + std::string(BOARD_PREFIX);
}

// ---------------------------------------------------------------- queries

std::size_t PictureBoardModel::at(std::int32_t k, std::size_t size) const {
    // The sign is tested first, since the cast would turn -1 into a huge size.
    if (k < 0 || static_cast<std::size_t>(k) >= size) {
        throw IndexOutOfBoundsException("Index: " + std::to_string(k) + ", Size: " + std::to_string(size));
    }
    return static_cast<std::size_t>(k);
}

// The id is made on first request and then kept, so the names built from it agree. If no UUID can
// be made, the failure is logged and the result is none; the next call tries again.
std::optional<std::string> PictureBoardModel::getId() const {
    Lock guard(mutex_);
    if (!id_) {
        try {
            id_ = VornCryptoServices::generateUUID();
        } catch (const std::exception& error) {
            Log::e(TAG, error.what(), error);
        }
    }
    return id_;
}

std::int32_t PictureBoardModel::getCount() const {
    Lock guard(mutex_);
    return count_;
}

// Maps a display position to the stored index: with order_ 2, 0, 1, position 0 shows picture 2.
// addRealChosen, makeStoragable, checkedImage and checkedHash take the stored index, whereas
// setData, getImageAt and getHashAt take the position.
std::int32_t PictureBoardModel::i(std::int32_t k) const {
    Lock guard(mutex_);
    return order_[at(k, order_.size())];
}

OptBytes PictureBoardModel::getImageAt(std::int32_t k) {
    Lock guard(mutex_);
    return checkedImage(order_[at(k, order_.size())]);
}

OptBytes PictureBoardModel::getHashAt(std::int32_t k) {
    Lock guard(mutex_);
    return checkedHash(order_[at(k, order_.size())]);
}

// The images come in display order, and those not yet loaded are fetched on the way.
std::vector<OptBytes> PictureBoardModel::getImages() {
    Lock guard(mutex_);
    std::vector<OptBytes> images;
    images.reserve(order_.size());
    for (const std::int32_t j : order_) {
        images.push_back(checkedImage(j));
    }
    return images;
}

std::int32_t PictureBoardModel::getMode() const {
    Lock guard(mutex_);
    if (paths_.empty()) {
        unsupported();
    }
    // The first stored picture speaks for the whole board. What is neither system nor pin counts
    // as storage, including personal pictures that have no path yet.
    if (isSystemImagePath(paths_[0])) {
        return SYSTEM_MODE;
    }
    return isPinPath(paths_[0]) ? PIN_MODE : STORAGE_MODE;
}

std::int32_t PictureBoardModel::getChosenCount() const {
    Lock guard(mutex_);
    return static_cast<std::int32_t>(chosen_.size());
}

std::int32_t PictureBoardModel::getMinimumLength() const {
    Lock guard(mutex_);
    return minimumLength_;
}

// Finds for each pin picture the stored index that holds the same bytes: layout[3] = 7 says that
// pin_04.png is picture 7. A pin already taken is passed over, so two identical pictures need two
// pins. One picture without an image or a match makes the whole result none.
std::optional<std::vector<std::int32_t>> PictureBoardModel::getPinLayout() {
    Lock guard(mutex_);
    if (!imageProcessor_ || count_ <= 0) {
        return std::nullopt;
    }
    std::vector<OptBytes> pins;
    for (std::int32_t n = 0; n < count_; ++n) {
        pins.push_back(imageProcessor_->loadSystemImage(getPath(PIN_MODE, n)));
    }
    std::vector<std::int32_t> layout(pins.size(), -1);
    for (std::int32_t j = 0; j < count_; ++j) {
        const OptBytes image = checkedImage(j);
        std::size_t n = 0;
        while (n < pins.size() && (layout[n] >= 0 || !image || !pins[n] || *pins[n] != *image)) {
            ++n;
        }
        if (n == pins.size()) {
            return std::nullopt;
        }
        layout[n] = j;
    }
    return layout;
}

// Lists the paths in stored order; the hashes stay out of the text.
std::string PictureBoardModel::toString() const {
    Lock guard(mutex_);
    std::string text = "[";
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        text += (j ? ", " : "") + paths_[j].value_or("null");
    }
    return text + "]";
}

bool PictureBoardModel::isPinPath(const std::optional<std::string>& path) { return startsWith(path, MODE_PREFIXES[0]); }

bool PictureBoardModel::isSystemImagePath(const std::optional<std::string>& path) {
    return startsWith(path, MODE_PREFIXES[1]);
}

bool PictureBoardModel::isStoragePath(const std::optional<std::string>& path) {
    return startsWith(path, MODE_PREFIXES[2]);
}

// An empty hash is refused like a missing one, because it would add nothing to the bytes
// resetChosen joins and the press would leave no trace.
bool PictureBoardModel::isStorableHash(const OptBytes& hash) { return hash && !hash->empty(); }

// Storage names carry the board id, so boards do not overwrite each other's pictures: index 2
// gives PBM_IC-, the id and -03.png. A mode other than storage or pin gets the system prefix.
std::string PictureBoardModel::getPath(std::int32_t mode, std::int32_t j) const {
    const std::string suffix = number(j) + ".png";
    if (mode == STORAGE_MODE) {
        return std::string(MODE_PREFIXES[2]) + getId().value_or("") + "-" + suffix;
    }
    return std::string(MODE_PREFIXES[mode == PIN_MODE ? 0 : 1]) + suffix;
}

std::vector<std::string> PictureBoardModel::getPaths(std::int32_t mode, std::int32_t n) const {
    std::vector<std::string> paths;
    for (std::int32_t j = 0; j < n; ++j) {
        paths.push_back(getPath(mode, j));
    }
    return paths;
}

// ---------------------------------------------------------------- pictures and hashes

OptBytes PictureBoardModel::fetchImage(const std::optional<std::string>& path) {
    if (isPinPath(path) || isSystemImagePath(path)) {
        return imageProcessor_ ? imageProcessor_->loadSystemImage(*path) : std::nullopt;
    }
    // A missing path ends here as well, so code that may have none must test first, as
    // checkedImage does.
    if (!isStoragePath(path)) {
        throw IllegalArgumentException(std::string("Bad path"));
    }
    if (!imageProcessor_) {
        return std::nullopt;
    }
    if (auto image = imageProcessor_->loadStorageImage(*path)) {
        return image;
    }
    // The result of the repair is not needed: the picture is at hand either way, and a later read
    // can fall back again.
    auto copy = imageProcessor_->loadStorageImage(*path + std::string(SECONDARY_COPY_SUFFIX));
    if (copy) {
        imageProcessor_->saveStorageImage(*path, *copy);  // the main copy again
    }
    return copy;
}

// Loads an image on first use and keeps it. A failed load is not remembered, so the next call
// tries again; a picture without a path just stays without an image.
OptBytes PictureBoardModel::checkedImage(std::int32_t j) {
    const std::size_t p = at(j, images_.size());
    if (!images_[p] && paths_[p]) {
        images_[p] = fetchImage(paths_[p]);
    }
    return images_[p];
}

// Returns the kept hash or makes one from the image data and fresh random salt. Because the salt
// is drawn anew each time, a hash must be kept and stored with the board; computed again, it would
// make resetChosen give other bytes for the same presses. A failure is logged and gives none, so
// callers have to test for it.
OptBytes PictureBoardModel::checkedHash(std::int32_t j) {
    const std::size_t p = at(j, hashes_.size());
    if (hashes_[p]) {
        return hashes_[p];
    }
    const OptBytes image = checkedImage(j);
    try {
        if (!image || !imageProcessor_) {
            throw IllegalArgumentException(std::string("a picture without image"));
        }
        const Bytes salt = VornCryptoServices::generateRandom(hashRandomLength_);
        hashes_[p] = VornCryptoServices::newFileDigest(hashMethod_.value_or("SHA-256"),
                                                       imageProcessor_->getImageData(*image), salt);
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
    }
    return hashes_[p];
}

// ---------------------------------------------------------------- changing the board

void PictureBoardModel::create(const std::optional<std::string>& id) {
    Lock guard(mutex_);
    setId(id);
    toggle(SYSTEM_MODE);
}

// With no id given, getId makes a new one when it is first needed.
void PictureBoardModel::setId(const std::optional<std::string>& id) {
    Lock guard(mutex_);
    id_ = id;
}

// Hashes already made stay as they are; the method and salt length apply to those made from now
// on.
void PictureBoardModel::setSecurityProfile(const VornCoreLocalSecurityProfile& profile) {
    Lock guard(mutex_);
    hashMethod_ = profile.getLocalFactorHashMethod();
    hashRandomLength_ = profile.getLocalFactorHashMethodRandomLength();
    minimumLength_ = profile.getLocalFactorMinPwdLength();
}

// Brings the minimum length down from the profile's default 4 to 0.
void PictureBoardModel::setEntryProfile() {
    VornLocalSecurityProfile profile;
    profile.setLocalFactorMinPwdLength(0);
    profile.setLocalFactorPwdRepeatDisabled(0);
    setSecurityProfile(profile);
}

// Mixes just the display order. The pictures keep their stored index, so paths, hashes and the
// presses in chosen_ stay valid. With 3 pictures j runs through 2 and 1, and the partner is drawn
// below 3, then below 2.
void PictureBoardModel::shuffle() {
    Lock guard(mutex_);
    // Fisher-Yates with unbiased draws from the installed random provider.
    for (std::size_t j = order_.size(); j-- > 1;) {
        const auto k = static_cast<std::size_t>(uniformBelow(static_cast<std::int32_t>(j + 1)));
        std::swap(order_[j], order_[k]);
    }
}

// Draws distinct numbers below n by throwing repeats away: 2 of 5 with the draws 3, 3, 1 gives 3,
// 1. When all n are wanted they come in rising order without a draw.
std::vector<std::int32_t> PictureBoardModel::generateRandomNumbers(std::int32_t count, std::int32_t n) {
    if (count > n || count < 0) {
        throw IllegalArgumentException("cannot draw " + std::to_string(count) + " of " + std::to_string(n));
    }
    std::vector<std::int32_t> numbers;
    if (count == n) {
        for (std::int32_t k = 0; k < n; ++k) {
            numbers.push_back(k);
        }
        return numbers;
    }
    std::vector<bool> drawn(static_cast<std::size_t>(n), false);
    while (static_cast<std::int32_t>(numbers.size()) < count) {
        const std::int32_t r = uniformBelow(n);
        if (!drawn[static_cast<std::size_t>(r)]) {
            drawn[static_cast<std::size_t>(r)] = true;
            numbers.push_back(r);
        }
    }
    return numbers;
}

void PictureBoardModel::toggle(std::int32_t mode) {
    Lock guard(mutex_);
    // The presses refer to the present pictures and their hashes, so they are dropped before those
    // change; the joined bytes are discarded.
    resetChosen();
    switch (mode) {
        case PIN_MODE: initPin(); break;
        case SYSTEM_MODE:
            initRandomFromSystem();
            shuffle();
            break;
        case STORAGE_MODE:
            // One stored picture is enough to keep to storage; the photo library is asked only
            // when none was found.
            if (!loadPersonalFromStorage()) {
                initRandomPersonal();
            }
            break;
        default: break;
    }
}

// Pictures are set by display position, so pin_01.png is shown first whatever order_ holds. toggle
// does not shuffle afterwards, which keeps the pins in sequence.
void PictureBoardModel::initPin() {
    const auto paths = getPaths(PIN_MODE, count_);
    for (std::int32_t k = 0; k < count_; ++k) {
        Log::d(TAG, "Loading image of path: " + paths[static_cast<std::size_t>(k)]);
        setData(paths[static_cast<std::size_t>(k)], k);
    }
}

void PictureBoardModel::initRandomFromSystem() {
    const auto paths = getPaths(SYSTEM_MODE, SYSTEM_PICTURES);
    // Distinct numbers mean that no system picture appears twice on a board. count_ may be at most
    // SYSTEM_PICTURES, otherwise this throws before a picture is set.
    const auto numbers = generateRandomNumbers(count_, SYSTEM_PICTURES);
    for (std::int32_t j = 0; j < count_; ++j) {
        const std::string& path = paths[static_cast<std::size_t>(numbers[static_cast<std::size_t>(j)])];
        Log::d(TAG, "Loading image of path: " + path);
        setData(path, j);
    }
}

void PictureBoardModel::initRandomPersonal() {
    if (!imageProcessor_) {
        return;
    }
    const auto pictures = imageProcessor_->getRandomPersonal(count_, PICTURE_SIZE);
    // Without pictures from the library the board stays as it was.
    if (!pictures) {
        Log::d(TAG, "Loaded pictures are null!");
        return;
    }
    for (std::size_t j = 0; j < pictures->size() && j < static_cast<std::size_t>(count_); ++j) {
        // Path and hash are left open: makeStoragable gives the path when the board is stored, and
        // checkedHash makes the hash on demand.
        setData(std::nullopt, (*pictures)[j], std::nullopt, static_cast<std::int32_t>(j));
    }
}

bool PictureBoardModel::loadPersonalFromStorage() {
    bool found = false;
    for (std::int32_t j = 0; j < count_; ++j) {
        // The call stands before the test of found, so it runs for each index; the other way
        // round, the first hit would skip the rest.
        found = loadPersonalFromStorage(getPath(STORAGE_MODE, j), j) || found;
    }
    return found;
}

// j is a stored index, the same one the storage name was built from, so order_ is not consulted. A
// picture that is not found clears its path and image.
bool PictureBoardModel::loadPersonalFromStorage(const std::string& path, std::int32_t j) {
    const std::size_t p = at(j, paths_.size());
    auto image = imageProcessor_ ? imageProcessor_->loadStorageImage(path) : std::nullopt;
    if (image) {
        paths_[p] = path;
        images_[p] = std::move(image);
        return true;
    }
    paths_[p] = std::nullopt;
    images_[p] = std::nullopt;
    return false;
}

// k is a display position and is translated through order_. The old hash goes together with the
// old image; when no new one is given, checkedHash makes it from the new picture, so the two keep
// belonging together.
void PictureBoardModel::setData(const std::optional<std::string>& path, const OptBytes& image, const OptBytes& hash,
                                std::int32_t k) {
    Lock guard(mutex_);
    const auto j = static_cast<std::size_t>(order_[at(k, order_.size())]);
    paths_[j] = path;
    images_[j] = image;
    if (hashes_[j]) {
        SecureBytes::wipe(*hashes_[j]);
    }
    hashes_[j] = hash;
}

void PictureBoardModel::setData(const std::optional<std::string>& path, std::int32_t k) {
    Lock guard(mutex_);
    // fetchImage runs before the slot is touched, so a bad path throws and leaves the board
    // unchanged. An image that is not found is set as none, and checkedImage looks for it again
    // through the path.
    setData(path, fetchImage(path), std::nullopt, k);
}

void PictureBoardModel::setData(const Bytes& data, const OptBytes& hash, std::int32_t k) {
    Lock guard(mutex_);
    // Without an image processor the slot takes the given hash but has no image.
    const OptBytes image = imageProcessor_ ? OptBytes(imageProcessor_->createImage(data, PICTURE_SIZE)) : OptBytes();
    setData(std::nullopt, image, hash, k);
}

// Takes the stored index, so shuffling between two presses does no harm. The range is checked only
// when resetChosen reads the hash.
void PictureBoardModel::addRealChosen(std::int32_t j) {
    Lock guard(mutex_);
    chosen_.push_back(j);
}

// Joins the hashes of the pressed pictures in the order of the presses, a picture pressed twice
// counting twice, and then empties chosen_. Without presses the result is none. A picture without
// a hash throws, because leaving it out would change the result unnoticed; the bytes gathered so
// far are wiped first.
std::optional<SecureBytes> PictureBoardModel::resetChosen() {
    Lock guard(mutex_);
    Bytes buffer;
    for (const std::int32_t j : chosen_) {
        const OptBytes hash = checkedHash(j);
        if (!hash) {
            SecureBytes::wipe(buffer);
            throw IllegalArgumentException(std::string("a pressed picture has no hash"));
        }
        buffer.insert(buffer.end(), hash->begin(), hash->end());
    }
    chosen_.clear();
    if (buffer.empty()) {
        return std::nullopt;
    }
    return SecureBytes(std::move(buffer));
}

// ---------------------------------------------------------------- storage

std::string PictureBoardModel::recordName() const {
    return getPIC_BOARD_MODEL_PREFIX(*storeDisc_->getVornParams()) + getId().value_or("");
}

bool PictureBoardModel::load(const std::optional<std::string>& id) {
    Lock guard(mutex_);
    // The id is checked before it goes into an item name.
    if (!id || !isBoardId(*id) || !storeDisc_) {
        return false;
    }
    const std::string name = getPIC_BOARD_MODEL_PREFIX(*storeDisc_->getVornParams()) + *id;
    auto record = readRecord(name, *storeDisc_);
    if (!record) {
        record = readRecord(name + std::string(SECONDARY_COPY_SUFFIX), *storeDisc_);
        if (record) {
            VornStoreUtils::store(name, *record, *storeDisc_);  // the main copy again
        }
    }
    if (!record) {
        return false;
    }
    // Checked before this board changes, so a record that is too small leaves it as it was. A
    // larger one is accepted, and its first count_ pictures are used: with count_ 10 and 12
    // stored, the last two are ignored.
    if (record->count_ < count_) {
        throw IOException("the stored picture keyboard " + *id + " has too few pictures");
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(count_); ++j) {
        paths_[j] = record->paths_[j];
        if (hashes_[j]) {
            SecureBytes::wipe(*hashes_[j]);
        }
        hashes_[j] = record->hashes_[j];
        images_[j] = std::nullopt;  // fetched from the stored path when first shown
    }
    id_ = id;
    // The record holds no display order, so a loaded board shows its pictures in newly drawn
    // places.
    shuffle();
    return true;
}

// Saves the picture under its storage name and returns the path it has afterwards, from which the
// caller can tell whether that worked. A picture that already has a storage path is not written
// again.
std::optional<std::string> PictureBoardModel::makeStoragable(std::int32_t j) {
    Lock guard(mutex_);
    const std::size_t p = at(j, paths_.size());
    if (isStoragePath(paths_[p])) {
        return paths_[p];
    }
    const auto id = getId();
    if (!id || !isBoardId(*id) || !imageProcessor_) {
        return paths_[p];
    }
    const std::string newPath = getPath(STORAGE_MODE, j);
    const OptBytes image = checkedImage(j);
    bool saved = false;
    if (image) {
        // Both copies are tried in any case, and one is enough because fetchImage can read either.
        // The path changes only after a successful save; before that the picture is still found
        // under its old one.
        const bool main = imageProcessor_->saveStorageImage(newPath, *image);
        const bool copy = imageProcessor_->saveStorageImage(newPath + std::string(SECONDARY_COPY_SUFFIX), *image);
        saved = main || copy;
    }
    Log::d(TAG, std::string("Checkd path success: ") + (saved ? "true" : "false"));
    if (saved) {
        paths_[p] = newPath;
    }
    return paths_[p];
}

bool PictureBoardModel::storeBoard() {
    Lock guard(mutex_);
    Log::d(TAG, "Model to be stored.");
    const auto id = getId();
    if (!storeDisc_ || !id || !isBoardId(*id)) {
        Log::d(TAG, "Model is not full filled! Do not store.");
        return false;
    }
    // Paths and hashes must be complete before the record is written, since map takes both from
    // the arrays. makeStoragable loads the image from the old path before it switches to the new
    // one. One picture that fails stops the store before a record or an id is written.
    for (std::int32_t j = 0; j < count_; ++j) {
        const auto path = makeStoragable(j);
        const auto hash = checkedHash(j);
        if (!isStoragePath(path) || !isStorableHash(hash)) {
            Log::d(TAG, "Model is not full filled! Do not store.");
            return false;
        }
    }
    const std::string name = recordName();
    // The id is listed only after its record was written, so a failed write adds no id that has
    // nothing behind it.
    bool mainOk = VornStoreUtils::store(name, *this, *storeDisc_);
    if (mainOk) {
        addId(*id);
        mainOk = storeIds();
    }
    // The second copy goes through the same steps even when the first one failed. addId answers
    // false for an id that is already listed, which is no error here.
    bool copyOk = VornStoreUtils::store(name + std::string(SECONDARY_COPY_SUFFIX), *this, *storeDisc_);
    if (copyOk) {
        addId(*id);
        copyOk = storeIds();
    }
    // One complete copy is enough, because load can restore the main record from the second.
    return mainOk || copyOk;
}

void PictureBoardModel::store() {
    if (!storeBoard()) {
        throw IOException(std::string("the picture keyboard was not stored"));
    }
}

bool PictureBoardModel::remove() {
    if (!storeDisc_) {
        return false;
    }
    return deleteBoard(*this, storeDisc_);
}

bool PictureBoardModel::deleteBoard(PictureBoardModel& board, const std::shared_ptr<VornStoreDisc>& storeDisc) {
    // The board's lock is taken first and the cache's lock inside it, as in storeBoard. Taking
    // them the other way round elsewhere could deadlock.
    Lock guard(board.mutex_);
    Log::d(TAG, "Model to be deleted.");
    const auto id = board.getId();
    if (!storeDisc || !id || !isBoardId(*id)) {
        return false;
    }
    auto removed = [&](const std::string& name) { return VornStoreUtils::remove(name, *storeDisc); };
    const std::string suffix(SECONDARY_COPY_SUFFIX);
    bool ok = true;
    // The names the board's pictures were saved under, both copies: nothing
    // else is deleted, whatever paths the record names.
    for (std::int32_t j = 0; j < board.count_; ++j) {
        const std::string path = board.getPath(STORAGE_MODE, j);
        // The removal stands before the test of ok, so one failure does not keep the other items
        // from being tried.
        ok = removed(path) && ok;
        ok = removed(path + suffix) && ok;
    }
    const std::string name = getPIC_BOARD_MODEL_PREFIX(*storeDisc->getVornParams()) + *id;
    ok = removed(name) && ok;
    const bool copyRemoved = removed(name + suffix);
    if (!copyRemoved) {
        return false;  // the ".sec" record could bring the board back: its id stays listed
    }
    if (!ok) {
        Log::d(TAG, "Picture board " + *id + ": some of its items could not be removed.");
    }
    // The id leaves the list last: as long as it is listed, checkUnused can find the board and ask
    // for its deletion again.
    IdCache::instance().remove(storeDisc, *id);
    return storeIdList(storeDisc);
}

void PictureBoardModel::deleteIds(const std::string& id) {
    if (storeDisc_) {
        deleteIds(id, storeDisc_);
    }
}

// Takes the id off the list only; the record and the pictures stay. The list is written just when
// it changed.
void PictureBoardModel::deleteIds(const std::string& id, const std::shared_ptr<VornStoreDisc>& storeDisc) {
    if (IdCache::instance().remove(storeDisc, id)) {
        storeIdList(storeDisc);
    }
}

std::vector<std::string> PictureBoardModel::getAllIds(const std::shared_ptr<VornStoreDisc>& storeDisc) {
    return IdCache::instance().get(storeDisc);
}

// Changes the cached list in memory; storeIds writes it to the disc.
bool PictureBoardModel::addId(const std::string& id) {
    return storeDisc_ && IdCache::instance().add(storeDisc_, id);
}

bool PictureBoardModel::storeIds() { return storeDisc_ && storeIdList(storeDisc_); }

// Asks for the deletion of each listed board that no picture keyboard factor names. A board that
// is stored before its factor is in the core store counts as unused, so this must not run between
// those two steps. An exception is logged and ends the run; ids not yet handled remain listed for
// the next one.
void PictureBoardModel::checkUnused(const std::shared_ptr<VornStoreDisc>& storeDisc, VornCoreStoreEnv& coreStore,
                                    VornCoreIOEnv& ioEnv) {
    try {
        const auto ids = getAllIds(storeDisc);
        // Works on its own set, so deletions that change the cached list do not disturb the loop
        // below.
        std::set<std::string> unreferenced(ids.begin(), ids.end());
        {
            // The store lock covers only the collecting of references; the deletions run after it
            // is released.
            std::lock_guard lock(coreStore.getStoreLock());
            for (const auto& memory : coreStore.getLf()) {
                if (!memory) {
                    continue;
                }
                for (const auto& factor : memory->getLFRecord()) {
                    if (factor->getLocalFactorTechnologyIndex() ==
                            LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD &&
                        factor->getLfInternalId()) {
                        unreferenced.erase(*factor->getLfInternalId());
                    }
                }
            }
        }
        for (const auto& id : unreferenced) {
            const bool deleted = ioEnv.localFactorDeleted(id);
            Log::d(TAG, "Picture board with id: " + id + " deleted " + (deleted ? "successfully." : "unsuccessfully."));
        }
        if (!unreferenced.empty()) {
            // Writes the list once after the loop, also when some of the deletions failed.
            storeIdList(storeDisc);
        }
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
    }
}

}  // namespace vorn
