#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TraceMachine.h"
#include "app/forms/StateMachineBase.h"
#include "app/forms/UIUtils.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

using Steps = std::vector<std::string>;

class StateMachineTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        TraceMachine::trace = &trace;
    }
    void TearDown() override {
        onEdt([this] { machine.reset(); });
        TraceMachine::trace = nullptr;
        ShellFixture::TearDown();
    }
    void start() {
        onEdt([this] { machine = MainController::create<TraceMachine>("/theme"); });
    }
    std::shared_ptr<Form> current() const { return display->getCurrent(); }
    void pressBack() {
        onEdt([this] {
            std::shared_ptr<Command> back = current()->getBackCommand();
            ASSERT_TRUE(back);
            ActionEvent event(nullptr, back);
            back->actionPerformed(event);
        });
    }

    Trace trace;
    std::shared_ptr<TraceMachine> machine;
};

TEST_F(StateMachineTest, ForwardBackByCommandBackByCodeAndRebuild) {
    start();
    EXPECT_EQ(trace.take(), (Steps{"splash#1 beforeShow", "splash#1 afterShow"}));
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");

    onEdt([this] { machine->next("HtmlForm"); });
    EXPECT_EQ(trace.take(), (Steps{"splash#1 saveFormState", "splash#1 onExit", "main#1 beforeShow", "main#1 afterShow"}));
    EXPECT_EQ(machine->navigationNames(), (std::vector<std::string>{"InitSplash"}));

    pressBack();
    EXPECT_EQ(trace.take(), (Steps{"main#1 onBack(true)", "main#1 onExit", "splash#2 fromBack(true)",
                                   "splash#2 loadFormState", "splash#2 beforeShow", "splash#2 afterShow"}));
    EXPECT_FALSE(machine->isBackByCommand());
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");

    onEdt([this] { machine->next("HtmlForm"); });
    trace.take();
    onEdt([this] { machine->back(); });
    EXPECT_EQ(trace.take(), (Steps{"main#2 onBack(false)", "main#2 onExit", "splash#3 fromBack(false)",
                                   "splash#3 loadFormState", "splash#3 beforeShow", "splash#3 afterShow"}));

    onEdt([this] { machine->next("HtmlForm"); });
    trace.take();
    std::shared_ptr<Form> before = current();
    onEdt([this] {
        machine->getController()->setConversationProperty("kept", std::string("across the rebuild"));
        machine->getController()->refreshForm();
    });
    EXPECT_EQ(trace.take(), (Steps{"main#3 saveFormState", "main#3 onExit", "main#4 loadFormState",
                                   "main#4 beforeShow", "main#4 afterShow"}));
    EXPECT_NE(current(), before);
    EXPECT_EQ(current()->getTransitionInAnimator()->kind(), "slide");  // its own transitions back
    EXPECT_EQ(before->getTransitionOutAnimator()->kind(), "empty");
    onEdt([this] {
        EXPECT_EQ(machine->getController()->getConversationProperty<std::string>("kept"), "across the rebuild");
        ASSERT_TRUE(current()->getBackCommand());  // the way back survives the rebuild
    });
    pressBack();
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");
}

struct BackRow {
    const char* what;
    std::optional<std::string> name;  // of the controller's own back command
    bool present;
    bool enabled;
    bool allowBackFrom;
    std::optional<std::string> expected;  // the back command's name after showing; none: no back command
};

const BackRow kBackRows[] = {
    {"12 characters stay", "Twelve chars", true, true, true, "Twelve chars"},
    {"13 characters become back", "Thirteen char", true, true, true, "back"},
    {"12 UTF-16 units stay", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC", true, true, true,
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC"},
    {"an empty name is replaced", "", true, true, true, "back"},
    {"an absent name is replaced", std::nullopt, true, true, true, "back"},
    {"a disabled one is replaced", "Home", true, false, true, "back"},
    {"none gets one", std::nullopt, false, true, true, "back"},
    {"blanks only: not set again", "   ", true, true, true, std::nullopt},
    {"refused back: removed", "Home", true, true, false, std::nullopt},
    {"refused back, none: stays none", std::nullopt, false, true, false, std::nullopt},
};

TEST_F(StateMachineTest, BackCommandRules) {
    start();
    for (const BackRow& row : kBackRows) {
        SCOPED_TRACE(row.what);
        TraceController::BackSetup setup;
        setup.replace = true;
        if (row.present) {
            setup.back = std::make_shared<Command>(row.name);
            setup.back->setEnabled(row.enabled);
        }
        setup.allowBackFrom = row.allowBackFrom;
        TraceMachine::nextSetup = setup;
        onEdt([this] { machine->next("HtmlForm"); });
        onEdt([&] {
            const std::shared_ptr<Command>& back = current()->getBackCommand();
            if (!row.expected) {
                EXPECT_FALSE(back);
                return;
            }
            ASSERT_TRUE(back);
            EXPECT_EQ(back->getCommandName(), row.expected);
            EXPECT_TRUE(back->isEnabled());
        });
    }
}

TEST_F(StateMachineTest, BlankNamedCommandsAreRemovedInTheirOrder) {
    start();
    onEdt([this] {
        std::shared_ptr<Form> form = current();
        auto ok = std::make_shared<Command>(std::string("Ok"));
        auto next = std::make_shared<Command>(std::string("Next"));
        for (const auto& command : {ok, std::make_shared<Command>(std::string(" \t")), std::make_shared<Command>(std::nullopt),
                                    std::make_shared<Command>(std::string("")), next}) {
            form->addCommand(command);
        }
        form->setBackCommand(std::make_shared<Command>(std::string("  ")));
        machine->removeEmptyCommands(*form);
        EXPECT_EQ(form->commands(), (std::vector<std::shared_ptr<Command>>{ok, next}));
        EXPECT_FALSE(form->getBackCommand());
    });
}

// Records every question; takes over when told to.
class RecordingConsumer : public StateMachineCustom::LifeCycleFormConsumer {
public:
    bool consumeShow(Form& form) override {
        shows.push_back(form.getName().value_or(""));
        return takeShow;
    }
    bool consumeExit(int exitReason, Form&) override {
        exits.push_back(exitReason);
        return takeExit;
    }
    std::vector<std::string> shows;
    std::vector<int> exits;
    bool takeShow = false;
    bool takeExit = false;
};

TEST_F(StateMachineTest, ConsumersHearTheExitReasonsAndCanTakeOver) {
    start();
    auto consumer = std::make_shared<RecordingConsumer>();
    onEdt([&] { machine->next("HtmlForm", std::any(), consumer, 0); });
    EXPECT_EQ(consumer->shows, (std::vector<std::string>{"HtmlForm"}));
    pressBack();  // reason 0
    EXPECT_EQ(consumer->exits, (std::vector<int>{0}));

    // Back on the splash, whose restored state has no consumer.
    auto second = std::make_shared<RecordingConsumer>();
    onEdt([&] { machine->next("HtmlForm", std::any(), second, 0); });
    onEdt([this] { machine->back(); });  // reason 1
    auto third = std::make_shared<RecordingConsumer>();
    onEdt([&] { machine->next("HtmlForm", std::any(), third, 0); });
    onEdt([this] { machine->next("HtmlForm"); });  // reason 2
    EXPECT_EQ(second->exits, (std::vector<int>{1}));
    EXPECT_EQ(third->exits, (std::vector<int>{2}));

    // A consumer that takes over the show: the controller's beforeShow is skipped.
    auto taker = std::make_shared<RecordingConsumer>();
    taker->takeShow = true;
    trace.take();
    onEdt([&] { machine->next("HtmlForm", std::any(), taker, 0); });
    EXPECT_EQ(trace.take(), (Steps{"main#4 onExit", "main#5 afterShow"}));

    // One that takes over the exit: nothing moves; the transition waits for the next form.
    taker->takeExit = true;
    std::shared_ptr<Form> shown = current();
    onEdt([&] {
        EXPECT_EQ(machine->next("InitSplash", std::string("carried")), nullptr);
        EXPECT_EQ(current(), shown);
        machine->forceBack(std::nullopt);  // asks no consumer
    });
    EXPECT_EQ(taker->exits, (std::vector<int>{2}));
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");
    onEdt([this] {
        std::any carried = machine->getController()->getFormProperty(FormController::CLIENT_PROP);
        ASSERT_TRUE(std::any_cast<std::string>(&carried));
        EXPECT_EQ(std::any_cast<std::string>(carried), "carried");
    });
}

TEST_F(StateMachineTest, AFormWithoutARegisteredControllerGetsANeutralOne) {
    onEdt([this] { machine = MainController::create<TraceMachine>("/theme"); });
    onEdt([this] {
        machine->registerController("HtmlForm", []() -> std::shared_ptr<FormController> {
            throw IllegalArgumentException("cannot make it");
        });
        machine->next("HtmlForm");
        ASSERT_TRUE(machine->getController());
        EXPECT_EQ(machine->getController()->simpleName(), "FormController");
        EXPECT_THROW(machine->next("NoSuchForm"), IllegalArgumentException);  // a clear error
    });
    EXPECT_EQ(display->getCurrentFormName(), "HtmlForm");
}

TEST_F(StateMachineTest, StartOpensTheScreenResourceAndShowsTheSplash) {
    testing::internal::CaptureStdout();
    onEdt([this] { machine = MainController::create<TraceMachine>("/theme.res"); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: you should construct the state machine without the .res extension to allow theme overlays\n");
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");
    EXPECT_EQ(machine->registeredComponents(), (std::vector<std::string>{"Container", "ComponentGroup", "Button", "Form",
                                                                          "TextArea", "RadioButton", "SpanLabel"}));
    EXPECT_EQ(MainController::getInstance(), machine);
    onEdt([] {
        EXPECT_THROW(MainController::create<TraceMachine>("/missing"), IllegalArgumentException);
    });
}

TEST_F(StateMachineTest, TheInstanceIsAbsentWhileTheFirstFormShows) {
    class Watching : public TraceMachine {
    public:
        void postInitSplash(Form&) override { seenDuringStart = MainController::getInstance() != nullptr; }
        bool seenDuringStart = true;
    };
    std::shared_ptr<Watching> watching;
    onEdt([&] { watching = MainController::create<Watching>("/theme"); });
    EXPECT_FALSE(watching->seenDuringStart);
    EXPECT_EQ(MainController::getInstance(), watching);
    onEdt([&] { watching.reset(); });
}

TEST_F(StateMachineTest, TheScreenResourceHasItsRootsAndNamedComponents) {
    std::shared_ptr<Resources> resources = StateMachineBase::screenResource();
    EXPECT_EQ(resources->getRootNames(), (std::vector<std::string>{"ImageButtonWithRadio", "HtmlForm", "InitSplash",
                                                                    "CenterTransparentButtonConatiner",
                                                                    "ExplanationContainer"}));
    start();
    std::vector<std::string> found;
    onEdt([&] {
        for (const std::string& root : resources->getRootNames()) {
            std::shared_ptr<Container> built = machine->createContainer(resources, root);
#define VORN_COLLECT(name) \
    if (machine->find##name(built)) found.push_back(#name);
            VORN_SCREEN_COMPONENTS(VORN_COLLECT)
#undef VORN_COLLECT
        }
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    EXPECT_EQ(found.size(), 24u);  // every named component lives in some root
}

TEST_F(StateMachineTest, ComponentActionsGoToTheirHandlers) {
    start();
    onEdt([this] { machine->next("HtmlForm"); });
    trace.take();
    onEdt([this] {
        std::shared_ptr<Form> form = current();
        machine->fireComponentAction(machine->findLoginButton(form));
        machine->fireComponentAction(machine->findScanButton(form));  // empty handler
        // A lead container of another class stands for its child.
        std::shared_ptr<Component> button = machine->findLoginButton(form);
        std::shared_ptr<Container> group = button->getParent();
        auto lead = std::make_shared<Container>("ComponentGroup");
        lead->setName(std::string("URLInput"));
        form->addComponent(lead);
        auto inner = std::make_shared<Container>("Container");
        lead->addComponent(inner);
        auto child = std::make_shared<Component>("Button");
        child->setName(std::string("LoginButton"));
        inner->addComponent(child);
        lead->setLeadComponent(child);
        machine->fireComponentAction(child);  // dispatched as "URLInput": empty handler
        EXPECT_TRUE(group);
    });
    EXPECT_EQ(trace.take(), (Steps{"main#1 loginButtonCmd"}));
}

TEST_F(StateMachineTest, TurningTheScreenReachesTheCurrentControllerOnce) {
    start();
    onEdt([this] {
        machine->next("HtmlForm");
        machine->getController()->refreshForm();  // shown again: still one listener
        EXPECT_EQ(current()->orientationListenerCount(), 1u);
    });
    sink->clear();
    display->setPortrait(false);
    flush();
    EXPECT_EQ(logged("TraceController"), (std::vector<std::string>{"Orientation changed to portrait? false"}));
}

TEST_F(StateMachineTest, FindersSearchTheCurrentFormThenTheContainerBeingShown) {
    start();
    onEdt([this] {
        EXPECT_TRUE(machine->findCentralContainer());  // on the splash
        EXPECT_FALSE(machine->findLoginButton());
        std::shared_ptr<Container> other = machine->createContainer(machine->fetchResourceFile(), "ExplanationContainer");
        machine->beforeShowContainer(*other);  // a root: the mark is cleared again
        EXPECT_FALSE(machine->findExplanationLabel());
        auto unknown = std::make_shared<Container>();
        unknown->setName(std::string("NotARoot"));
        auto label = std::make_shared<Component>("SpanLabel");
        label->setName(std::string("ExplanationLabel"));
        unknown->addComponent(label);
        machine->beforeShowContainer(*unknown);  // no root matched: it stays marked
        EXPECT_EQ(machine->findExplanationLabel(), label);
    });
}

}  // namespace
}  // namespace vorn
