/*
 * Answers the login flow's transport questions: whether the server can be reached, which sender to
 * use, and how a bare request is posted through the device.
 */
#include "transport/LoginProcessorHtml.h"

#include "foundation/log/Log.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/devices/DeviceManager.h"
#include "transport/CommunicationTests.h"
#include "transport/SOAPMessage.h"
#include "transport/TransportSettings.h"
#include "transport/VornSenderHttp.h"

namespace vorn {

bool LoginProcessorHtml::hasVuxConnection(const std::optional<std::string>& vuxUrl) {
    // Cleared first, so a refusal from an earlier test does not outlive a call that ends at the
    // base connectivity check.
    certificateRefused_ = false;
    if (!ConnectionManager::get()->reachabilityForInternetConnection() || !CommunicationTests::testBaseConnectivity()) {
        return false;
    }
    HttpFailure failure = HttpFailure::NONE;
    if (!CommunicationTests::testCommuncation(vuxUrl, &failure)) {
        // Only a TLS failure counts as a refused certificate; after another failure the flag stays
        // false.
        certificateRefused_ = failure == HttpFailure::TLS;
        return false;
    }
    Log::d("LoginProcessorHtml", "Has VUX Connection: true");
    return true;
}

std::shared_ptr<VornSender> LoginProcessorHtml::getVornSender(const std::string& vuxUrl) {
    return std::make_shared<VornSenderHttp>(vuxUrl);
}

bool LoginProcessorHtml::isSimulatorTransport() const {
    return TransportSettings::get()->simulatorCertificate.has_value();
}

void LoginProcessorHtml::doRequest(const KELMARrequest& request, const std::string& url) {
    DeviceManager::get()->sendHttpPost(url, SOAPMessage::of(request).envelopeText());
}

}  // namespace vorn
