#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "native/KeychainStore.h"
#include "vocabulary/Bytes.h"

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
