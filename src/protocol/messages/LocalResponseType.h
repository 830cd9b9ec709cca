#pragma once

namespace vorn {

// The local link's answer type: part of the format, but nothing in this
// client creates, fills or reads one, so it carries no values here.
class LocalResponseType {};

}  // namespace vorn
