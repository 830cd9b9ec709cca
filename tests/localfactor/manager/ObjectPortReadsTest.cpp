#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

// The factor reads the extension objects make through the manager's port.
class ObjectPortReads : public test::ControlTest {
public:
    ObjectPortReads() {
        personal = personalAt({"alpha", "beta"});
        comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001");
        personal->setAlternativeLf(1);
        comfort->setAlternativeLf(0);
        addIdentity("alpha");
        addIdentity("beta");
    }
    VornCoreLocalFactorPort& port() {
        if (!manager_) {
            manager_ = controlManager();
        }
        return *manager_;
    }

    std::shared_ptr<VornLocalFactorBaseRecord> personal;
    std::shared_ptr<VornLocalFactorBaseRecord> comfort;

private:
    std::unique_ptr<VornLocalFactorMain> manager_;
};

TEST_F(ObjectPortReads, LinksIdsAndReferencesOfTheUsersFactors) {
    const auto unlinked = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG, "nfc-1");
    unlinked->setAlternativeLf(NOT_FOUND);
    EXPECT_EQ(port().getAlternativeLf(0), 1);
    EXPECT_EQ(port().getAlternativeLf(1), 0);
    EXPECT_LT(port().getAlternativeLf(2), 0);
    EXPECT_LT(port().getAlternativeLf(3), 0);
    EXPECT_LT(port().getAlternativeLf(-1), 0);
    EXPECT_EQ(port().getLfId(0), std::optional<std::string>(PF_ID));
    EXPECT_EQ(port().getLfId(1), std::optional<std::string>("cf-0001"));
    EXPECT_EQ(port().getLfId(7), std::nullopt);

    // The last provider record of the server counts.
    const Bytes second{4, 5, 6};
    addProvider(*personal, "alpha", second)->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    const auto alpha = port().getProviderReference(0, chars("alpha"));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->position, 2);
    EXPECT_EQ(alpha->value, OptBytes(second));
    const auto beta = port().getProviderReference(0, chars("beta"));
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->position, 1);
    EXPECT_EQ(beta->value, OptBytes(reference(init, "1234", PF_ID)));
    EXPECT_FALSE(port().getProviderReference(0, chars("gamma")));
    EXPECT_FALSE(port().getProviderReference(1, chars("alpha")));
    EXPECT_FALSE(port().getProviderReference(9, chars("alpha")));
}

TEST_F(ObjectPortReads, AServersVerdictOnTheFactorIsAskedOnTheObjectsOwnRun) {
    servers->verdicts = {{"beta", RetCode::VORN_RC_OK}};
    const VornCoreLocalFactorPort::ActionRecords requests{std::make_shared<VornCoreActionRecord>()};
    const std::unique_ptr<VornCoreRunPort> nested = run().newVornCore();
    EXPECT_EQ(port().askVuxLF(0, 1, init, requests, *nested, run().engine(), chars("beta")), RetCode::VORN_RC_OK);
    ASSERT_EQ(servers->asked.size(), 1u);
    EXPECT_EQ(servers->asked[0].spid, "beta");
    EXPECT_EQ(servers->asked[0].item, "VPO/LocalFactor##7");
    EXPECT_EQ(servers->asked[0].value, init);
    // Not a secondary exchange of the primary run: the manager notes the server itself.
    auto& main = static_cast<VornLocalFactorMain&>(port());
    ASSERT_EQ(main.getSxSpid().size(), 1u);
    EXPECT_EQ(main.getSxSpid()[0], chars("beta"));

    servers->verdicts = {{"alpha", RetCode::VORN_RC_KO}};
    const std::unique_ptr<VornCoreRunPort> again = run().newVornCore();
    EXPECT_EQ(port().askVuxLF(0, 0, init, requests, *again, run().engine(), chars("alpha")), RetCode::VORN_RC_KO);
    // Without a factor position the run succeeds without a verdict.
    const std::unique_ptr<VornCoreRunPort> plain = run().newVornCore();
    EXPECT_EQ(port().askVuxLF(NOT_FOUND, NOT_FOUND, std::nullopt, requests, *plain, run().engine(), chars("alpha")),
              RetCode::VORN_RC_UNKNOWN);
}

TEST_F(ObjectPortReads, AnotherRunsSubstitutionFlagIsTakenOverWithoutTouchingTheBuffers) {
    auto& tmp = memoryRecord().getTmpLfRecord();
    port();  // the buffers follow the factors
    ASSERT_EQ(tmp.size(), 2u);
    const Bytes secret(32, 0x4C);
    tmp[1]->setLocalFactorSecret(std::span<const std::uint8_t>(secret), Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE,
                                 LocalFactorIndex::COMFORT_FACTOR);
    for (const bool flag : {true, false, true}) {
        port().copyPersonalFactorSubstitutesComfortFactor(flag);
        EXPECT_EQ(port().isPersonalFactorSubstitutesComfortFactor(), flag);
        EXPECT_FALSE(tmp[0]->getLocalFactorSecret().has_value());
        ASSERT_TRUE(tmp[1]->getLocalFactorSecret().has_value());
        EXPECT_EQ(Bytes(tmp[1]->getLocalFactorSecret()->begin(), tmp[1]->getLocalFactorSecret()->end()), secret);
    }
}

}  // namespace
}  // namespace vorn
