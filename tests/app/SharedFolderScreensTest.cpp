#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "StoreWorkflow.h"
#include "screens/ValuesGui.h"
#include "app/tables/VornPersistenceFile.h"
#include "core/ports/VornCoreEnv.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "gui/commands/ServerMethod.h"
#include "gui/commands/ServerVars.h"
#include "foundation/lang/VornRes.h"
#include "platform/run/Clock.h"
#include "platform/run/FakeClock.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

// One program on a store folder: its store and the tables beside it, shared
// as the programs share them.
struct Program {
    explicit Program(const std::shared_ptr<MemoryStorage>& storage)
        : disc(std::make_shared<VornStoreDiscPlatform>(params, storage)),
          tables(std::make_shared<VornPersistenceFile>(disc)),
          store(std::make_shared<VornCoreStore>(disc, nullptr, params, nullptr)) {
        store->shareWith(tables);
        EXPECT_GE(store->switchOn(), 0);
    }
    ~Program() { tables->stop(); }

    std::shared_ptr<VornBuildParamsInstalled> params = std::make_shared<VornBuildParamsInstalled>();
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<VornPersistenceFile> tables;
    std::shared_ptr<VornCoreStore> store;
};

using test::StoreWorkflow;

std::shared_ptr<VornProviderRecord> provider(const std::string& name, std::int32_t level) {
    auto record = std::make_shared<VornProviderRecord>();
    record->setName(name);
    record->setSecurityLevel(level);
    return record;
}

std::shared_ptr<VornServiceRecord> service(const std::string& name, const std::string& scope) {
    auto record = std::make_shared<VornServiceRecord>();
    record->setName(name);
    record->setScope(scope);
    record->setVisibility(1);
    return record;
}

// The screens of the desktop program over one store folder, which another
// program (the command line) changes in runs of its own.
struct Desktop {
    Desktop() {
        {
            Program setup(storage);
            setup.tables->insertOrUpdateProvider(provider("bank", 1));
            setup.tables->insertOrUpdateProvider(provider("post", 0));
            setup.tables->insertOrUpdateService(service("mail", "bank"));
        }
        here = std::make_unique<Program>(storage);
        gui = std::make_shared<test::ValuesGui>();
        gui->context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        gui->context().setPersistence(here->tables);
        gui->context().setUserWorkflow(std::make_shared<StoreWorkflow>(std::make_shared<VornCoreEnv>(here->store, nullptr)));
    }
    ~Desktop() { gui->close(); }

    // The tables as a program that starts now reads them: each provider with
    // its level in stored order, then each service with its visibility.
    std::string onFile() {
        here->tables->flush();
        Program reader(storage);
        std::string text;
        for (const auto& record : reader.tables->getProviders()) {
            text += record->getName().value_or("?") + ":" + std::to_string(record->getSecurityLevel()) + " ";
        }
        text += "|";
        for (const auto& record : reader.tables->getServices()) {
            text += " " + record->getName().value_or("?") + ":" + std::to_string(record->getVisibility());
        }
        return text;
    }

    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    std::unique_ptr<Program> here;
    std::shared_ptr<test::ValuesGui> gui;
};

// What the other program's run adds: a server and the service it pushed.
void otherRun(Program& other) {
    other.tables->insertOrUpdateProvider(provider("shop", 0));
    other.tables->insertOrUpdateService(service("docs", "shop"));
}

// The screens' changes of the tables outside a run, with what the page
// showed when the user made them.
struct Change {
    const char* label;
    std::function<void(Desktop&)> shown;
    std::function<void(Desktop&)> made;
    std::string expected;  // on file once both programs made their changes
    bool onWindow;         // made on the window's thread, where nothing may wait
};

std::function<void(Desktop&)> directive(std::string url) {
    return [url](Desktop& d) { (void)d.gui->controlAddresses().processControlUrl(url); };
}

// The values of the service's login: a command of its name that asks two.
void loginValues(Desktop& d) {
    ServerMethod login;
    login.setType(CommandType::LOGIN);
    login.setUrl(std::string("https://mail.example/login"));
    const auto command = d.gui->add("mail", {login});
    ServerVars variables;
    for (const char* name : {"login", "password"}) {
        ServerVar variable;
        variable.setName(std::string(name));
        variable.setText(std::string(name));
        variables.getList().push_back(variable);
    }
    command->setVariables(variables);
    d.gui->answers = {std::string("alice"), std::string("s3cret")};
}

std::vector<Change> changes() {
    const auto bank = [](Desktop& d) { d.gui->context().setCurrentProvider(d.here->tables->getProviderBySpId("bank")); };
    const auto mail = [](Desktop& d) { d.gui->context().setCurrentService(d.here->tables->getServiceBySpId("mail")); };
    const auto nothing = [](Desktop&) {};
    return {
        {"every provider's confirmation level", nothing,
         directive("http://vorndirective?command=CONFIRMATION&VALUE=2"), "bank:2 post:2 shop:2 | mail:1 docs:1", true},
        {"one provider's level", bank, directive("http://vorndirective?command=CHANGE_PROVIDER_LEVEL"),
         "bank:2 post:0 shop:0 | mail:1 docs:1", true},
        {"the providers' order", nothing, directive("http://vorndirective?command=POSITION&src=bank&target=post"),
         "post:0 bank:1 shop:0 | mail:1 docs:1", true},
        {"a service's visibility", mail, directive("http://vorndirective?command=CHANGE_SERVICE_VISIBILITY"),
         "bank:1 post:0 shop:0 | mail:0 docs:1", true},
        {"a service's removal", mail, directive("http://vorndirective?command=DELETE_SERVICE_VALUES"),
         "bank:1 post:0 shop:0 | docs:1", false},
        {"a service's login values stored", loginValues,
         [](Desktop& d) {
             auto shown = std::make_shared<VornServiceRecord>(*d.here->tables->getServiceBySpId("mail"));
             shown->setVisibility(0);
             (void)d.gui->values().storeProviderValues(shown, false);
         },
         "bank:1 post:0 shop:0 | mail:0 docs:1", false},
    };
}

// The one card the user was shown: the error heading over the word that the
// store stayed in use.
void expectStoreInUseCard(Desktop& desktop) {
    ASSERT_EQ(desktop.gui->errors.size(), 1u);
    const std::string& card = desktop.gui->errors.front();
    EXPECT_EQ(card.rfind("card ", 0), 0u) << card;
    EXPECT_NE(card.find(desktop.gui->context().res(&VornRes::get_error)), std::string::npos) << card;
    EXPECT_NE(card.find("The identity store is in use by another program."), std::string::npos) << card;
}

// The waits for the store go on a fake clock.
class ScreensOnASharedFolder : public ::testing::Test {
protected:
    ScreensOnASharedFolder() {
        Clock::ref.set(clock_);
        VornCoreStore::sleeper.set(sleeper_);
    }
    ~ScreensOnASharedFolder() override {
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }

    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(1000);
    std::shared_ptr<AdvancingSleeper> sleeper_ = std::make_shared<AdvancingSleeper>(clock_);
};

// The page was drawn before the other program's run; the change made on it
// afterwards starts from the tables that run left, so what it added stays.
TEST_F(ScreensOnASharedFolder, AChangeKeepsWhatTheOtherProgramAddedSinceThePageWasDrawn) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.label);
        Desktop desktop;
        change.shown(desktop);
        {
            Program other(desktop.storage);
            const auto held = other.store->holdForRequest();
            ASSERT_NE(held, nullptr);
            otherRun(other);
        }
        change.made(desktop);
        EXPECT_EQ(desktop.onFile(), change.expected);
        EXPECT_EQ(desktop.gui->errors, std::vector<std::string>());
    }
}

// While the other program's run holds the store a change of a background
// task waits for it, a bounded time, and one made on the window's thread
// waits for nothing; one the run outlasts is not made, and the user is told.
TEST_F(ScreensOnASharedFolder, AChangeIsNotWrittenIntoTheOtherProgramsRun) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.label);
        Desktop desktop;
        change.shown(desktop);
        const std::string before = desktop.onFile();
        Program other(desktop.storage);
        auto held = other.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        const std::int64_t waited = sleeper_->total();
        change.made(desktop);
        if (change.onWindow) {
            EXPECT_EQ(sleeper_->total(), waited);
        } else {
            EXPECT_GE(sleeper_->total() - waited, VornCoreStore::LOCK_WAIT_MILLIS);
        }
        EXPECT_EQ(desktop.onFile(), before);
        expectStoreInUseCard(desktop);
        // Once the run is over nothing of the refused change follows it.
        otherRun(other);
        held.reset();
        EXPECT_EQ(desktop.onFile(), "bank:1 post:0 shop:0 | mail:1 docs:1");
    }
}

// A sleeper that notes on which thread each wait for the store went.
class ThreadNotingSleeper : public Sleeper {
public:
    explicit ThreadNotingSleeper(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}
    void sleepMillis(std::int64_t millis) override {
        {
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        clock_->advance(millis);
    }
    std::size_t sleepsOn(std::thread::id thread) {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(threads_.begin(), threads_.end(), thread));
    }
    std::size_t sleeps() {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    std::shared_ptr<FakeClock> clock_;
    std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

// The same changes as the window's thread hands them over, each through the
// control view's address; the login values' goes through its directive too.
std::vector<Change> windowChanges() {
    auto out = changes();
    out.back().shown = [](Desktop& d) {
        loginValues(d);
        d.gui->context().setCurrentService(d.here->tables->getServiceBySpId("mail"));
    };
    out.back().made = directive("http://vorndirective?command=CHANGE_SERVICE_VALUES");
    return out;
}

// While the other program holds the store the window's thread never sleeps
// for it: what is made there is refused at once, and the card that says so
// comes from a background task, which alone may wait.
TEST_F(ScreensOnASharedFolder, TheWindowsThreadNeverWaitsForTheStore) {
    const auto noting = std::make_shared<ThreadNotingSleeper>(clock_);
    VornCoreStore::sleeper.set(noting);
    for (const Change& change : windowChanges()) {
        SCOPED_TRACE(change.label);
        Desktop desktop;
        desktop.gui->deferTasks = true;
        change.shown(desktop);
        const std::string before = desktop.onFile();
        Program other(desktop.storage);
        auto held = other.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        change.made(desktop);
        EXPECT_EQ(noting->sleepsOn(std::this_thread::get_id()), 0u);
        EXPECT_EQ(desktop.gui->errors, std::vector<std::string>());
        EXPECT_EQ(desktop.onFile(), before);

        const std::size_t sleptBefore = noting->sleeps();
        std::thread worker([&desktop] { desktop.gui->runTasks(); });
        worker.join();
        EXPECT_EQ(noting->sleepsOn(std::this_thread::get_id()), 0u);
        if (change.onWindow) {
            EXPECT_EQ(noting->sleeps(), sleptBefore);
        } else {
            EXPECT_GT(noting->sleeps(), sleptBefore);
        }
        expectStoreInUseCard(desktop);
        EXPECT_EQ(desktop.onFile(), before);
    }
}

}  // namespace
}  // namespace vorn
