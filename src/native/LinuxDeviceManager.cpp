#include "native/LinuxDeviceManager.h"

#include <exception>
#include <string_view>

#include "crypto/VornCryptoServices.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "native/UIDeviceHardware.h"
#include "platform/run/BackgroundQueue.h"
#include "transport/HttpClient.h"
#include "transport/TransportSettings.h"

#ifndef VORN_VERSION
#define VORN_VERSION "1.0"
#endif
#ifndef VORN_BUILD_NUMBER
#define VORN_BUILD_NUMBER "1"
#endif

namespace vorn {
namespace {

constexpr const char* TAG = "LinuxDeviceManager";

std::string lowerHex(const Bytes& bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text.push_back(HEX[b >> 4]);
        text.push_back(HEX[b & 0x0F]);
    }
    return text;
}

// Sampling state is the process's, shared by every device object.
std::shared_ptr<MotionSampler> processSampler(std::shared_ptr<MotionSensor> sensor) {
    static std::mutex mutex;
    static std::weak_ptr<MotionSampler> shared;
    std::lock_guard lock(mutex);
    if (sensor) {
        return std::make_shared<MotionSampler>(std::move(sensor));  // a sensor of its own: tests
    }
    auto sampler = shared.lock();
    if (!sampler) {
        sampler = std::make_shared<MotionSampler>(nullptr);
        shared = sampler;
    }
    return sampler;
}

}  // namespace

LinuxDeviceManager::LinuxDeviceManager(std::shared_ptr<Storage> storage)
    : LinuxDeviceManager(std::move(storage), Settings{}) {}

LinuxDeviceManager::LinuxDeviceManager(std::shared_ptr<Storage> storage, Settings settings)
    : storage_(std::move(storage)),
      settings_(std::move(settings)),
      installation_(storage_, LocalDeviceManager::Texts{settings_.buildVersion, settings_.buildNumber, ""}),
      motion_(processSampler(settings_.motionSensor)) {
    motion_->start();  // sampling runs from the first lookup of the device side
}

LinuxDeviceManager::~LinuxDeviceManager() { flushPosts(); }

std::string LinuxDeviceManager::defaultBuildVersion() { return VORN_VERSION; }

std::string LinuxDeviceManager::defaultBuildNumber() { return VORN_BUILD_NUMBER; }

std::string LinuxDeviceManager::processSessionId() {
    static std::mutex mutex;
    static std::string id;
    std::lock_guard lock(mutex);
    if (id.empty()) {
        id = lowerHex(VornCryptoServices::generateRandom(16));
    }
    return id;
}

std::string LinuxDeviceManager::getCurrentDeviceModel() {
    return UIDeviceHardware::platformString(UIDeviceHardware::platform(settings_.productNameFile));
}

// Never logged: the identifier stands for this installation towards servers.
std::string LinuxDeviceManager::getUUID() { return installation_.getUUID(); }

std::string LinuxDeviceManager::getSessionID() { return processSessionId(); }

std::optional<std::string> LinuxDeviceManager::getCurrentDeviceName() { return UIDeviceHardware::deviceName(); }

bool LinuxDeviceManager::addSkipBackupAttributeToItemAtPath(const std::string& path) {
    const std::string_view prefix(STORAGE_PREFIX);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    try {
        return storage_->exists(std::string_view(path).substr(prefix.size()));
    } catch (const std::exception&) {
        return false;
    }
}

std::string LinuxDeviceManager::getMotionData() { return motion_->drain(); }

void LinuxDeviceManager::initMotionData() { motion_->start(); }

void LinuxDeviceManager::stopMotionData() { motion_->stop(); }

void LinuxDeviceManager::sendHttpPost(const std::string& url, const std::string& text) {
    std::lock_guard lock(postMutex_);
    if (!posts_) {
        posts_ = std::make_unique<BackgroundQueue>([](std::exception_ptr) {});
    }
    posts_->schedule([url, text] {
        HttpRequest request;
        request.method = HttpRequest::Method::POST;
        request.url = url;
        request.headers = {{"Content-type", "application/soap+xml;charset=UTF-8;"}};
        request.body = text;
        request.timeoutMillis = TransportSettings::get()->postTimeoutMillis;
        const HttpReply reply = HttpClient::shared()->exchange(request);
        Log::d(TAG, "Post to " + LogRedact::url(url) + (reply.ok() ? " sent" : " failed: " + reply.reason));
    });
}

void LinuxDeviceManager::flushPosts() {
    std::lock_guard lock(postMutex_);
    if (posts_) {
        posts_->join();
    }
}

}  // namespace vorn
