/*
 * Turns the key store's status codes into plain answers and describes items as dictionaries. Each
 * store operation builds an item from its four address parts, fetches the current store and makes
 * its call; nothing is cached here. The loaders build on one another: raw bytes come first, then
 * text or a dictionary from them, then that dictionary as a property list. A failure at an early
 * stage passes through the later ones as none, so callers can't tell a missing item from an
 * unavailable store.
 */
#include "native/KeychainUtil.h"

#include "foundation/log/Log.h"

namespace vorn {
namespace {

KeychainStore::Item itemOf(const std::string& account, const std::string& service, const std::string& passwdKey,
                           const KeychainUtil::Group& accessGroup) {
    return KeychainStore::Item{account, service, passwdKey, accessGroup};
}

}  // namespace

bool KeychainUtil::saveGenericPasswd(std::span<const std::uint8_t> value, const std::string& account,
                                     const std::string& service, const std::string& passwdKey,
                                     const Group& accessGroup, bool overwrite) {
    // Adding comes first and the store decides whether the item exists, so no separate lookup is
    // needed. SUCCESS ends here, and DUPLICATE_ITEM goes on to the update only with overwrite. Any
    // other status, such as NOT_AVAILABLE, is false even with overwrite.
    const std::int32_t status = KeychainStore::get()->add(itemOf(account, service, passwdKey, accessGroup), value);
    if (status == KeychainStore::SUCCESS) {
        return true;
    }
    if (status == KeychainStore::DUPLICATE_ITEM && overwrite) {
        return updateGenericPasswd(value, account, service, passwdKey, accessGroup);
    }
    return false;
}

// Never creates an item: the store answers ITEM_NOT_FOUND for an absent one, which becomes false
// here.
bool KeychainUtil::updateGenericPasswd(std::span<const std::uint8_t> value, const std::string& account,
                                       const std::string& service, const std::string& passwdKey,
                                       const Group& accessGroup) {
    return KeychainStore::get()->update(itemOf(account, service, passwdKey, accessGroup), value) ==
           KeychainStore::SUCCESS;
}

OptBytes KeychainUtil::loadPasswdDataForAccount(const std::string& account, const std::string& service,
                                                const std::string& passwdKey, const Group& accessGroup) {
    OptBytes value;
    if (KeychainStore::get()->find(itemOf(account, service, passwdKey, accessGroup), value) !=
        KeychainStore::SUCCESS) {
        // Whatever a failing store may have left in value is dropped, so bytes are returned only
        // with SUCCESS.
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> KeychainUtil::loadPasswdStringForAccount(const std::string& account,
                                                                    const std::string& service,
                                                                    const std::string& passwdKey,
                                                                    const Group& accessGroup) {
    const OptBytes value = loadPasswdDataForAccount(account, service, passwdKey, accessGroup);
    if (!value) {
        return std::nullopt;
    }
    // The bytes are copied as they are, with no check that they form valid UTF-8. Zero bytes are
    // kept, and an empty stored value gives an empty string, which differs from none.
    return std::string(value->begin(), value->end());
}

bool KeychainUtil::deleteGenericPasswdForAccount(const std::string& account, const std::string& service,
                                                 const std::string& passwdKey, const Group& accessGroup) {
    // Deleting an item that isn't there is false too, since only SUCCESS counts.
    return KeychainStore::get()->remove(itemOf(account, service, passwdKey, accessGroup)) == KeychainStore::SUCCESS;
}

bool KeychainUtil::genericPasswdExistsForAccount(const std::string& account, const std::string& service,
                                                 const std::string& passwdKey, const Group& accessGroup) {
    // The store has no call that only tests for an item, so the value is fetched and dropped.
    // False also covers a store that can't be reached, so it doesn't prove that the item is
    // absent.
    OptBytes value;
    return KeychainStore::get()->find(itemOf(account, service, passwdKey, accessGroup), value) ==
           KeychainStore::SUCCESS;
}

KeychainUtil::Dictionary KeychainUtil::dictionaryOfGenericPasswdForAccount(const std::string& account,
                                                                         const std::string& service,
                                                                         const std::string& passwdKey,
                                                                         const Group& accessGroup) {
    Dictionary description;
    description["class"] = std::string("genp");
    description["acct"] = account;
    description["svce"] = service;
    // Held as bytes, unlike the other entries, which are strings; a reader of the dictionary must
    // ask for the matching type.
    description["gena"] = Bytes(passwdKey.begin(), passwdKey.end());
    // Without a group the entry is left out altogether, while a group given as an empty string
    // still gets an entry.
    if (accessGroup) {
        description["agrp"] = *accessGroup;
    }
    return description;
}

KeychainUtil::Dictionary KeychainUtil::searchDictionaryOfGenericPasswdForAccount(const std::string& account,
                                                                               const std::string& service,
                                                                               const std::string& passwdKey,
                                                                               const Group& accessGroup) {
    // Starts from the plain description, so a change to the item's attributes there reaches
    // searches as well.
    Dictionary search = dictionaryOfGenericPasswdForAccount(account, service, passwdKey, accessGroup);
    search["m_Limit"] = std::string("m_LimitOne");
    search["r_Attributes"] = true;
    search["r_Data"] = true;
    return search;
}

std::optional<KeychainUtil::Dictionary> KeychainUtil::loadDictionaryOfGenericPasswdForAccount(
    const std::string& account, const std::string& service, const std::string& passwdKey,
    const Group& accessGroup) {
    const OptBytes value = loadPasswdDataForAccount(account, service, passwdKey, accessGroup);
    if (!value) {
        return std::nullopt;
    }
    // The attributes are rebuilt from the arguments, because find gives back only the value. They
    // therefore show what was asked for, and only "v_Data" comes from the store.
    Dictionary found = dictionaryOfGenericPasswdForAccount(account, service, passwdKey, accessGroup);
    found["v_Data"] = *value;
    return found;
}

OptBytes KeychainUtil::loadGenericPasswdForAccount(const std::string& account, const std::string& service,
                                                   const std::string& passwdKey, const Group& accessGroup) {
    // A missing item needs no test here, as dataFromDictionary turns none into none.
    return dataFromDictionary(loadDictionaryOfGenericPasswdForAccount(account, service, passwdKey, accessGroup));
}

OptBytes KeychainUtil::dataFromDictionary(const std::optional<Dictionary>& dictionary) {
    return dictionary ? PropertyList::write(*dictionary) : std::nullopt;
}

std::optional<KeychainUtil::Dictionary> KeychainUtil::dictionaryFromData(const OptBytes& data) {
    return data ? PropertyList::read(*data) : std::nullopt;
}

// The codes KeychainStore names are among the cases, so its answers can be passed in directly; the
// 32-bit values widen without change. A code outside the list comes back as its number: -1 gives
// "-1".
std::string KeychainUtil::fetchStatus(std::int64_t code) {
    switch (code) {
        case 0:
            return "success";
        case -26275:
            return "unable to decode data";
        case -25308:
            return "user interaction not allowd";
        case -25300:
            return "the item cannot be found";
        case -25299:
            return "item already exists";
        case -25291:
            return "no trust results available";
        case -108:
            return "memory allocation error";
        case -50:
            return "parameter error";
        case -4:
            return "not implemented";
        default:
            return std::to_string(code);
    }
}

void KeychainUtil::dumpMessage(const std::string& text) { Log::d("KeychainUtil", text); }

#ifndef NDEBUG
bool KeychainUtil::resetCredentials() { return KeychainStore::get()->removeAll() == KeychainStore::SUCCESS; }

void KeychainUtil::dumpCredentials(std::ostream& out) {
    std::vector<KeychainStore::Item> items;
    out << "generic passwords:\n";
    // The heading is already written by now, so a failing store and an empty one print the same
    // text.
    if (KeychainStore::get()->list(items) != KeychainStore::SUCCESS) {
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << "  " << i << "\n";
        // Service and access group aren't printed, so items that differ only in those look alike
        // apart from their index.
        out << "    generic   = '" << items[i].passwdKey << "'\n";
        out << "    account   = '" << items[i].account << "'\n";
    }
}
#endif

}  // namespace vorn
