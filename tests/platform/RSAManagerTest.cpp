/*
 * Checks the shared RSAManager slot: with nothing installed, a manager that supports nothing and
 * returns no keys answers, and an installed one comes back as the same object.
 */
#include <gtest/gtest.h>

#include "platform/HeadlessRSAManager.h"
#include "platform/RSAManager.h"

namespace vorn {
namespace {

class AlwaysRSAManager : public HeadlessRSAManager {
public:
    bool isSupported() override { return true; }
};

TEST(RSAManager, HeadlessByDefaultAndInstalledOnRequest) {
    std::shared_ptr<RSAManager> manager = RSAManager::get();
    EXPECT_FALSE(manager->isSupported());
    EXPECT_FALSE(manager->generateKeyPair(2048));
    EXPECT_FALSE(manager->getPrivateKey().has_value());
    EXPECT_FALSE(manager->getPublicKey().has_value());
    auto installed = std::make_shared<AlwaysRSAManager>();
    RSAManager::ref.set(installed);
    EXPECT_EQ(RSAManager::get(), installed);
    // The slot is static and outlives the test, so an installed manager left there would answer in
    // later tests.
    RSAManager::ref.set(nullptr);
    EXPECT_FALSE(RSAManager::get()->isSupported());
}

}  // namespace
}  // namespace vorn
