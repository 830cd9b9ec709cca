#pragma once

namespace vorn {

// An empty holder of the application's constants.
class MainConstants {};

}  // namespace vorn
