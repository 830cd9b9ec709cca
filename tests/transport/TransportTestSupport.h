#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RefCannedProtocolSide.h"
#include "../foundation/LogCapture.h"
#include "RefServer.h"
#include "transport/TransportSettings.h"

namespace vorn::test {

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
