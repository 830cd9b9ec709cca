/*
 * Pins the protocol vocabulary of VornObjectMethod against one table that pairs each constant with
 * its declared name, its wire text and its legacy number. The tests pass that table to shared
 * helpers and add hand-picked lookups for the edge cases. Two ways lead from outside to a
 * constant: create() with a text, which ignores ASCII case, and create() with a number. A text
 * identifies one constant, while a number may belong to several, and then the one declared
 * earliest is returned. Both ways fall back to VOM_UNKNOWN when nothing matches.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using ObjMethod = VornObjectMethod;

// Every method in declaration order with its wire value and legacy number
// (-100: none).
constexpr Expected<ObjMethod> kMethods[] = {
    {VornObjectMethod::VOM_UNKNOWN, "VOM_UNKNOWN", nullptr, -1},
    {VornObjectMethod::VOM_INIT, "VOM_INIT", "Init", 0},
    {VornObjectMethod::VOM_CHANGE, "VOM_CHANGE", "Change", 1},
    {VornObjectMethod::VOM_READ, "VOM_READ", "Read", 2},
    {VornObjectMethod::VOM_DELETE, "VOM_DELETE", "Delete", 3},
    {VornObjectMethod::VOM_LIST, "VOM_LIST", "List", 6},
    {VornObjectMethod::VOM_SET_EXECUTE_RIGHT, "VOM_SET_EXECUTE_RIGHT", "SetExecuteRight", 4},
    {VornObjectMethod::VOM_CLEAR_EXECUTE_RIGHT, "VOM_CLEAR_EXECUTE_RIGHT", "ClearExecuteRight", 5},
    {VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT, "EOM_SYNCHRONIZE_XOBJECT", "Synchronize##Object", 30},
    {VornObjectMethod::EOM_SYNCHRONIZE_SHADOW_XOBJECT, "EOM_SYNCHRONIZE_SHADOW_XOBJECT", "Synchronize##ShadowObject", 31},
    {VornObjectMethod::VOM_CONFIRM_REPLICA, "VOM_CONFIRM_REPLICA", "ConfirmReplica", 9},
    {VornObjectMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, "VOM_CREATE_MEETING_ROOM_BY_STORY", "CreateRoomByStory", 10},
    {VornObjectMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, "VOM_ENTER_MEETING_ROOM_BY_STORY", "EnterRoomByStory", 11},
    {VornObjectMethod::VOM_VERIFY_LF, "VOM_VERIFY_LF", "VerifyLF", 16},
    {VornObjectMethod::VOM_VERIFY_LF_BY_SECONDARY_VUX, "VOM_VERIFY_LF_BY_SECONDARY_VUX", "Verify##LF", 17},
    {VornObjectMethod::VOM_SYNCHRONIZE_CHANGED_LF, "VOM_SYNCHRONIZE_CHANGED_LF", "SynchronizeChanged##LF", 18},
    {VornObjectMethod::VOM_SYNCHRONIZE_NEW_LF, "VOM_SYNCHRONIZE_NEW_LF", "SynchronizeNew##LF", 19},
    {VornObjectMethod::EOM_SYNCHRONIZE_MERGED_LF, "EOM_SYNCHRONIZE_MERGED_LF", "SynchronizeMerged##LF", 22},
    {VornObjectMethod::EOM_SYNCHRONIZE_DELETED_LF_SP_ITEM, "EOM_SYNCHRONIZE_DELETED_LF_SP_ITEM", "SynchronizeDeletedSpItem##LF", 20},
    {VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, "VOM_CONFIRM_LF_SYNCHRONIZATION", "ConfirmSynchronization##LF", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE, "VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE", "SynchronizeChanged##LfReference", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH, "VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH", "SynchronizeReplica##SecretRefresh", -100},
    {VornObjectMethod::VOM_RECOVER_PERSONAL_FACTOR, "VOM_RECOVER_PERSONAL_FACTOR", "RecoverPersonalFactor", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REVOKED_LF, "VOM_SYNCHRONIZE_REVOKED_LF", "SynchronizeRevoked##LF", -100},
    {VornObjectMethod::EOM_SYNCHRONIZE_DELETED_LF, "EOM_SYNCHRONIZE_DELETED_LF", "SynchronizeDeleted##LF", 22},
    {VornObjectMethod::VOM_ENABLE_LOCAL_INPUT, "VOM_ENABLE_LOCAL_INPUT", "EnableLocalInput", 23},
    {VornObjectMethod::VOM_DISABLE_LOCAL_INPUT, "VOM_DISABLE_LOCAL_INPUT", "DisableLocalInput", 24},
    {VornObjectMethod::VOM_LOCAL_DUAL_USE, "VOM_LOCAL_DUAL_USE", "LocalDualUse", 25},
    {VornObjectMethod::VOM_VORN_LOCAL_LINK, "VOM_VORN_LOCAL_LINK", "VornLocalLink", 26},
    {VornObjectMethod::EOM_VORN_LOCAL_LINK_2, "EOM_VORN_LOCAL_LINK_2", "2##LL", 27},
    {VornObjectMethod::VOM_VORN_LOCAL_LINK_WAIT, "VOM_VORN_LOCAL_LINK_WAIT", "Wait##LL", 28},
    {VornObjectMethod::VOM_VORN_LOCAL_LINK_END, "VOM_VORN_LOCAL_LINK_END", "End##LL", 29},
    {VornObjectMethod::VOM_VORN_MOVED_LOCAL_LINK, "VOM_VORN_MOVED_LOCAL_LINK", "VornMovedLocalLink", -100},
    {VornObjectMethod::EOM_LF_CONFLICT, "EOM_LF_CONFLICT", "EOM_LF_CONFLICT", 32},
    {VornObjectMethod::VOM_LINK_TO_IDENTITY, "VOM_LINK_TO_IDENTITY", "LinkToIdentity", -100},
    {VornObjectMethod::VOM_VUX_VPO_RESULT, "VOM_VUX_VPO_RESULT", "VPOresult", -100},
    {VornObjectMethod::VOM_VUX_READ, "VOM_VUX_READ", "VUXread", -100},
    {VornObjectMethod::VOM_VUX_READ_MY_VORNS_ID, "VOM_VUX_READ_MY_VORNS_ID", "ReadMyVornsId", -100},
    {VornObjectMethod::VOM_VUX_ACTIVATE_MY_VORN, "VOM_VUX_ACTIVATE_MY_VORN", "ActivateMyVorn", -100},
    {VornObjectMethod::VOM_VUX_DEACTIVATE_MY_VORN, "VOM_VUX_DEACTIVATE_MY_VORN", "DeactivateMyVorn", -100},
    {VornObjectMethod::VOM_VUX_REVOKE_MY_VORN, "VOM_VUX_REVOKE_MY_VORN", "RevokeMyVorn", -100},
    {VornObjectMethod::VOM_OFF_LINE_VERIFICATION, "VOM_OFF_LINE_VERIFICATION", "OffLineVerification", -100},
    {VornObjectMethod::VOM_VUX_READ_OTHER_VORNS_ID, "VOM_VUX_READ_OTHER_VORNS_ID", "ReadOtherVornsId", -100},
    {VornObjectMethod::VOM_VUX_ACTIVATE_OTHER_VORN, "VOM_VUX_ACTIVATE_OTHER_VORN", "ActivateOtherVorn", -100},
    {VornObjectMethod::VOM_VUX_DEACTIVATE_OTHER_VORN, "VOM_VUX_DEACTIVATE_OTHER_VORN", "DeactivateOtherVorn", -100},
    {VornObjectMethod::VOM_VUX_REVOKE_OTHER_VORN, "VOM_VUX_REVOKE_OTHER_VORN", "RevokeOtherVorn", -100},
    {VornObjectMethod::VOM_VUX_PING_REMOTE_VUX, "VOM_VUX_PING_REMOTE_VUX", "PingRemoteVux", -100},
    {VornObjectMethod::VOM_READ_SECURITY_OPERATION_STATUS, "VOM_READ_SECURITY_OPERATION_STATUS", "ReadSecurityOperationStatus", -100},
    {VornObjectMethod::VOM_ENFORCE_CHANGE, "VOM_ENFORCE_CHANGE", "EnforceChange", -100},
    {VornObjectMethod::VOM_SUPPRESS_ANTICOPY, "VOM_SUPPRESS_ANTICOPY", "SuppressAnticopy", -100},
    {VornObjectMethod::VOM_READ_SECURITY_PROFILES, "VOM_READ_SECURITY_PROFILES", "ReadSecurityProfiles", -100},
    {VornObjectMethod::VOM_READ_SECURITY_PROFILE_DETAILS, "VOM_READ_SECURITY_PROFILE_DETAILS", "ReadSecurityProfileDetails", -100},
    {VornObjectMethod::VOM_READ_SECURITY_PROFILE_TEMPLATE_NAMES, "VOM_READ_SECURITY_PROFILE_TEMPLATE_NAMES", "ReadSecurityProfileTemplateNames", -100},
    {VornObjectMethod::VOM_READ_SECURITY_PROFILE_TEMPLATE, "VOM_READ_SECURITY_PROFILE_TEMPLATE", "ReadSecurityProfileTemplate", -100},
    {VornObjectMethod::VOM_READ_SECURITY_PROFILE_PRIORITIES_IMAGE, "VOM_READ_SECURITY_PROFILE_PRIORITIES_IMAGE", "ReadSecurityProfilePrioritiesImage", -100},
    {VornObjectMethod::VOM_SECURITY_PROFILE_EXISTS, "VOM_SECURITY_PROFILE_EXISTS", "SecurityProfileExists", -100},
    {VornObjectMethod::VOM_CREATE_SECURITY_PROFILE, "VOM_CREATE_SECURITY_PROFILE", "CreateSecurityProfile", -100},
    {VornObjectMethod::VOM_UPDATE_SECURITY_PROFILE, "VOM_UPDATE_SECURITY_PROFILE", "UpdateSecurityProfile", -100},
    {VornObjectMethod::VOM_UPDATE_SECURITY_PROFILE_PRIORITY, "VOM_UPDATE_SECURITY_PROFILE_PRIORITY", "UpdateSecurityProfilePriority", -100},
    {VornObjectMethod::VOM_DELETE_SECURITY_PROFILE, "VOM_DELETE_SECURITY_PROFILE", "DeleteSecurityProfile", -100},
    {VornObjectMethod::VOM_READ_TRUSTED_VUXS, "VOM_READ_TRUSTED_VUXS", "ReadTrustedVuxs", -100},
    {VornObjectMethod::VOM_READ_MESSAGE_STATISTICS, "VOM_READ_MESSAGE_STATISTICS", "ReadMessageStatistics", -100},
    {VornObjectMethod::VOM_CREATE_TRUSTED_VUX, "VOM_CREATE_TRUSTED_VUX", "CreateTrustedVux", -100},
    {VornObjectMethod::VOM_DELETE_TRUSTED_VUX, "VOM_DELETE_TRUSTED_VUX", "DeleteTrustedVux", -100},
    {VornObjectMethod::VOM_UPLOAD_TRUSTED_VUX_CERTIFICATE, "VOM_UPLOAD_TRUSTED_VUX_CERTIFICATE", "UploadTrustedVuxCertificate", -100},
    {VornObjectMethod::VOM_ENABLE_TRUST, "VOM_ENABLE_TRUST", "EnableTrust", -100},
    {VornObjectMethod::VOM_DISABLE_TRUST, "VOM_DISABLE_TRUST", "DisableTrust", -100},
    {VornObjectMethod::VOM_ENABLE_SIGNATURE_VERIFICATION, "VOM_ENABLE_SIGNATURE_VERIFICATION", "EnableSignatureVerification", -100},
    {VornObjectMethod::VOM_DISABLE_SIGNATURE_VERIFICATION, "VOM_DISABLE_SIGNATURE_VERIFICATION", "DisableSignatureVerification", -100},
    {VornObjectMethod::VOM_READ_HOME_TRUSTED_VUXS, "VOM_READ_HOME_TRUSTED_VUXS", "ReadHomeTrustedVuxs", -100},
    {VornObjectMethod::VOM_CREATE_HOME_TRUSTED_VUX, "VOM_CREATE_HOME_TRUSTED_VUX", "CreateHomeTrustedVux", -100},
    {VornObjectMethod::VOM_UPDATE_HOME_TRUSTED_VUX, "VOM_UPDATE_HOME_TRUSTED_VUX", "UpdateHomeTrustedVux", -100},
    {VornObjectMethod::VOM_DELETE_HOME_TRUSTED_VUX, "VOM_DELETE_HOME_TRUSTED_VUX", "DeleteHomeTrustedVux", -100},
    {VornObjectMethod::VOM_READ_SIGNED_VUXS, "VOM_READ_SIGNED_VUXS", "ReadSignedVuxs", -100},
    {VornObjectMethod::VOM_CREATE_SIGNED_VUX, "VOM_CREATE_SIGNED_VUX", "CreateSignedVux", -100},
    {VornObjectMethod::VOM_DELETE_SIGNED_VUX, "VOM_DELETE_SIGNED_VUX", "DeleteSignedVux", -100},
    {VornObjectMethod::VOM_ENABLE_SIGN, "VOM_ENABLE_SIGN", "EnableSign", -100},
    {VornObjectMethod::VOM_DISABLE_SIGN, "VOM_DISABLE_SIGN", "DisableSign", -100},
    {VornObjectMethod::VOM_READ_TLS_CERTIFICATES, "VOM_READ_TLS_CERTIFICATES", "ReadTlsCertificates", -100},
    {VornObjectMethod::VOM_CERT_ID_EXISTS, "VOM_CERT_ID_EXISTS", "CertIdExists", -100},
    {VornObjectMethod::VOM_CREATE_TLS_CERTIFICATE, "VOM_CREATE_TLS_CERTIFICATE", "CreateTlsCertificate", -100},
    {VornObjectMethod::VOM_UPDATE_TLS_CERTIFICATE, "VOM_UPDATE_TLS_CERTIFICATE", "UpdateTlsCertificate", -100},
    {VornObjectMethod::VOM_DELETE_TLS_CERTIFICATE, "VOM_DELETE_TLS_CERTIFICATE", "DeleteTlsCertificate", -100},
    {VornObjectMethod::VOM_ENABLE_ENFORCEMENT, "VOM_ENABLE_ENFORCEMENT", "EnableEnforcement", -100},
    {VornObjectMethod::VOM_DISABLE_ENFORCEMENT, "VOM_DISABLE_ENFORCEMENT", "DisableEnforcement", -100},
    {VornObjectMethod::VOM_READ_SERVER_COMMANDS, "VOM_READ_SERVER_COMMANDS", "ReadServerCommands", -100},
    {VornObjectMethod::VOM_READ_SERVER_COMMAND, "VOM_READ_SERVER_COMMAND", "ReadServerCommand", -100},
    {VornObjectMethod::VOM_CREATE_SERVER_COMMAND, "VOM_CREATE_SERVER_COMMAND", "CreateServerCommand", -100},
    {VornObjectMethod::VOM_UPDATE_SERVER_COMMAND, "VOM_UPDATE_SERVER_COMMAND", "UpdateServerCommand", -100},
    {VornObjectMethod::VOM_UPLOAD_SERVER_COMMAND_CERTIFICATE, "VOM_UPLOAD_SERVER_COMMAND_CERTIFICATE", "UploadServerCommandCertificate", -100},
    {VornObjectMethod::VOM_UPLOAD_SERVER_COMMAND_ICON, "VOM_UPLOAD_SERVER_COMMAND_ICON", "UploadServerCommandIcon", -100},
    {VornObjectMethod::VOM_IMPORT_SERVER_COMMANDS, "VOM_IMPORT_SERVER_COMMANDS", "ImportServerCommands", -100},
    {VornObjectMethod::VOM_IMPORT_SERVER_COMMAND, "VOM_IMPORT_SERVER_COMMAND", "ImportServerCommand", -100},
    {VornObjectMethod::VOM_GENERATE_UDI, "VOM_GENERATE_UDI", "GenerateUdi", -100},
    {VornObjectMethod::VOM_UDI_EXISTS, "VOM_UDI_EXISTS", "UdiExists", -100},
    {VornObjectMethod::VOM_UDI_DELETED, "VOM_UDI_DELETED", "UdiDeleted", -100},
    {VornObjectMethod::VOM_READ_UDIS, "VOM_READ_UDIS", "ReadUdis", -100},
    {VornObjectMethod::VOM_READ_ALL_EVENTS, "VOM_READ_ALL_EVENTS", "ReadAllEvents", -100},
    {VornObjectMethod::VOM_READ_EVENTS_BY_ADMIN, "VOM_READ_EVENTS_BY_ADMIN", "ReadEventsByAdmin", -100},
    {VornObjectMethod::VOM_READ_EVENT_STATISTICS, "VOM_READ_EVENT_STATISTICS", "ReadEventStatistics", -100},
    {VornObjectMethod::VOM_READ_STATISTICS, "VOM_READ_STATISTICS", "ReadStatistics", -100},
    {VornObjectMethod::VOM_READ_DATA, "VOM_READ_DATA", "ReadData", -100},
    {VornObjectMethod::VOM_WRITE_DATA, "VOM_WRITE_DATA", "WriteData", -100},
    {VornObjectMethod::VOM_READ_ROLES, "VOM_READ_ROLES", "ReadRoles", -100},
    {VornObjectMethod::VOM_WRITE_ROLES, "VOM_WRITE_ROLES", "WriteRoles", -100},
    {VornObjectMethod::VOM_READ_EVENTS, "VOM_READ_EVENTS", "ReadEvents", -100},
    {VornObjectMethod::VOM_READ_TRUSTED_VUX_SPIDS, "VOM_READ_TRUSTED_VUX_SPIDS", "ReadTrustedVuxSpids", -100},
    {VornObjectMethod::VOM_VERIFY_MESSAGE, "VOM_VERIFY_MESSAGE", "VerifyMessage", -100},
    {VornObjectMethod::VOM_VORN_FIX_CODE, "VOM_VORN_FIX_CODE", "FixCode##MGMT", -100},
    {VornObjectMethod::VOM_OFF_LINE_OTP_VERIFICATION, "VOM_OFF_LINE_OTP_VERIFICATION", "OffLineAuthVerification", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_GET_VORN_MAP, "VOM_SYNCHRONIZE_GET_VORN_MAP", "Synchronize##GetVornMap", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP, "VOM_SYNCHRONIZE_UPDATE_VORN_MAP", "Synchronize##UpdateVornMap", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_VUX_LIST, "VOM_SYNCHRONIZE_VUX_LIST", "Synchronize##VuxList", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REVOKED_VORN, "VOM_SYNCHRONIZE_REVOKED_VORN", "Synchronize##RevokedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_ACTIVATED_VORN, "VOM_SYNCHRONIZE_ACTIVATED_VORN", "Synchronize##ActivatedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_DEACTIVATED_VORN, "VOM_SYNCHRONIZE_DEACTIVATED_VORN", "Synchronize##DeactivatedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_MY_REVOCATION, "VOM_SYNCHRONIZE_MY_REVOCATION", "Synchronize##MyRevocation", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REVOKED_LINKED_VORN, "VOM_SYNCHRONIZE_REVOKED_LINKED_VORN", "Synchronize##RevokedLinkedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_ACTIVATED_LINKED_VORN, "VOM_SYNCHRONIZE_ACTIVATED_LINKED_VORN", "Synchronize##ActivatedLinkedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_DEACTIVATED_LINKED_VORN, "VOM_SYNCHRONIZE_DEACTIVATED_LINKED_VORN", "Synchronize##DeactivatedLinkedVorn", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_IDENTITY_LINKED_USER_DATA, "VOM_SYNCHRONIZE_IDENTITY_LINKED_USER_DATA", "Synchronize##IdentityLinkedUserData", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_ONE_TIME_LINKED_USER_DATA, "VOM_SYNCHRONIZE_ONE_TIME_LINKED_USER_DATA", "Synchronize##OneTimeLinkedUserData", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_PING, "VOM_SYNCHRONIZE_PING", "Synchronize##Ping", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REMOTE_VUX_LIST, "VOM_SYNCHRONIZE_REMOTE_VUX_LIST", "Synchronize##RemoteVuxList", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_CLEANUP_VORN_MAP, "VOM_SYNCHRONIZE_CLEANUP_VORN_MAP", "Synchronize##CleanupVornMap", -100},
    {VornObjectMethod::VOM_VERIFY_REVOCATION, "VOM_VERIFY_REVOCATION", "VerifyRevocation", -100},
    {VornObjectMethod::VOM_SET_APROVED_MY_UDI, "VOM_SET_APROVED_MY_UDI", "SetAprovedMyUdi", -100},
    {VornObjectMethod::VOM_SET_APROVED_UDI, "VOM_SET_APROVED_UDI", "SetAprovedUdi", -100},
    {VornObjectMethod::VOM_SET_APROVED_OTHERS_UDI, "VOM_SET_APROVED_OTHERS_UDI", "SetAprovedOthersUdi", -100},
    {VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE, "VOM_CREATE_COMFORT_FACTOR_REFERENCE", "CreateComfortFactorReference", -100},
    {VornObjectMethod::VOM_REMOVE_COMFORT_FACTOR_REFERENCE, "VOM_REMOVE_COMFORT_FACTOR_REFERENCE", "RemoveComfortFactorReference", -100},
    {VornObjectMethod::VOM_IDENTITY_LINK, "VOM_IDENTITY_LINK", "IdentityLink", -100},
    {VornObjectMethod::VOM_IDENTITY_LINK_WITH_INIT, "VOM_IDENTITY_LINK_WITH_INIT", "IdentityLinkWithInit", -100},
    {VornObjectMethod::VOM_DELETE_IDENTITY_LINK, "VOM_DELETE_IDENTITY_LINK", "DeleteIdentityLink", -100},
    {VornObjectMethod::VOM_REPLICA_IDENTITY_LINK, "VOM_REPLICA_IDENTITY_LINK", "ReplicaIdentityLink", -100},
    {VornObjectMethod::VOM_SYNC_MY_IDENTITY_LINKED_USER_DATA, "VOM_SYNC_MY_IDENTITY_LINKED_USER_DATA", "SyncMyIdentityLinkedUserData", -100},
    {VornObjectMethod::VOM_SYNC_OTHERS_IDENTITY_LINKED_USER_DATA, "VOM_SYNC_OTHERS_IDENTITY_LINKED_USER_DATA", "SyncOthersIdentityLinkedUserData", -100},
    {VornObjectMethod::VOM_LIST_MY_LINKED_VUXS, "VOM_LIST_MY_LINKED_VUXS", "ListMyLinkedVuxs", -100},
    {VornObjectMethod::VOM_LIST_OTHERS_LINKED_VUXS, "VOM_LIST_OTHERS_LINKED_VUXS", "ListOthersLinkedVuxs", -100},
    {VornObjectMethod::VOM_ONE_TIME_LINK, "VOM_ONE_TIME_LINK", "OneTimeLink", -100},
    {VornObjectMethod::VOM_ONE_TIME_LINK_WITH_INIT, "VOM_ONE_TIME_LINK_WITH_INIT", "OneTimeLinkWithInit", -100},
    {VornObjectMethod::VOM_SYNC_MY_ONE_TIME_LINKED_USER_DATA, "VOM_SYNC_MY_ONE_TIME_LINKED_USER_DATA", "SyncMyOneTimeLinkedUserData", -100},
    {VornObjectMethod::VOM_SYNC_OTHERS_ONE_TIME_LINKED_USER_DATA, "VOM_SYNC_OTHERS_ONE_TIME_LINKED_USER_DATA", "SyncOthersOneTimeLinkedUserData", -100},
    {VornObjectMethod::VOM_ENABLE_OTHERS_CRYPTOMATERIAL_REFRESH, "VOM_ENABLE_OTHERS_CRYPTOMATERIAL_REFRESH", "EnableOtherCryptomaterialRefresh", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REMOVED_VUX, "VOM_SYNCHRONIZE_REMOVED_VUX", "Synchronize##RemovedVux", -100},
    {VornObjectMethod::VOM_EXECUTE_VUX_REMOVE, "VOM_EXECUTE_VUX_REMOVE", "Execute##VuxRemove", -100},
    {VornObjectMethod::VOM_EXECUTE_VUX_REPLICA_REMOVE, "VOM_EXECUTE_VUX_REPLICA_REMOVE", "Execute##VuxReplicaRemove", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION, "VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION", "Synchronize##PersonalFactorRevocation", -100},
    {VornObjectMethod::VOM_EXECUTE_PERSONAL_FACTOR_INIT, "VOM_EXECUTE_PERSONAL_FACTOR_INIT", "Execute##PersonalFactorInit", -100},
    {VornObjectMethod::VOM_LIST_MY_MAPPED_VUXS, "VOM_LIST_MY_MAPPED_VUXS", "ListMyMappedVuxs", -100},
    {VornObjectMethod::VOM_SET_HOME_VUX_URL, "VOM_SET_HOME_VUX_URL", "SetHomeVuxUrl", -100},
    {VornObjectMethod::VOM_REFRESH_ENCRYPTION_KEYS, "VOM_REFRESH_ENCRYPTION_KEYS", "RefreshEncryptionKeys", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_ENCRYPT, "VOM_AUTHENTICATED_ENCRYPT", "AuthenticatedEncrypt", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_DECRYPT, "VOM_AUTHENTICATED_DECRYPT", "AuthenticatedDecrypt", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_READ_KEY, "VOM_AUTHENTICATED_READ_KEY", "AuthenticatedReadKey", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY, "VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY", "AuthenticatedDecryptWithReadKey", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF, "VOM_AUTHENTICATED_ENCRYPT_WITH_LF", "AuthenticatedEncryptWithLf", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF, "VOM_AUTHENTICATED_DECRYPT_WITH_LF", "AuthenticatedDecryptWithLf", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_READ_KEY_WITH_LF, "VOM_AUTHENTICATED_READ_KEY_WITH_LF", "AuthenticatedReadKeyWithLf", -100},
    {VornObjectMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF, "VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF", "AuthenticatedDecryptWithReadKeyWithLf", -100},
    {VornObjectMethod::VOM_TEMPLATE_A, "VOM_TEMPLATE_A", "TemplateA", -100},
    {VornObjectMethod::VOM_TEMPLATE_B, "VOM_TEMPLATE_B", "TemplateB", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "VOM_SYNCHRONIZE_BROWSER_CONTROL", "Synchronize##BrowserControl", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, "VOM_SYNCHRONIZE_BROWSER_VARIABLES", "SynchronizeReplica##BrowserVariables", -100},
    {VornObjectMethod::VOM_WRITE_BROWSER_VARIABLES, "VOM_WRITE_BROWSER_VARIABLES", "Write##BrowserVariables", -100},
    {VornObjectMethod::VOM_READ_BROWSER_VARIABLES, "VOM_READ_BROWSER_VARIABLES", "Read##BrowserVariables", -100},
    {VornObjectMethod::VOM_DECRYPT_BROWSER_VARIABLES, "VOM_DECRYPT_BROWSER_VARIABLES", "Decrypt##BrowserVariables", -100},
    {VornObjectMethod::VOM_VUX_WRITE_MY_BROWSER_CONTROL, "VOM_VUX_WRITE_MY_BROWSER_CONTROL", "WriteMyBrowserControl", -100},
    {VornObjectMethod::VOM_VUX_WRITE_BROWSER_CONTROL, "VOM_VUX_WRITE_BROWSER_CONTROL", "WriteBrowserControl", -100},
    {VornObjectMethod::VOM_VUX_WRITE_OTHER_BROWSER_CONTROL, "VOM_VUX_WRITE_OTHER_BROWSER_CONTROL", "WriteOtherBrowserControl", -100},
    {VornObjectMethod::VOM_VUX_WRITE_MY_BROWSER_VARIABLE, "VOM_VUX_WRITE_MY_BROWSER_VARIABLE", "WriteMyBrowserVariable", -100},
    {VornObjectMethod::VOM_VUX_WRITE_OTHER_BROWSER_VARIABLE, "VOM_VUX_WRITE_OTHER_BROWSER_VARIABLE", "WriteOtherBrowserVariable", -100},
    {VornObjectMethod::VOM_SMS_PROOFING, "VOM_SMS_PROOFING", "SmsProofing", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_NEW_RF, "VOM_SYNCHRONIZE_NEW_RF", "SynchronizeNew##RF", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF, "VOM_SYNCHRONIZE_REPLICA_RF", "SynchronizeReplica##RF", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL, "VOM_SYNCHRONIZE_REPLICA_RF_FINAL", "SynchronizeReplicaFinal##RF", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_REINIT_RF, "VOM_SYNCHRONIZE_REINIT_RF", "SynchronizeReinit##RF", -100},
    {VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK, "VOM_SYNCHRONIZE_RF_ACK", "SynchronizeReplica##RfAck", -100},
    {VornObjectMethod::VOM_DUMMY, "VOM_DUMMY", "Dummy", -100},
    {VornObjectMethod::VOM_VORN_IDENTITY_LINK_END, "VOM_VORN_IDENTITY_LINK_END", "End##IdLink", -100},
    {VornObjectMethod::VOM_SET_MY_ASSET_CONTROL, "VOM_SET_MY_ASSET_CONTROL", "SetMyAssetControl", -100},
    {VornObjectMethod::VOM_SET_OTHER_ASSET_CONTROL, "VOM_SET_OTHER_ASSET_CONTROL", "SetOtherAssetControl", -100},
};

// The build stops here when one of the directions is gone. getValue() and getOldValue() lead from
// a constant to its text and its number, the two forms of create() lead back, and values() exposes
// the order that decides between constants sharing a number.
static_assert(protocoltest::HasValues<ObjMethod> && protocoltest::HasGetValue<ObjMethod> && protocoltest::HasGetOldValue<ObjMethod> &&
              protocoltest::HasCreateText<ObjMethod> && protocoltest::HasCreateNumber<ObjMethod>);
// Missing text has its own form in this interface, std::nullopt, as the first text case below
// shows. A null character pointer is no substitute for it: building a std::string_view from one is
// undefined behaviour, so this is settled at compile time.
static_assert(!protocoltest::TakesNullPointer<ObjMethod>);

// Order is part of what is tested, because it settles which constant a repeated number returns.
// Moving EOM_SYNCHRONIZE_DELETED_LF ahead of EOM_SYNCHRONIZE_MERGED_LF would change the answer for
// 22, although no name, text or number had changed. A new constant needs its row at the same
// position in kMethods.
TEST(VornObjectMethodTest, ConstantsInDeclarationOrder) {
    protocoltest::expectDeclarations<ObjMethod>(kMethods);
    // The two ends are stated apart from the table. With VOM_UNKNOWN in front, ordinals and legacy
    // numbers differ from the start: VOM_INIT stands at position 1 but carries number 0.
    EXPECT_EQ(ObjMethod::values().front(), ObjMethod::VOM_UNKNOWN);
    EXPECT_EQ(ObjMethod::values().back(), ObjMethod::VOM_SET_OTHER_ASSET_CONTROL);
    // Callers are meant to get a list of their own. A shared, writable list would let one caller
    // change the order and content that the next one sees.
    protocoltest::expectValuesIsAFreshList<ObjMethod>(ObjMethod::VOM_INIT);
}

// Forward direction, from a constant to its text and number. The two are independent of each other
// and of the name: EOM_VORN_LOCAL_LINK_2 has the text 2##LL and number 27,
// VOM_VORN_IDENTITY_LINK_END has End##IdLink and no number. No column can be worked out from the
// others, so a change to a constant needs a matching change in its row.
TEST(VornObjectMethodTest, WireValuesAndLegacyNumbers) {
    // The texts hold details that a tidy-up would easily lose:
    // VOM_ENABLE_OTHERS_CRYPTOMATERIAL_REFRESH has EnableOtherCryptomaterialRefresh, without the
    // s, and VOM_OFF_LINE_OTP_VERIFICATION has OffLineAuthVerification. After a change of even one
    // letter, create() would answer the former text with VOM_UNKNOWN.
    protocoltest::expectValueStrings<ObjMethod>(kMethods);
    // The numbers in use run from 0 to 32 and leave out 7, 8, 12 to 15 and 21. They do not rise
    // with the declaration order: VOM_LIST has 6 but stands before VOM_SET_EXECUTE_RIGHT with 4.
    // Most constants carry -100 and VOM_UNKNOWN has -1, so a negative result of getOldValue() is
    // not the number of a method.
    protocoltest::expectLegacyNumbers<ObjMethod>(kMethods);
    // Distinctness concerns the texts, since numbers do repeat. Text lookup ignores case, so two
    // texts that differed only in the case of A-Z could not both be found again. VerifyLF and
    // Verify##LF come close and are kept apart by the two hash signs alone.
    protocoltest::expectDistinctValues<ObjMethod>(kMethods);
}

// Backward direction: create() on a constant's own text has to return that constant, whatever the
// case of its ASCII letters. VOM_UNKNOWN stands outside this round trip because its row has no
// text; it is reached as the fallback or by its number -1.
TEST(VornObjectMethodTest, EveryWireValueInAnyCaseLeadsBack) {
    // This depends on the texts being distinct, because with a duplicate at least one constant
    // would come back as another. Legacy numbers give no such guarantee: their round trip fails
    // for the second holder of 22 and for all but the first of the constants marked -100.
    protocoltest::expectEveryValueMapsBack<ObjMethod>(kMethods);
    // Declared names belong to the source code and are not accepted as input. EOM_LF_CONFLICT is
    // the one row whose text equals its declared name, so there the name does lead to the
    // constant.
    protocoltest::expectDeclaredNamesAreNoValues<ObjMethod>(kMethods);
}

// Hand-written inputs for create() with a text, chosen to show where a match ends. The whole input
// has to equal one whole value string, apart from the case of ASCII letters; blanks and hash signs
// count. A miss is not reported as an error: the caller gets VOM_UNKNOWN, an ordinary constant,
// and has to compare against it.
TEST(VornObjectMethodTest, LookupByText) {
    // Init is tried in three spellings and with a blank on either side, which separates folding
    // from trimming. Synchronize is the leading part of several values, such as
    // Synchronize##Object and Synchronize##Ping, yet it finds none of them, so a prefix is not
    // completed. SetApprovedMyUdi has one p more than the stored text and misses as well.
    constexpr TextCase<ObjMethod> cases[] = {
        // fallbacks: nothing is trimmed, absent and empty find nothing
        {"absent", std::nullopt, ObjMethod::VOM_UNKNOWN},
        {"empty", "", ObjMethod::VOM_UNKNOWN},
        {"trailing blank", "Init ", ObjMethod::VOM_UNKNOWN},
        {"leading blank", " Init", ObjMethod::VOM_UNKNOWN},
        // only A-Z fold
        {"capitals", "INIT", ObjMethod::VOM_INIT},
        {"small letters", "init", ObjMethod::VOM_INIT},
        {"table form", "Init", ObjMethod::VOM_INIT},
        {"namespaced, small letters", "synchronize##object", ObjMethod::EOM_SYNCHRONIZE_XOBJECT},
        // declared names are not values, except where the value is the name
        {"declared name", "VOM_INIT", ObjMethod::VOM_UNKNOWN},
        {"value that is its declared name", "EOM_LF_CONFLICT", ObjMethod::EOM_LF_CONFLICT},
        // near neighbours stay apart; the value is one token
        {"with separator", "Verify##LF", ObjMethod::VOM_VERIFY_LF_BY_SECONDARY_VUX},
        {"without separator", "VerifyLF", ObjMethod::VOM_VERIFY_LF},
        {"half of a value", "Synchronize", ObjMethod::VOM_UNKNOWN},
        {"misspelling is the contract", "SetAprovedMyUdi", ObjMethod::VOM_SET_APROVED_MY_UDI},
        {"corrected spelling", "SetApprovedMyUdi", ObjMethod::VOM_UNKNOWN},
        {"wire value differs from name", "SynchronizeReplica##BrowserVariables",
         ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES},
    };
    // The last case shows why a text cannot be built from a name by pattern.
    // VOM_SYNCHRONIZE_BROWSER_CONTROL has Synchronize##BrowserControl, but
    // Synchronize##BrowserVariables is not in the table; the stored text for the variables starts
    // with SynchronizeReplica.
    protocoltest::expectTextCases<ObjMethod>(cases);
}

// create() with a number compares stored legacy numbers, not positions. Number 6 tells the two
// apart: VOM_LIST carries 6 and has ordinal 5, while ordinal 6 is VOM_SET_EXECUTE_RIGHT with
// number 4. In the same way 0 gives VOM_INIT, not VOM_UNKNOWN at position 0. A caller that stored
// ordinals would get other methods back without a sign of failure.
TEST(VornObjectMethodTest, LookupByLegacyNumber) {
    // VOM_UNKNOWN is reached for different reasons: -1 equals the number in its own row, whereas
    // 7, 21 and the smallest int equal no stored number and fall back. The result alone does not
    // tell a match on -1 from a miss.
    constexpr NumberCase<ObjMethod> cases[] = {
        {"zero", 0, ObjMethod::VOM_INIT},
        {"own number of the fallback", -1, ObjMethod::VOM_UNKNOWN},
        {"shared 22 finds the earlier", 22, ObjMethod::EOM_SYNCHRONIZE_MERGED_LF},
        {"mark for none finds the first without", -100, ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION},
        {"gap 7", 7, ObjMethod::VOM_UNKNOWN},
        {"gap 21", 21, ObjMethod::VOM_UNKNOWN},
        {"number is not the ordinal", 6, ObjMethod::VOM_LIST},
        {"last numbered", 32, ObjMethod::EOM_LF_CONFLICT},
        {"smallest int", INT32_MIN, ObjMethod::VOM_UNKNOWN},
    };
    // 22 is held at positions 17 and 24, and the earlier constant is returned. For -100 the first
    // holder is at position 19, although the mark stands for having no number. Code that reads
    // getOldValue() and looks the result up again therefore gets VOM_CONFIRM_LF_SYNCHRONIZATION
    // for every constant without a number.
    protocoltest::expectNumberCases<ObjMethod>(cases);
    // Extends the rule from the chosen cases to the table. A number held once leads to its own
    // constant, as 27 does to EOM_VORN_LOCAL_LINK_2; a shared one leads to its first holder.
    // Inserting a constant marked -100 before VOM_CONFIRM_LF_SYNCHRONIZATION would change the
    // result for -100 without touching an existing row.
    protocoltest::expectNumbersFindFirst<ObjMethod>(kMethods);
    // Traced for one constant: getOldValue() gives 22, and create(22) answers with
    // EOM_SYNCHRONIZE_MERGED_LF. The number cannot carry this method through a round trip, but its
    // text can, since SynchronizeDeleted##LF belongs to this constant alone.
    EXPECT_NE(ObjMethod::create(ObjMethod(ObjMethod::EOM_SYNCHRONIZE_DELETED_LF).getOldValue()), ObjMethod::EOM_SYNCHRONIZE_DELETED_LF);
}

}  // namespace
}  // namespace vorn
