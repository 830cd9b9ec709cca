#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RefCannedProtocolSide.h"
#include "RefServer.h"
#include "foundation/CN1Log.h"
#include "foundation/Log.h"
#include "platform/LogSink.h"
#include "platform/RecordingLogSink.h"
#include "transport/TransportSettings.h"

namespace vorn::test {

// Debug logging into a recording sink for the life of the object.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<RecordingLogSink>()) {
        LogSink::ref.set(sink_);
        Log::setImpl(std::make_shared<CN1Log>());
        Log::setDebug(true);
    }
    ~LogCapture() {
        Log::setDebug(false);
        Log::setImpl(nullptr);
        LogSink::ref.set(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& line : sink_->lines()) {
            out.push_back(line.text);
        }
        return out;
    }
    std::size_t count(std::string_view line) const {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), std::string(line)));
    }
    bool mentions(std::string_view text) const {
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::shared_ptr<RecordingLogSink> sink_;
};

// Installs transport settings for the life of the object.
class SettingsScope {
public:
    explicit SettingsScope(TransportSettings settings)
        : settings_(std::make_shared<const TransportSettings>(std::move(settings))) {
        TransportSettings::ref.set(settings_);
    }
    ~SettingsScope() { TransportSettings::ref.set(nullptr); }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;
    const std::shared_ptr<const TransportSettings>& get() const { return settings_; }

private:
    std::shared_ptr<const TransportSettings> settings_;
};

// A small, well-formed reply of an identity server.
inline std::string cannedReply(std::string_view inner = "<version>1.0</version>") {
    return "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\"><soapenv:Header>"
           "</soapenv:Header><soapenv:Body><ns1:KELMARresponse xmlns:ns1=\"urn:kelmar:vux:r3\">" +
           std::string(inner) + "</ns1:KELMARresponse></soapenv:Body></soapenv:Envelope>";
}

// One reference server for a whole suite, reset before each test; its
// authority is written to a CA file in the test's temporary directory.
class RefServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        canned_ = std::make_shared<RefCannedProtocolSide>(cannedReply());
        server_ = new RefServer(RefServerOptions{}, canned_);
        server_->start();
        caFile_ = ::testing::TempDir() + "vorn-refserver-ca-" + std::to_string(server_->httpsPort()) + ".pem";
        std::ofstream(caFile_, std::ios::trunc) << server_->certificates().authorityPem();
    }
    static void TearDownTestSuite() {
        server_->stop();
        delete server_;
        server_ = nullptr;
        canned_.reset();
        std::remove(caFile_.c_str());
    }
    void SetUp() override {
        server_->reset();
        canned_ = std::make_shared<RefCannedProtocolSide>(cannedReply());
        server_->setProtocolSide(canned_);
    }

    static RefServer& server() { return *server_; }
    static RefCannedProtocolSide& canned() { return *canned_; }
    static const std::string& caFile() { return caFile_; }
    // Default settings that trust the server's authority.
    static TransportSettings trusting() {
        TransportSettings settings;
        settings.caFile = caFile_;
        return settings;
    }

private:
    static inline RefServer* server_ = nullptr;
    static inline std::shared_ptr<RefCannedProtocolSide> canned_;
    static inline std::string caFile_;
};

}  // namespace vorn::test
