#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "native/KeychainStore.h"
#include "native/PropertyList.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Generic passwords in the installed key store, and one-line log messages.
// Every failure of the store is false or none; nothing is thrown.
class KeychainUtil {
public:
    KeychainUtil() = delete;

    using Group = std::optional<std::string>;

    // Adds the item; an existing one is replaced only with `overwrite`.
    static bool saveGenericPasswd(std::span<const std::uint8_t> value, const std::string& account,
                                  const std::string& service, const std::string& passwdKey,
                                  const Group& accessGroup = std::nullopt, bool overwrite = false);
    static bool updateGenericPasswd(std::span<const std::uint8_t> value, const std::string& account,
                                    const std::string& service, const std::string& passwdKey,
                                    const Group& accessGroup = std::nullopt);
    static OptBytes loadPasswdDataForAccount(const std::string& account, const std::string& service,
                                             const std::string& passwdKey, const Group& accessGroup = std::nullopt);
    // The stored bytes as UTF-8 text.
    static std::optional<std::string> loadPasswdStringForAccount(const std::string& account,
                                                                 const std::string& service,
                                                                 const std::string& passwdKey,
                                                                 const Group& accessGroup = std::nullopt);
    static bool deleteGenericPasswdForAccount(const std::string& account, const std::string& service,
                                              const std::string& passwdKey, const Group& accessGroup = std::nullopt);
    static bool genericPasswdExistsForAccount(const std::string& account, const std::string& service,
                                              const std::string& passwdKey, const Group& accessGroup = std::nullopt);

    // Item descriptions as dictionaries under the key store's attribute
    // names: "class" "genp", "acct" the account, "svce" the service, "gena"
    // the key name's UTF-8 bytes and "agrp" the access group when given.
    using Dictionary = PropertyList::Dictionary;
    static Dictionary dictionaryOfGenericPasswdForAccount(const std::string& account, const std::string& service,
                                                          const std::string& passwdKey,
                                                          const Group& accessGroup = std::nullopt);
    // The description asking for one match with its attributes and data:
    // "m_Limit" "m_LimitOne", "r_Attributes" and "r_Data" true.
    static Dictionary searchDictionaryOfGenericPasswdForAccount(const std::string& account,
                                                                const std::string& service,
                                                                const std::string& passwdKey,
                                                                const Group& accessGroup = std::nullopt);
    // The matching item's attributes and its bytes under "v_Data"; none without one.
    static std::optional<Dictionary> loadDictionaryOfGenericPasswdForAccount(const std::string& account,
                                                                             const std::string& service,
                                                                             const std::string& passwdKey,
                                                                             const Group& accessGroup);
    // That dictionary as a binary property list; none without an item.
    static OptBytes loadGenericPasswdForAccount(const std::string& account, const std::string& service,
                                                const std::string& passwdKey, const Group& accessGroup);
    // A dictionary as a binary property list and back; none for none or a failure.
    static OptBytes dataFromDictionary(const std::optional<Dictionary>& dictionary);
    static std::optional<Dictionary> dictionaryFromData(const OptBytes& data);

    // The text of a key-store status code; an unknown code in decimal.
    static std::string fetchStatus(std::int64_t code);
    // Writes the text to the log as one line, as it is.
    static void dumpMessage(const std::string& text);

#ifndef NDEBUG
    // Debug builds only: removes this application's items; lists them
    // (account and key name, never a value).
    static bool resetCredentials();
    static void dumpCredentials(std::ostream& out);
#endif
};

}  // namespace vorn
