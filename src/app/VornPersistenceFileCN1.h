#pragma once

#include <memory>

#include "app/VornPersistenceFile.h"

namespace vorn {

// The local tables as the application creates them: icons in the "vorn/"
// folder of the storage.
class VornPersistenceFileCN1 : public VornPersistenceFile {
public:
    static constexpr const char* ICON_FOLDER = "vorn/";

    explicit VornPersistenceFileCN1(std::shared_ptr<VornStoreDisc> disc)
        : VornPersistenceFile(std::move(disc), ICON_FOLDER) {}
};

}  // namespace vorn
