#include "objects/VornCoreExtObjectMethods.h"

#include <algorithm>
#include <initializer_list>

namespace vorn {

namespace {

using ObjMethod = VornObjectMethod;

bool among(VornObjectMethod method, std::initializer_list<VornObjectMethod> table) {
    return std::find(table.begin(), table.end(), method) != table.end();
}

}  // namespace

bool VornCoreExtObjectMethods::management(VornObjectMethod method) {
    return among(method, {ObjMethod::VOM_DELETE_IDENTITY_LINK, ObjMethod::VOM_IDENTITY_LINK, ObjMethod::VOM_IDENTITY_LINK_WITH_INIT,
                          ObjMethod::VOM_ONE_TIME_LINK, ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT, ObjMethod::VOM_INIT, ObjMethod::VOM_CHANGE,
                          ObjMethod::VOM_READ, ObjMethod::VOM_DELETE, ObjMethod::VOM_LIST, ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY,
                          ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, ObjMethod::VOM_VERIFY_LF, ObjMethod::VOM_ENABLE_LOCAL_INPUT,
                          ObjMethod::VOM_DISABLE_LOCAL_INPUT, ObjMethod::VOM_LOCAL_DUAL_USE, ObjMethod::VOM_VORN_LOCAL_LINK,
                          ObjMethod::VOM_VERIFY_MESSAGE, ObjMethod::VOM_REPLICA_IDENTITY_LINK, ObjMethod::VOM_RECOVER_PERSONAL_FACTOR,
                          ObjMethod::VOM_SMS_PROOFING});
}

bool VornCoreExtObjectMethods::crypto(VornObjectMethod method) {
    return among(method, {ObjMethod::VOM_INIT, ObjMethod::VOM_READ, ObjMethod::VOM_DELETE, ObjMethod::VOM_REFRESH_ENCRYPTION_KEYS,
                          ObjMethod::VOM_AUTHENTICATED_ENCRYPT, ObjMethod::VOM_AUTHENTICATED_DECRYPT, ObjMethod::VOM_AUTHENTICATED_READ_KEY,
                          ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY, ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF,
                          ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF, ObjMethod::VOM_AUTHENTICATED_READ_KEY_WITH_LF,
                          ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF});
}

bool VornCoreExtObjectMethods::templateObject(VornObjectMethod method) {
    return among(method, {ObjMethod::VOM_INIT, ObjMethod::VOM_CHANGE, ObjMethod::VOM_READ, ObjMethod::VOM_DELETE, ObjMethod::VOM_SET_EXECUTE_RIGHT,
                          ObjMethod::VOM_CLEAR_EXECUTE_RIGHT, ObjMethod::VOM_TEMPLATE_A, ObjMethod::VOM_TEMPLATE_B});
}

bool VornCoreExtObjectMethods::browserControl(VornObjectMethod method) {
    return among(method, {ObjMethod::VOM_INIT, ObjMethod::VOM_READ, ObjMethod::VOM_DELETE, ObjMethod::VOM_READ_BROWSER_VARIABLES,
                          ObjMethod::VOM_WRITE_BROWSER_VARIABLES, ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES});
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
