#pragma once

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PictureBoardFixture.h"
#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/VornCoreMath.h"
#include "localfactor/boards/PictureBoardUtils.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "localfactor/sync/VornLocalFactorSyncRecord.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "localfactor/manager/VornLocalFactorWorkers.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::test {

// What the user's servers answer to the nested runs that carry
// synchronisation records, per spid in turn (OK when nothing is scripted),
// and what they were sent.
struct ReplicaScript {
    enum class Answer { OK, NTD, UU, EMPTY, UNREACHABLE, REFUSED };
    std::map<std::string, std::deque<Answer>> answers;
    struct Sent {
        std::string spid;
        std::vector<VornCoreActionRecord> records;
        std::int32_t creation = 0;
    };
    std::vector<Sent> sent;
    std::int32_t cores = 0;
};

// A nested run whose exchange is scripted; the engine is real.
class ReplicaRun : public FactorRun {
public:
    ReplicaRun(std::shared_ptr<VornCoreInMemoryStore> store, std::shared_ptr<FactorIO> io,
               std::shared_ptr<ReplicaScript> script)
        : FactorRun(std::move(store), std::move(io)), script_(std::move(script)) {}

    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine*, const std::string&, const OptChars& spId,
                                             const ActionRecords* actions, std::int32_t creation, bool,
                                             bool) override {
        const std::string spid = VornCoreChars::toUtf8(spId).value_or("");
        ReplicaScript::Sent sent{spid, {}, creation};
        if (actions != nullptr) {
            for (const auto& record : *actions) {
                sent.records.push_back(record->duplicate());
            }
        }
        script_->sent.push_back(std::move(sent));
        using Answer = ReplicaScript::Answer;
        Answer answer = Answer::OK;
        auto& queue = script_->answers[spid];
        if (!queue.empty()) {
            answer = queue.front();
            queue.pop_front();
        }
        auto reply = std::make_shared<VornCoreActionRecord>();
        VornReturnCode status = VornReturnCode::VORN_RC_OK;
        switch (answer) {
            case Answer::UNREACHABLE:
                throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
            case Answer::REFUSED:
                unsupported();
            case Answer::OK:
                reply->addStatusParameter(VornObjectParameter::VOMP_R_STATUS, VornReturnCode::VORN_RC_OK);
                break;
            case Answer::NTD:
                reply->addStatusParameter(VornObjectParameter::VOMP_R_STATUS, VornReturnCode::VORN_RC_NTD);
                break;
            case Answer::UU:
                status = VornReturnCode::VUX_RC_UU;
                break;
            case Answer::EMPTY:
                break;
        }
        engine().setActionInputRecord(reply);
        engine().setStatusVorn(status);
        return status;
    }

private:
    std::shared_ptr<ReplicaScript> script_;
};

// The user's device with real picture keyboards: backups are made from and
// stored into its own directory.
class BoardIO : public FactorIO {
public:
    BoardPlace place;
    std::int32_t boardsStored = 0;
    std::shared_ptr<VornLocalFactorBackupData> getLocalFactorBackupData(const Text& id) override {
        if (!id) {
            return nullptr;
        }
        try {
            return PictureBoardUtils::createBackupData(place.processor, *id, place.place.disc);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>& data) override {
        const bool stored = data && PictureBoardUtils::createAndStoreFrom(*data, place.processor, place.place.disc);
        boardsStored += stored ? 1 : 0;
        return stored;
    }
    bool mergeAnswer = false;
    std::int32_t mergeQuestions = 0;
    bool displayLfMergeConfirmation(const Text&, const Text&, std::int32_t) override {
        ++mergeQuestions;
        return mergeAnswer;
    }
};

// A local link that holds (or does not hold) a link secret.
class FixedLink : public VornCoreLocalLink {
public:
    explicit FixedLink(OptBytes key, VornObjectParameter action = VornObjectParameter::VOMP_NONE)
        : key_(std::move(key)), action_(action) {}
    VornObjectParameter getAction() const override { return action_; }
    bool isTargetVornRf() const override { return target; }
    OptBytes getLinkSecondarySecret(std::string_view, std::string_view) const override { return key_; }
    bool target = false;

private:
    OptBytes key_;
    VornObjectParameter action_;
};

inline std::string hex(const OptBytes& bytes) {
    if (!bytes) {
        return "-";
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : *bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline bool isUuidText(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(text[i])))) {
            return false;
        }
    }
    return true;
}

// One parameter as "name=value|secondary": characters as text, bytes as
// hex, an event id as "<uuid>" once its shape is checked.
inline std::vector<std::string> render(const VornCoreActionRecord& record) {
    std::vector<std::string> out;
    const auto show = [](const OptChars& chars, const OptBytes& bytes) -> std::string {
        if (chars) {
            return VornCoreChars::toUtf8(*chars);
        }
        if (bytes) {
            return hex(bytes);
        }
        return "";
    };
    for (const auto& p : record.getParameters()) {
        std::string name(p->getParameterName().getValue().value_or("?"));
        std::string value = show(p->getCharParameterValue(), p->getByteParameterValue());
        if (name == "Event##EventId") {
            value = isUuidText(value) ? "<uuid>" : "bad:" + value;
        }
        std::string line = name + "=" + value;
        const std::string secondary = show(p->getCharParameterSecondaryValue(), p->getByteParameterSecondaryValue());
        if (!secondary.empty()) {
            line += "|" + secondary;
        }
        out.push_back(line);
    }
    return out;
}

// A manager with the real synchronisation and update workers over the
// user's stored factors, a shared secret and scripted replica servers.
class SyncTest : public ManagerTest {
public:
    static constexpr const char* PF = "7d3a52c4-0000-4000-8000-00000000a001";
    static Bytes sharedSecret() { return Bytes(32, 0x5C); }

    SyncTest() {
        VornLocalFactorMain::install();
        io = boards;
        run().nested = [this] {
            ++replicas->cores;
            return std::make_unique<ReplicaRun>(store, io, replicas);
        };
    }

    std::unique_ptr<VornLocalFactorMain> syncManager() {
        VornCoreMemory memory(*store);
        return std::make_unique<VornLocalFactorMain>(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(),
                                                     VornLocalFactorWorkers());
    }
    void withSecret(std::int64_t id = 0) {
        memoryRecord().setVornSharedSecret(sharedSecret());
        memoryRecord().setVornSharedSecretId(id);
    }
    // The value as the writer encrypts it for that server at T0 (or `time`).
    static std::string enc(const Bytes& value, const std::string& spid, std::int64_t time = T0) {
        return hex(VornCoreMath::doLfSyncEncrypt(value, sharedSecret(), "HmacSHA256", "AES/CBC/NoPadding", 32,
                                                 chars(spid), time, "UTF-8"));
    }
    // A provider of the personal factor with reference `ref` and id 7, the lock and buffer of the row.
    std::shared_ptr<VornLocalFactorProviderRecord> pfProvider(VornLocalFactorBaseRecord& factor,
                                                             const std::string& spid, const Bytes& ref) {
        auto p = addProvider(factor, spid, ref);
        p->setReferenceId(7);
        p->setVoName(chars("mgmt-" + spid));
        p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        p->setLocalFactorType(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        p->getTimeLock()->createTimeLock(600, 3);
        p->setLocalFactorBufferTime(30);
        p->setLocalFactorBufferRefreshEnabled(false);
        return p;
    }
    // The personal factor on a stored board of system pictures.
    std::shared_ptr<VornLocalFactorBaseRecord> boardFactor(const std::vector<std::string>& spids,
                                                           const std::optional<std::string>& name = "Pictures") {
        auto factor = addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF);
        factor->setLfDisplayName(name);
        factor->setLfInternalId(BOARD_ID);
        if (!boardStored_) {
            boards->place.stored();
            boardStored_ = true;
        }
        for (const auto& spid : spids) {
            pfProvider(*factor, spid, Bytes(32, 0xA1));
        }
        return factor;
    }
    // The picture-key lines of the stored board, hashes encrypted for that server.
    std::vector<std::string> pictureLines(const std::string& spid) {
        std::vector<std::string> lines;
        const auto backup = PictureBoardUtils::createBackupData(boards->place.processor, BOARD_ID, boards->place.place.disc);
        for (const auto& pair : backup->getData()) {
            lines.push_back("LF##PictureKey=" + hex(pair->getValue()) + "|" + enc(*pair->getHash(), spid));
        }
        return lines;
    }

    // Records of the current version: values open with its cipher.
    static void readCurrentVersion(VornLocalFactorMain& m) {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->addActionParameter(VornObjectParameter::VOMP_VORN_VERSION, std::string("1.2"));
        m.getUpdate().verifyVornVersion({record});
    }

    std::shared_ptr<BoardIO> boards = std::make_shared<BoardIO>();
    bool boardStored_ = false;
    std::shared_ptr<ReplicaScript> replicas = std::make_shared<ReplicaScript>();
};

}  // namespace vorn::test
