#pragma once

namespace vorn {

// An empty holder of the VOA constants (the name is spelled so).
class VOAContants {};

}  // namespace vorn
