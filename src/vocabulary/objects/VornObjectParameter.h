#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The names of action parameters. On the wire a name is its value string; a
// caller cuts the "@@@" record position off a received name before the lookup.
// Irregular spellings ("HomeVux#HomeVuxUrl", "Synchronize##LinkedIdMesage")
// are what peers send. VO_PROF_OTP_GUI_ENABLED has a string of its own so that
// a server can set the GUI flag apart from the challenge flag.
#define VORN_OBJECT_PARAMETER_ROWS(X)                                                             \
    X(VOMP_UNKNOWN, nullptr)                                                                      \
    X(VOMP_NONE, "None")                                                                          \
    X(VOMP_ALL, "All")                                                                            \
    X(VOMP_MEETING_ROOM_NAME, "MeetingRoomName")                                                  \
    X(VOMP_USE_PERSONAL_FACTOR, "UsePersonalFactor")                                              \
    X(VOMP_USE_COMFORT_FACTOR, "UseComfortFactor")                                                \
    X(VOMP_VORN_VERSION, "VornVersion")                                                           \
    X(VOMP_USE_PRIMARY_PERSONAL_FACTOR, "UsePrimaryPersonalFactor")                               \
    X(VOMP_USE_SECONDARY_PERSONAL_FACTOR, "UseSecondaryPersonalFactor")                           \
    X(VOMP_INIT_PRIMARY_PERSONAL_FACTOR, "InitPrimaryPersonalFactor")                             \
    X(VOMP_INIT_SECONDARY_PERSONAL_FACTOR, "InitSecondaryPersonalFactor")                         \
    X(VOMP_FINISH_PERSONAL_FACTOR_INIT, "FinishPersonalFactorInit")                               \
    X(VOMP_RECOVER_PERSONAL_FACTOR, "RecoverPersonalFactor")                                      \
    X(VOMP_VERIFY_LF_OBJECT_NAME, "LF##ObjectName")                                               \
    X(VOMP_VERIFY_LF_OBJECT_TYPE_NAME, "LF##ObjectTypeName")                                      \
    X(VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, "LF##AuthVectorItem")                                      \
    X(VOMP_VERIFY_LF_VALUE, "LF##Value")                                                          \
    X(VOMP_SYNC_LF_REFERENCE, "LF##SynchronizedReference")                                        \
    X(VOMP_VERIFY_LF_ID, "LF##Id")                                                                \
    X(VOMP_SYNC_LF_VUX_TIME_STAMP, "LF##VuxSyncTimeStamp")                                        \
    X(VOMP_SYNC_LF_OBJECT_METHOD_ATTRIBUTE_NAME, "LF##MethodAttribute")                           \
    X(VOMP_SYNC_LF_SPID, "LF##Spid")                                                              \
    X(VOMP_SYNC_LF_TYPE, "LF##InternalType")                                                      \
    X(VOMP_SYNC_LF_DISPLAY_NAME, "LF##DisplayName")                                               \
    X(VOMP_SYNC_LF_TECHNOLOGY, "LF##Technology")                                                  \
    X(VOMP_SYNC_LF_PICTURE_KEY, "LF##PictureKey")                                                 \
    X(VOMP_SYNC_LF_DELETE_SYNC_GUI, "LF##DeleteSyncGui")                                          \
    X(VOMP_SYNC_LF_DELETE_ON_VUX, "LF##DeleteOnVux")                                              \
    X(VOMP_SYNC_LF_INTERNAL_ID, "LF##InternalId")                                                 \
    X(VOMP_SYNC_LF_VORN_TIME_STAMP, "LF##VornSyncTimeStamp")                                      \
    X(VOMP_SYNC_LF_VUXURL, "LF##VuxUrl")                                                          \
    X(VOMP_SYNC_LF_MERGED_ID, "LF##MergedId")                                                     \
    X(VOMP_SYNC_LF_INTERNAL_KEY, "LF##InternalKey")                                               \
    X(VOMP_SYNC_LF_VERIFIED, "LF##Verified")                                                      \
    X(VOMP_SYNC_LF_STATUS, "LF##Status")                                                          \
    X(VOMP_SYNC_LF_VUX_REFERENCE, "LF##SynchronizedVuxReference")                                 \
    X(VOMP_SYNC_LF_NEW_REFERENCE_VALUE, "LF##NewReferenceValue")                                  \
    X(VOMP_SYNC_LF_NEW_REFERENCE_ID, "LF##NewReferenceId")                                        \
    X(VOMP_SYNC_LF_NEW_REFERENCE_TYPE, "LF##NewReferenceType")                                    \
    X(VOMP_SYNC_LF_INIT_REFERENCE_ID, "LF##InitReferenceId")                                      \
    X(VOMP_SYNC_LF_INIT_CF_REFERENCE_ID, "LF##InitCfReferenceId")                                 \
    X(VOMP_SYNC_LF_HMAC_ALGORITHM, "LF##HmacAlgorithm")                                           \
    X(VOMP_SYNC_LF_LOCAL_FACTOR_CODING, "LF##Coding")                                             \
    X(VOMP_SYNC_LF_ENCRYPTION_ALGORITHM, "LF##EncryptionAlgorithm")                               \
    X(VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH, "LF##EncryptionKeyLength")                              \
    X(VOMP_SYNC_COMFIRMATION, "Synchronize##Confirmation")                                        \
    X(VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION, "LF##BackwardSynchronization")                       \
    X(VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION, "LF##NewBackwardSynchronization")                \
    X(VOMP_SYNC_VORN_MAP_REPLICA_VID, "VornMap##ReplicaVid")                                      \
    X(VOMP_SYNC_VORN_MAP_REPLICA_COUNT, "VornMap##ReplicaCount")                                  \
    X(VOMP_SYNC_VORN_MAP_VORN_ID, "VornMap##VornId")                                              \
    X(VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, "VornMap##TargetVuxId")                                   \
    X(VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, "VornMap##HomeVuxSpid")                                   \
    X(VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID, "VornMap##TargetVuxSpidVid")                        \
    X(VOMP_SYNC_VORN_MAP_SIGNATURE, "VornMap##Signature")                                         \
    X(VOMP_SYNC_VORN_MAP_IL_VID, "VornMap##IlVid")                                                \
    X(VOMP_SYNC_VORN_MAP_IL_VUX_SPID, "VornMap##IlVuxSpid")                                       \
    X(VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_IL_VID, "VornMap##TargetVuxSpidIlVid")                   \
    X(VOMP_SYNC_USER_REFERENCE_ID, "Synchronize##UserReferenceId")                                \
    X(VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "VornMap##ReferenceVuxSpid")                         \
    X(VOMP_SYNC_LINKED_ID_REQUEST, "Synchronize##LinkedIdRequest")                                \
    X(VOMP_SYNC_LINKED_ID_MESSAGE, "Synchronize##LinkedIdMesage")                                 \
    X(VOMP_SYNC_LINKED_ID_MESSAGE_DATA, "Synchronize##LinkedIdMesageData")                        \
    X(VOMP_SYNC_OTHER_USER_REFERENCE_ID, "Synchronize##OtherUserReferenceId")                     \
    X(VOMP_SYNC_USER_ONE_TIME_ID, "Synchronize##UserOneTimeId")                                   \
    X(VOMP_SYNC_OTHER_USER_ONE_TIME_ID, "Synchronize##OtherUserOneTimeId")                        \
    X(VOMP_SYNC_VORN_REPLICA_VUX_ID, "Synchronize##ReplicaVuxId")                                 \
    X(VOMP_SYNC_ENFORCED_HOME_VUX_INIT_FLAG, "Synchronize##EnforcedHomeVuxInitFlag")              \
    X(VOMP_SYNC_SYNCHRONIZE_SIGNATURE, "Synchronize##Signature")                                  \
    X(VOMP_SYNC_SYNCHRONIZE_SOURCE_SPID, "Synchronize##SourceSpid")                               \
    X(VOMP_SYNC_SYNCHRONIZE_TARGET_SPID, "Synchronize##TargetSpid")                               \
    X(VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "LocalInputMetodInternalName")                        \
    X(VOMP_LOCAL_INPUT_INDEX_NAME, "LocalInputIndex")                                             \
    X(VOMP_PRIMARY_REPLICA, "PrimaryReplica")                                                     \
    X(VOMP_SECONDARY_REPLICA, "SecondaryReplica")                                                 \
    X(VOMP_MEETING_ROOM_ID, "MeetingRoom##Id")                                                    \
    X(VOMP_VSP_VALUE_K, "VSP##ValueK")                                                            \
    X(VOMP_VSP_SUCCESSOR_K, "VSP##SuccessorK")                                                    \
    X(VOMP_VSP_VALUE_PK, "VSP##ValuePK")                                                          \
    X(VOMP_CONNECTION, "Connection")                                                              \
    X(VOMP_BREAK_REPLICA, "Break##Replica")                                                       \
    X(VOMP_PRIMARY_VERIFICATION, "PrimaryVerification")                                           \
    X(VOMP_SECONDARY_VERIFICATION, "SecondaryVerification")                                       \
    X(VOMP_VORN_MESSAGE, "VornMessage")                                                           \
    X(VOMP_VORN_MESSAGE_DATA, "VornMessageData")                                                  \
    X(VOMP_VORN_OFFLINE_MESSAGE_PARAM, "VornOfflineMessageParam")                                 \
    X(VOMP_REMOTE_VUX, "RemoteVux")                                                               \
    X(VOMP_REPLICA_REMOTE_VUX, "ReplicaRemoteVux")                                                \
    X(VOMP_PRIMARY_RECOVERY, "PrimaryRecovery")                                                   \
    X(VOMP_SECONDARY_RECOVERY, "SecondaryRecovery")                                               \
    X(VOMP_R_STATUS, "Return_Status")                                                             \
    X(VOMP_R_CONFIRMATION_ICON, "ConfirmationIcon")                                               \
    X(VO_PAR_WAITING_MESSAGE, "WaitingMessage")                                                   \
    X(VO_PAR_WAITING_DELAY, "WaitingDelay")                                                       \
    X(VO_PAR_ENCRYPTED_BINARY_STRING, "EnBinaryString")                                           \
    X(VO_PAR_ENCRYPTED_CERTIFICATE, "EnCertificate")                                              \
    X(VO_PAR_ENCRYPTED_KEY, "EnKey")                                                              \
    X(VO_PROF_HASH_ALGORITHM, "Prof_HashAlgorithm")                                               \
    X(VO_PROF_ASYMETRIC_KEY_ALGORITHM, "Prof_AsymetricKeyAlgorithm")                              \
    X(VO_PROF_ASYMETRIC_KEY_SIZE, "Prof_AsymetricKeySize")                                        \
    X(VO_PROF_SIGNATURE_ALGORITHM, "Prof_SignatureAlgorithm")                                     \
    X(VO_PROF_SIGNATURE_CODING_NAME, "Prof_SignatureCodingName")                                  \
    X(VO_PROF_LF_LOCK_DELAY, "Prof_LfLockDelay")                                                  \
    X(VO_PROF_LF_LOCK_BUNDLE_COUNT, "Prof_LfLockBundleCount")                                     \
    X(VO_PROF_LF_BUFFER_TIME, "Prof_LfBufferTime")                                                \
    X(VO_PROF_LF_STATUS, "Prof_LfStatus")                                                         \
    X(VO_PROF_LF_BUFFER_REFRESH_ENABLED, "Prof_LfBufferRefreshEnabled")                           \
    X(VO_PAR_STORY_KEY, "VoPar##StoryKeyboardKey")                                                \
    X(VO_PAR_STORY_KEYBOARD_SIZE_X, "VoPar##StoryKeyboardSizeX")                                  \
    X(VO_PAR_STORY_KEYBOARD_SIZE_Y, "VoPar##StoryKeyboardSizeY")                                  \
    X(VO_PAR_STORY_KEYBOARD_HMAC, "VoPar##StoryKeyboardHmac")                                     \
    X(VO_PAR_OBJECT_NAME, "VoPar##ObjectName")                                                    \
    X(VO_PAR_OBJECT_TYPE, "VoPar##ObjectType")                                                    \
    X(VO_PAR_ACTION, "VoPar##Method")                                                             \
    X(VO_PAR_ACCESS_RIGHT, "VoPar##AccessRight")                                                  \
    X(VO_PAR_OBJECT_OWNER_NAME, "VoPar##ObjectOwnerName")                                         \
    X(VO_PAR_SYNC_OBJECT_TYPE, "VoPar##SyncObjectType")                                           \
    X(VO_PROF_NAME_ALGORITHM, "Prof_NameAlgorithm")                                               \
    X(VO_PROF_LOCAL_KEY_SIZE, "Prof_LocalKeySize")                                                \
    X(VOMP_R_CURRENT_UDI, "Return_Active_UDI")                                                    \
    X(VOMP_R_OTHER_UDI, "Return_Paired_UDI")                                                      \
    X(VOMP_R_OTHER_VID, "Return_Paired_Vorn_ID")                                                  \
    X(VO_PAR_LOCAL_PARAMETER, "VoPar##LocalParameter")                                            \
    X(VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN, "VoPar##LocalPushNotificationToken")                  \
    X(VOMP_R_RETURN_URI, "ReturnUri")                                                             \
    X(VOMP_LF_CATEGORY_KNOWLEDGE, "LF##CategoryKnowledge")                                        \
    X(VOMP_LF_CATEGORY_POSSESSION, "LF##CategoryPossession")                                      \
    X(VOMP_LF_CATEGORY_INHERENT, "LF##CategoryInherent")                                          \
    X(VOMP_LF_CATEGORY, "LF_Category")                                                            \
    X(VOMP_VORN_TYPE, "VornType")                                                                 \
    X(VOMP_VORN_NAME, "VornName")                                                                 \
    X(VOMP_VORN_COLOR, "VornColor")                                                               \
    X(VOMP_VORN_ID, "VornId")                                                                     \
    X(VO_PAR_OFFLINE_LOGIN_NAME, "VoPar##OffLineLoginName")                                       \
    X(VO_PAR_OFFLINE_LOGIN_NUMBER, "VoPar##OffLineLoginNumber")                                   \
    X(VO_PROF_OTP_DIGIT_NUMBER, "Prof_OtpDigitNumber")                                            \
    X(VO_PROF_OTP_TRUNCATION_OFFSET, "Prof_OtpTruncationOffset")                                  \
    X(VO_PROF_OTP_TIME_STEP_LENGTH, "Prof_OtpTimeStepLength")                                     \
    X(VO_PROF_OTP_ADD_CHECKSUM, "Prof_OtpAddChecksum")                                            \
    X(VO_PROF_OTP_CHALLENGE_ENABLED, "Prof_OtpChallengeEnabled")                                  \
    X(VO_PROF_OTP_GUI_ENABLED, "Prof_OtpGuiEnabled")                                              \
    X(VO_PROF_OTP_REFERENCE_HMAC_ALGORITHM_NAME, "Prof_OtpReferenceHmacAlgorithm")                \
    X(VO_PROF_OTP_REFERENCE_CODING_NAME, "Prof_OtpReferenceCoding")                               \
    X(VO_PROF_OTP_CHAR_NUMBER, "Prof_OtpCharNumber")                                              \
    X(VO_PROF_HC_OTP_DIGIT_NUMBER, "Prof_HcOtpDigitNumber")                                       \
    X(VO_PROF_HC_OTP_TRUNCATION_OFFSET, "Prof_HcOtpTruncationOffset")                             \
    X(VO_PROF_HC_OTP_ADD_CHECKSUM, "Prof_HcOtpAddChecksum")                                       \
    X(VO_PROF_HC_OTP_CHAR_NUMBER, "Prof_HcOtpCharNumber")                                         \
    X(VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_NAME, "Prof_OfflineEncryptionAlgorithm")               \
    X(VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_KEY_LENGTH, "Prof_OfflineEncryptionKeyLength")         \
    X(VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, "Prof_OfflineTransactionTemplate")                    \
    X(VO_SET_NEW_OFF_LINE_REFERENCE, "OffLine##SetNewReference")                                  \
    X(VO_PROF_LF_NEW_REFERENCE_STATUS, "Prof_LfNewReferenceStatus")                               \
    X(VOMP_SYNC_REMOVED_VUX_ID, "RemoveVux##TargetVuxId")                                         \
    X(VOMP_SYNC_EVENT_ID, "Event##EventId")                                                       \
    X(VOMP_R_SECONDARY_STATUS, "Return_SecondaryStatus")                                          \
    X(VOMP_R_SECONDARY_LF_STATUS, "Return_SecondaryLfStatus")                                     \
    X(VOMP_R_SYNC_LINKED_ID_RESPONSE, "Return_Sync_Linked_Id_Response")                           \
    X(VOMP_VORN_SW_VERSION, "VornSwVersion")                                                      \
    X(VOMP_VUX_SW_VERSION, "VuxSwVersion")                                                        \
    X(VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION, "VuxSwVersionUpgradeConfirmation")                \
    X(VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION, "VuxHwCheckReferenceUpgradeConfirmation") \
    X(VOMP_ENCRYPTION_KEY_BUFFER_LENGTH, "EncryptionKeyBufferLength")                             \
    X(VOMP_ENCRYPTION_KEY_LENGTH, "EncryptionKeyLength")                                          \
    X(VOMP_ENCRYPTION_KEY_CURRENT_BUFFER_LENGTH, "EncryptionKeyCurrentBufferLength")              \
    X(VOMP_ENCRYPTION_KEY_BUFFER_USED, "EncryptionKeyBufferUsed")                                 \
    X(VOMP_CRYPTO_GENERATE_KEYS, "Crypto_GenerateKeys")                                           \
    X(VOMP_SYNC_CRYPTO_KEYS, "Crypto##SyncKeys")                                                  \
    X(VOMP_SYNC_CRYPTO_TARGET_KEY, "Crypto##TargetKey")                                           \
    X(VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY, "Crypto##EncryptedTargetKey")                        \
    X(VOMP_SYNC_CRYPTO_VORN_KEY, "Crypto##VornKey")                                               \
    X(VO_PAR_ENCRYPTION_TARGET_UDI, "VoPar##EncryptionTargetUdi")                                 \
    X(VO_PAR_ENCRYPTION_TARGET_KEY, "VoPar##EncryptionTargetKey")                                 \
    X(VO_PAR_ENCRYPTION_EVENT_ID, "VoPar##EncryptionEventId")                                     \
    X(VO_PROF_CIPHER_ALGORITHM, "Prof_CipherAlgorithm")                                           \
    X(VO_PAR_ENCRYPTION_KEY_ID, "VoPar##EncryptionKeyId")                                         \
    X(VOMP_SYNC_CRYPTO_TARGET_KEY2, "Crypto##TargetKey2")                                         \
    X(VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2, "Crypto##EncryptedTargetKey2")                      \
    X(VO_PAR_ENCRYPTION_TARGET_KEY2, "VoPar##EncryptionTargetKey2")                               \
    X(VOMP_HOME_IMPLICIT_PRIMARY_REPLICA, "HomeImplicitPrimaryReplica")                           \
    X(VOMP_HOME_IMPLICIT_SECONDARY_REPLICA, "HomeImplicitSecondaryReplica")                       \
    X(VOMP_VSA_HASH_ALGORITHM, "VSA##HashAlgorithm")                                              \
    X(VOMP_VSA_SECRET_ID, "VSA##SecretId")                                                        \
    X(VOMP_VSA_VALUE_K, "VSA##ValueK")                                                            \
    X(VOMP_VSA_SUCCESSOR_K, "VSA##SuccessorK")                                                    \
    X(VOMP_VSA_VALUE_PK, "VSA##ValuePK")                                                          \
    X(VO_PAR_VORN_SECRET_REFRESH_VALUE, "VornSecret##RefreshValue")                               \
    X(VO_PAR_VORN_SECRET_REFRESH_ID, "VornSecret##RefreshId")                                     \
    X(VO_PAR_VORN_SECRET_REFRESH_HASH_NAME, "VornSecret##RefreshHashName")                        \
    X(VO_PAR_VORN_USED_SECRET_ID, "VornSecret##Id")                                               \
    X(VO_PAR_VORN_NO_SECRET, "VornSecret##No")                                                    \
    X(VO_PAR_BROWSER_CONTROL, "BrowserControl##BrowserControl")                                   \
    X(VO_PAR_BROWSER_CONTROL_SPID, "BrowserControl##BrowserControlSpid")                          \
    X(VO_PAR_BROWSER_CONTROL_ID, "BrowserControl##BrowserControlId")                              \
    X(VO_PAR_BROWSER_CONTROL_URL, "BrowserControl##BrowserControlUrl")                            \
    X(VOMP_SYNC_BROWSER_VARIABLE_NAME, "BrowserControl##VariableName")                            \
    X(VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE, "BrowserControl##EncryptedVariableValue")       \
    X(VOMP_SYNC_BROWSER_VARIABLE_CLEAR_VALUE, "BrowserControl##ClearVariableValue")               \
    X(VOMP_SYNC_BROWSER_USER_VERIFICATION, "BrowserControl##UserVerification")                    \
    X(VO_PAR_BROWSER_VARIABLE_KEY, "BrowserControl##VariableKey")                                 \
    X(VO_PAR_BROWSER_PUBLIC_KEY, "BrowserControl##PublicKey")                                     \
    X(VOMP_SYNC_HOME_VUX_URL, "HomeVux#HomeVuxUrl")                                               \
    X(VOMP_SYNC_REPLICA_HOME_VUX_SPID, "HomeVux##ReplicaHomeVuxSpid")                             \
    X(VOMP_SYNC_NO_HOME_VUX_REPLICA, "HomeVux##NoHomeVuxReplica")                                 \
    X(VOMP_SYNC_NO_REPLICA, "HomeVux##NoReplica")                                                 \
    X(VOMP_SYNC_OLD_HOME_VUX_SPID, "HomeVux##OldHomeVuxSpid")                                     \
    X(VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, "HomeVux##ReplicaHomeVuxUrl")                           \
    X(VOMP_SMS_VERIFIED_PHONE_NUMBER, "SMS##VerifiedPhoneNumber")                                 \
    X(VOMP_SMS_RECEIVER_PHONE_NUMBER, "SMS##ReceiverPhoneNumber")                                 \
    X(VOMP_SMS_RECEIVED, "SMS##Received")                                                         \
    X(VOMP_NO_DYNAMIC_ANTICOPY, "NoDynamicAnticopy")                                              \
    X(VOMP_SYNC_RF_INIT_REFERENCE_ID, "RF##InitReferenceId")                                      \
    X(VOMP_USE_REPLICA_FACTOR, "UseReplicaFactor")                                                \
    X(VOMP_AUTOMATIC_REPLICA_DIRECTION, "AutomaticReplicaDirection")                              \
    X(VOMP_SYNC_RF_REVOKED_REFERENCE_ID, "RF##RevokedReferenceId")                                \
    X(VOMP_SECONDARY_VORN_RETURN_NAME, "SecondaryVornReturnName")

enum class VornObjectParameterId : std::uint8_t { VORN_OBJECT_PARAMETER_ROWS(VORN_ENUM_ID) };

class VornObjectParameter
    : public EnumBase<VornObjectParameter, VornObjectParameterId, EnumValueRow> {
public:
    using enum VornObjectParameterId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The parameter's name on the wire; absent for VOMP_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }

    // The first parameter whose value string equals `value` with only A-Z folded, else VOMP_UNKNOWN.
    static VornObjectParameter create(std::optional<std::string_view> value) { return byValue(value); }
    static VornObjectParameter create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
