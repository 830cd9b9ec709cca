#pragma once

#include <memory>

#include "app/tables/VornPersistenceFile.h"

namespace vorn {

// The local tables as the application creates them: icons in the "vorn/"
// folder of the storage.
class AppPersistenceFile : public VornPersistenceFile {
public:
    static constexpr const char* ICON_FOLDER = "vorn/";

    explicit AppPersistenceFile(std::shared_ptr<VornStoreDisc> disc)
        : VornPersistenceFile(std::move(disc), ICON_FOLDER) {}
};

}  // namespace vorn
