#pragma once

#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The fixed ASCII labels that client and server mix into HMAC to derive keys,
// IVs and secrets. They are protocol constants: every installation and the
// identity servers (the reference server included) use exactly these texts.
struct ProtocolLabels {
    // Session protection.
    static constexpr std::string_view SESSION_SIGNATURE = "VsSessSig";    // key of the session MAC
    static constexpr std::string_view SESSION_ENCRYPTION = "VsSessEncr";  // key of session encryption
    static constexpr std::string_view CLIENT_IV = "VsCliV";               // IV, client to server
    static constexpr std::string_view SERVER_IV = "VsSrV";                // IV, server to client
    // Local protection (key, and with "0" appended the IV).
    static constexpr std::string_view LOCAL = "VsLoc";
    // Local-factor synchronisation records.
    static constexpr std::string_view SYNC = "VsSy";
    static constexpr std::string_view LOCAL_FACTOR_IV = "VsLfSyIv";
    // Derived secrets of the core.
    static constexpr std::string_view AUTH_KEY = "VsAuthK";
    static constexpr std::string_view ANTI_COPY = "VsAntiCopyK";
    static constexpr std::string_view MEETING_ROOM = "VsMeetingRoom";
    static constexpr std::string_view LOCAL_LINK = "VsLocalLinkS";
    static constexpr std::string_view LOCAL_FACTOR = "VsLfInitSec";
    static constexpr std::string_view OFF_LINE = "VsOffLn";
    static constexpr std::string_view REPLICA = "VsReplicaInit";
    // The engine's fixed IV secrets of the off-line and the hardware-check references.
    static constexpr std::string_view OFF_LINE_IV_SECRET = "VsOflIv";
    static constexpr std::string_view HW_CHECK_IV_SECRET = "VsHwC";
    // Mixed into the digest that refreshes a shared secret of synchronisation.
    static constexpr std::string_view SHARED_SECRET_UPDATE = "VsSharedSecUpd";
    // IV secret of the crypto object's local encryption of private and target keys.
    static constexpr std::string_view CRYPTO_OBJECT_IV = "VsCrOb";
    // IV secret of the browser-control object's local encryption of variable values (letters only).
    static constexpr std::string_view BROWSER_VARIABLE_IV = "VsBrowserValue";
    // Heads of the transcripts that prove the new keys of a change: the
    // server's and the client's (one each, never a session label).
    static constexpr std::string_view SERVER_NEW_KEY = "VsSrvNewK";
    static constexpr std::string_view CLIENT_NEW_KEY = "VsCliNewK";
    // Head of the transcript that signs a binding answer (upper-case letters).
    static constexpr std::string_view BINDING_TRANSCRIPT = "VPBT";

    // A label's bytes, from one reading of its view. The begin of one
    // reading of such a constant and the end of another may point into
    // different copies of its text (each translation unit has its own where
    // the build does not merge them, as AddressSanitizer's does not), which
    // is no range at all.
    static Bytes bytes(std::string_view label) { return Bytes(label.data(), label.data() + label.size()); }
};

static_assert(ProtocolLabels::SESSION_SIGNATURE.size() == 9);
static_assert(ProtocolLabels::SESSION_ENCRYPTION.size() == 10);
static_assert(ProtocolLabels::CLIENT_IV.size() == 6);
static_assert(ProtocolLabels::SERVER_IV.size() == 5);
static_assert(ProtocolLabels::LOCAL.size() == 5);
static_assert(ProtocolLabels::SYNC.size() == 4);
static_assert(ProtocolLabels::LOCAL_FACTOR_IV.size() == 8);
static_assert(ProtocolLabels::AUTH_KEY.size() == 7);
static_assert(ProtocolLabels::ANTI_COPY.size() == 11);
static_assert(ProtocolLabels::MEETING_ROOM.size() == 13);
static_assert(ProtocolLabels::LOCAL_LINK.size() == 12);
static_assert(ProtocolLabels::LOCAL_FACTOR.size() == 11);
static_assert(ProtocolLabels::OFF_LINE.size() == 7);
static_assert(ProtocolLabels::REPLICA.size() == 13);
static_assert(ProtocolLabels::OFF_LINE_IV_SECRET.size() == 7);
static_assert(ProtocolLabels::HW_CHECK_IV_SECRET.size() == 5);
static_assert(ProtocolLabels::SHARED_SECRET_UPDATE.size() == 14);
static_assert(ProtocolLabels::BINDING_TRANSCRIPT.size() == 4);
static_assert(ProtocolLabels::CRYPTO_OBJECT_IV.size() == 6);
static_assert(ProtocolLabels::BROWSER_VARIABLE_IV.size() == 14);
static_assert(ProtocolLabels::BROWSER_VARIABLE_IV != ProtocolLabels::SHARED_SECRET_UPDATE);
static_assert(ProtocolLabels::SERVER_NEW_KEY.size() == 9);
static_assert(ProtocolLabels::CLIENT_NEW_KEY.size() == 9);
static_assert(ProtocolLabels::SERVER_NEW_KEY != ProtocolLabels::CLIENT_NEW_KEY);
static_assert(ProtocolLabels::SERVER_NEW_KEY != ProtocolLabels::SESSION_SIGNATURE);
static_assert(ProtocolLabels::CLIENT_NEW_KEY != ProtocolLabels::SESSION_SIGNATURE);

}  // namespace vorn
