/*
 * Pins the text protocol of VornObjectParameter: which constants exist, in which order, which wire
 * string each one carries, and which constant a received string leads to. One table, kParameters,
 * is the shared expectation; the first three tests hand it to the protocoltest helpers, so a new
 * or renamed constant is entered there once. Compile-time assertions fix the shape of the
 * interface before a test can run. The last two tests use hand-written strings instead, for inputs
 * the table cannot express, such as absent text, near misses and mixed case. The tests share only
 * constant data and need no particular order.
 */
#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::TextCase;
using ObjParam = VornObjectParameter;

// Every parameter name in declaration order with its wire value.
constexpr Expected<ObjParam> kParameters[] = {
    {VornObjectParameter::VOMP_UNKNOWN, "VOMP_UNKNOWN", nullptr},
    {VornObjectParameter::VOMP_NONE, "VOMP_NONE", "None"},
    {VornObjectParameter::VOMP_ALL, "VOMP_ALL", "All"},
    {VornObjectParameter::VOMP_MEETING_ROOM_NAME, "VOMP_MEETING_ROOM_NAME", "MeetingRoomName"},
    {VornObjectParameter::VOMP_USE_PERSONAL_FACTOR, "VOMP_USE_PERSONAL_FACTOR", "UsePersonalFactor"},
    {VornObjectParameter::VOMP_USE_COMFORT_FACTOR, "VOMP_USE_COMFORT_FACTOR", "UseComfortFactor"},
    {VornObjectParameter::VOMP_VORN_VERSION, "VOMP_VORN_VERSION", "VornVersion"},
    {VornObjectParameter::VOMP_USE_PRIMARY_PERSONAL_FACTOR, "VOMP_USE_PRIMARY_PERSONAL_FACTOR", "UsePrimaryPersonalFactor"},
    {VornObjectParameter::VOMP_USE_SECONDARY_PERSONAL_FACTOR, "VOMP_USE_SECONDARY_PERSONAL_FACTOR", "UseSecondaryPersonalFactor"},
    {VornObjectParameter::VOMP_INIT_PRIMARY_PERSONAL_FACTOR, "VOMP_INIT_PRIMARY_PERSONAL_FACTOR", "InitPrimaryPersonalFactor"},
    {VornObjectParameter::VOMP_INIT_SECONDARY_PERSONAL_FACTOR, "VOMP_INIT_SECONDARY_PERSONAL_FACTOR", "InitSecondaryPersonalFactor"},
    {VornObjectParameter::VOMP_FINISH_PERSONAL_FACTOR_INIT, "VOMP_FINISH_PERSONAL_FACTOR_INIT", "FinishPersonalFactorInit"},
    {VornObjectParameter::VOMP_RECOVER_PERSONAL_FACTOR, "VOMP_RECOVER_PERSONAL_FACTOR", "RecoverPersonalFactor"},
    {VornObjectParameter::VOMP_VERIFY_LF_OBJECT_NAME, "VOMP_VERIFY_LF_OBJECT_NAME", "LF##ObjectName"},
    {VornObjectParameter::VOMP_VERIFY_LF_OBJECT_TYPE_NAME, "VOMP_VERIFY_LF_OBJECT_TYPE_NAME", "LF##ObjectTypeName"},
    {VornObjectParameter::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, "VOMP_VERIFY_LF_AUTH_VECTOR_ITEM", "LF##AuthVectorItem"},
    {VornObjectParameter::VOMP_VERIFY_LF_VALUE, "VOMP_VERIFY_LF_VALUE", "LF##Value"},
    {VornObjectParameter::VOMP_SYNC_LF_REFERENCE, "VOMP_SYNC_LF_REFERENCE", "LF##SynchronizedReference"},
    {VornObjectParameter::VOMP_VERIFY_LF_ID, "VOMP_VERIFY_LF_ID", "LF##Id"},
    {VornObjectParameter::VOMP_SYNC_LF_VUX_TIME_STAMP, "VOMP_SYNC_LF_VUX_TIME_STAMP", "LF##VuxSyncTimeStamp"},
    {VornObjectParameter::VOMP_SYNC_LF_OBJECT_METHOD_ATTRIBUTE_NAME, "VOMP_SYNC_LF_OBJECT_METHOD_ATTRIBUTE_NAME", "LF##MethodAttribute"},
    {VornObjectParameter::VOMP_SYNC_LF_SPID, "VOMP_SYNC_LF_SPID", "LF##Spid"},
    {VornObjectParameter::VOMP_SYNC_LF_TYPE, "VOMP_SYNC_LF_TYPE", "LF##InternalType"},
    {VornObjectParameter::VOMP_SYNC_LF_DISPLAY_NAME, "VOMP_SYNC_LF_DISPLAY_NAME", "LF##DisplayName"},
    {VornObjectParameter::VOMP_SYNC_LF_TECHNOLOGY, "VOMP_SYNC_LF_TECHNOLOGY", "LF##Technology"},
    {VornObjectParameter::VOMP_SYNC_LF_PICTURE_KEY, "VOMP_SYNC_LF_PICTURE_KEY", "LF##PictureKey"},
    {VornObjectParameter::VOMP_SYNC_LF_DELETE_SYNC_GUI, "VOMP_SYNC_LF_DELETE_SYNC_GUI", "LF##DeleteSyncGui"},
    {VornObjectParameter::VOMP_SYNC_LF_DELETE_ON_VUX, "VOMP_SYNC_LF_DELETE_ON_VUX", "LF##DeleteOnVux"},
    {VornObjectParameter::VOMP_SYNC_LF_INTERNAL_ID, "VOMP_SYNC_LF_INTERNAL_ID", "LF##InternalId"},
    {VornObjectParameter::VOMP_SYNC_LF_VORN_TIME_STAMP, "VOMP_SYNC_LF_VORN_TIME_STAMP", "LF##VornSyncTimeStamp"},
    {VornObjectParameter::VOMP_SYNC_LF_VUXURL, "VOMP_SYNC_LF_VUXURL", "LF##VuxUrl"},
    {VornObjectParameter::VOMP_SYNC_LF_MERGED_ID, "VOMP_SYNC_LF_MERGED_ID", "LF##MergedId"},
    {VornObjectParameter::VOMP_SYNC_LF_INTERNAL_KEY, "VOMP_SYNC_LF_INTERNAL_KEY", "LF##InternalKey"},
    {VornObjectParameter::VOMP_SYNC_LF_VERIFIED, "VOMP_SYNC_LF_VERIFIED", "LF##Verified"},
    {VornObjectParameter::VOMP_SYNC_LF_STATUS, "VOMP_SYNC_LF_STATUS", "LF##Status"},
    {VornObjectParameter::VOMP_SYNC_LF_VUX_REFERENCE, "VOMP_SYNC_LF_VUX_REFERENCE", "LF##SynchronizedVuxReference"},
    {VornObjectParameter::VOMP_SYNC_LF_NEW_REFERENCE_VALUE, "VOMP_SYNC_LF_NEW_REFERENCE_VALUE", "LF##NewReferenceValue"},
    {VornObjectParameter::VOMP_SYNC_LF_NEW_REFERENCE_ID, "VOMP_SYNC_LF_NEW_REFERENCE_ID", "LF##NewReferenceId"},
    {VornObjectParameter::VOMP_SYNC_LF_NEW_REFERENCE_TYPE, "VOMP_SYNC_LF_NEW_REFERENCE_TYPE", "LF##NewReferenceType"},
    {VornObjectParameter::VOMP_SYNC_LF_INIT_REFERENCE_ID, "VOMP_SYNC_LF_INIT_REFERENCE_ID", "LF##InitReferenceId"},
    {VornObjectParameter::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID, "VOMP_SYNC_LF_INIT_CF_REFERENCE_ID", "LF##InitCfReferenceId"},
    {VornObjectParameter::VOMP_SYNC_LF_HMAC_ALGORITHM, "VOMP_SYNC_LF_HMAC_ALGORITHM", "LF##HmacAlgorithm"},
    {VornObjectParameter::VOMP_SYNC_LF_LOCAL_FACTOR_CODING, "VOMP_SYNC_LF_LOCAL_FACTOR_CODING", "LF##Coding"},
    {VornObjectParameter::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM, "VOMP_SYNC_LF_ENCRYPTION_ALGORITHM", "LF##EncryptionAlgorithm"},
    {VornObjectParameter::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH, "VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH", "LF##EncryptionKeyLength"},
    {VornObjectParameter::VOMP_SYNC_COMFIRMATION, "VOMP_SYNC_COMFIRMATION", "Synchronize##Confirmation"},
    {VornObjectParameter::VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION, "VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION", "LF##BackwardSynchronization"},
    {VornObjectParameter::VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION, "VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION", "LF##NewBackwardSynchronization"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_REPLICA_VID, "VOMP_SYNC_VORN_MAP_REPLICA_VID", "VornMap##ReplicaVid"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_REPLICA_COUNT, "VOMP_SYNC_VORN_MAP_REPLICA_COUNT", "VornMap##ReplicaCount"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_VORN_ID, "VOMP_SYNC_VORN_MAP_VORN_ID", "VornMap##VornId"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, "VOMP_SYNC_VORN_MAP_TARGET_VUX_ID", "VornMap##TargetVuxId"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, "VOMP_SYNC_VORN_MAP_HOME_VUX_SPID", "VornMap##HomeVuxSpid"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID, "VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID", "VornMap##TargetVuxSpidVid"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_SIGNATURE, "VOMP_SYNC_VORN_MAP_SIGNATURE", "VornMap##Signature"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_IL_VID, "VOMP_SYNC_VORN_MAP_IL_VID", "VornMap##IlVid"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_IL_VUX_SPID, "VOMP_SYNC_VORN_MAP_IL_VUX_SPID", "VornMap##IlVuxSpid"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_IL_VID, "VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_IL_VID", "VornMap##TargetVuxSpidIlVid"},
    {VornObjectParameter::VOMP_SYNC_USER_REFERENCE_ID, "VOMP_SYNC_USER_REFERENCE_ID", "Synchronize##UserReferenceId"},
    {VornObjectParameter::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID", "VornMap##ReferenceVuxSpid"},
    {VornObjectParameter::VOMP_SYNC_LINKED_ID_REQUEST, "VOMP_SYNC_LINKED_ID_REQUEST", "Synchronize##LinkedIdRequest"},
    {VornObjectParameter::VOMP_SYNC_LINKED_ID_MESSAGE, "VOMP_SYNC_LINKED_ID_MESSAGE", "Synchronize##LinkedIdMesage"},
    {VornObjectParameter::VOMP_SYNC_LINKED_ID_MESSAGE_DATA, "VOMP_SYNC_LINKED_ID_MESSAGE_DATA", "Synchronize##LinkedIdMesageData"},
    {VornObjectParameter::VOMP_SYNC_OTHER_USER_REFERENCE_ID, "VOMP_SYNC_OTHER_USER_REFERENCE_ID", "Synchronize##OtherUserReferenceId"},
    {VornObjectParameter::VOMP_SYNC_USER_ONE_TIME_ID, "VOMP_SYNC_USER_ONE_TIME_ID", "Synchronize##UserOneTimeId"},
    {VornObjectParameter::VOMP_SYNC_OTHER_USER_ONE_TIME_ID, "VOMP_SYNC_OTHER_USER_ONE_TIME_ID", "Synchronize##OtherUserOneTimeId"},
    {VornObjectParameter::VOMP_SYNC_VORN_REPLICA_VUX_ID, "VOMP_SYNC_VORN_REPLICA_VUX_ID", "Synchronize##ReplicaVuxId"},
    {VornObjectParameter::VOMP_SYNC_ENFORCED_HOME_VUX_INIT_FLAG, "VOMP_SYNC_ENFORCED_HOME_VUX_INIT_FLAG", "Synchronize##EnforcedHomeVuxInitFlag"},
    {VornObjectParameter::VOMP_SYNC_SYNCHRONIZE_SIGNATURE, "VOMP_SYNC_SYNCHRONIZE_SIGNATURE", "Synchronize##Signature"},
    {VornObjectParameter::VOMP_SYNC_SYNCHRONIZE_SOURCE_SPID, "VOMP_SYNC_SYNCHRONIZE_SOURCE_SPID", "Synchronize##SourceSpid"},
    {VornObjectParameter::VOMP_SYNC_SYNCHRONIZE_TARGET_SPID, "VOMP_SYNC_SYNCHRONIZE_TARGET_SPID", "Synchronize##TargetSpid"},
    {VornObjectParameter::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME", "LocalInputMetodInternalName"},
    {VornObjectParameter::VOMP_LOCAL_INPUT_INDEX_NAME, "VOMP_LOCAL_INPUT_INDEX_NAME", "LocalInputIndex"},
    {VornObjectParameter::VOMP_PRIMARY_REPLICA, "VOMP_PRIMARY_REPLICA", "PrimaryReplica"},
    {VornObjectParameter::VOMP_SECONDARY_REPLICA, "VOMP_SECONDARY_REPLICA", "SecondaryReplica"},
    {VornObjectParameter::VOMP_MEETING_ROOM_ID, "VOMP_MEETING_ROOM_ID", "MeetingRoom##Id"},
    {VornObjectParameter::VOMP_VSP_VALUE_K, "VOMP_VSP_VALUE_K", "VSP##ValueK"},
    {VornObjectParameter::VOMP_VSP_SUCCESSOR_K, "VOMP_VSP_SUCCESSOR_K", "VSP##SuccessorK"},
    {VornObjectParameter::VOMP_VSP_VALUE_PK, "VOMP_VSP_VALUE_PK", "VSP##ValuePK"},
    {VornObjectParameter::VOMP_CONNECTION, "VOMP_CONNECTION", "Connection"},
    {VornObjectParameter::VOMP_BREAK_REPLICA, "VOMP_BREAK_REPLICA", "Break##Replica"},
    {VornObjectParameter::VOMP_PRIMARY_VERIFICATION, "VOMP_PRIMARY_VERIFICATION", "PrimaryVerification"},
    {VornObjectParameter::VOMP_SECONDARY_VERIFICATION, "VOMP_SECONDARY_VERIFICATION", "SecondaryVerification"},
    {VornObjectParameter::VOMP_VORN_MESSAGE, "VOMP_VORN_MESSAGE", "VornMessage"},
    {VornObjectParameter::VOMP_VORN_MESSAGE_DATA, "VOMP_VORN_MESSAGE_DATA", "VornMessageData"},
    {VornObjectParameter::VOMP_VORN_OFFLINE_MESSAGE_PARAM, "VOMP_VORN_OFFLINE_MESSAGE_PARAM", "VornOfflineMessageParam"},
    {VornObjectParameter::VOMP_REMOTE_VUX, "VOMP_REMOTE_VUX", "RemoteVux"},
    {VornObjectParameter::VOMP_REPLICA_REMOTE_VUX, "VOMP_REPLICA_REMOTE_VUX", "ReplicaRemoteVux"},
    {VornObjectParameter::VOMP_PRIMARY_RECOVERY, "VOMP_PRIMARY_RECOVERY", "PrimaryRecovery"},
    {VornObjectParameter::VOMP_SECONDARY_RECOVERY, "VOMP_SECONDARY_RECOVERY", "SecondaryRecovery"},
    {VornObjectParameter::VOMP_R_STATUS, "VOMP_R_STATUS", "Return_Status"},
    {VornObjectParameter::VOMP_R_CONFIRMATION_ICON, "VOMP_R_CONFIRMATION_ICON", "ConfirmationIcon"},
    {VornObjectParameter::VO_PAR_WAITING_MESSAGE, "VO_PAR_WAITING_MESSAGE", "WaitingMessage"},
    {VornObjectParameter::VO_PAR_WAITING_DELAY, "VO_PAR_WAITING_DELAY", "WaitingDelay"},
    {VornObjectParameter::VO_PAR_ENCRYPTED_BINARY_STRING, "VO_PAR_ENCRYPTED_BINARY_STRING", "EnBinaryString"},
    {VornObjectParameter::VO_PAR_ENCRYPTED_CERTIFICATE, "VO_PAR_ENCRYPTED_CERTIFICATE", "EnCertificate"},
    {VornObjectParameter::VO_PAR_ENCRYPTED_KEY, "VO_PAR_ENCRYPTED_KEY", "EnKey"},
    {VornObjectParameter::VO_PROF_HASH_ALGORITHM, "VO_PROF_HASH_ALGORITHM", "Prof_HashAlgorithm"},
    {VornObjectParameter::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "VO_PROF_ASYMETRIC_KEY_ALGORITHM", "Prof_AsymetricKeyAlgorithm"},
    {VornObjectParameter::VO_PROF_ASYMETRIC_KEY_SIZE, "VO_PROF_ASYMETRIC_KEY_SIZE", "Prof_AsymetricKeySize"},
    {VornObjectParameter::VO_PROF_SIGNATURE_ALGORITHM, "VO_PROF_SIGNATURE_ALGORITHM", "Prof_SignatureAlgorithm"},
    {VornObjectParameter::VO_PROF_SIGNATURE_CODING_NAME, "VO_PROF_SIGNATURE_CODING_NAME", "Prof_SignatureCodingName"},
    {VornObjectParameter::VO_PROF_LF_LOCK_DELAY, "VO_PROF_LF_LOCK_DELAY", "Prof_LfLockDelay"},
    {VornObjectParameter::VO_PROF_LF_LOCK_BUNDLE_COUNT, "VO_PROF_LF_LOCK_BUNDLE_COUNT", "Prof_LfLockBundleCount"},
    {VornObjectParameter::VO_PROF_LF_BUFFER_TIME, "VO_PROF_LF_BUFFER_TIME", "Prof_LfBufferTime"},
    {VornObjectParameter::VO_PROF_LF_STATUS, "VO_PROF_LF_STATUS", "Prof_LfStatus"},
    {VornObjectParameter::VO_PROF_LF_BUFFER_REFRESH_ENABLED, "VO_PROF_LF_BUFFER_REFRESH_ENABLED", "Prof_LfBufferRefreshEnabled"},
    {VornObjectParameter::VO_PAR_STORY_KEY, "VO_PAR_STORY_KEY", "VoPar##StoryKeyboardKey"},
    {VornObjectParameter::VO_PAR_STORY_KEYBOARD_SIZE_X, "VO_PAR_STORY_KEYBOARD_SIZE_X", "VoPar##StoryKeyboardSizeX"},
    {VornObjectParameter::VO_PAR_STORY_KEYBOARD_SIZE_Y, "VO_PAR_STORY_KEYBOARD_SIZE_Y", "VoPar##StoryKeyboardSizeY"},
    {VornObjectParameter::VO_PAR_STORY_KEYBOARD_HMAC, "VO_PAR_STORY_KEYBOARD_HMAC", "VoPar##StoryKeyboardHmac"},
    {VornObjectParameter::VO_PAR_OBJECT_NAME, "VO_PAR_OBJECT_NAME", "VoPar##ObjectName"},
    {VornObjectParameter::VO_PAR_OBJECT_TYPE, "VO_PAR_OBJECT_TYPE", "VoPar##ObjectType"},
    {VornObjectParameter::VO_PAR_ACTION, "VO_PAR_ACTION", "VoPar##Method"},
    {VornObjectParameter::VO_PAR_ACCESS_RIGHT, "VO_PAR_ACCESS_RIGHT", "VoPar##AccessRight"},
    {VornObjectParameter::VO_PAR_OBJECT_OWNER_NAME, "VO_PAR_OBJECT_OWNER_NAME", "VoPar##ObjectOwnerName"},
    {VornObjectParameter::VO_PAR_SYNC_OBJECT_TYPE, "VO_PAR_SYNC_OBJECT_TYPE", "VoPar##SyncObjectType"},
    {VornObjectParameter::VO_PROF_NAME_ALGORITHM, "VO_PROF_NAME_ALGORITHM", "Prof_NameAlgorithm"},
    {VornObjectParameter::VO_PROF_LOCAL_KEY_SIZE, "VO_PROF_LOCAL_KEY_SIZE", "Prof_LocalKeySize"},
    {VornObjectParameter::VOMP_R_CURRENT_UDI, "VOMP_R_CURRENT_UDI", "Return_Active_UDI"},
    {VornObjectParameter::VOMP_R_OTHER_UDI, "VOMP_R_OTHER_UDI", "Return_Paired_UDI"},
    {VornObjectParameter::VOMP_R_OTHER_VID, "VOMP_R_OTHER_VID", "Return_Paired_Vorn_ID"},
    {VornObjectParameter::VO_PAR_LOCAL_PARAMETER, "VO_PAR_LOCAL_PARAMETER", "VoPar##LocalParameter"},
    {VornObjectParameter::VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN, "VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN", "VoPar##LocalPushNotificationToken"},
    {VornObjectParameter::VOMP_R_RETURN_URI, "VOMP_R_RETURN_URI", "ReturnUri"},
    {VornObjectParameter::VOMP_LF_CATEGORY_KNOWLEDGE, "VOMP_LF_CATEGORY_KNOWLEDGE", "LF##CategoryKnowledge"},
    {VornObjectParameter::VOMP_LF_CATEGORY_POSSESSION, "VOMP_LF_CATEGORY_POSSESSION", "LF##CategoryPossession"},
    {VornObjectParameter::VOMP_LF_CATEGORY_INHERENT, "VOMP_LF_CATEGORY_INHERENT", "LF##CategoryInherent"},
    {VornObjectParameter::VOMP_LF_CATEGORY, "VOMP_LF_CATEGORY", "LF_Category"},
    {VornObjectParameter::VOMP_VORN_TYPE, "VOMP_VORN_TYPE", "VornType"},
    {VornObjectParameter::VOMP_VORN_NAME, "VOMP_VORN_NAME", "VornName"},
    {VornObjectParameter::VOMP_VORN_COLOR, "VOMP_VORN_COLOR", "VornColor"},
    {VornObjectParameter::VOMP_VORN_ID, "VOMP_VORN_ID", "VornId"},
    {VornObjectParameter::VO_PAR_OFFLINE_LOGIN_NAME, "VO_PAR_OFFLINE_LOGIN_NAME", "VoPar##OffLineLoginName"},
    {VornObjectParameter::VO_PAR_OFFLINE_LOGIN_NUMBER, "VO_PAR_OFFLINE_LOGIN_NUMBER", "VoPar##OffLineLoginNumber"},
    {VornObjectParameter::VO_PROF_OTP_DIGIT_NUMBER, "VO_PROF_OTP_DIGIT_NUMBER", "Prof_OtpDigitNumber"},
    {VornObjectParameter::VO_PROF_OTP_TRUNCATION_OFFSET, "VO_PROF_OTP_TRUNCATION_OFFSET", "Prof_OtpTruncationOffset"},
    {VornObjectParameter::VO_PROF_OTP_TIME_STEP_LENGTH, "VO_PROF_OTP_TIME_STEP_LENGTH", "Prof_OtpTimeStepLength"},
    {VornObjectParameter::VO_PROF_OTP_ADD_CHECKSUM, "VO_PROF_OTP_ADD_CHECKSUM", "Prof_OtpAddChecksum"},
    {VornObjectParameter::VO_PROF_OTP_CHALLENGE_ENABLED, "VO_PROF_OTP_CHALLENGE_ENABLED", "Prof_OtpChallengeEnabled"},
    {VornObjectParameter::VO_PROF_OTP_GUI_ENABLED, "VO_PROF_OTP_GUI_ENABLED", "Prof_OtpGuiEnabled"},
    {VornObjectParameter::VO_PROF_OTP_REFERENCE_HMAC_ALGORITHM_NAME, "VO_PROF_OTP_REFERENCE_HMAC_ALGORITHM_NAME", "Prof_OtpReferenceHmacAlgorithm"},
    {VornObjectParameter::VO_PROF_OTP_REFERENCE_CODING_NAME, "VO_PROF_OTP_REFERENCE_CODING_NAME", "Prof_OtpReferenceCoding"},
    {VornObjectParameter::VO_PROF_OTP_CHAR_NUMBER, "VO_PROF_OTP_CHAR_NUMBER", "Prof_OtpCharNumber"},
    {VornObjectParameter::VO_PROF_HC_OTP_DIGIT_NUMBER, "VO_PROF_HC_OTP_DIGIT_NUMBER", "Prof_HcOtpDigitNumber"},
    {VornObjectParameter::VO_PROF_HC_OTP_TRUNCATION_OFFSET, "VO_PROF_HC_OTP_TRUNCATION_OFFSET", "Prof_HcOtpTruncationOffset"},
    {VornObjectParameter::VO_PROF_HC_OTP_ADD_CHECKSUM, "VO_PROF_HC_OTP_ADD_CHECKSUM", "Prof_HcOtpAddChecksum"},
    {VornObjectParameter::VO_PROF_HC_OTP_CHAR_NUMBER, "VO_PROF_HC_OTP_CHAR_NUMBER", "Prof_HcOtpCharNumber"},
    {VornObjectParameter::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_NAME, "VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_NAME", "Prof_OfflineEncryptionAlgorithm"},
    {VornObjectParameter::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_KEY_LENGTH, "VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_KEY_LENGTH", "Prof_OfflineEncryptionKeyLength"},
    {VornObjectParameter::VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, "VO_PROF_OFFLINE_TRANSACTION_TEMPLATE", "Prof_OfflineTransactionTemplate"},
    {VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE, "VO_SET_NEW_OFF_LINE_REFERENCE", "OffLine##SetNewReference"},
    {VornObjectParameter::VO_PROF_LF_NEW_REFERENCE_STATUS, "VO_PROF_LF_NEW_REFERENCE_STATUS", "Prof_LfNewReferenceStatus"},
    {VornObjectParameter::VOMP_SYNC_REMOVED_VUX_ID, "VOMP_SYNC_REMOVED_VUX_ID", "RemoveVux##TargetVuxId"},
    {VornObjectParameter::VOMP_SYNC_EVENT_ID, "VOMP_SYNC_EVENT_ID", "Event##EventId"},
    {VornObjectParameter::VOMP_R_SECONDARY_STATUS, "VOMP_R_SECONDARY_STATUS", "Return_SecondaryStatus"},
    {VornObjectParameter::VOMP_R_SECONDARY_LF_STATUS, "VOMP_R_SECONDARY_LF_STATUS", "Return_SecondaryLfStatus"},
    {VornObjectParameter::VOMP_R_SYNC_LINKED_ID_RESPONSE, "VOMP_R_SYNC_LINKED_ID_RESPONSE", "Return_Sync_Linked_Id_Response"},
    {VornObjectParameter::VOMP_VORN_SW_VERSION, "VOMP_VORN_SW_VERSION", "VornSwVersion"},
    {VornObjectParameter::VOMP_VUX_SW_VERSION, "VOMP_VUX_SW_VERSION", "VuxSwVersion"},
    {VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION, "VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION", "VuxSwVersionUpgradeConfirmation"},
    {VornObjectParameter::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION, "VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION", "VuxHwCheckReferenceUpgradeConfirmation"},
    {VornObjectParameter::VOMP_ENCRYPTION_KEY_BUFFER_LENGTH, "VOMP_ENCRYPTION_KEY_BUFFER_LENGTH", "EncryptionKeyBufferLength"},
    {VornObjectParameter::VOMP_ENCRYPTION_KEY_LENGTH, "VOMP_ENCRYPTION_KEY_LENGTH", "EncryptionKeyLength"},
    {VornObjectParameter::VOMP_ENCRYPTION_KEY_CURRENT_BUFFER_LENGTH, "VOMP_ENCRYPTION_KEY_CURRENT_BUFFER_LENGTH", "EncryptionKeyCurrentBufferLength"},
    {VornObjectParameter::VOMP_ENCRYPTION_KEY_BUFFER_USED, "VOMP_ENCRYPTION_KEY_BUFFER_USED", "EncryptionKeyBufferUsed"},
    {VornObjectParameter::VOMP_CRYPTO_GENERATE_KEYS, "VOMP_CRYPTO_GENERATE_KEYS", "Crypto_GenerateKeys"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_KEYS, "VOMP_SYNC_CRYPTO_KEYS", "Crypto##SyncKeys"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_TARGET_KEY, "VOMP_SYNC_CRYPTO_TARGET_KEY", "Crypto##TargetKey"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY, "VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY", "Crypto##EncryptedTargetKey"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_VORN_KEY, "VOMP_SYNC_CRYPTO_VORN_KEY", "Crypto##VornKey"},
    {VornObjectParameter::VO_PAR_ENCRYPTION_TARGET_UDI, "VO_PAR_ENCRYPTION_TARGET_UDI", "VoPar##EncryptionTargetUdi"},
    {VornObjectParameter::VO_PAR_ENCRYPTION_TARGET_KEY, "VO_PAR_ENCRYPTION_TARGET_KEY", "VoPar##EncryptionTargetKey"},
    {VornObjectParameter::VO_PAR_ENCRYPTION_EVENT_ID, "VO_PAR_ENCRYPTION_EVENT_ID", "VoPar##EncryptionEventId"},
    {VornObjectParameter::VO_PROF_CIPHER_ALGORITHM, "VO_PROF_CIPHER_ALGORITHM", "Prof_CipherAlgorithm"},
    {VornObjectParameter::VO_PAR_ENCRYPTION_KEY_ID, "VO_PAR_ENCRYPTION_KEY_ID", "VoPar##EncryptionKeyId"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_TARGET_KEY2, "VOMP_SYNC_CRYPTO_TARGET_KEY2", "Crypto##TargetKey2"},
    {VornObjectParameter::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2, "VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2", "Crypto##EncryptedTargetKey2"},
    {VornObjectParameter::VO_PAR_ENCRYPTION_TARGET_KEY2, "VO_PAR_ENCRYPTION_TARGET_KEY2", "VoPar##EncryptionTargetKey2"},
    {VornObjectParameter::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA, "VOMP_HOME_IMPLICIT_PRIMARY_REPLICA", "HomeImplicitPrimaryReplica"},
    {VornObjectParameter::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA, "VOMP_HOME_IMPLICIT_SECONDARY_REPLICA", "HomeImplicitSecondaryReplica"},
    {VornObjectParameter::VOMP_VSA_HASH_ALGORITHM, "VOMP_VSA_HASH_ALGORITHM", "VSA##HashAlgorithm"},
    {VornObjectParameter::VOMP_VSA_SECRET_ID, "VOMP_VSA_SECRET_ID", "VSA##SecretId"},
    {VornObjectParameter::VOMP_VSA_VALUE_K, "VOMP_VSA_VALUE_K", "VSA##ValueK"},
    {VornObjectParameter::VOMP_VSA_SUCCESSOR_K, "VOMP_VSA_SUCCESSOR_K", "VSA##SuccessorK"},
    {VornObjectParameter::VOMP_VSA_VALUE_PK, "VOMP_VSA_VALUE_PK", "VSA##ValuePK"},
    {VornObjectParameter::VO_PAR_VORN_SECRET_REFRESH_VALUE, "VO_PAR_VORN_SECRET_REFRESH_VALUE", "VornSecret##RefreshValue"},
    {VornObjectParameter::VO_PAR_VORN_SECRET_REFRESH_ID, "VO_PAR_VORN_SECRET_REFRESH_ID", "VornSecret##RefreshId"},
    {VornObjectParameter::VO_PAR_VORN_SECRET_REFRESH_HASH_NAME, "VO_PAR_VORN_SECRET_REFRESH_HASH_NAME", "VornSecret##RefreshHashName"},
    {VornObjectParameter::VO_PAR_VORN_USED_SECRET_ID, "VO_PAR_VORN_USED_SECRET_ID", "VornSecret##Id"},
    {VornObjectParameter::VO_PAR_VORN_NO_SECRET, "VO_PAR_VORN_NO_SECRET", "VornSecret##No"},
    {VornObjectParameter::VO_PAR_BROWSER_CONTROL, "VO_PAR_BROWSER_CONTROL", "BrowserControl##BrowserControl"},
    {VornObjectParameter::VO_PAR_BROWSER_CONTROL_SPID, "VO_PAR_BROWSER_CONTROL_SPID", "BrowserControl##BrowserControlSpid"},
    {VornObjectParameter::VO_PAR_BROWSER_CONTROL_ID, "VO_PAR_BROWSER_CONTROL_ID", "BrowserControl##BrowserControlId"},
    {VornObjectParameter::VO_PAR_BROWSER_CONTROL_URL, "VO_PAR_BROWSER_CONTROL_URL", "BrowserControl##BrowserControlUrl"},
    {VornObjectParameter::VOMP_SYNC_BROWSER_VARIABLE_NAME, "VOMP_SYNC_BROWSER_VARIABLE_NAME", "BrowserControl##VariableName"},
    {VornObjectParameter::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE, "VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE", "BrowserControl##EncryptedVariableValue"},
    {VornObjectParameter::VOMP_SYNC_BROWSER_VARIABLE_CLEAR_VALUE, "VOMP_SYNC_BROWSER_VARIABLE_CLEAR_VALUE", "BrowserControl##ClearVariableValue"},
    {VornObjectParameter::VOMP_SYNC_BROWSER_USER_VERIFICATION, "VOMP_SYNC_BROWSER_USER_VERIFICATION", "BrowserControl##UserVerification"},
    {VornObjectParameter::VO_PAR_BROWSER_VARIABLE_KEY, "VO_PAR_BROWSER_VARIABLE_KEY", "BrowserControl##VariableKey"},
    {VornObjectParameter::VO_PAR_BROWSER_PUBLIC_KEY, "VO_PAR_BROWSER_PUBLIC_KEY", "BrowserControl##PublicKey"},
    {VornObjectParameter::VOMP_SYNC_HOME_VUX_URL, "VOMP_SYNC_HOME_VUX_URL", "HomeVux#HomeVuxUrl"},
    {VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "VOMP_SYNC_REPLICA_HOME_VUX_SPID", "HomeVux##ReplicaHomeVuxSpid"},
    {VornObjectParameter::VOMP_SYNC_NO_HOME_VUX_REPLICA, "VOMP_SYNC_NO_HOME_VUX_REPLICA", "HomeVux##NoHomeVuxReplica"},
    {VornObjectParameter::VOMP_SYNC_NO_REPLICA, "VOMP_SYNC_NO_REPLICA", "HomeVux##NoReplica"},
    {VornObjectParameter::VOMP_SYNC_OLD_HOME_VUX_SPID, "VOMP_SYNC_OLD_HOME_VUX_SPID", "HomeVux##OldHomeVuxSpid"},
    {VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, "VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL", "HomeVux##ReplicaHomeVuxUrl"},
    {VornObjectParameter::VOMP_SMS_VERIFIED_PHONE_NUMBER, "VOMP_SMS_VERIFIED_PHONE_NUMBER", "SMS##VerifiedPhoneNumber"},
    {VornObjectParameter::VOMP_SMS_RECEIVER_PHONE_NUMBER, "VOMP_SMS_RECEIVER_PHONE_NUMBER", "SMS##ReceiverPhoneNumber"},
    {VornObjectParameter::VOMP_SMS_RECEIVED, "VOMP_SMS_RECEIVED", "SMS##Received"},
    {VornObjectParameter::VOMP_NO_DYNAMIC_ANTICOPY, "VOMP_NO_DYNAMIC_ANTICOPY", "NoDynamicAnticopy"},
    {VornObjectParameter::VOMP_SYNC_RF_INIT_REFERENCE_ID, "VOMP_SYNC_RF_INIT_REFERENCE_ID", "RF##InitReferenceId"},
    {VornObjectParameter::VOMP_USE_REPLICA_FACTOR, "VOMP_USE_REPLICA_FACTOR", "UseReplicaFactor"},
    {VornObjectParameter::VOMP_AUTOMATIC_REPLICA_DIRECTION, "VOMP_AUTOMATIC_REPLICA_DIRECTION", "AutomaticReplicaDirection"},
    {VornObjectParameter::VOMP_SYNC_RF_REVOKED_REFERENCE_ID, "VOMP_SYNC_RF_REVOKED_REFERENCE_ID", "RF##RevokedReferenceId"},
    {VornObjectParameter::VOMP_SECONDARY_VORN_RETURN_NAME, "VOMP_SECONDARY_VORN_RETURN_NAME", "SecondaryVornReturnName"},
};

// These traits are checked while compiling, so a type that no longer satisfies one of them stops
// the build of the whole test program instead of failing a single test. The three are joined with
// &&, which means each must hold: being able to list the constants is not enough if reading a
// value or creating from text is lost. The tests below depend on the same abilities, since they
// call values() and getValue() directly and look constants up by text.
static_assert(protocoltest::HasValues<ObjParam> && protocoltest::HasGetValue<ObjParam> && protocoltest::HasCreateText<ObjParam>);
// The negated traits keep the interface narrow: the assertion holds only while ObjParam satisfies
// neither of them. Parameters are identified by text here, and the table accordingly has one
// string per row and no numeric code or second, older value. Anyone who gives the class such a
// member on purpose has to change this line as well, and should extend the table or the cases so
// that the new path is covered.
static_assert(!protocoltest::HasGetOldValue<ObjParam> && !protocoltest::HasCreateNumber<ObjParam>);
// A literal null pointer must not be accepted as lookup text. Missing text has its own spelling,
// std::nullopt, which the "absent" case in LookupByText maps to VOMP_UNKNOWN. Keeping the two
// apart at compile time means that a caller holding a raw pointer has to decide what null means
// before asking for a constant.
static_assert(!protocoltest::TakesNullPointer<ObjParam>);

// Order is treated as part of the contract here, not just membership. The test combines a full
// comparison against the table with two fixed end points written out by hand, so an edit that
// changes the class and the table in the same wrong way at either end is still noticed.
TEST(VornObjectParameterTest, ConstantsInDeclarationOrder) {
    // Rows must stand in the same order as the constants: VOMP_UNKNOWN first, then VOMP_NONE,
    // VOMP_ALL and VOMP_MEETING_ROOM_NAME at indexes 0 to 3. A constant inserted between VOMP_NONE
    // and VOMP_ALL therefore needs its row at index 2, which moves VOMP_ALL to index 3; appending
    // the row at the end of the table would not match. The second column repeats the identifier as
    // a string because C++ code cannot obtain that spelling from the constant itself.
    protocoltest::expectDeclarations<ObjParam>(kParameters);
    // The fallback constant has to come first. This is stated without the table, so reordering the
    // rows cannot shift the expectation. The list returned by values() lives until the comparison
    // is done, which makes it fine to call front() on it directly; the list must not be empty,
    // though.
    EXPECT_EQ(ObjParam::values().front(), ObjParam::VOMP_UNKNOWN);
    // The end point names the last constant explicitly. Appending a parameter therefore takes two
    // edits in this file, a new last row in kParameters and the new name here. Leaving this line
    // alone after an append makes it fail, which also shows that the list really grew at its end.
    EXPECT_EQ(ObjParam::values().back(), ObjParam::VOMP_SECONDARY_VORN_RETURN_NAME);
    // Callers should each get a list of their own. If values() handed out one shared, changeable
    // list, a caller that sorted or edited it would alter the order seen by everyone after it,
    // including other tests in the same process. The constant passed in, VOMP_NONE, is neither the
    // front nor the back element checked above.
    protocoltest::expectValuesIsAFreshList<ObjParam>(ObjParam::VOMP_NONE);
}

// Covers the direction from constant to text. The wire string cannot be worked out from the
// identifier: VOMP_R_CURRENT_UDI travels as "Return_Active_UDI", VO_PAR_ACTION as "VoPar##Method"
// and VO_PAR_STORY_KEY as "VoPar##StoryKeyboardKey". That is why the table spells out each string
// and nothing here is computed from the names.
TEST(VornObjectParameterTest, WireValues) {
    // The strings are compared with the third column of the table, where prefix, number of hash
    // signs, underscores and spelling all count. Forms such as "LocalInputMetodInternalName" and
    // "Prof_AsymetricKeySize" must stay as they are, because the other side of the protocol is
    // matched by this exact text. The VOMP_UNKNOWN row holds nullptr in place of a string, as that
    // constant has no wire text of its own.
    protocoltest::expectValueStrings<ObjParam>(kParameters);
    // A lookup gives back one constant per text, so two constants with the same string would leave
    // one of them impossible to reach. Several rows come close: "LF##InitReferenceId" and
    // "RF##InitReferenceId" differ in one letter, as do "VSP##ValueK" and "VSA##ValueK". A row
    // copied to make a new parameter is the likely way to get a duplicate, so change the string
    // along with the name. Since lookup ignores case, a difference in capitals alone would not be
    // enough to separate two values either.
    protocoltest::expectDistinctValues<ObjParam>(kParameters);
}

// Covers the opposite direction, from text to constant, across the whole table. Together with
// WireValues it establishes a round trip: a parameter written by one side as its wire string is
// read by the other side as the same parameter. LookupByText then adds the inputs that must not
// match.
TEST(VornObjectParameterTest, EveryWireValueInAnyCaseLeadsBack) {
    // Take the row "LF##Id": that text, "lf##id" and "LF##ID" all have to lead to
    // VOMP_VERIFY_LF_ID, since only the letters vary and the hash signs stay. The whole string has
    // to decide, because some values are the beginning of others: "VornMessage" of
    // "VornMessageData", and "Crypto##TargetKey" of "Crypto##TargetKey2". A lookup that stopped at
    // the first matching prefix would return the shorter one for both. VOMP_UNKNOWN has no text to
    // map back from; it is reached as the fallback.
    protocoltest::expectEveryValueMapsBack<ObjParam>(kParameters);
    // Identifiers from the second column are source names and must not be understood as wire text.
    // "VOMP_ALL" has to miss, while "All" finds VOMP_ALL. Accepting both would give a parameter
    // two spellings, and renaming a constant in the source would then change what the protocol
    // accepts. For the row VOMP_UNKNOWN the outcome is the same either way, because a miss also
    // yields VOMP_UNKNOWN.
    protocoltest::expectDeclaredNamesAreNoValues<ObjParam>(kParameters);
}

// Hand-picked inputs show where matching stops. Letter case is forgiven, but nothing else is: one
// hash sign too many, one added letter or a trailing suffix ends in VOMP_UNKNOWN. That constant is
// the ordinary answer for text that is not recognised, so callers have to test for it and cannot
// tell from it whether the text was absent, empty or merely unfamiliar.
TEST(VornObjectParameterTest, LookupByText) {
    // Each entry gives a label, the input and the expected constant. The input can be
    // std::nullopt, which keeps absent text separate from the empty string even though both give
    // VOMP_UNKNOWN. Near misses stand next to the accepted form, so that a lookup made more
    // lenient fails visibly: "HomeVux#HomeVuxUrl" is found with its single hash, and the
    // double-hash form used by the neighbouring HomeVux values is not. The last two entries guard
    // a similar pair, where the letters "Vux" alone decide between VOMP_SYNC_LF_REFERENCE and
    // VOMP_SYNC_LF_VUX_REFERENCE.
    constexpr TextCase<ObjParam> cases[] = {
        // fallbacks
        {"absent", std::nullopt, ObjParam::VOMP_UNKNOWN},
        {"empty", "", ObjParam::VOMP_UNKNOWN},
        {"declared name", "VOMP_NONE", ObjParam::VOMP_UNKNOWN},
        {"table form", "None", ObjParam::VOMP_NONE},
        {"small letters", "none", ObjParam::VOMP_NONE},
        {"capitals", "NONE", ObjParam::VOMP_NONE},
        {"challenge flag, any case", "PROF_otpchallengeENABLED", ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED},
        // irregular spellings are the contract
        {"single hash", "HomeVux#HomeVuxUrl", ObjParam::VOMP_SYNC_HOME_VUX_URL},
        {"double hash where the value has one", "HomeVux##HomeVuxUrl", ObjParam::VOMP_UNKNOWN},
        {"misspelt message", "Synchronize##LinkedIdMesage", ObjParam::VOMP_SYNC_LINKED_ID_MESSAGE},
        {"corrected spelling", "Synchronize##LinkedIdMessage", ObjParam::VOMP_UNKNOWN},
        {"value differs from name", "VoPar##Method", ObjParam::VO_PAR_ACTION},
        // the record position is cut off by the caller, never here
        {"capitals", "LF##STATUS", ObjParam::VOMP_SYNC_LF_STATUS},
        {"small letters", "lf##status", ObjParam::VOMP_SYNC_LF_STATUS},
        {"with record position", "LF##Status@@@0", ObjParam::VOMP_UNKNOWN},
        {"reference", "LF##SynchronizedReference", ObjParam::VOMP_SYNC_LF_REFERENCE},
        {"server reference", "LF##SynchronizedVuxReference", ObjParam::VOMP_SYNC_LF_VUX_REFERENCE},
    };
    // Traced for the record position: "LF##Status@@@0" is compared as a whole, equals no wire
    // value because of the trailing "@@@0", and so gives VOMP_UNKNOWN. With the suffix removed
    // beforehand, "LF##Status" gives VOMP_SYNC_LF_STATUS. Code that passes on a parameter name
    // with its position still attached will therefore get the fallback instead of an error.
    protocoltest::expectTextCases<ObjParam>(cases);
}

// The GUI flag of one-time passwords has a name of its own; sharing the
// challenge flag's name would leave it unreachable from any server.
TEST(VornObjectParameterTest, OtpGuiFlagIsReachableApartFromChallengeFlag) {
    // The literal is repeated here on purpose of independence from kParameters: an edit to the
    // table row does not change what this test expects. It also fixes which of the two flags owns
    // the challenge text, which the inequality below would leave open if the two strings were
    // swapped.
    EXPECT_EQ(ObjParam(ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED).getValue(), "Prof_OtpChallengeEnabled");
    // Only the difference between the two strings is checked at this point; the exact GUI text,
    // "Prof_OtpGuiEnabled", is covered by the table and by the lookups that follow. Both sides are
    // read through getValue(), so the check concerns what is sent, while the cases below concern
    // what is received.
    EXPECT_NE(ObjParam(ObjParam::VO_PROF_OTP_GUI_ENABLED).getValue(), ObjParam(ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED).getValue());
    // Different strings on the sending side do not yet prove that both can be received, so each
    // flag is looked up by its own text. The third entry repeats the GUI flag in small letters,
    // because the match that ignores case must also keep the two flags apart: "prof_otpguienabled"
    // has to end at VO_PROF_OTP_GUI_ENABLED and not at the challenge flag or the fallback.
    constexpr TextCase<ObjParam> cases[] = {
        {"challenge", "Prof_OtpChallengeEnabled", ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED},
        {"gui", "Prof_OtpGuiEnabled", ObjParam::VO_PROF_OTP_GUI_ENABLED},
        {"gui, small letters", "prof_otpguienabled", ObjParam::VO_PROF_OTP_GUI_ENABLED},
    };
    // The same helper as in LookupByText is used, so these entries follow the same matching rules.
    // If one flag's wire string is ever changed, the literals in this test, the matching row in
    // kParameters and the mixed-case challenge entry in LookupByText have to be looked at
    // together.
    protocoltest::expectTextCases<ObjParam>(cases);
}

}  // namespace
}  // namespace vorn
