#include "platform/log/LogSink.h"

namespace vorn {

Installed<LogSink> LogSink::ref;

}  // namespace vorn
