#pragma once

#include "vocabulary/base/Installed.h"

namespace vorn {

// The build's release flag. In a release build no debug line is written and
// no error dialog is shown. With no flag installed the build counts as a
// release build.
class ReleaseFlag {
public:
    virtual ~ReleaseFlag() = default;
    virtual bool isRelease() const = 0;

    static Installed<ReleaseFlag> ref;
    static bool current();
};

}  // namespace vorn
