#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunFakes.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn::test {
namespace {

// A manager that names only what every manager must have: whatever else a run
// asks of it was forgotten.
class ForgetfulManager : public VornCoreLocalFactorPort {
public:
    explicit ForgetfulManager(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }

private:
    VornCoreRunPort& core_;
    VornCoreLocalSecurityProfile profile_;
};

class LocalFactorPortTest : public RunFixture {
protected:
    using Call = std::function<void(VornCoreLocalFactorPort&)>;
    struct Row {
        const char* name;
        Call call;
    };

    // One call of each kind a run makes: updates, queries, the link's steps
    // and the public entry's operations.
    std::vector<Row> calls() {
        VornCoreRunEngine* run = &engine();
        const OptChars spid = VornCoreChars::fromUtf8("sp.test");
        return {
            {"createReplicaFactor of a re-init", [run, this](auto& m) { m.createReplicaFactor(record, *run, true); }},
            {"createReplicaFactor", [run, this](auto& m) { m.createReplicaFactor(record, *run, false); }},
            {"finalLfUpdate", [this](auto& m) { m.finalLfUpdate(shared); }},
            {"updateLf", [run, this](auto& m) { m.updateLf(shared, *run, nullptr, {}); }},
            {"updateLfWithLink", [run, this](auto& m) { m.updateLfWithLink(shared, *run, nullptr, {}, nullptr); }},
            {"doRfReferenceChange", [run, this](auto& m) { m.doRfReferenceChange(record, *run); }},
            {"removeRF", [spid](auto& m) { m.removeRF(spid); }},
            {"syncStore", [](auto& m) { m.syncStore(); }},
            {"isHomeVux", [](auto& m) { m.isHomeVux(); }},
            {"getReplicaReference", [spid](auto& m) { m.getReplicaReference(spid); }},
            {"isNewRf", [](auto& m) { m.isNewRf(); }},
            {"getLfSync", [](auto& m) { m.getLfSync(); }},
            {"recallReplicaFactor", [](auto& m) { m.recallReplicaFactor(); }},
            {"verifyVornVersion", [](auto& m) { m.verifyVornVersion({}); }},
            {"putBackReplacedFactor", [](auto& m) { m.putBackReplacedFactor(); }},
            {"getRemovalReport", [](auto& m) { m.getRemovalReport(); }},
            {"isAvailablePersonalFactor", [](auto& m) { m.isAvailablePersonalFactor(); }},
            {"changePersonalFactor", [](auto& m) { m.changePersonalFactor(); }},
        };
    }

    VornCoreIdRecord record;
    std::shared_ptr<VornCoreIdRecord> shared = std::make_shared<VornCoreIdRecord>();
};

TEST_F(LocalFactorPortTest, AFunctionAManagerDoesNotOverrideRaisesTheUnsupportedFeature) {
    ForgetfulManager manager(core());
    for (const auto& row : calls()) {
        SCOPED_TRACE(row.name);
        try {
            row.call(manager);
            ADD_FAILURE() << "the forgotten function did nothing";
        } catch (const UnsupportedOperationException& error) {
            EXPECT_TRUE(error.hasMessage(CoreErrors::UNSUPPORTED_FEATURE));
        }
    }
}

TEST_F(LocalFactorPortTest, WithoutALocalFactorLayerUpdatesDoNothingAndFactorOperationsAreRefused) {
    VornCoreLocalFactorPort::ref.set(nullptr);
    const auto manager = VornCoreLocalFactorPort::create(core(), -1, 0, VornCoreEnv(store, io));
    const std::vector<std::string> refused = {"changePersonalFactor"};
    for (const auto& row : calls()) {
        SCOPED_TRACE(row.name);
        const bool refuses = std::find(refused.begin(), refused.end(), row.name) != refused.end();
        if (refuses) {
            EXPECT_THROW(row.call(*manager), UnsupportedOperationException);
        } else {
            EXPECT_NO_THROW(row.call(*manager));
        }
    }
    EXPECT_FALSE(manager->isHomeVux());
    EXPECT_FALSE(manager->getReplicaReference(VornCoreChars::fromUtf8("sp.test")).has_value());
    EXPECT_EQ(manager->getLfSync(), nullptr);
    EXPECT_FALSE(manager->isAvailablePersonalFactor());
}

}  // namespace
}  // namespace vorn::test
