#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreSystemIO.h"
#include "crypto/random/RandomProvider.h"
#include "crypto/random/SecureRandomSpi.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn::test {

inline CharArray chars(std::string_view s) { return VornCoreChars::fromUtf8(s); }

// Runs the call and expects the core's "unsupported feature" error.
inline void expectUnsupported(const std::function<void()>& f) {
    try {
        f();
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::UNSUPPORTED_FEATURE));
    }
}

// A clock the test sets.
class FixedClock : public VornCoreSystemIO {
public:
    explicit FixedClock(std::int64_t now) : now_(now) {}
    std::int64_t getUtcCurrentTimeMillis() override { return now_; }
    void set(std::int64_t now) { now_ = now; }

private:
    std::int64_t now_;
};

// Installs a clock for the lifetime of the object.
class ClockScope {
public:
    explicit ClockScope(std::int64_t now) : clock_(std::make_shared<FixedClock>(now)) { VornCoreSystemIO::ref.set(clock_); }
    ~ClockScope() { VornCoreSystemIO::ref.set(nullptr); }
    FixedClock& clock() { return *clock_; }

private:
    std::shared_ptr<FixedClock> clock_;
};

// Random bytes taken from a script, then zeros; counts the draws.
class ScriptedRandom : public RandomProvider {
public:
    struct State {
        std::mutex mutex;
        std::deque<std::uint8_t> script;
        int draws = 0;
    };

    ScriptedRandom() : RandomProvider("Scripted", 1.0, "test"), state_(std::make_shared<State>()) {}

    std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view) const override {
        return std::make_unique<Spi>(state_);
    }
    std::shared_ptr<State> state() const { return state_; }

private:
    class Spi : public SecureRandomSpi {
    public:
        explicit Spi(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void engineSetSeed(const OptBytes&) override {}
        void engineNextBytes(std::span<std::uint8_t> output) override {
            std::lock_guard lock(state_->mutex);
            ++state_->draws;
            for (auto& b : output) {
                if (state_->script.empty()) {
                    b = 0;
                } else {
                    b = state_->script.front();
                    state_->script.pop_front();
                }
            }
        }
        Bytes engineGenerateSeed(std::int32_t count) override { return Bytes(static_cast<std::size_t>(count), 0); }

    private:
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_;
};

// Installs scripted random bytes for the lifetime of the object.
class RandomScope {
public:
    explicit RandomScope(const std::vector<std::uint8_t>& bytes = {}) : provider_(std::make_shared<ScriptedRandom>()) {
        provider_->state()->script.assign(bytes.begin(), bytes.end());
        VornCryptoServices::setRandomProvider(provider_);
    }
    ~RandomScope() { VornCryptoServices::setRandomProvider(nullptr); }
    int draws() const { return provider_->state()->draws; }

private:
    std::shared_ptr<ScriptedRandom> provider_;
};

// Extension-object handlers with a fixed table of supported (type, method) pairs.
class TableHandlers : public VornCoreExtObjectHandlers {
public:
    explicit TableHandlers(std::set<std::pair<int, int>> supported) : supported_(std::move(supported)) {}
    bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const override {
        return supported_.count({type.ordinal(), method.ordinal()}) > 0;
    }
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }

private:
    std::set<std::pair<int, int>> supported_;
};

class HandlersScope {
public:
    explicit HandlersScope(std::set<std::pair<int, int>> supported) {
        VornCoreExtObjectHandlers::ref.set(std::make_shared<const TableHandlers>(std::move(supported)));
    }
    ~HandlersScope() { VornCoreExtObjectHandlers::ref.set(nullptr); }
};

inline std::pair<int, int> supports(EOPTypeName type, VornObjectMethod method) {
    return {type.ordinal(), method.ordinal()};
}

}  // namespace vorn::test
