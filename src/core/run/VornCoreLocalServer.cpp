#include "core/run/VornCoreLocalServer.h"

#include <mutex>

#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/VornCoreMath.h"
#include "foundation/log/ExceptionListener.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn {

namespace {

std::mutex& mapMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<VornCoreLocalControlRecord>& mapIndex() {
    static std::vector<VornCoreLocalControlRecord> list;
    return list;
}

VornCoreResult nothingToDo() {
    VornCoreResult result;
    result.setVornFinalAction(VornFinalActionType::NOTHING_TO_DO);
    return result;
}

}  // namespace

VornCoreLocalServer::VornCoreLocalServer(std::int32_t index, std::function<void()> pause, VornInputType inputType)
    : objects_(VornCoreExtObjectHandlers::get()->newObjectPort()), index_(index), pause_(std::move(pause)),
      inputType_(inputType) {
    if (!pause_) {
        pause_ = [] { VornCoreMath::getRandomDelay(1); };
    }
}

VornCoreResult VornCoreLocalServer::procesLocalRequest(const VornCoreInput& input, const VornCoreEnv& env,
                                                       const std::shared_ptr<VornSender>& sender) {
    try {
        return serve(input, env, sender);
    } catch (const std::exception& error) {
        pause_();
        ExceptionListener::catchProcessException(error);
        env.getIO().finishAuthentication(VornCoreMessageCode::KO, false, std::nullopt, input.getGuiControl(), index_);
        return nothingToDo();
    }
}

VornCoreResult VornCoreLocalServer::serve(const VornCoreInput& input, const VornCoreEnv& env,
                                          const std::shared_ptr<VornSender>& sender) {
    const auto& localIndex = input.getLocalIndex();
    if (!localIndex) {
        return nothingToDo();
    }
    if (*localIndex == LOCAL_LINK_INDEX && !inputType_.isQrCode()) {
        // A link secret that did not come as a scanned code (a launch URL, an
        // in-app link) may have been placed there by someone else.
        return nothingToDo();
    }
    if (*localIndex == LOCAL_LINK_INDEX && objects_->secondaryLocalLinkQr(input, index_, env, sender)) {
        VornCoreResult result;
        result.setVornFinalAction(VornFinalActionType::BACK_TO_READER);
        if (const auto name = objects_->getLocalLinkSecondaryVornReturnName()) {
            result.setVornReturnName(VornCoreChars::toUtf8(*name));
            result.setVornFinalAction(VornFinalActionType::OPEN_INTERNAL_BROWSER);
        }
        return result;
    }
    if (*localIndex == FIX_CODE_INDEX) {
        return objects_->fixCodeQr(input, index_, env, sender);
    }
    return nothingToDo();
}

void VornCoreLocalServer::addMapIndex(const OptChars& localIndex, VornObjectMethod method, std::int32_t objectIndex,
                                      std::shared_ptr<VornCoreIdRecord> record) {
    VornCoreLocalControlRecord entry;
    entry.setExtObjectMethod(method);
    entry.setLocalIndex(localIndex);
    entry.setExtObjectIndex(objectIndex);
    entry.setIdRecord(std::move(record));
    std::lock_guard lock(mapMutex());
    mapIndex().push_back(std::move(entry));
}

bool VornCoreLocalServer::removeMapIndex(const OptChars& localIndex, VornObjectMethod method,
                                         const VornCoreIdRecord& record) {
    std::lock_guard lock(mapMutex());
    auto& list = mapIndex();
    const auto before = list.size();
    std::erase_if(list, [&](const VornCoreLocalControlRecord& entry) {
        const auto& owner = entry.getIdRecord();
        return entry.getLocalIndex() == localIndex && entry.getExtObjectMethod() == method && owner &&
               owner->getIndex() == record.getIndex() && VornCoreMath::isSpidEqual(owner->getSpid(), record.getSpid());
    });
    return list.size() != before;
}

std::vector<VornCoreLocalControlRecord> VornCoreLocalServer::mapIndexSnapshot() {
    std::lock_guard lock(mapMutex());
    return mapIndex();
}

}  // namespace vorn
