#include "objects/VornCoreExtObjectMethods.h"

#include <algorithm>
#include <initializer_list>

namespace vorn {

namespace {

using M = VornObjectMethod;

bool among(VornObjectMethod method, std::initializer_list<VornObjectMethod> table) {
    return std::find(table.begin(), table.end(), method) != table.end();
}

}  // namespace

bool VornCoreExtObjectMethods::management(VornObjectMethod method) {
    return among(method, {M::VOM_DELETE_IDENTITY_LINK, M::VOM_IDENTITY_LINK, M::VOM_IDENTITY_LINK_WITH_INIT,
                          M::VOM_ONE_TIME_LINK, M::VOM_ONE_TIME_LINK_WITH_INIT, M::VOM_INIT, M::VOM_CHANGE,
                          M::VOM_READ, M::VOM_DELETE, M::VOM_LIST, M::VOM_CREATE_MEETING_ROOM_BY_STORY,
                          M::VOM_ENTER_MEETING_ROOM_BY_STORY, M::VOM_VERIFY_LF, M::VOM_ENABLE_LOCAL_INPUT,
                          M::VOM_DISABLE_LOCAL_INPUT, M::VOM_LOCAL_DUAL_USE, M::VOM_VORN_LOCAL_LINK,
                          M::VOM_VERIFY_MESSAGE, M::VOM_REPLICA_IDENTITY_LINK, M::VOM_RECOVER_PERSONAL_FACTOR,
                          M::VOM_SMS_PROOFING});
}

bool VornCoreExtObjectMethods::crypto(VornObjectMethod method) {
    return among(method, {M::VOM_INIT, M::VOM_READ, M::VOM_DELETE, M::VOM_REFRESH_ENCRYPTION_KEYS,
                          M::VOM_AUTHENTICATED_ENCRYPT, M::VOM_AUTHENTICATED_DECRYPT, M::VOM_AUTHENTICATED_READ_KEY,
                          M::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY, M::VOM_AUTHENTICATED_ENCRYPT_WITH_LF,
                          M::VOM_AUTHENTICATED_DECRYPT_WITH_LF, M::VOM_AUTHENTICATED_READ_KEY_WITH_LF,
                          M::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF});
}

bool VornCoreExtObjectMethods::templateObject(VornObjectMethod method) {
    return among(method, {M::VOM_INIT, M::VOM_CHANGE, M::VOM_READ, M::VOM_DELETE, M::VOM_SET_EXECUTE_RIGHT,
                          M::VOM_CLEAR_EXECUTE_RIGHT, M::VOM_TEMPLATE_A, M::VOM_TEMPLATE_B});
}

bool VornCoreExtObjectMethods::browserControl(VornObjectMethod method) {
    return among(method, {M::VOM_INIT, M::VOM_READ, M::VOM_DELETE, M::VOM_READ_BROWSER_VARIABLES,
                          M::VOM_WRITE_BROWSER_VARIABLES, M::VOM_SYNCHRONIZE_BROWSER_VARIABLES});
}

bool VornCoreExtObjectMethods::isMethodSupported(EOPTypeName type, VornObjectMethod method) {
    switch (type) {
        case EOPTypeName::EOP_TYPE_0_VORN_MGMT:
            return management(method);
        case EOPTypeName::EOP_TYPE_1_CRYPTO:
            return crypto(method);
        case EOPTypeName::EOP_TYPE_2_TEMPLATE:
            return templateObject(method);
        case EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL:
            return browserControl(method);
        default:
            return false;
    }
}

}  // namespace vorn
