#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/entropy/EntropySeed.h"
#include "crypto/entropy/SharedPreferences.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/IExceptionListener.h"
#include "foundation/log/Log.h"
#include "platform/log/LogSink.h"
#include "platform/log/RecordingLogSink.h"
#include "vocabulary/base/Bytes.h"

namespace vorn::test {

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Keeps the text of every error handed to the exception listener.
class RecordingListener : public IExceptionListener {
public:
    void catchProcessException(const std::exception* error) override { keep(error); }
    void catchProcessException(std::string_view, const std::exception* error) override { keep(error); }
    void catchGeneralException(const std::exception* error) override { keep(error); }
    void catchGeneralException(std::string_view, const std::exception* error) override { keep(error); }

    std::vector<std::string> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    void keep(const std::exception* error) {
        std::lock_guard lock(mutex_);
        reports_.push_back(error ? error->what() : "null");
    }

    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
};

// Installs a recording listener for the lifetime of the object.
class ListenerScope {
public:
    ListenerScope() : listener_(std::make_shared<RecordingListener>()) { ExceptionListener::setImpl(listener_); }
    ~ListenerScope() { ExceptionListener::setImpl(nullptr); }
    ListenerScope(const ListenerScope&) = delete;
    ListenerScope& operator=(const ListenerScope&) = delete;
    RecordingListener& listener() { return *listener_; }

private:
    std::shared_ptr<RecordingListener> listener_;
};

// Debug logging into a recording sink for the lifetime of the object.
class LogScope {
public:
    LogScope() : sink_(std::make_shared<RecordingLogSink>()) {
        LogSink::ref.set(sink_);
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }
    ~LogScope() {
        Log::setDebug(false);
        Log::setImpl(nullptr);
        LogSink::ref.set(nullptr);
    }
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    // Every logged text, one after the other.
    std::string all() const {
        std::string out;
        for (const auto& line : sink_->lines()) {
            out += line.text;
        }
        for (const auto& error : sink_->errors()) {
            out += error;
        }
        return out;
    }

private:
    std::shared_ptr<RecordingLogSink> sink_;
};

}  // namespace vorn::test

namespace vorn::test {

// An entropy pool that keeps what reaches its intake instead of mixing it.
class RecordingPool : public EntropySeed {
public:
    explicit RecordingPool(std::shared_ptr<AbstractSharedPreferences> preferences)
        : EntropySeed(std::move(preferences)) {}
    ~RecordingPool() override { messageQueue().stop(); }

    void consume(const Bytes& data) override {
        {
            std::lock_guard lock(mutex_);
            taken_.push_back(data);
        }
        changed_.notify_all();
    }
    // What reached the intake, once `count` messages did (or a generous
    // watchdog ran out: a test then fails on the content).
    std::vector<Bytes> taken(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return taken_.size() >= count; });
        return taken_;
    }
    std::vector<Bytes> takenNow() {
        std::lock_guard lock(mutex_);
        return taken_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> taken_;
};

// Installs a recording pool whose preferences hold `globalAcu`; the process
// pool is dropped again afterwards.
class PoolScope {
public:
    explicit PoolScope(const OptBytes& globalAcu = std::nullopt)
        : preferences_(std::make_shared<SharedPreferences>()) {
        if (globalAcu) {
            preferences_->putBytes(EntropySeed::GLOBAL_ACU, *globalAcu);
        }
        pool_ = std::make_shared<RecordingPool>(preferences_);
        EntropySeed::install(pool_);
    }
    ~PoolScope() { EntropySeed::install(nullptr); }
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;

    RecordingPool& pool() { return *pool_; }
    OptBytes storedGlobalAcu() const { return preferences_->getBytes(EntropySeed::GLOBAL_ACU, std::nullopt); }

private:
    std::shared_ptr<SharedPreferences> preferences_;
    std::shared_ptr<RecordingPool> pool_;
};

}  // namespace vorn::test
