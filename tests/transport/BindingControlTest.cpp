#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "BindingTestSupport.h"
#include "core/VornCoreChars.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {

// The session secret's buffer as the control holds it.
class VornProxyBindingControlProbe {
public:
    static const OptBytes& secret(const VornProxyBindingControl& control) { return control.sessionSecret_; }
};

namespace {

using RetCode = VornReturnCode;
using test::BindingTimeScope;
using test::FakeBindingEnv;
using test::InProcessBindingSender;

// The inputs of binding_vectors.py.
const Bytes kSecret = [] {
    Bytes b(32);
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>(i);
    }
    return b;
}();
const Bytes kPublicKey = [] {
    Bytes b{0x30, 0x81, 0x9f};
    for (int i = 100; i < 140; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
    }
    return b;
}();
const Bytes kLaunchKey = {'l', 'a', 'u', 'n', 'c', 'h', '-', 'k', 'e', 'y', '-', '1', '6', 'b', 'y', 't'};
const Bytes kAuthId = {'A', 'B', 'C'};
const Bytes kServerCert = [] {
    Bytes b{0x30, 0x82};
    for (int i = 200; i < 230; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
    }
    return b;
}();
const Bytes kTlsCert = {'t', 'l', 's', '-', 'c', 'e', 'r', 't'};
const std::string kUri = "https://sp.example/done?\xC3\xBC=1";
const Bytes kBindingId = {1, 2, 3, 4};

TEST(BindingDigest, MatchesVectorsComputedApart) {
    const OptBytes secret = kSecret, pub = kPublicKey, launch = kLaunchKey, authId = kAuthId, server = kServerCert,
                   tls = kTlsCert;
    const OptChars uri = VornCoreChars::fromUtf8(std::string_view(kUri));
    struct Row {
        const char* name;
        Bytes digest;
        Bytes expected;
    };
    const Row rows[] = {
        {"DQC2", VornProxyBindingControl::doBindingDigest({&launch, &authId, &server, &secret, &pub}, uri),
         {0x3f, 0x55, 0x25, 0xfb, 0x3a, 0x1d, 0xc5, 0x2d, 0xd8, 0xca, 0x82, 0x7e, 0xa6, 0x91, 0xe7, 0xc5,
          0x07, 0xbb, 0x1e, 0xbc, 0x16, 0x5e, 0x23, 0xd8, 0x55, 0x5d, 0x48, 0x45, 0x4e, 0x47, 0x77, 0x83}},
        {"DQC3", VornProxyBindingControl::doBindingDigest({&launch, &authId, &tls, &server, &secret, &pub}, uri),
         {0x50, 0x15, 0xeb, 0xa8, 0x32, 0x97, 0xe7, 0xed, 0xf6, 0xa6, 0x42, 0x54, 0x39, 0xb9, 0xaa, 0x74,
          0x5a, 0xf0, 0xac, 0x50, 0x66, 0x27, 0xb7, 0x3b, 0xfc, 0x62, 0x3d, 0x9d, 0x99, 0x4b, 0x0a, 0x51}},
        {"DQC", VornProxyBindingControl::doBindingDigest({&launch, &authId, &tls, &secret, &pub}, uri),
         {0x49, 0xb2, 0xed, 0x1b, 0xaa, 0x30, 0x7c, 0xb8, 0x27, 0x27, 0x91, 0x6b, 0x9a, 0x33, 0x2c, 0x7a,
          0xc7, 0xb2, 0x40, 0xb0, 0x0a, 0xa0, 0xd5, 0xd0, 0xdb, 0xb7, 0x06, 0xa8, 0xf7, 0x20, 0x63, 0xac}},
        {"DQC0 without a URI", VornProxyBindingControl::doBindingDigest({&launch, &authId, &secret, &pub}, std::nullopt),
         {0xc4, 0xd5, 0xd4, 0x5d, 0x74, 0x32, 0x06, 0x8b, 0x39, 0x1e, 0xdc, 0xb1, 0x73, 0x48, 0xd3, 0x6a,
          0x50, 0x0a, 0x07, 0xec, 0x0e, 0xe4, 0xcd, 0xa9, 0x8b, 0xbe, 0xb9, 0x48, 0xc7, 0xcf, 0xfe, 0x2e}},
        {"SLP of a 1.2+ server", VornProxyBindingControl::doBindingDigest({&launch, &secret, &pub}, uri),
         {0x07, 0xd0, 0xbf, 0xd5, 0x5c, 0x9f, 0x8c, 0xd3, 0xdf, 0x2c, 0x50, 0x4d, 0xf6, 0xb6, 0xf7, 0x2f,
          0xce, 0x5f, 0x11, 0x4d, 0x40, 0x33, 0x8c, 0xab, 0x81, 0xe6, 0x92, 0x56, 0xe1, 0xfd, 0xad, 0x59}},
        {"SLP without launch key", VornProxyBindingControl::doBindingDigest({&secret, &pub}, uri),
         {0x5a, 0xbf, 0xde, 0x37, 0xd5, 0xcd, 0xa9, 0x1a, 0x7a, 0xce, 0xff, 0xd6, 0xdd, 0x6f, 0x1a, 0xe9,
          0x6b, 0xe9, 0xf3, 0x89, 0x30, 0xcd, 0x84, 0xc2, 0x35, 0xdd, 0x39, 0xfe, 0x82, 0x24, 0xb1, 0xc1}},
        {"QR auth key", VornProxyBindingControl::doBindingDigest({&secret, &pub}, std::nullopt),
         {0x2c, 0x10, 0x59, 0xc9, 0xb3, 0x4a, 0x5f, 0x4b, 0x7e, 0xa4, 0x02, 0x02, 0xc8, 0x8a, 0x33, 0x1b,
          0x71, 0xa0, 0xd6, 0x82, 0x57, 0xbf, 0x39, 0xdd, 0xff, 0x35, 0xdf, 0xc0, 0xfa, 0x84, 0x1d, 0x2c}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.digest, row.expected);
    }
    const OptBytes none;
    EXPECT_EQ(VornProxyBindingControl::doBindingDigest({&none, &secret, &none, &pub}, std::nullopt), rows[6].expected)
        << "absent parts add nothing";
}

TEST(BindingDigest, SessionSignatureMatchesAVectorComputedApart) {
    const Bytes y = {'O', 'K', 'C', 'C', '_', 'B', 'C', 'L'};
    Bytes signature = {0x3d, 0x20, 0xfc, 0x2c, 0xd4, 0x1a, 0xd3, 0xc8, 0x04, 0xca, 0x40, 0x22, 0xe8, 0xba, 0xdb, 0x4d,
                       0x76, 0x55, 0xa4, 0xf5, 0x84, 0x72, 0x9d, 0x40, 0x68, 0x10, 0xf4, 0xc2, 0x8b, 0xd7, 0xda, 0x80};
    EXPECT_TRUE(VornProxyBindingControl::doSessionUkpVerify(y, signature, kSecret));
    signature.back() ^= 1;
    EXPECT_FALSE(VornProxyBindingControl::doSessionUkpVerify(y, signature, kSecret));
    signature.pop_back();
    EXPECT_FALSE(VornProxyBindingControl::doSessionUkpVerify(y, signature, kSecret));
    EXPECT_FALSE(VornProxyBindingControl::doSessionUkpVerify(std::nullopt, signature, kSecret));
    EXPECT_FALSE(VornProxyBindingControl::doSessionUkpVerify(y, std::nullopt, kSecret));
    EXPECT_THROW(VornProxyBindingControl::doSessionUkpVerify(y, signature, std::nullopt), RuntimeException);
}

TEST(BindingVersion, IndexInTheTable) {
    struct Row {
        std::optional<std::string> text;
        std::int32_t index;
    };
    const Row rows[] = {{"1.0", 3}, {"1.1", 6}, {"1.2", 8}, {"1.3", 10}, {"UNKNOWN", 1},
                        {"2.0", 0}, {"1.30", 0}, {"", 0},  {std::nullopt, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.value_or("(absent)"));
        EXPECT_EQ(VornProxyBindingControl::getVersion(row.text), row.index);
    }
}

// --- answers checked by the control

std::string b64(const Bytes& bytes) {
    return Base64::encode(bytes);
}

std::shared_ptr<KELMARbindingResponse> responseOf(const std::string& inner) {
    auto response = std::make_shared<KELMARbindingResponse>();
    const auto root = SOAPUtils::parse("<e:Envelope xmlns:e=\"urn:e\"><e:Body><ns1:KELMARbindingResponse "
                                       "xmlns:ns1=\"urn:x\">" +
                                       inner + "</ns1:KELMARbindingResponse></e:Body></e:Envelope>");
    response->deserialize(root.get());
    return response;
}

// HMAC-SHA256 straight from OpenSSL, apart from the client's crypto layer.
Bytes hmac(const Bytes& key, const Bytes& data) {
    Bytes out(32);
    std::size_t length = 0;
    EXPECT_NE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(), data.data(), data.size(),
                        out.data(), out.size(), &length),
              nullptr);
    return out;
}

Bytes signatureOf(const Bytes& secret, const Bytes& transcript) {
    return hmac(hmac(secret, Bytes{'V', 's', 'S', 'e', 's', 's', 'S', 'i', 'g'}), transcript);
}

Bytes concat(std::initializer_list<std::string_view> texts, std::initializer_list<const Bytes*> tail = {}) {
    Bytes out;
    for (const auto text : texts) {
        out.insert(out.end(), text.begin(), text.end());
    }
    for (const Bytes* bytes : tail) {
        out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

class BindingControlTest : public ::testing::Test {
protected:
    BindingTimeScope time;
    FakeBindingEnv env;
    std::shared_ptr<InProcessBindingSender> sender = std::make_shared<InProcessBindingSender>(kServerCert);
    VornProxyBindingControl control{sender, env, "https://vux.example/VUX/services/R3"};

    void SetUp() override { control.setBindingId(kBindingId); }

    // A signed "1.3" answer carrying the secret encrypted to the client's key.
    std::shared_ptr<KELMARbindingResponse> signedAnswer(const std::string& status, const std::string& returnStatus,
                                                        const std::string& uri, const Bytes& secret = kSecret) {
        const Bytes eX = *VornCryptoServices::doAsymmetricMessageEncrypt(
            secret, VornProxyBindingControl::getEncodedPublicKey(), "RSA", "RSA/ECB/PKCS1PADDING");
        const Bytes y = concat({"VPBT", status, returnStatus, uri}, {&kBindingId, &eX});
        return responseOf("<version>1.3</version><returnUri>" + uri + "</returnUri><statusSp>" + status +
                          "</statusSp><returnStatus>" + returnStatus + "</returnStatus><eX>" + b64(eX) +
                          "</eX><sY>" + b64(signatureOf(secret, y)) + "</sY>");
    }
};

TEST_F(BindingControlTest, ASignedAnswerAndItsWaitAnswersAreTakenAsTheServers) {
    const auto answer = signedAnswer("DQC2", "CC_BCL", "https://sp.example/ok");
    EXPECT_EQ(control.verifyResponse(*answer), RetCode::VUX_RC_DLQ_CERT2);
    EXPECT_EQ(control.getVersionIndex(), 10);
    // The wait answer is signed with the secret the first answer delivered.
    const Bytes waitY = concat({"OK", "CC_BCL"});
    const auto wait = responseOf("<version>1.3</version><statusSp>OK</statusSp><returnStatus>CC_BCL</returnStatus>"
                                 "<sY>" + b64(signatureOf(kSecret, waitY)) + "</sY>");
    EXPECT_EQ(control.verifyStatus(*wait), RetCode::VORN_RC_OK);

    VornCoreInput input;
    input.setBindingKey(kLaunchKey);
    input.setAuthId(kAuthId);
    const OptBytes secret = kSecret, pub = VornProxyBindingControl::getEncodedPublicKey(), launch = kLaunchKey,
                   authId = kAuthId, server = kServerCert;
    EXPECT_EQ(control.doVpBindingKey(*answer, input),
              VornProxyBindingControl::doBindingDigest({&launch, &authId, &server, &secret, &pub},
                                                       VornCoreChars::fromUtf8(std::string_view("https://sp.example/ok"))));
}

// Each answer that carries a secret replaces the one before: where the old
// one stood, the buffer holds the new one and none of the old bytes (read
// within the buffer the control still holds, never after it is given back).
TEST_F(BindingControlTest, AReplacedSessionSecretLeavesNoByteWhereItStood) {
    ASSERT_EQ(control.verifyResponse(*signedAnswer("WBK", "CC_BCL", "u")), RetCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS);
    const OptBytes& held = VornProxyBindingControlProbe::secret(control);
    ASSERT_EQ(held, OptBytes(kSecret));
    const std::uint8_t* where = held->data();
    const Bytes shorter(kSecret.begin() + 8, kSecret.begin() + 24);
    ASSERT_EQ(control.verifyResponse(*signedAnswer("WBK", "CC_BCL", "u", shorter)),
              RetCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS);
    ASSERT_EQ(held, OptBytes(shorter));
    ASSERT_EQ(held->data(), where) << "the old secret's buffer went without being seen wiped";
    Bytes expected = shorter;
    expected.resize(kSecret.size(), 0);
    EXPECT_EQ(Bytes(where, where + kSecret.size()), expected);
}

TEST_F(BindingControlTest, TheBindingKeyPerVerdict) {
    signedAnswer("SLP", "CC_BCL", "u");  // a well-formed answer for the table below
    ASSERT_EQ(control.verifyResponse(*signedAnswer("SLP", "CC_BCL", "u")), RetCode::VUX_RC_SLP);
    VornCoreInput input;
    input.setBindingKey(kLaunchKey);
    input.setAuthId(kAuthId);
    input.setTlsBindingCert(kTlsCert);
    const OptBytes secret = kSecret, pub = VornProxyBindingControl::getEncodedPublicKey(), launch = kLaunchKey,
                   authId = kAuthId, server = kServerCert, tls = kTlsCert;
    const OptChars uri = VornCoreChars::fromUtf8(std::string_view("u"));
    struct Row {
        const char* status;
        OptBytes key;
    };
    const Row rows[] = {
        {"SPT", kLaunchKey},
        {"DQT", kLaunchKey},
        {"DQC", VornProxyBindingControl::doBindingDigest({&launch, &authId, &tls, &secret, &pub}, uri)},
        {"DQC0", VornProxyBindingControl::doBindingDigest({&launch, &authId, &secret, &pub}, uri)},
        {"DQC2", VornProxyBindingControl::doBindingDigest({&launch, &authId, &server, &secret, &pub}, uri)},
        {"DQC3", VornProxyBindingControl::doBindingDigest({&launch, &authId, &tls, &server, &secret, &pub}, uri)},
        {"SLP", VornProxyBindingControl::doBindingDigest({&launch, &secret, &pub}, uri)},
        {"DLQ", VornProxyBindingControl::doBindingDigest({&launch, &secret, &pub}, uri)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        const auto response = responseOf(std::string("<version>1.3</version><returnUri>u</returnUri><statusSp>") +
                                         row.status + "</statusSp>");
        EXPECT_EQ(control.doVpBindingKey(*response, input), row.key);
    }
    // The copy of the launch key is a copy.
    auto copy = control.doVpBindingKey(*responseOf("<version>1.3</version><statusSp>SPT</statusSp>"), input);
    copy->at(0) ^= 1;
    EXPECT_EQ(input.getBindingKey(), kLaunchKey);
    // Without a launch key, or from a server before "1.2", only the secret and key count.
    VornCoreInput bare;
    EXPECT_EQ(control.doVpBindingKey(*responseOf("<version>1.3</version><returnUri>u</returnUri>"
                                                 "<statusSp>SLP</statusSp>"),
                                     bare),
              VornProxyBindingControl::doBindingDigest({&secret, &pub}, uri));
}

TEST_F(BindingControlTest, AnswersThatAreRefused) {
    struct Row {
        const char* name;
        std::string inner;
        RetCode verdict;
    };
    const Row rows[] = {
        {"no version", "<statusSp>SLP</statusSp>", RetCode::VORN_RC_ERR},
        {"a version the table does not hold", "<version>2.0</version><statusSp>SLP</statusSp>", RetCode::VORN_RC_ERR},
        {"the UNKNOWN version", "<version>UNKNOWN</version><statusSp>SLP</statusSp>", RetCode::VORN_RC_ERR},
        {"an ERR verdict", "<version>1.0</version><statusSp>ERR</statusSp>", RetCode::VORN_RC_ERR},
        {"an error message", "<version>1.0</version><statusSp>SLP</statusSp><errorMessage><statusVux>X</statusVux>"
                             "</errorMessage>",
         RetCode::VORN_RC_ERR},
        {"unsigned from 1.1", "<version>1.1</version><statusSp>SLP</statusSp>", RetCode::VORN_RC_ERR},
        {"unsigned from 1.3", "<version>1.3</version><statusSp>SLP</statusSp>", RetCode::VORN_RC_ERR},
        {"unsigned from 1.0 is taken", "<version>1.0</version><statusSp>slp</statusSp>", RetCode::VUX_RC_SLP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(control.verifyResponse(*responseOf(row.inner)), row.verdict);
    }
}

TEST_F(BindingControlTest, ABrokenSignatureIsACryptographicError) {
    const std::string inner = "<version>1.3</version><statusSp>SLP</statusSp><sY>" + b64(Bytes(32, 7)) + "</sY>";
    try {
        control.verifyResponse(*responseOf(inner));
        FAIL() << "accepted";
    } catch (const VornSecondarySecurityException& error) {
        EXPECT_TRUE(error.hasMessage(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
}

TEST_F(BindingControlTest, WaitAnswersThatAreRefused) {
    ASSERT_EQ(control.verifyResponse(*signedAnswer("DQC0", "CC_BCL", "u")), RetCode::VUX_RC_DLQ_CERT0);
    const std::string ok = b64(signatureOf(kSecret, concat({"OK"})));
    struct Row {
        const char* name;
        std::string inner;
        std::optional<RetCode> verdict;             // none: raises
        std::string_view message = {};
    };
    const Row rows[] = {
        {"another version", "<version>1.2</version><statusSp>OK</statusSp><sY>" + ok + "</sY>", RetCode::VORN_RC_ERR},
        {"no version", "<statusSp>OK</statusSp><sY>" + ok + "</sY>", RetCode::VORN_RC_ERR},
        {"an error message", "<version>1.3</version><statusSp>OK</statusSp><errorMessage/><sY>" + ok + "</sY>",
         RetCode::VORN_RC_ERR},
        {"unsigned", "<version>1.3</version><statusSp>OK</statusSp>", RetCode::VORN_RC_ERR},
        {"carrying a secret", "<version>1.3</version><statusSp>OK</statusSp><eX>AAAA</eX><sY>" + ok + "</sY>",
         std::nullopt, CoreErrors::UNSUPPORTED_FEATURE},
        {"signed for another status", "<version>1.3</version><statusSp>BKA</statusSp><sY>" + ok + "</sY>",
         std::nullopt, CoreErrors::CRYPTOGRAPHIC_ERROR},
        {"signed", "<version>1.3</version><statusSp>OK</statusSp><sY>" + ok + "</sY>", RetCode::VORN_RC_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.verdict) {
            EXPECT_EQ(control.verifyStatus(*responseOf(row.inner)), *row.verdict);
            continue;
        }
        try {
            control.verifyStatus(*responseOf(row.inner));
            ADD_FAILURE() << "accepted";
        } catch (const VornSecondarySecurityException& error) {
            EXPECT_TRUE(error.hasMessage(row.message));
        }
    }
}

TEST_F(BindingControlTest, WaitAnswersOfAOneZeroServerAreNotChecked) {
    ASSERT_EQ(control.verifyResponse(*responseOf("<version>1.0</version><statusSp>DLQ</statusSp>")), RetCode::VUX_RC_DLQ);
    EXPECT_EQ(control.verifyStatus(*responseOf("<version>1.0</version><statusSp>BKA</statusSp>")), RetCode::VUX_RC_BKA);
}

TEST_F(BindingControlTest, ASignedWaitAnswerWithoutASecretIsRefused) {
    ASSERT_EQ(control.verifyResponse(*responseOf("<version>1.3</version><statusSp>DLQ</statusSp>")), RetCode::VORN_RC_ERR);
    try {
        control.verifyStatus(*responseOf("<version>1.3</version><statusSp>OK</statusSp><sY>AAAA</sY>"));
        FAIL() << "accepted";
    } catch (const VornSecondarySecurityException& error) {
        EXPECT_TRUE(error.hasMessage(CoreErrors::UNSUPPORTED_FEATURE));
    }
}

TEST_F(BindingControlTest, ReturnStatusToFinalAction) {
    struct Row {
        RetCode status;
        VornFinalActionType action;
    };
    const Row rows[] = {
        {RetCode::VORN_RC_NTD, VornFinalActionType::NOTHING_TO_DO},
        {RetCode::VORN_CC_CLOSE_VORN, VornFinalActionType::CLOSE_VORN},
        {RetCode::VORN_CC_SEND_VIA_CMD, VornFinalActionType::SEND_URL_CMD},
        {RetCode::VORN_CC_OPEN_URL, VornFinalActionType::OPEN_URL},
        {RetCode::VORN_CC_BACK_TO_CALLER, VornFinalActionType::BACK_TO_CALLER},
        {RetCode::VORN_CC_BACK_TO_QR, VornFinalActionType::BACK_TO_READER},
        {RetCode::VORN_CC_OPEN_INTERNAL_BROWSER, VornFinalActionType::OPEN_INTERNAL_BROWSER},
        {RetCode::VORN_CC_OPEN_INTERNAL_SECURED_BROWSER, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.status.getValue()));
        control.doApplyResult(VornCoreChars::fromUtf8(std::string_view("https://sp.example/r")), kAuthId, kSecret,
                              VornInputType::VORN_INP_TYPE_URI_SCHEMA, row.status);
        ASSERT_FALSE(env.results.empty());
        EXPECT_EQ(env.results.back()->getVornFinalAction(), row.action);
        EXPECT_EQ(env.results.back()->getVornReturnName(), "https://sp.example/r");
        EXPECT_EQ(env.results.back()->getAuthId(), kAuthId);
        EXPECT_EQ(env.results.back()->getAuthKey(), kSecret);
    }
    // Any other code: the compatibility action for a "1.0" exchange, else an error.
    control.verifyResponse(*responseOf("<version>1.0</version><statusSp>SLP</statusSp>"));
    control.doApplyResult(std::nullopt, std::nullopt, std::nullopt, VornInputType::VORN_INP_TYPE_URI_SCHEMA,
                          RetCode::VORN_RC_OK);
    EXPECT_EQ(env.results.back()->getVornFinalAction(), VornFinalActionType::VERSION_3_1_COMPATIBILITY);
    EXPECT_FALSE(env.results.back()->getVornReturnName().has_value());
    control.verifyResponse(*responseOf("<version>1.1</version><statusSp>SLP</statusSp>"));
    const std::size_t before = env.results.size();
    EXPECT_THROW(control.doApplyResult(std::nullopt, std::nullopt, std::nullopt,
                                       VornInputType::VORN_INP_TYPE_URI_SCHEMA, RetCode::VORN_RC_OK),
                 UnsupportedOperationException);
    EXPECT_EQ(env.results.size(), before);
}

TEST_F(BindingControlTest, TheProxyModuleReportsItsStatus) {
    const auto statusOf = [](const std::shared_ptr<ModuleInfoType>& info) {
        return info->serialize("moduleInfo")->getElementTextValue("moduleStatus");
    };
    EXPECT_EQ(statusOf(env.getVornProxyModuleInfo()), "active");
    control.cancelRequest(kBindingId);
    EXPECT_EQ(statusOf(env.getVornProxyModuleInfo()), "QRrefused");
    ASSERT_EQ(sender->requests.size(), 1U);
    EXPECT_EQ(sender->requests[0].kind, RefBindingSide::Kind::STOP);
    EXPECT_EQ(sender->requests[0].bindingId, kBindingId);
    ASSERT_EQ(sender->requests[0].modules.size(), 1U);
    EXPECT_EQ(sender->requests[0].modules[0].name, "VP2");
    EXPECT_EQ(sender->requests[0].modules[0].status, "QRrefused");
}

}  // namespace
}  // namespace vorn
