/*
 * Checks the UIUtils helpers by giving them small hand-built trees, components and pictures and
 * reading the outcome back from the objects, the log sink or the storage. Expected sizes come from
 * the fixture's display of 1080 x 1920. The last test also swaps Storage::ref, which outlives the
 * test, and so sets it to null at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShellFixture.h"
#include "app/forms/UIUtils.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/display/PeerComponent.h"
#include "platform/pictures/PngReader.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

class UIUtilsTest : public ShellFixture {};

// Type, name and UIID are set apart from one another because the finders differ in which of them
// they match.
std::shared_ptr<Component> leaf(const std::string& type, const std::string& name, const std::string& uiid = "") {
    auto component = std::make_shared<Component>(type, uiid);
    component->setName(name);
    return component;
}

TEST_F(UIUtilsTest, FindersWalkThePreOrderAndTakeTheFirstMatch) {
    // root
    //   first (Container)
    //     grandchild "target" (Label, UIID "Deep")
    //   "target" (Button, UIID "Deep")
    auto root = std::make_shared<Container>();
    root->setName(std::string("root"));
    auto first = std::make_shared<Container>();
    auto grandchild = leaf("Label", "target", "Deep");
    first->addComponent(grandchild);
    root->addComponent(first);
    auto child = leaf("Button", "target", "Deep");
    root->addComponent(child);

    // Both candidates are called "target"; the grandchild wins although it lies deeper, since the
    // first branch is walked to its end before the second child is looked at.
    EXPECT_EQ(UIUtils::findByName("target", root), grandchild);
    EXPECT_EQ(UIUtils::findByName("root", root), root);  // the root itself comes first
    EXPECT_EQ(UIUtils::findByName("Target", root), nullptr);  // exact
    // The match is on the type text given to the component, not on a C++ class: child is a plain
    // Component.
    EXPECT_EQ(UIUtils::findByClass("Button", root), child);
    EXPECT_EQ(UIUtils::findByUUID("Deep", root), grandchild);
    EXPECT_EQ(UIUtils::findByName("missing", root), nullptr);

    auto fake = leaf("NativeIPhoneView", "view");  // the right type name, but no peer
    first->addComponent(0, fake);
    EXPECT_EQ(UIUtils::findPeerComponent(root), nullptr);
    auto peer = std::make_shared<PeerComponent>(42, "NativeIPhoneView");
    first->removeComponent(fake);
    first->addComponent(peer);
    EXPECT_EQ(UIUtils::findPeerComponent(root), peer);

    // The local pointer keeps child alive once the tree has dropped it, so its parent can still be
    // read and the call repeated.
    UIUtils::removeComponent(child);
    EXPECT_EQ(root->getComponentCount(), 1u);
    EXPECT_EQ(child->getParent(), nullptr);
    UIUtils::removeComponent(child);  // no parent: nothing
}

TEST_F(UIUtilsTest, ResizeTakesTheDisplayTimesTheRatiosCutTowardZero) {
    struct Row {
        bool square;
        double widthRatio;
        double heightRatio;
        Component::Dimension expected;
    };
    // On 1080 x 1920 the ratios 0.5 and 0.4 give 540 and 768. In the third row 1080 x
    // 0.89999997... is 971.99997... and is cut to 971. In the last row 1.08 becomes 1 and 0.192
    // becomes 0, so a side may end at zero.
    const Row rows[] = {
        {true, 0.5, 0.4, {540, 540}},   // the smaller of 540 and 768
        {false, 0.5, 0.4, {540, 768}},
        {true, 0.8999999761581421, 0.8999999761581421, {971, 971}},
        {false, 0.001, 0.0001, {1, 0}},
    };
    for (const Row& row : rows) {
        Component component;
        UIUtils::resize(component, row.square, row.widthRatio, row.heightRatio);
        EXPECT_EQ(component.getPreferredSize(), row.expected);
    }
}

TEST_F(UIUtilsTest, MarginsPaddingsAndColours) {
    Component component;
    // With three numbers the call takes side, unit and amount and touches one style; with four, as
    // further down, it takes the amounts of the four sides and reaches all four styles.
    UIUtils::setMargin(component, Style::TOP, 2, 5);
    EXPECT_EQ(component.getStyle().getMarginUnit(), (Style::Units{2, 0, 0, 0}));
    EXPECT_EQ(component.getStyle().getMargin(Style::TOP), 5);
    UIUtils::setMargin(component, Style::RIGHT, 1, 3);  // keeps the earlier units
    EXPECT_EQ(component.getStyle().getMarginUnit(), (Style::Units{2, 0, 0, 1}));
    EXPECT_FALSE(component.getSelectedStyle().getMarginUnit());  // only the current style

    UIUtils::setMargin(component, 1, 2, 3, 4);  // top, bottom, left, right
    for (Style* style : {&component.getStyle(), &component.getSelectedStyle(), &component.getPressedStyle(),
                         &component.getDisabledStyle()}) {
        EXPECT_EQ(style->getMargin(Style::TOP), 1);
        EXPECT_EQ(style->getMargin(Style::BOTTOM), 2);
        EXPECT_EQ(style->getMargin(Style::LEFT), 3);
        EXPECT_EQ(style->getMargin(Style::RIGHT), 4);
    }

    component.setWidth(300);
    component.setHeight(100);
    // The order is top, bottom, left, right: the inner width is 300 - 10 - 6 = 284 and the inner
    // height 100 - 4 - 8 = 88.
    UIUtils::setPadding(component, 4, 8, 10, 6);
    EXPECT_EQ(UIUtils::getInnerWidth(component), 284);
    EXPECT_EQ(UIUtils::getInnerHeight(component), 88);

    // Besides the colour, the call is expected to leave an opaque background and an empty border.
    UIUtils::setBgColor(component, 0x123456);
    EXPECT_EQ(component.getPressedStyle().getBgColor(), 0x123456);
    EXPECT_EQ(component.getPressedStyle().getBgTransparency(), 255);
    EXPECT_TRUE(component.getSelectedStyle().hasEmptyBorder());
    EXPECT_NE(component.getDisabledStyle().getBgColor(), 0x123456);  // not the disabled style
}

TEST_F(UIUtilsTest, DebugDumpAddsOneDashPerLevel) {
    auto root = std::make_shared<Container>("Container", "Root");
    auto inner = std::make_shared<Container>("Container", "Inner");
    inner->addComponent(leaf("Button", "ok", "Ok"));
    root->addComponent(inner);
    testing::internal::CaptureStdout();
    sink->clear();
    UIUtils::debugComponents(root);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the program's output stays clean
    // Joined without a separator, so the check holds whether the dump is logged as one entry or as
    // one per component.
    std::string logged;
    for (const auto& line : sink->lines()) {
        logged += line.text;
    }
    EXPECT_EQ(logged,
              "[UIUtils]: | Root = Container[name=null, uiid=Root]\n"
              "[UIUtils]: |- Inner = Container[name=null, uiid=Inner]\n"
              "[UIUtils]: |-- Ok = Button[name=ok, uiid=Ok]\n");
}

TEST_F(UIUtilsTest, PicturesAreScaledToTheAskedSizeAsPng) {
    // 2x2: red, green / blue, half-transparent white.
    const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    const Bytes source = PngWriter::write(pixels, 2, 2);
    // This exact round trip comes first so that a wrong colour after scaling points to the
    // scaling, not to the reader or the writer.
    std::optional<PngReader::Picture> same = PngReader::read(source);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->argb, pixels);  // written and read back exactly

    OptBytes scaled = UIUtils::createByteImage(source, 4, 4, 1.0f);
    ASSERT_TRUE(scaled);
    std::optional<PngReader::Picture> read = PngReader::read(*scaled);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 4);
    EXPECT_EQ(read->height, 4);
    EXPECT_EQ(read->argb.front(), 0xFFFF0000u);  // the corners keep their colours
    EXPECT_EQ(read->argb.back(), 0x80FFFFFFu);

    // Unreadable bytes and a zero width both give an empty result, while the writer raises when
    // the pixels do not fill the picture: 3 x 2 needs 6 and there are 4.
    EXPECT_FALSE(UIUtils::createByteImage(std::vector<std::uint8_t>{1, 2, 3}, 4, 4, 1.0f));  // no picture
    EXPECT_FALSE(UIUtils::createByteImage(source, 0, 4, 1.0f));
    EXPECT_THROW(PngWriter::write(pixels, 3, 2), IllegalArgumentException);
}

TEST_F(UIUtilsTest, StoredPicturesComeBackAsTheyWereWritten) {
    Storage::ref.set(std::make_shared<MemoryStorage>());
    const Bytes png = PngWriter::write(std::vector<std::uint32_t>{0xFF123456}, 1, 1);
    EXPECT_TRUE(UIUtils::saveStorageByteImage("PBM-board", png));
    EXPECT_EQ(UIUtils::getStorageByteImage("PBM-board"), png);
    // Cleared so that the empty sink checked below speaks of the missing read alone.
    sink->clear();
    EXPECT_EQ(UIUtils::getStorageByteImage("missing"), std::nullopt);
    EXPECT_TRUE(sink->lines().empty());  // a missing entry is no error
    EXPECT_FALSE(UIUtils::saveStorageByteImage("", png));  // refused name: not stored
    Storage::ref.set(nullptr);
}

}  // namespace
}  // namespace vorn
