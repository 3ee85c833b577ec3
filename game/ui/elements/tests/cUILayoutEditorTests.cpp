/*
 * Checks the editor that selects, moves and resizes registered widgets from pad actions. The tests
 * register widgets with a kind, put action numbers into a scripted input, call the editor's input
 * methods by hand and read the effect back. SelectInput decides which entry MoveInput and
 * ResizeInput change, so the order of those calls matters. DrawInfo must make the info text before
 * UpdateInfo has anything to fill.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIBar.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUILayoutEditor.h"

using VRDX::PVector4;

namespace {

// A pad in slot 0 or not, and the actions pressed this frame, each taken once.
class cScriptedInput : public cUILayoutInput {
public:
    bool HasPad() override { return pad; }
    // Erasing returns 1 for a pressed action and 0 otherwise, so a press answers true once. One
    // that the editor does not ask for stays in the set for a later call.
    bool TakeAction(int32_t action) override { return pressed.erase(action) != 0; }

    bool pad = true;
    std::set<int32_t> pressed;
};

class cUILayoutEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cUIDrawContext::Get().Unbind();
        InitSharedTextStyles();                 // the info text's style without another test's font
        editor.Reset();
    }
    void TearDown() override { cUIDrawContext::Get().Unbind(); }

    void Press(std::initializer_list<int32_t> actions) { input.pressed.insert(actions.begin(), actions.end()); }

    cUILayoutEditor editor;
    cScriptedInput input;
};

TEST_F(cUILayoutEditorTest, RegistersThirtyOneAndResetForgetsThem) {
    cUIElement widgets[32];
    for (cUIElement& widget : widgets) {
        editor.Register(&widget, u"panel", cUILayoutEditor::KIND_ELEMENT);
    }
    EXPECT_EQ(editor.GetCount(), 31) << "the thirty-second is ignored";
    EXPECT_EQ(editor.GetEntry(30).widget, &widgets[30]);
    // An index without an entry gives one with a null widget, here 31 when 0 to 30 are filled.
    EXPECT_EQ(editor.GetEntry(31).widget, nullptr);

    editor.SetActive(true);
    editor.Reset();
    EXPECT_EQ(editor.GetCount(), 0);
    EXPECT_FALSE(editor.IsActive());
    EXPECT_EQ(editor.GetEntry(0).widget, nullptr);
}

// Selection wraps both ways; nothing happens without a pad or entries.
TEST_F(cUILayoutEditorTest, SelectInputWrapsAndWantsAPad) {
    // Action 12 steps back and 15 forward: with five entries, 0 goes back to 4 and 4 goes on to 0.
    // Action 18 belongs to moving and leaves the selection alone, a lone entry wraps onto itself,
    // and an empty editor stays at 0.
    const struct {
        int32_t count, selected, action;
        bool pad;
        int32_t expected;
    } cases[] = {
        {5, 0, 12, true, 4}, {5, 3, 12, true, 2}, {5, 4, 15, true, 0}, {5, 1, 15, true, 2},
        {5, 0, 12, false, 0}, {5, 2, 18, true, 2}, {0, 0, 12, true, 0}, {1, 0, 15, true, 0},
    };
    cUIElement widgets[5];
    for (const auto& c : cases) {
        editor.Reset();
        // A press left untaken by the case before, such as the one made without a pad, would
        // otherwise act in this one.
        input.pressed.clear();
        for (int32_t i = 0; i < c.count; ++i) {
            editor.Register(&widgets[i], u"w", cUILayoutEditor::KIND_ELEMENT);
        }
        input.pad = true;
        // Reset puts the selection at 0, so the starting point is reached by that many steps
        // forward.
        for (int32_t i = 0; i < c.selected; ++i) {
            Press({15});
            editor.SelectInput(input);
        }
        ASSERT_EQ(editor.GetSelected(), c.selected);
        input.pad = c.pad;
        Press({c.action});
        editor.SelectInput(input);
        EXPECT_EQ(editor.GetSelected(), c.expected)
            << c.count << " entries at " << c.selected << ", action " << c.action << (c.pad ? "" : ", no pad");
    }
}

// Images and plain elements move by their element position, a bar by its own pixel position, one virtual
// pixel a press; images and bars resize, the bar's fill image with it.
TEST_F(cUILayoutEditorTest, MoveAndResizeByOnePixelAPress) {
    cUIImage image;
    image.Reset();
    image.Create(PVector4(200.0f, 100.0f, 0.0f, 0.0f), PVector4(64.0f, 32.0f, 0.0f, 0.0f), nullptr, 0, 0, 1);
    cUIBar bar;
    bar.Reset();
    ASSERT_TRUE(bar.Setup(PVector4(100.0f, 50.0f, 0.0f, 0.0f), PVector4(200.0f, 10.0f, 0.0f, 0.0f), 2.0f, 0, 0, nullptr));
    cUIElement plain;
    plain.Reset();
    plain.SetPositionPixels(PVector4(10.0f, 20.0f, 0.0f, 0.0f));
    editor.Register(&image, u"image", cUILayoutEditor::KIND_IMAGE);
    editor.Register(&bar, u"bar", cUILayoutEditor::KIND_BAR);
    editor.Register(&plain, u"plain", cUILayoutEditor::KIND_ELEMENT);

    Press({19, 21});                            // right and down
    editor.MoveInput(input);
    EXPECT_NEAR(image.GetPositionPixels().x, 201.0f, 1e-3f);
    EXPECT_NEAR(image.GetPositionPixels().y, 101.0f, 1e-3f);
    Press({5, 2});                              // wider and taller
    editor.ResizeInput(input);
    EXPECT_EQ(image.GetWidth(), 65.0f);
    EXPECT_EQ(image.GetHeight(), 33.0f);

    Press({15});
    editor.SelectInput(input);
    Press({18, 20});                            // left and up
    editor.MoveInput(input);
    EXPECT_EQ(bar.GetBarX(), 99.0f);
    EXPECT_EQ(bar.GetBarY(), 49.0f);
    // The fill image holds its position as a fraction of the 640 wide screen, so it has to follow
    // the bar's own pixel position: 99 / 640 is about 0.1547.
    EXPECT_NEAR(bar.GetFillImage().GetX(), 99.0f / 640.0f, 1e-6f);
    Press({3, 4});                              // narrower and lower
    editor.ResizeInput(input);
    EXPECT_EQ(bar.GetWidth(), 199.0f);
    EXPECT_EQ(bar.GetHeight(), 9.0f);
    EXPECT_EQ(bar.GetFillImage().GetWidth(), 199.0f);

    Press({15});
    editor.SelectInput(input);
    // Without a pad the press of 19 is not taken and stays in the set, so the second MoveInput
    // moves the element to 11 with no new Press.
    input.pad = false;
    Press({19});
    editor.MoveInput(input);
    EXPECT_NEAR(plain.GetPositionPixels().x, 10.0f, 1e-3f) << "no pad, no move";
    input.pad = true;
    editor.MoveInput(input);
    EXPECT_NEAR(plain.GetPositionPixels().x, 11.0f, 1e-3f);
    Press({5});
    editor.ResizeInput(input);                  // a plain element has no size: nothing to do
    image.ReleaseResources();
    bar.ReleaseResources();
}

TEST_F(cUILayoutEditorTest, TheInfoTextNamesTheSelectionWithinItsBuffer) {
    cUIBar bar;
    bar.Reset();
    ASSERT_TRUE(bar.Setup(PVector4(100.0f, 50.0f, 0.0f, 0.0f), PVector4(200.0f, 10.0f, 0.0f, 0.0f), 2.0f, 0, 0, nullptr));
    editor.Register(&bar, u"Health bar", cUILayoutEditor::KIND_BAR);
    editor.UpdateInfo();
    EXPECT_EQ(editor.GetInfo()[0], 0) << "no info text yet";

    ASSERT_TRUE(editor.DrawInfo());
    EXPECT_TRUE(editor.IsInfoCreated());
    EXPECT_EQ(std::u16string(editor.GetInfoText().GetText()), u"UI Editor Info");
    editor.UpdateInfo();
    EXPECT_EQ(std::u16string(editor.GetInfo()),
              u"Name: Health bar\nPos: x:100.00 y:50.00\nSize: x:200.00 y:10.00\nMenu Input Disabled:0");
    // Compares addresses, not characters: the text points at the editor's own buffer rather than
    // at a copy.
    EXPECT_EQ(editor.GetInfoText().GetText(), editor.GetInfo());

    // A name longer than the buffer is cut, never written past it.
    const std::u16string longName(300, u'n');
    editor.Reset();
    editor.Register(&bar, longName.c_str(), cUILayoutEditor::KIND_BAR);
    ASSERT_TRUE(editor.DrawInfo());
    editor.UpdateInfo();
    const std::u16string info(editor.GetInfo());
    EXPECT_EQ(info.size(), (size_t)cUILayoutEditor::INFO_LENGTH - 1);
    EXPECT_EQ(info.substr(0, 7), u"Name: n");
    // The entry points at the local bar, which is gone before the fixture's editor is, so it is
    // dropped first.
    editor.Reset();
    bar.ReleaseResources();
}

} // namespace
