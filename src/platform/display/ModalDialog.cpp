#include "platform/display/ModalDialog.h"

namespace vorn {

Installed<ModalDialog> ModalDialog::ref;

}  // namespace vorn
