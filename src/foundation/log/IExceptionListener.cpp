/*
 * Turns each report into one error-level `Log` call whose fixed message tells process errors from
 * general ones; the forms with a tag put the caller's text in the log's tag, and a null error is
 * passed on unchanged.
 */
#include "foundation/log/IExceptionListener.h"

#include "foundation/log/Log.h"

namespace vorn {

void IExceptionListener::catchProcessException(const std::exception* error) { Log::e("Process error", error); }

void IExceptionListener::catchProcessException(std::string_view tag, const std::exception* error) {
    Log::e(tag, "Process error", error);
}

void IExceptionListener::catchGeneralException(const std::exception* error) { Log::e("General error", error); }

void IExceptionListener::catchGeneralException(std::string_view tag, const std::exception* error) {
    Log::e(tag, "General error", error);
}

}  // namespace vorn
