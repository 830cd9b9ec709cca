/*
 * Checks form controllers at two levels. The property, logging, title and command tests use a
 * controller bound straight to a Form, which SetUp names and hands over before each test; the
 * display's metrics are swapped to play phone, tablet and orientation. The last two tests take
 * their controllers from a TraceMachine, created, driven and reset inside onEdt while the static
 * TraceMachine::trace points at a local Trace. That pointer goes back to null before the Trace
 * ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TraceMachine.h"
#include "vocabulary/errors/ClassCastException.h"

namespace vorn {
namespace {

// Adds nothing but a class name of its own, which the logging test looks up as the log tag.
class HtmlFormController : public AppFormController {};

// A controller over a form of its own, without a state machine.
class FormControllerTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        form->setName(std::string("HtmlForm"));
        controller->setForm(form);
    }
    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<HtmlFormController> controller = std::make_shared<HtmlFormController>();
};

TEST_F(FormControllerTest, RemovingTheLastConversationKeyClearsTheProperty) {
    EXPECT_FALSE(controller->getConversationData());
    EXPECT_FALSE(controller->removeConversationProperty("a").has_value());  // no data: none
    controller->setConversationProperty("a", 1);
    controller->setConversationProperty("b", 2);
    // While this pointer keeps the old Data alive, a new Data cannot get the same address, so the
    // inequality in the last line is reliable.
    std::shared_ptr<Data> first = controller->getConversationData();
    ASSERT_TRUE(first);
    // The removed value comes back as a std::any, and any_cast<int> would throw if it held another
    // type. "b" is still there, so the form keeps the property.
    EXPECT_EQ(std::any_cast<int>(controller->removeConversationProperty("a")), 1);
    EXPECT_TRUE(form->getClientProperty(FormController::CLIENT_PROP).has_value());
    controller->removeConversationProperty("b");
    EXPECT_FALSE(form->getClientProperty(FormController::CLIENT_PROP).has_value());
    EXPECT_FALSE(controller->getConversationData());
    EXPECT_FALSE(controller->containsConversationProperty("b"));
    controller->setConversationProperty("c", 3);
    EXPECT_NE(controller->getConversationData(), first);  // a new Data
}

TEST_F(FormControllerTest, TypedReadsAnswerNoneOrRaiseOnAMismatch) {
    controller->setConversationProperty("title", std::string("Welcome"));
    controller->setFormProperty("count", 7);
    EXPECT_EQ(controller->getConversationProperty<std::string>("title"), "Welcome");
    EXPECT_EQ(controller->getConversationProperty<int>("title"), std::nullopt);    // another type: none
    EXPECT_EQ(controller->getConversationProperty<std::string>("absent"), std::nullopt);
    EXPECT_EQ(controller->getFormProperty<int>("count"), 7);
    EXPECT_THROW(controller->getFormProperty<std::string>("count"), ClassCastException);  // raises
    EXPECT_EQ(controller->getFormProperty<std::string>("absent"), "");
    EXPECT_TRUE(controller->containsFormProperty("count"));
    Data merged;
    merged.set("m", 1);
    controller->setConversationProperties(&merged);
    EXPECT_TRUE(controller->containsConversationProperty("m"));
    EXPECT_TRUE(controller->removeConversationData());
    EXPECT_FALSE(controller->containsConversationProperty("m"));
}

TEST_F(FormControllerTest, OrientationChangesAreLoggedUnderTheControllersClassName) {
    controller->orientationChanged(true);
    controller->orientationChanged(false);
    EXPECT_EQ(logged("HtmlFormController"),
              (std::vector<std::string>{"Orientation changed to portrait? true", "Orientation changed to portrait? false"}));
}

TEST_F(FormControllerTest, TitlesAndCommandGroupsFollowTheOrientation) {
    struct Row {
        const char* what;
        bool portrait;
        bool tablet;
        std::string title;
        bool commandsAdded;
    };
    // Commands are added when the display is portrait or a tablet and the title is not blank. The
    // landscape phone fails the first condition, the title of two spaces the second.
    const Row rows[] = {
        {"portrait phone", true, false, "Main", true},
        {"landscape tablet", false, true, "Main", true},
        {"landscape phone", false, false, "Main", false},
        {"blank title", true, false, "  ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Display::Metrics metrics;
        metrics.portrait = row.portrait;
        metrics.tablet = row.tablet;
        display->setMetrics(metrics);
        auto shown = std::make_shared<Form>();
        shown->setTitle(row.title);
        auto command = std::make_shared<Command>(std::string("Scan"));
        // Read after the title is set, so that the difference is what addCommands alone causes:
        // one revalidation when it adds, none when it declines.
        const std::int32_t revalidated = shown->revalidationCount();
        controller->addCommands(*shown, {command});
        EXPECT_EQ(shown->getCommandCount(), row.commandsAdded ? 1u : 0u);
        EXPECT_EQ(shown->revalidationCount(), revalidated + (row.commandsAdded ? 1 : 0));
    }
    // Landscape phone: the title goes, and every command with it.
    Display::Metrics landscape;
    landscape.portrait = false;
    display->setMetrics(landscape);
    // A command and an old title are put in first, so that clearing them can be told from leaving
    // the form alone.
    form->addCommand(std::make_shared<Command>(std::string("Menu")));
    form->setTitle("Old");
    controller->setTitlePortraitOnly("New");
    EXPECT_EQ(form->getTitle(), "");
    EXPECT_EQ(form->getCommandCount(), 0u);
    display->setMetrics(Display::Metrics{});
    // The key is made from the form's name, so it has to match the name given in SetUp for
    // initTitleFromCvr to find the value.
    controller->setConversationProperty(AppFormController::TITLE_KEY("HtmlForm"), std::string("From the talk"));
    controller->initTitleFromCvr(true);
    EXPECT_EQ(form->getTitle(), "From the talk");
    EXPECT_EQ(controller->formKey("k"), "HtmlForm_k");
}

TEST_F(FormControllerTest, CenterAreaIsANineTenthsSquareWithATopMarginInMillimetres) {
    std::shared_ptr<TraceMachine> machine;
    Trace trace;
    TraceMachine::trace = &trace;
    onEdt([&] { machine = MainController::create<TraceMachine>("/theme"); });
    onEdt([&] {
        auto& splash = machine->getController<AppFormController>();
        splash.resetCenterArea();
        std::shared_ptr<Form> shown = splash.getForm();
        std::shared_ptr<Component> outer = machine->findCentralOuterContainer(shown);
        std::shared_ptr<Component> centre = machine->findCentralContainer(outer);
        // 1080 x 0.9f = 971.99..., 1920 x 0.9f = 1727.99...: the smaller side, cut.
        EXPECT_EQ(centre->getPreferredSize(), (Component::Dimension{971, 971}));
        // Units are listed as top, bottom, left, right: the top margin of 10 is in unit 1, the
        // other sides stay at 0.
        EXPECT_EQ(outer->getStyle().getMarginUnit(), (Style::Units{1, 0, 0, 0}));
        EXPECT_EQ(outer->getStyle().getMargin(Style::TOP), 10);
        // Reset last, as splash is a reference obtained from the machine and must not be used once
        // the machine has gone.
        machine.reset();
    });
    TraceMachine::trace = nullptr;
}

TEST_F(FormControllerTest, DoneGoesBackOnce) {
    std::shared_ptr<TraceMachine> machine;
    Trace trace;
    TraceMachine::trace = &trace;
    onEdt([&] {
        machine = MainController::create<TraceMachine>("/theme");
        machine->next("HtmlForm");
    });
    // Empties the trace of what creating the machine and moving on wrote, leaving the later check
    // with the effects of done alone.
    trace.take();
    onEdt([&] {
        // The shared pointer keeps this controller alive after the first done has left its form,
        // so the second call still has an object to reach.
        auto main = std::static_pointer_cast<AppFormController>(machine->getController());
        main->done();
        main->done();  // marked done already: nothing
    });
    EXPECT_EQ(trace.take(), (std::vector<std::string>{"main#1 onBack(false)", "main#1 onExit", "splash#2 fromBack(false)",
                                                      "splash#2 loadFormState", "splash#2 beforeShow",
                                                      "splash#2 afterShow"}));
    onEdt([&] { machine.reset(); });
    TraceMachine::trace = nullptr;
}

}  // namespace
}  // namespace vorn
