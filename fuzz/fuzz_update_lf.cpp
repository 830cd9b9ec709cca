// Arbitrary text as received local-factor synchronisation records, applied
// to an in-memory store with a shared secret, one identity and one factor.
//
// Input: one parameter per line, "name=value" or "name=value|secondary",
// the name a parameter's wire string; "--" starts the next record. A value
// written "#" followed by hex digits is bytes, any other value characters.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/core/RecordingIOEnv.h"
#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnv.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "localfactor/boards/PictureBoardUtils.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace {

using namespace vorn;

// Being noreturn lets the request methods below, which must return a response, consist of this
// call alone.
[[noreturn]] void refuse() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

// The device: boards are checked, never written.
class FuzzIO : public test::RecordingIOEnv {
public:
    bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>& data) override {
        // Null data is rejected before the dereference. The answer is the outcome of the form
        // check, and nothing is kept.
        return data && PictureBoardUtils::isWellFormed(*data);
    }
};

// A run over an in-memory store; nested runs cannot reach any server.
class FuzzRun : public VornCoreRunPort {
public:
    // env_ and memory_ are built from the members store_ and io_, because the parameters of the
    // same role have already been moved from. The store must not be null, since it is dereferenced
    // here.
    FuzzRun(std::shared_ptr<VornCoreInMemoryStore> store, std::shared_ptr<FuzzIO> io, std::int32_t version)
        : store_(std::move(store)), io_(std::move(io)), env_(store_, io_), memory_(*store_), version_(version) {
        // The engine receives this run by reference, so it is created in the body, once every
        // other member that the getters hand out exists.
        engine_ = std::make_unique<VornCoreEngine>(*this, 0);
    }
    // Gives the concrete engine, which the target needs to add input records and to reach the
    // factor manager; getEngine() exposes the same object through its interface.
    VornCoreEngine& engine() { return *engine_; }

    std::int32_t getIndex() const override { return 0; }
    VornCoreMemory& getMemory() override { return memory_; }
    VornCoreStoreEnv& getStore() override { return *store_; }
    VornCoreIOEnv& getIO() override { return *io_; }
    const VornCoreEnv& getVornCoreEnv() const override { return env_; }
    // The sender is const and has no initialiser, so this is a null pointer for the whole run.
    const std::shared_ptr<VornSender>& getR5Sender() const override { return sender_; }
    VornCoreRunEngine& getEngine() override { return *engine_; }
    std::int32_t getOutVersion() const override { return version_; }
    std::int32_t getSecondaryOutVersion() const override { return 0; }
    const OptBytes& getAuthId() const override { return none_; }
    const OptBytes& getAuthId2() const override { return none_; }
    VornInputType getInputType() const override { return VornInputType::VORN_INP_TYPE_QR_CODE; }
    const std::optional<std::string>& getGuiControl() const override { return noText_; }
    const std::optional<std::string>& getVuxUrl() const override { return noText_; }
    const OptBytes& getBindingKey() const override { return none_; }
    const OptBytes& getTlsBindingCert() const override { return none_; }
    const OptBytes& getTlsR3BindingCert() const override { return none_; }
    const OptChars& getVornReturnName() const override { return noChars_; }
    bool wasDirectInit() const override { return false; }
    bool isSecondaryVuxCommunication() const override { return false; }
    void setAuthKey(const OptBytes&) override {}
    void setVornReturnName(const OptChars&) override {}
    void setEnforcedHomeVux(bool) override {}
    const OptBytes& getSecAuthKey() const override { return none_; }
    // The value is dropped, so getSecAuthKey() still answers with the empty none_ afterwards. The
    // other empty setters likewise leave their getters unchanged.
    void setSecAuthKey(const OptBytes&) override {}
    const OptChars& getSecondaryVornReturnName() const override { return noChars_; }
    void setSecondaryVornReturnName(const OptChars&) override {}
    void setUpdatedLfSpid(const OptChars&) override {}
    const OptChars& getUpdatedLfSync() const override { return noChars_; }
    const OptChars& getRevokeOrigineVux() const override { return noChars_; }
    void setRevokeOrigineVux(const OptChars&) override {}
    void addSxSpid(const OptChars&) override {}
    void stamp(KELMARrequest&) const override {}
    std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest&) override { refuse(); }
    std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest&, const std::string&) override { refuse(); }
    bool isVORN2Ready() override { return false; }
    void doRequestVORN2Async(const LocalRequestType&) override {}
    // Returns at once, so a wait asked for by the input costs the fuzzer no time.
    void waitDelay(std::int64_t) override {}
    std::unique_ptr<VornCoreRunPort> newVornCore() override {
        // The nested run shares the store and the device, so what it changes there is visible to
        // the outer run, but it has its own engine and memory object. It keeps the same protocol
        // version.
        return std::make_unique<FuzzRun>(store_, io_, version_);
    }
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine*, const std::string&, const OptChars&,
                                             const ActionRecords*, std::int32_t, bool, bool) override {
        // Throws instead of returning a failure code, and with a different error from refuse().
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    void secondaryVuxWaitServiceCall(const std::string&) override { refuse(); }
    // Does nothing, because the target calls updateLf itself.
    void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>&) override {}
    void waitingError(const KELMARresponse&) override {}
    // Any exception handed over here becomes a plain KO code; nothing is rethrown or recorded.
    VornReturnCode processException(const std::exception&) override { return VornReturnCode::VORN_RC_KO; }

private:
    // Members are initialised in declaration order, whatever the constructor's list says. store_
    // and io_ must therefore stay ahead of env_ and memory_, which are built from them.
    std::shared_ptr<VornCoreInMemoryStore> store_;
    std::shared_ptr<FuzzIO> io_;
    VornCoreEnv env_;
    VornCoreMemory memory_;
    std::int32_t version_;
    std::unique_ptr<VornCoreEngine> engine_;
    const std::shared_ptr<VornSender> sender_;
    // The getters return references, so the empty answers have to be members that live as long as
    // the run; a temporary would dangle.
    const OptBytes none_;
    const OptChars noChars_;
    const std::optional<std::string> noText_;
};

// Gives 0 to 15 for a digit of either case, so 'b' and 'B' are both 11, and -1 for any other
// character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Fills exactly one of the two outputs and leaves the other as the caller passed it. Empty text
// takes the character branch, as the emptiness test must come before front().
void setValue(std::string_view text, OptBytes& bytes, OptChars& chars) {
    if (!text.empty() && text.front() == '#') {
        Bytes out;
        // Takes digits in pairs from after the '#', and a last digit without a partner is ignored:
        // "#4a4" gives the single byte 0x4A. "#" alone gives an empty byte string.
        for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
            const int hi = hexDigit(text[i]);
            const int lo = hexDigit(text[i + 1]);
            if (hi < 0 || lo < 0) {
                // A bad digit ends the value but keeps the bytes read so far: "#4azz41" gives just
                // 0x4A.
                break;
            }
            out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        bytes = std::move(out);
    } else {
        chars = VornCoreChars::fromUtf8(text);
    }
}

std::vector<std::shared_ptr<VornCoreActionRecord>> parse(std::string_view input) {
    // Starts with one record, so records.back() is valid from the first line on and the result is
    // never empty. Empty input gives one record without parameters, and so does a "--" with
    // nothing after it.
    std::vector<std::shared_ptr<VornCoreActionRecord>> records{std::make_shared<VornCoreActionRecord>()};
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        // The rest shrinks by at least one character per round, so the loop ends. A final newline
        // leaves nothing behind and adds no parameter, while an empty line in the middle adds one
        // with an empty name.
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line == "--") {
            records.push_back(std::make_shared<VornCoreActionRecord>());
            continue;
        }
        const std::size_t equals = line.find('=');
        auto parameter = std::make_shared<VornCoreActionParameter>();
        // Without '=' the position is npos, so the whole line becomes the name and the parameter
        // gets no value at all.
        parameter->setParameterName(VornObjectParameter::create(line.substr(0, equals)));
        if (equals != std::string_view::npos) {
            const std::string_view rest = line.substr(equals + 1);
            // Only the first '=' and the first '|' split: "a=b=c|d|e" has the value "b=c" and the
            // secondary value "d|e". The cut comes before setValue, so each half chooses bytes or
            // characters by its own leading '#'.
            const std::size_t bar = rest.find('|');
            OptBytes bytes;
            OptChars chars;
            setValue(rest.substr(0, bar), bytes, chars);
            parameter->setByteParameterValue(bytes);
            parameter->setCharParameterValue(chars);
            if (bar != std::string_view::npos) {
                OptBytes secondaryBytes;
                OptChars secondaryChars;
                setValue(rest.substr(bar + 1), secondaryBytes, secondaryChars);
                parameter->setByteParameterSecondaryValue(secondaryBytes);
                parameter->setCharParameterSecondaryValue(secondaryChars);
            }
        }
        records.back()->addParameter(std::move(parameter));
    }
    return records;
}

// Builds the same starting state on each call from fixed values, so an input's result doesn't
// depend on inputs run before it.
std::shared_ptr<VornCoreInMemoryStore> newStore() {
    auto store = std::make_shared<VornCoreInMemoryStore>();
    auto memory = std::make_shared<VornLocalFactorMemRecord>();
    memory->setVornSharedSecret(Bytes(32, 0x5C));
    memory->setVornSharedSecretId(0);
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    factor->setLfId(std::string("7d3a52c4-0000-4000-8000-00000000a001"));
    factor->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    auto provider = std::make_shared<VornLocalFactorProviderRecord>();
    // The factor has a provider record for "sp.a" alone. The identity "sp.b" added below has none,
    // so records naming either server meet different states.
    provider->setSpid(VornCoreChars::fromUtf8("sp.a"));
    provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    provider->setReferenceAuthValue(Bytes(32, 0xA1));
    provider->setReferenceId(7);
    provider->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
    factor->addSpRecord(provider, false);
    memory->getLFRecord().push_back(factor);
    memory->getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
    store->getLf().push_back(memory);
    for (const char* spid : {"sp.a", "sp.b"}) {
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(VornCoreChars::fromUtf8(spid));
        record->setVuxUrl(std::string("https://") + spid + "/VUX/services/R3");
        // The target looks its identity up by "sp.a" and index 0, so both values must match the
        // lookup there.
        record->setIndex(0);
        record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        // This is the identity's first extended object, the one the target fetches with
        // getExtObjectRecord(0).
        record->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
        VornCoreMemory(*store).addRecord(record);
    }
    return store;
}

}  // namespace

// Each input is parsed into records, which are applied in one updateLf call to a fresh store.
// There is no check of the outcome: a finding is a crash, a sanitizer report or an exception that
// escapes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the factor manager is installed before the
    // first input and not again for later ones.
    static const bool installed = [] {
        VornLocalFactorMain::install();
        return true;
    }();
    (void)installed;
    // Guards both data[0] and size - 1, which would wrap round to a huge length for an empty
    // input.
    if (size == 0) {
        return 0;
    }
    // The first byte picks the protocol version: time-stamp or event mode.
    const std::int32_t version = data[0] % 2 == 0 ? 5 : 10;
    // The text starts after the version byte. A leading '0' (48, even) selects version 5 and '1'
    // (49) selects 10; a one-byte input still yields one empty record.
    const auto records = parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    auto store = newStore();
    auto io = std::make_shared<FuzzIO>();
    FuzzRun run(store, io, version);
    for (const auto& record : records) {
        // The engine gets the same record objects that updateLf receives below, so both work on
        // shared parameters and not on copies.
        run.engine().addActionInputRecord(record);
    }
    // Found because newStore() has just added it; the result is dereferenced below without a null
    // test.
    const auto identity = VornCoreMemory(*store).findRecord(VornCoreChars::fromUtf8("sp.a"), 0);
    // Only the update is covered. An exception from parsing or from building the store leaves the
    // target and is reported as a crash.
    try {
        run.engine().getLocalFactorMain().updateLf(identity, run.engine(), identity->getExtObjectRecord(0), records);
    } catch (const std::exception&) {
        // Refused records end the update with an error; the store stays usable.
    }
    return 0;
}
