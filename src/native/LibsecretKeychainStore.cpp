/*
 * Keeps generic passwords in the Secret Service through libsecret's blocking calls. Each operation
 * first checks for a session bus, then builds a schema and an attribute table that live for that
 * one call, and maps the outcome to a key-store status. Adding and updating share one write, which
 * by itself would create or replace, so each looks the item up first to decide whether writing is
 * allowed. Listing and clearing pass an empty table, which leaves the schema name as the only
 * filter.
 */
#include "native/LibsecretKeychainStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>

namespace vorn {
namespace {

// Every item carries all four attributes (an empty group when none is
// given), so a lookup matches exactly one description.
SecretSchema schemaOf(const std::string& name) {
    SecretSchema schema{};
    // Only the pointer is kept, so name must outlive the schema. Callers pass the member
    // schemaName_, which does.
    schema.name = name.c_str();
    // With this flag libsecret matches the schema name as well as the attributes. Listing and
    // clearing rely on it to stay off other applications' items.
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[2] = {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[3] = {"group", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // A null name ends the attribute list.
    schema.attributes[4] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// Attribute table for one libsecret call. It holds bare pointers into the item and into group, and
// the table frees neither keys nor values, so the item must outlive this object. Copying is barred
// because a copy would release the table twice.
struct Attributes {
    explicit Attributes(const KeychainStore::Item* item)
        : table(g_hash_table_new(g_str_hash, g_str_equal)) {
        // A null item leaves the table empty, which matches every item of the schema.
        if (item != nullptr) {
            g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(item->account.c_str()));
            g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(item->service.c_str()));
            g_hash_table_insert(table, const_cast<char*>("generic"), const_cast<char*>(item->passwdKey.c_str()));
            // value_or returns a temporary, so it is kept in a member; a pointer into the
            // temporary would dangle once this statement ends. No group and an empty group are
            // stored alike.
            group = item->accessGroup.value_or("");
            g_hash_table_insert(table, const_cast<char*>("group"), const_cast<char*>(group.c_str()));
        }
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table;
    std::string group;
};

bool busPresent() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

// A failed call means no service answered.
std::int32_t statusOf(GError* error) {
    // Takes over the error and frees it, so a caller must not use it afterwards.
    if (error != nullptr) {
        g_error_free(error);
        return KeychainStore::NOT_AVAILABLE;
    }
    return KeychainStore::SUCCESS;
}

}  // namespace

LibsecretKeychainStore::LibsecretKeychainStore(std::string schemaName) : schemaName_(std::move(schemaName)) {}

bool LibsecretKeychainStore::isReachable() {
    std::vector<Item> items;
    // An empty store still counts as reachable, since list answers SUCCESS with no items.
    return list(items) == SUCCESS;
}

std::int32_t LibsecretKeychainStore::find(const Item& item, OptBytes& value) {
    // Cleared before anything can fail, so the caller never sees an old value beside an error
    // status.
    value.reset();
    if (!busPresent()) {
        return NOT_AVAILABLE;
    }
    const SecretSchema schema = schemaOf(schemaName_);
    Attributes attributes(&item);
    GError* error = nullptr;
    SecretValue* found = secret_password_lookupv_binary_sync(&schema, attributes.table, nullptr, &error);
    // A null result means either no match or a failure, and only the error tells them apart, so it
    // is tested first.
    if (error != nullptr) {
        return statusOf(error);
    }
    if (found == nullptr) {
        return ITEM_NOT_FOUND;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(found, &length);
    // The bytes belong to found, so they are copied before it is released. The length is explicit
    // because a value may contain zero bytes.
    value = Bytes(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
    secret_value_unref(found);  // its memory is the library's secure memory
    return SUCCESS;
}

std::int32_t LibsecretKeychainStore::store(const Item& item, std::span<const std::uint8_t> value) {
    const SecretSchema schema = schemaOf(schemaName_);
    Attributes attributes(&item);
    SecretValue* secret =
        secret_value_new(reinterpret_cast<const gchar*>(value.data()), static_cast<gssize>(value.size()),
                         "application/octet-stream");
    const std::string label = schemaName_ + " " + item.service;
    GError* error = nullptr;
    // libsecret replaces an item that has the same attributes, which is how update overwrites. It
    // is also why add must rule out an existing item beforehand.
    secret_password_storev_binary_sync(&schema, attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(), secret,
                                       nullptr, &error);
    secret_value_unref(secret);
    return statusOf(error);
}

std::int32_t LibsecretKeychainStore::add(const Item& item, std::span<const std::uint8_t> value) {
    OptBytes existing;
    const std::int32_t status = find(item, existing);
    if (status == SUCCESS) {
        return DUPLICATE_ITEM;
    }
    // Only a definite ITEM_NOT_FOUND permits the write. A failed lookup is passed on, as the item
    // might exist.
    return status == ITEM_NOT_FOUND ? store(item, value) : status;
}

std::int32_t LibsecretKeychainStore::update(const Item& item, std::span<const std::uint8_t> value) {
    OptBytes existing;
    const std::int32_t status = find(item, existing);
    return status == SUCCESS ? store(item, value) : status;
}

std::int32_t LibsecretKeychainStore::remove(const Item& item) {
    if (!busPresent()) {
        return NOT_AVAILABLE;
    }
    const SecretSchema schema = schemaOf(schemaName_);
    Attributes attributes(&item);
    GError* error = nullptr;
    const gboolean removed = secret_password_clearv_sync(&schema, attributes.table, nullptr, &error);
    if (error != nullptr) {
        return statusOf(error);
    }
    // False without an error means nothing matched.
    return removed ? SUCCESS : ITEM_NOT_FOUND;
}

std::int32_t LibsecretKeychainStore::list(std::vector<Item>& items) {
    items.clear();
    if (!busPresent()) {
        return NOT_AVAILABLE;
    }
    const SecretSchema schema = schemaOf(schemaName_);
    Attributes attributes(nullptr);
    GError* error = nullptr;
    // SECRET_SEARCH_ALL asks for all matches instead of just one. The flag for loading secrets is
    // left out, so no value is fetched.
    GList* found = secret_password_searchv_sync(&schema, attributes.table, SECRET_SEARCH_ALL, nullptr, &error);
    if (error != nullptr) {
        return statusOf(error);
    }
    for (GList* at = found; at != nullptr; at = at->next) {
        // This returns a reference of our own, released at the end of each pass, after text has
        // copied the strings out.
        GHashTable* values = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(at->data));
        auto text = [values](const char* name) {
            const auto* value = static_cast<const char*>(g_hash_table_lookup(values, name));
            return std::string(value != nullptr ? value : "");
        };
        Item item{text("account"), text("service"), text("generic"), std::nullopt};
        // Reverses the storing rule: an empty group becomes none, so an item saved without a group
        // compares equal when listed.
        if (const std::string group = text("group"); !group.empty()) {
            item.accessGroup = group;
        }
        items.push_back(std::move(item));
        g_hash_table_unref(values);
    }
    g_list_free_full(found, g_object_unref);
    return SUCCESS;
}

std::int32_t LibsecretKeychainStore::removeAll() {
    if (!busPresent()) {
        return NOT_AVAILABLE;
    }
    const SecretSchema schema = schemaOf(schemaName_);
    Attributes attributes(nullptr);
    GError* error = nullptr;
    // The result is ignored on purpose of the status: having nothing to remove is SUCCESS, and
    // only an error counts as failure.
    secret_password_clearv_sync(&schema, attributes.table, nullptr, &error);
    return statusOf(error);
}

}  // namespace vorn
