#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The methods a server can have run on an extension object, and the methods of
// synchronisation and identity-link records. The client names 88 of them; the
// rest exist so that a received name is recognised. A method travels as its
// value string; older access-right records name it by its legacy number (-100:
// none). Two constants share 22; a lookup finds the earlier one.
#define VORN_OBJECT_METHOD_ROWS(X)                                                                    \
    X(VOM_UNKNOWN, nullptr, -1)                                                                       \
    X(VOM_INIT, "Init", 0)                                                                            \
    X(VOM_CHANGE, "Change", 1)                                                                        \
    X(VOM_READ, "Read", 2)                                                                            \
    X(VOM_DELETE, "Delete", 3)                                                                        \
    X(VOM_LIST, "List", 6)                                                                            \
    X(VOM_SET_EXECUTE_RIGHT, "SetExecuteRight", 4)                                                    \
    X(VOM_CLEAR_EXECUTE_RIGHT, "ClearExecuteRight", 5)                                                \
    X(EOM_SYNCHRONIZE_XOBJECT, "Synchronize##Object", 30)                                             \
    X(EOM_SYNCHRONIZE_SHADOW_XOBJECT, "Synchronize##ShadowObject", 31)                                \
    X(VOM_CONFIRM_REPLICA, "ConfirmReplica", 9)                                                       \
    X(VOM_CREATE_MEETING_ROOM_BY_STORY, "CreateRoomByStory", 10)                                      \
    X(VOM_ENTER_MEETING_ROOM_BY_STORY, "EnterRoomByStory", 11)                                        \
    X(VOM_VERIFY_LF, "VerifyLF", 16)                                                                  \
    X(VOM_VERIFY_LF_BY_SECONDARY_VUX, "Verify##LF", 17)                                               \
    X(VOM_SYNCHRONIZE_CHANGED_LF, "SynchronizeChanged##LF", 18)                                       \
    X(VOM_SYNCHRONIZE_NEW_LF, "SynchronizeNew##LF", 19)                                               \
    X(EOM_SYNCHRONIZE_MERGED_LF, "SynchronizeMerged##LF", 22)                                         \
    X(EOM_SYNCHRONIZE_DELETED_LF_SP_ITEM, "SynchronizeDeletedSpItem##LF", 20)                         \
    X(VOM_CONFIRM_LF_SYNCHRONIZATION, "ConfirmSynchronization##LF", -100)                             \
    X(VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE, "SynchronizeChanged##LfReference", -100)                  \
    X(VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH, "SynchronizeReplica##SecretRefresh", -100)              \
    X(VOM_RECOVER_PERSONAL_FACTOR, "RecoverPersonalFactor", -100)                                     \
    X(VOM_SYNCHRONIZE_REVOKED_LF, "SynchronizeRevoked##LF", -100)                                     \
    X(EOM_SYNCHRONIZE_DELETED_LF, "SynchronizeDeleted##LF", 22)                                       \
    X(VOM_ENABLE_LOCAL_INPUT, "EnableLocalInput", 23)                                                 \
    X(VOM_DISABLE_LOCAL_INPUT, "DisableLocalInput", 24)                                               \
    X(VOM_LOCAL_DUAL_USE, "LocalDualUse", 25)                                                         \
    X(VOM_VORN_LOCAL_LINK, "VornLocalLink", 26)                                                       \
    X(EOM_VORN_LOCAL_LINK_2, "2##LL", 27)                                                             \
    X(VOM_VORN_LOCAL_LINK_WAIT, "Wait##LL", 28)                                                       \
    X(VOM_VORN_LOCAL_LINK_END, "End##LL", 29)                                                         \
    X(VOM_VORN_MOVED_LOCAL_LINK, "VornMovedLocalLink", -100)                                          \
    X(EOM_LF_CONFLICT, "EOM_LF_CONFLICT", 32)                                                         \
    X(VOM_LINK_TO_IDENTITY, "LinkToIdentity", -100)                                                   \
    X(VOM_VUX_VPO_RESULT, "VPOresult", -100)                                                          \
    X(VOM_VUX_READ, "VUXread", -100)                                                                  \
    X(VOM_VUX_READ_MY_VORNS_ID, "ReadMyVornsId", -100)                                                \
    X(VOM_VUX_ACTIVATE_MY_VORN, "ActivateMyVorn", -100)                                               \
    X(VOM_VUX_DEACTIVATE_MY_VORN, "DeactivateMyVorn", -100)                                           \
    X(VOM_VUX_REVOKE_MY_VORN, "RevokeMyVorn", -100)                                                   \
    X(VOM_OFF_LINE_VERIFICATION, "OffLineVerification", -100)                                         \
    X(VOM_VUX_READ_OTHER_VORNS_ID, "ReadOtherVornsId", -100)                                          \
    X(VOM_VUX_ACTIVATE_OTHER_VORN, "ActivateOtherVorn", -100)                                         \
    X(VOM_VUX_DEACTIVATE_OTHER_VORN, "DeactivateOtherVorn", -100)                                     \
    X(VOM_VUX_REVOKE_OTHER_VORN, "RevokeOtherVorn", -100)                                             \
    X(VOM_VUX_PING_REMOTE_VUX, "PingRemoteVux", -100)                                                 \
    X(VOM_READ_SECURITY_OPERATION_STATUS, "ReadSecurityOperationStatus", -100)                        \
    X(VOM_ENFORCE_CHANGE, "EnforceChange", -100)                                                      \
    X(VOM_SUPPRESS_ANTICOPY, "SuppressAnticopy", -100)                                                \
    X(VOM_READ_SECURITY_PROFILES, "ReadSecurityProfiles", -100)                                       \
    X(VOM_READ_SECURITY_PROFILE_DETAILS, "ReadSecurityProfileDetails", -100)                          \
    X(VOM_READ_SECURITY_PROFILE_TEMPLATE_NAMES, "ReadSecurityProfileTemplateNames", -100)             \
    X(VOM_READ_SECURITY_PROFILE_TEMPLATE, "ReadSecurityProfileTemplate", -100)                        \
    X(VOM_READ_SECURITY_PROFILE_PRIORITIES_IMAGE, "ReadSecurityProfilePrioritiesImage", -100)         \
    X(VOM_SECURITY_PROFILE_EXISTS, "SecurityProfileExists", -100)                                     \
    X(VOM_CREATE_SECURITY_PROFILE, "CreateSecurityProfile", -100)                                     \
    X(VOM_UPDATE_SECURITY_PROFILE, "UpdateSecurityProfile", -100)                                     \
    X(VOM_UPDATE_SECURITY_PROFILE_PRIORITY, "UpdateSecurityProfilePriority", -100)                    \
    X(VOM_DELETE_SECURITY_PROFILE, "DeleteSecurityProfile", -100)                                     \
    X(VOM_READ_TRUSTED_VUXS, "ReadTrustedVuxs", -100)                                                 \
    X(VOM_READ_MESSAGE_STATISTICS, "ReadMessageStatistics", -100)                                     \
    X(VOM_CREATE_TRUSTED_VUX, "CreateTrustedVux", -100)                                               \
    X(VOM_DELETE_TRUSTED_VUX, "DeleteTrustedVux", -100)                                               \
    X(VOM_UPLOAD_TRUSTED_VUX_CERTIFICATE, "UploadTrustedVuxCertificate", -100)                        \
    X(VOM_ENABLE_TRUST, "EnableTrust", -100)                                                          \
    X(VOM_DISABLE_TRUST, "DisableTrust", -100)                                                        \
    X(VOM_ENABLE_SIGNATURE_VERIFICATION, "EnableSignatureVerification", -100)                         \
    X(VOM_DISABLE_SIGNATURE_VERIFICATION, "DisableSignatureVerification", -100)                       \
    X(VOM_READ_HOME_TRUSTED_VUXS, "ReadHomeTrustedVuxs", -100)                                        \
    X(VOM_CREATE_HOME_TRUSTED_VUX, "CreateHomeTrustedVux", -100)                                      \
    X(VOM_UPDATE_HOME_TRUSTED_VUX, "UpdateHomeTrustedVux", -100)                                      \
    X(VOM_DELETE_HOME_TRUSTED_VUX, "DeleteHomeTrustedVux", -100)                                      \
    X(VOM_READ_SIGNED_VUXS, "ReadSignedVuxs", -100)                                                   \
    X(VOM_CREATE_SIGNED_VUX, "CreateSignedVux", -100)                                                 \
    X(VOM_DELETE_SIGNED_VUX, "DeleteSignedVux", -100)                                                 \
    X(VOM_ENABLE_SIGN, "EnableSign", -100)                                                            \
    X(VOM_DISABLE_SIGN, "DisableSign", -100)                                                          \
    X(VOM_READ_TLS_CERTIFICATES, "ReadTlsCertificates", -100)                                         \
    X(VOM_CERT_ID_EXISTS, "CertIdExists", -100)                                                       \
    X(VOM_CREATE_TLS_CERTIFICATE, "CreateTlsCertificate", -100)                                       \
    X(VOM_UPDATE_TLS_CERTIFICATE, "UpdateTlsCertificate", -100)                                       \
    X(VOM_DELETE_TLS_CERTIFICATE, "DeleteTlsCertificate", -100)                                       \
    X(VOM_ENABLE_ENFORCEMENT, "EnableEnforcement", -100)                                              \
    X(VOM_DISABLE_ENFORCEMENT, "DisableEnforcement", -100)                                            \
    X(VOM_READ_SERVER_COMMANDS, "ReadServerCommands", -100)                                           \
    X(VOM_READ_SERVER_COMMAND, "ReadServerCommand", -100)                                             \
    X(VOM_CREATE_SERVER_COMMAND, "CreateServerCommand", -100)                                         \
    X(VOM_UPDATE_SERVER_COMMAND, "UpdateServerCommand", -100)                                         \
    X(VOM_UPLOAD_SERVER_COMMAND_CERTIFICATE, "UploadServerCommandCertificate", -100)                  \
    X(VOM_UPLOAD_SERVER_COMMAND_ICON, "UploadServerCommandIcon", -100)                                \
    X(VOM_IMPORT_SERVER_COMMANDS, "ImportServerCommands", -100)                                       \
    X(VOM_IMPORT_SERVER_COMMAND, "ImportServerCommand", -100)                                         \
    X(VOM_GENERATE_UDI, "GenerateUdi", -100)                                                          \
    X(VOM_UDI_EXISTS, "UdiExists", -100)                                                              \
    X(VOM_UDI_DELETED, "UdiDeleted", -100)                                                            \
    X(VOM_READ_UDIS, "ReadUdis", -100)                                                                \
    X(VOM_READ_ALL_EVENTS, "ReadAllEvents", -100)                                                     \
    X(VOM_READ_EVENTS_BY_ADMIN, "ReadEventsByAdmin", -100)                                            \
    X(VOM_READ_EVENT_STATISTICS, "ReadEventStatistics", -100)                                         \
    X(VOM_READ_STATISTICS, "ReadStatistics", -100)                                                    \
    X(VOM_READ_DATA, "ReadData", -100)                                                                \
    X(VOM_WRITE_DATA, "WriteData", -100)                                                              \
    X(VOM_READ_ROLES, "ReadRoles", -100)                                                              \
    X(VOM_WRITE_ROLES, "WriteRoles", -100)                                                            \
    X(VOM_READ_EVENTS, "ReadEvents", -100)                                                            \
    X(VOM_READ_TRUSTED_VUX_SPIDS, "ReadTrustedVuxSpids", -100)                                        \
    X(VOM_VERIFY_MESSAGE, "VerifyMessage", -100)                                                      \
    X(VOM_VORN_FIX_CODE, "FixCode##MGMT", -100)                                                       \
    X(VOM_OFF_LINE_OTP_VERIFICATION, "OffLineAuthVerification", -100)                                 \
    X(VOM_SYNCHRONIZE_GET_VORN_MAP, "Synchronize##GetVornMap", -100)                                  \
    X(VOM_SYNCHRONIZE_UPDATE_VORN_MAP, "Synchronize##UpdateVornMap", -100)                            \
    X(VOM_SYNCHRONIZE_VUX_LIST, "Synchronize##VuxList", -100)                                         \
    X(VOM_SYNCHRONIZE_REVOKED_VORN, "Synchronize##RevokedVorn", -100)                                 \
    X(VOM_SYNCHRONIZE_ACTIVATED_VORN, "Synchronize##ActivatedVorn", -100)                             \
    X(VOM_SYNCHRONIZE_DEACTIVATED_VORN, "Synchronize##DeactivatedVorn", -100)                         \
    X(VOM_SYNCHRONIZE_MY_REVOCATION, "Synchronize##MyRevocation", -100)                               \
    X(VOM_SYNCHRONIZE_REVOKED_LINKED_VORN, "Synchronize##RevokedLinkedVorn", -100)                    \
    X(VOM_SYNCHRONIZE_ACTIVATED_LINKED_VORN, "Synchronize##ActivatedLinkedVorn", -100)                \
    X(VOM_SYNCHRONIZE_DEACTIVATED_LINKED_VORN, "Synchronize##DeactivatedLinkedVorn", -100)            \
    X(VOM_SYNCHRONIZE_IDENTITY_LINKED_USER_DATA, "Synchronize##IdentityLinkedUserData", -100)         \
    X(VOM_SYNCHRONIZE_ONE_TIME_LINKED_USER_DATA, "Synchronize##OneTimeLinkedUserData", -100)          \
    X(VOM_SYNCHRONIZE_PING, "Synchronize##Ping", -100)                                                \
    X(VOM_SYNCHRONIZE_REMOTE_VUX_LIST, "Synchronize##RemoteVuxList", -100)                            \
    X(VOM_SYNCHRONIZE_CLEANUP_VORN_MAP, "Synchronize##CleanupVornMap", -100)                          \
    X(VOM_VERIFY_REVOCATION, "VerifyRevocation", -100)                                                \
    X(VOM_SET_APROVED_MY_UDI, "SetAprovedMyUdi", -100)                                                \
    X(VOM_SET_APROVED_UDI, "SetAprovedUdi", -100)                                                     \
    X(VOM_SET_APROVED_OTHERS_UDI, "SetAprovedOthersUdi", -100)                                        \
    X(VOM_CREATE_COMFORT_FACTOR_REFERENCE, "CreateComfortFactorReference", -100)                      \
    X(VOM_REMOVE_COMFORT_FACTOR_REFERENCE, "RemoveComfortFactorReference", -100)                      \
    X(VOM_IDENTITY_LINK, "IdentityLink", -100)                                                        \
    X(VOM_IDENTITY_LINK_WITH_INIT, "IdentityLinkWithInit", -100)                                      \
    X(VOM_DELETE_IDENTITY_LINK, "DeleteIdentityLink", -100)                                           \
    X(VOM_REPLICA_IDENTITY_LINK, "ReplicaIdentityLink", -100)                                         \
    X(VOM_SYNC_MY_IDENTITY_LINKED_USER_DATA, "SyncMyIdentityLinkedUserData", -100)                    \
    X(VOM_SYNC_OTHERS_IDENTITY_LINKED_USER_DATA, "SyncOthersIdentityLinkedUserData", -100)            \
    X(VOM_LIST_MY_LINKED_VUXS, "ListMyLinkedVuxs", -100)                                              \
    X(VOM_LIST_OTHERS_LINKED_VUXS, "ListOthersLinkedVuxs", -100)                                      \
    X(VOM_ONE_TIME_LINK, "OneTimeLink", -100)                                                         \
    X(VOM_ONE_TIME_LINK_WITH_INIT, "OneTimeLinkWithInit", -100)                                       \
    X(VOM_SYNC_MY_ONE_TIME_LINKED_USER_DATA, "SyncMyOneTimeLinkedUserData", -100)                     \
    X(VOM_SYNC_OTHERS_ONE_TIME_LINKED_USER_DATA, "SyncOthersOneTimeLinkedUserData", -100)             \
    X(VOM_ENABLE_OTHERS_CRYPTOMATERIAL_REFRESH, "EnableOtherCryptomaterialRefresh", -100)             \
    X(VOM_SYNCHRONIZE_REMOVED_VUX, "Synchronize##RemovedVux", -100)                                   \
    X(VOM_EXECUTE_VUX_REMOVE, "Execute##VuxRemove", -100)                                             \
    X(VOM_EXECUTE_VUX_REPLICA_REMOVE, "Execute##VuxReplicaRemove", -100)                              \
    X(VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION, "Synchronize##PersonalFactorRevocation", -100)      \
    X(VOM_EXECUTE_PERSONAL_FACTOR_INIT, "Execute##PersonalFactorInit", -100)                          \
    X(VOM_LIST_MY_MAPPED_VUXS, "ListMyMappedVuxs", -100)                                              \
    X(VOM_SET_HOME_VUX_URL, "SetHomeVuxUrl", -100)                                                    \
    X(VOM_REFRESH_ENCRYPTION_KEYS, "RefreshEncryptionKeys", -100)                                     \
    X(VOM_AUTHENTICATED_ENCRYPT, "AuthenticatedEncrypt", -100)                                        \
    X(VOM_AUTHENTICATED_DECRYPT, "AuthenticatedDecrypt", -100)                                        \
    X(VOM_AUTHENTICATED_READ_KEY, "AuthenticatedReadKey", -100)                                       \
    X(VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY, "AuthenticatedDecryptWithReadKey", -100)               \
    X(VOM_AUTHENTICATED_ENCRYPT_WITH_LF, "AuthenticatedEncryptWithLf", -100)                          \
    X(VOM_AUTHENTICATED_DECRYPT_WITH_LF, "AuthenticatedDecryptWithLf", -100)                          \
    X(VOM_AUTHENTICATED_READ_KEY_WITH_LF, "AuthenticatedReadKeyWithLf", -100)                         \
    X(VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF, "AuthenticatedDecryptWithReadKeyWithLf", -100) \
    X(VOM_TEMPLATE_A, "TemplateA", -100)                                                              \
    X(VOM_TEMPLATE_B, "TemplateB", -100)                                                              \
    X(VOM_SYNCHRONIZE_BROWSER_CONTROL, "Synchronize##BrowserControl", -100)                           \
    X(VOM_SYNCHRONIZE_BROWSER_VARIABLES, "SynchronizeReplica##BrowserVariables", -100)                \
    X(VOM_WRITE_BROWSER_VARIABLES, "Write##BrowserVariables", -100)                                   \
    X(VOM_READ_BROWSER_VARIABLES, "Read##BrowserVariables", -100)                                     \
    X(VOM_DECRYPT_BROWSER_VARIABLES, "Decrypt##BrowserVariables", -100)                               \
    X(VOM_VUX_WRITE_MY_BROWSER_CONTROL, "WriteMyBrowserControl", -100)                                \
    X(VOM_VUX_WRITE_BROWSER_CONTROL, "WriteBrowserControl", -100)                                     \
    X(VOM_VUX_WRITE_OTHER_BROWSER_CONTROL, "WriteOtherBrowserControl", -100)                          \
    X(VOM_VUX_WRITE_MY_BROWSER_VARIABLE, "WriteMyBrowserVariable", -100)                              \
    X(VOM_VUX_WRITE_OTHER_BROWSER_VARIABLE, "WriteOtherBrowserVariable", -100)                        \
    X(VOM_SMS_PROOFING, "SmsProofing", -100)                                                          \
    X(VOM_SYNCHRONIZE_NEW_RF, "SynchronizeNew##RF", -100)                                             \
    X(VOM_SYNCHRONIZE_REPLICA_RF, "SynchronizeReplica##RF", -100)                                     \
    X(VOM_SYNCHRONIZE_REPLICA_RF_FINAL, "SynchronizeReplicaFinal##RF", -100)                          \
    X(VOM_SYNCHRONIZE_REINIT_RF, "SynchronizeReinit##RF", -100)                                       \
    X(VOM_SYNCHRONIZE_RF_ACK, "SynchronizeReplica##RfAck", -100)                                      \
    X(VOM_DUMMY, "Dummy", -100)                                                                       \
    X(VOM_VORN_IDENTITY_LINK_END, "End##IdLink", -100)                                                \
    X(VOM_SET_MY_ASSET_CONTROL, "SetMyAssetControl", -100)                                            \
    X(VOM_SET_OTHER_ASSET_CONTROL, "SetOtherAssetControl", -100)

enum class VornObjectMethodId : std::uint8_t { VORN_OBJECT_METHOD_ROWS(VORN_ENUM_ID) };

class VornObjectMethod : public EnumBase<VornObjectMethod, VornObjectMethodId> {
public:
    using enum VornObjectMethodId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The method's name on the wire and in stored records; absent for VOM_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The number older stored records use; -100 where the method has none.
    std::int32_t getOldValue() const { return row().oldValue; }

    // The first method whose value string equals `value` with only A-Z folded, else VOM_UNKNOWN.
    static VornObjectMethod create(std::optional<std::string_view> value) { return byValue(value); }
    static VornObjectMethod create(std::nullptr_t) = delete;  // an absent text is std::nullopt

    // The first method carrying `number`, else VOM_UNKNOWN.
    static VornObjectMethod create(std::int32_t number) { return byNumber(number); }
};

}  // namespace vorn
