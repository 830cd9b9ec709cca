#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "../core/CoreTestSupport.h"
#include "../env/EnvTestSupport.h"
#include "../platform/FaultyFileSystem.h"
#include "../platform/TempDirectory.h"
#include "app/tables/AppPersistenceFile.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"
#include "vocabulary/errors/IOException.h"

namespace vorn::test {

// The local tables' storage: a fresh directory of its own per test, over the
// real file-system calls with a seam to fail some of them, and the disc the
// application uses over it.
class TableStore {
public:
    TableStore()
        : fs_(std::make_shared<FaultyFileSystem>()),
          storage_(std::make_shared<DirectoryStorage>(dir_.path(), fs_)),
          disc_(std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(), storage_)) {}

    FaultyFileSystem& fs() { return *fs_; }
    const std::shared_ptr<VornStoreDiscPlatform>& disc() { return disc_; }

    void put(std::string_view name, std::string_view text) {
        storage_->write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // The entry's whole text, or none when it does not exist.
    std::optional<std::string> text(std::string_view name) {
        if (!storage_->exists(name)) {
            return std::nullopt;
        }
        const Bytes bytes = storage_->read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool exists(std::string_view name) { return storage_->exists(name); }

    std::unique_ptr<AppPersistenceFile> open() { return std::make_unique<AppPersistenceFile>(disc_); }

private:
    TempDirectory dir_;
    std::shared_ptr<FaultyFileSystem> fs_;
    std::shared_ptr<DirectoryStorage> storage_;
    std::shared_ptr<VornStoreDiscPlatform> disc_;
};

// A fixture file of tests/app/golden, byte for byte.
inline std::string golden(const std::string& name) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/app/golden/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << name;
    return out.str();
}

}  // namespace vorn::test
