#include "app/devices/QRNativeAction.h"

#include <mutex>

#include "app/forms/MainController.h"
#include "app/forms/UIUtils.h"
#include "app/forms/Utils.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"

namespace vorn {

// What the dispatch thread's tasks use; it outlives the action while one is queued.
struct QRNativeAction::Shared {
    std::shared_ptr<IQRNativeCalls> scanner;
    std::shared_ptr<Container> container;
    std::mutex mutex;
    std::shared_ptr<PeerComponent> preview;
};

QRNativeAction::QRNativeAction(std::shared_ptr<IQRNativeCalls> scanner, std::shared_ptr<Container> preview,
                               std::shared_ptr<Sleeper> sleeper)
    : shared_(std::make_shared<Shared>()), sleeper_(std::move(sleeper)) {
    shared_->scanner = std::move(scanner);
    shared_->container = std::move(preview);
}

std::optional<std::string> QRNativeAction::getResult() const { return result_; }

void QRNativeAction::run() {
    // The scanner is released however the wait ends.
    struct Release {
        QRNativeAction& action;
        ~Release() { action.destroy(); }
    } release{*this};
    addPreview();
    const auto& scanner = shared_->scanner;
    const auto finished = [this, &scanner] {
        if (stop_.load()) {
            return true;
        }
        const std::int32_t status = scanner->getStatus();
        return status != IQRNativeCalls::NO_VIEW && status != IQRNativeCalls::SCANNING;
    };
    if (sleeper_) {
        CoreUtils::waitFor(POLL_MS, TIMEOUT_MS, finished, *sleeper_);
    } else {
        CoreUtils::waitFor(POLL_MS, TIMEOUT_MS, finished);
    }
    const std::int32_t status = scanner->getStatus();
    status_.store(status);
    Log::d(TAG, "Final status: " + std::to_string(status));
    if (status == IQRNativeCalls::DECODED) {
        result_ = scanner->getResult();
    }
}

void QRNativeAction::stop() {
    stop_.store(true);
    destroy();
}

void QRNativeAction::addPreview() {
    auto shared = shared_;
    MainController::getUiCallback().display([shared] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->preview) {
                Log::d(TAG, "Native peer already added.");
                return;
            }
        }
        std::int32_t width = 0;
        std::int32_t height = 0;
        if (shared->container) {
            width = UIUtils::getInnerWidth(*shared->container) - 4;
            height = UIUtils::getInnerHeight(*shared->container) - 4;
        }
        auto peer = shared->scanner->initView(width, height);
        if (!peer) {
            Log::d(TAG, "Peer preview is NULL");
            return;
        }
        peer->setName("PeerComponent");
        peer->setUIID("Peer");
        {
            std::lock_guard lock(shared->mutex);
            shared->preview = peer;
        }
        Log::d(TAG, "Got native peer ...");
        Log::d(TAG, "Native peer class ... " + peer->typeName());
        if (shared->container) {
            Log::d(TAG, "Preview container " + shared->container->toString());
            shared->container->setLayout("BorderLayout");
            shared->container->addComponent(peer);
            Log::d(TAG, "Revalidate branch");
            shared->container->revalidate();
        }
    });
}

void QRNativeAction::destroy() {
    auto shared = shared_;
    Utils::callSerially(0, [shared] {
        {
            std::lock_guard lock(shared->mutex);
            shared->preview.reset();
        }
        shared->scanner->destroy();
    });
}

}  // namespace vorn
