/*
 * Drives the editor's main component over a real OrvalisProcessor without a host. It covers
 * default layout and visibility, the version label, scaling of the children with the height,
 * collapse and expand, colour picking and its effect on the rainbow flag, keys, the help hot spot,
 * preset stepping and two sliders. The fixture builds a component on demand and pumps the message
 * loop after it, so posted setup work has run before any check. Tests that reset and rebuild the
 * component show which state the processor keeps.
 */
#include "editor/MainComponent.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A main component over a fresh processor, laid out but not on screen. */
class MainComponentTest : public ::testing::Test
{
protected:
    // Replaces any earlier component, so a test can destroy and rebuild it over the same
    // processor; running the loop delivers messages posted during construction.
    MainComponent& makeComponent()
    {
        component = std::make_unique<MainComponent> (processor);
        runMessageLoop();
        return *component;
    }

    /** Clicks a colour button as the user would. */
    void clickColourButton (int index)
    {
        // Calls mouseDown directly on the button rather than going through the desktop, so no real
        // mouse or window is needed.
        auto& button = component->colourButtons[(size_t) index];
        button.mouseDown (mouseEventAt (button, { 5, 5 }));
        runMessageLoop();
    }

    juce::Colour processorColour (int index)
    {
        // Reads under the processor's colourLock; index 6 is the background and 0 to 5 are the
        // gradient colours, matching the buttons' order.
        const juce::ScopedLock lock (processor.processor.colourLock);
        return index == 6 ? processor.processor.background : processor.processor.colours[(size_t) index];
    }

    OrvalisProcessor processor;
    std::unique_ptr<MainComponent> component;
};

juce::Rectangle<float> boundsInParent (const juce::Component& child)
{
    // Applying the child's transform gives where the child really appears in its parent, which
    // differs from getBounds for a transformed child.
    return child.getBounds().toFloat().transformedBy (child.getTransform());
}

void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << actual.toString();
}

// A fresh processor opens at 849 by 542 with scale 1, expanded, with help, version label and
// picker hidden, and each of the seven colour buttons showing the processor's colour.
TEST_F (MainComponentTest, ANewProcessorOpensExpandedAtDesignSize)
{
    auto& main = makeComponent();

    EXPECT_EQ (main.getWidth(), 849);
    EXPECT_EQ (main.getHeight(), 542);
    EXPECT_FLOAT_EQ (main.getScale(), 1.0f);
    EXPECT_TRUE (main.collapseButton.isVisible());
    EXPECT_FALSE (main.expandButton.isVisible());
    EXPECT_TRUE (main.view.isVisible());
    EXPECT_FALSE (main.helpScreen.isVisible());
    EXPECT_FALSE (main.versionLabel.isVisible());
    EXPECT_FALSE (main.view.colourPicker.isVisible());
    EXPECT_FALSE (main.backgroundImage.isNull());

    EXPECT_EQ ((int) main.selectedColourIndex.getValue(), 0);
    EXPECT_EQ (main.view.colourPicker.getCurrentColour(), processorColour (0));

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (main.colourButtons[(size_t) i].colour, processorColour (i)) << i;

    // The view's camera field stores the pitch back with six significant digits.
    EXPECT_NEAR (main.heightSlider.getValue(), processor.processor.cameraPosition.load(), 1.0e-4);
}

TEST_F (MainComponentTest, TheVersionLabelNamesVersionAndBuildDate)
{
    const auto text = makeComponent().versionLabel.getText();

    ASSERT_TRUE (text.startsWith ("v1.0.1, Build date: ")) << text;
    const auto date = text.fromFirstOccurrenceOf ("Build date: ", false, false);

    // The compiler's form: "Mmm dd yyyy", a single-digit day padded with a space.
    ASSERT_EQ (date.length(), 11) << date;
    EXPECT_TRUE (juce::StringArray::fromTokens ("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", false)
                     .contains (date.substring (0, 3)))
        << date;
    EXPECT_TRUE (date.substring (4, 6).trimStart().containsOnly ("0123456789")) << date;
    // Characters from index 7 on are the four-digit year.
    EXPECT_GE (date.substring (7).getIntValue(), 2024) << date;
}

TEST_F (MainComponentTest, LayoutScalesWithTheHeight)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> helpHotSpot;
        int expandedWidth, collapsedWidth;
    };

    // The widths are the design widths 849 and 707 scaled by height/542 and rounded down: 707 ×
    // 600/542 ≈ 782.6 gives 782, and 707 × 0.5 = 353.5 gives 353.
    const Case cases[] = {
        { 849, 542, { 757, 476, 39, 36 }, 849, 707 },
        { 424, 271, { 378, 238, 19, 18 }, 424, 353 },
        { 939, 600, { 838, 526, 43, 39 }, 939, 782 },
    };

    auto& main = makeComponent();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        main.setBounds (0, 0, c.width, c.height);
        // Positions below are design rectangles times this scale; at height 271 it is 0.5, so the
        // view's 49, 41 becomes 24.5, 20.5.
        const auto scale = (float) c.height / 542.0f;

        EXPECT_FLOAT_EQ (main.getScale(), scale);
        EXPECT_EQ (main.getHelpHotSpot(), c.helpHotSpot);
        expectNear (boundsInParent (main.view), juce::Rectangle<float> (49, 41, 608, 462) * scale);
        expectNear (boundsInParent (main.helpScreen), juce::Rectangle<float> (49, 41, 608, 462) * scale);
        expectNear (boundsInParent (main.versionLabel), juce::Rectangle<float> (52, 456, 602, 44) * scale);
        expectNear (boundsInParent (main.presetBox), juce::Rectangle<float> (729, 40, 96, 17) * scale);
        expectNear (boundsInParent (main.colourButtons[5]),
                    juce::Rectangle<float> (816, 331, 15, 15) * scale);
        expectNear (boundsInParent (main.colourButtons[6]),
                    juce::Rectangle<float> (767, 404, 15, 15) * scale);

        main.collapseButton.triggerClick();
        runMessageLoop();
        EXPECT_EQ (main.getWidth(), c.collapsedWidth);
        EXPECT_EQ (main.getHeight(), c.height);
        // The processor records the unscaled collapsed width whatever the height.
        EXPECT_EQ (processor.editorWidth, 707);
        EXPECT_TRUE (main.expandButton.isVisible());
        EXPECT_FALSE (main.collapseButton.isVisible());

        main.expandButton.triggerClick();
        runMessageLoop();
        EXPECT_EQ (main.getWidth(), c.expandedWidth);
        EXPECT_EQ (processor.editorWidth, 849);
        EXPECT_FALSE (main.expandButton.isVisible());
        EXPECT_TRUE (main.collapseButton.isVisible());
    }

    // Height 271 puts the view at fractional pixels.
    main.setBounds (0, 0, 424, 271);
    expectNear (boundsInParent (main.view), { 24.5f, 20.5f, 304.0f, 231.0f });
}

TEST_F (MainComponentTest, ACollapsedEditorReopensCollapsed)
{
    // Collapse, then destroy and rebuild the component: the collapsed state outlives the component
    // because the processor keeps it.
    makeComponent().collapseButton.triggerClick();
    runMessageLoop();
    component.reset();

    auto& main = makeComponent();
    EXPECT_EQ (main.getWidth(), 707);
    EXPECT_EQ (main.getHeight(), 542);
    EXPECT_TRUE (main.expandButton.isVisible());
    EXPECT_FALSE (main.collapseButton.isVisible());

    main.expandButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (main.getWidth(), 849);
}

// For three gradient indices, picking a colour while rainbow is on must turn rainbow off in both
// the toggle and the processor. It must also write the colour as eight-digit text into that
// index's field and update the processor and the button.
TEST_F (MainComponentTest, PickingAGradientColourSwitchesRainbowOffAndStoresTheColour)
{
    for (int index : { 0, 3, 5 })
    {
        SCOPED_TRACE (index);
        auto& main = makeComponent();
        main.view.rainbowToggle.setToggleState (true, juce::sendNotification);
        ASSERT_TRUE (processor.processor.rainbow.load());

        clickColourButton (index);
        EXPECT_TRUE (main.view.colourPicker.isVisible());
        EXPECT_TRUE (main.view.closeColourPickerButton.isVisible());
        EXPECT_EQ ((int) processor.selectedColourIndex.getValue(), index);
        EXPECT_EQ (main.view.colourPicker.getCurrentColour(), processorColour (index));

        // An opaque colour, so its field text carries ff as alpha: ff129abc.
        const juce::Colour picked (0x12, 0x9a, 0xbc);
        main.view.colourPicker.setCurrentColour (picked, juce::sendNotification);
        runMessageLoop();

        EXPECT_FALSE (main.view.rainbowToggle.getToggleState());
        EXPECT_FALSE (processor.processor.rainbow.load());
        EXPECT_EQ (main.view.colourFields[(size_t) index].getText(), "ff129abc");
        EXPECT_EQ (processorColour (index), picked);
        EXPECT_EQ (main.colourButtons[(size_t) index].colour, picked);
        component.reset();
    }
}

// The background, index 6, is not part of the gradient, so picking it keeps rainbow on and leaves
// gradient colour 0 untouched.
TEST_F (MainComponentTest, PickingTheBackgroundColourLeavesRainbowAlone)
{
    auto& main = makeComponent();
    main.view.rainbowToggle.setToggleState (true, juce::sendNotification);
    const auto gradientBefore = processorColour (0);

    clickColourButton (6);
    const juce::Colour picked (0x20, 0x30, 0x40);
    main.view.colourPicker.setCurrentColour (picked, juce::sendNotification);
    runMessageLoop();

    EXPECT_TRUE (main.view.rainbowToggle.getToggleState());
    EXPECT_TRUE (processor.processor.rainbow.load());
    EXPECT_EQ (processorColour (6), picked);
    EXPECT_EQ (main.colourButtons[6].colour, picked);
    EXPECT_EQ (processorColour (0), gradientBefore);
}

// The processor keeps the chosen index, so the rebuilt component selects button 4 and shows its
// colour in the picker.
TEST_F (MainComponentTest, TheSelectionSurvivesReopeningAndThePickerFollowsIt)
{
    makeComponent();
    clickColourButton (4);
    component.reset();

    auto& main = makeComponent();
    EXPECT_EQ ((int) main.selectedColourIndex.getValue(), 4);
    EXPECT_EQ (main.view.colourPicker.getCurrentColour(), processorColour (4));
}

// keyPressed reports every key as handled; only Escape with no shift, ctrl or alt hides the picker
// and its close button.
TEST_F (MainComponentTest, EscapeWithoutModifiersHidesThePickerAndEveryKeyIsConsumed)
{
    struct Case
    {
        int keyCode;
        juce::ModifierKeys modifiers;
        bool hidesPicker;
    };

    const Case cases[] = {
        { juce::KeyPress::escapeKey, {}, true },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, false },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, false },
        { 'a', {}, false },
        { juce::KeyPress::returnKey, {}, false },
    };

    auto& main = makeComponent();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::KeyPress (c.keyCode, c.modifiers, 0).getTextDescription());
        // Both are shown again before each key, so each case starts from a visible picker.
        main.view.colourPicker.setVisible (true);
        main.view.closeColourPickerButton.setVisible (true);

        EXPECT_TRUE (main.keyPressed (juce::KeyPress (c.keyCode, c.modifiers, 0)));
        EXPECT_EQ (main.view.colourPicker.isVisible(), ! c.hidesPicker);
        EXPECT_EQ (main.view.closeColourPickerButton.isVisible(), ! c.hidesPicker);
    }
}

TEST_F (MainComponentTest, TheHelpHotSpotSwapsTheViewForTheHelpScreen)
{
    // On screen, so that the view's context really attaches and detaches.
    auto& main = makeComponent();
    main.setBounds (0, 0, 424, 271);
    main.addToDesktop (0);
    main.setVisible (true);
    // The hot spot is read at this scaled size, so the clicks below test its scaled bounds.
    const auto hotSpot = main.getHelpHotSpot();

    auto expectHelpShown = [&main] (bool shown)
    {
        EXPECT_EQ (main.helpScreen.isVisible(), shown);
        EXPECT_EQ (main.versionLabel.isVisible(), shown);
        EXPECT_EQ (main.view.isVisible(), ! shown);
        // The attachment is polled with waitUntil up to the default deadline, since it may change
        // later than the visibility does.
        EXPECT_TRUE (waitUntil ([&main, shown] { return main.view.openGLContext.isAttached() == ! shown; }));
    };

    expectHelpShown (false);

    main.mouseDown (mouseEventAt (main, hotSpot.getTopLeft()));
    expectHelpShown (true);
    // The label lies in front of the help screen, and both in front of everything else.
    EXPECT_EQ (main.getIndexOfChildComponent (&main.versionLabel), main.getNumChildComponents() - 1);
    EXPECT_EQ (main.getIndexOfChildComponent (&main.helpScreen), main.getNumChildComponents() - 2);

    // A point one pixel inside the bottom-right corner lies in the hot spot, so help stays shown.
    main.mouseDown (mouseEventAt (main, hotSpot.getBottomRight() - juce::Point<int> (1, 1)));
    expectHelpShown (true);

    // The corner itself lies outside the rectangle, which excludes its right and bottom edges, and
    // a click outside while help is shown hides it.
    main.mouseDown (mouseEventAt (main, hotSpot.getBottomRight()));
    expectHelpShown (false);

    main.mouseDown (mouseEventAt (main, hotSpot.getTopLeft()));
    expectHelpShown (true);

    // The help screen's close mark passes its click on in its own coordinates.
    main.helpScreen.mouseDown (mouseEventAt (main.helpScreen, { 570, 30 }));
    expectHelpShown (false);

    // A click elsewhere while the view is shown changes nothing.
    main.mouseDown (mouseEventAt (main, { 5, 5 }));
    expectHelpShown (false);
}

TEST_F (MainComponentTest, PresetButtonsLoadTheNeighbouringPresetAndTheCameraSliderFollows)
{
    auto& main = makeComponent();
    // A new processor starts on the first preset, item id 1.
    ASSERT_EQ (main.presetBox.comboBox.getSelectedId(), 1);

    struct Step
    {
        juce::Button* button;
        int expectedId;
        const char* expectedName;
    };

    // "Amped", id 8, holds a pitch below the slider's range: the slider stops at -30 and
    // the pitch stays as the preset has it.
    main.presetBox.comboBox.setSelectedId (7, juce::dontSendNotification);

    // From item 7, next steps to 8 and then 9, and previous steps back to 8 and then 7; each
    // expected name is the one listed at that id.
    const Step steps[] = {
        { &main.nextPresetButton, 8, "Amped" },
        { &main.nextPresetButton, 9, "Linear" },
        { &main.prevPresetButton, 8, "Amped" },
        { &main.prevPresetButton, 7, "Full Picture" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.expectedName);
        step.button->triggerClick();
        runMessageLoop (100);

        // A separate processor loaded with the same item string supplies the preset's values to
        // compare against.
        Processor reference;
        PresetManager referenceManager (&reference);
        referenceManager.loadPreset (juce::String (step.expectedId) + ":" + step.expectedName);

        EXPECT_EQ (main.presetBox.comboBox.getSelectedId(), step.expectedId);
        EXPECT_EQ (processor.presetManager.getPresetName(), step.expectedName);
        EXPECT_EQ (processor.processor.cameraPosition.load(), reference.cameraPosition.load());
        EXPECT_EQ (processor.processor.y.load(), reference.y.load());
        EXPECT_EQ (processor.processor.rainbow.load(), reference.rainbow.load());
        // The slider shows the pitch limited to -30 to 0, so for Amped, whose pitch is about
        // -36.1, it reads -30 while the processor keeps the preset value.
        EXPECT_DOUBLE_EQ (main.heightSlider.getValue(),
                          juce::jlimit (-30.0, 0.0, (double) reference.cameraPosition.load()));
    }
}

TEST_F (MainComponentTest, TheCameraSliderWritesThePitchAndTheCameraField)
{
    auto& main = makeComponent();

    // A synchronous notification runs the slider's listener before the checks below.
    main.heightSlider.setValue (-12.345678, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (processor.processor.cameraPosition.load(), -12.345678f);
    // The field shows the pitch as a float turned to text, so the double -12.345678 appears with
    // float precision.
    EXPECT_EQ (main.view.cameraPositionField.getText(), juce::String (-12.345678f));
    // Delivering pending messages must leave the pitch as the slider wrote it.
    runMessageLoop();
    EXPECT_FLOAT_EQ (processor.processor.cameraPosition.load(), -12.345678f);
}

TEST_F (MainComponentTest, TheEnergySliderStoresARoundedFloor)
{
    auto& main = makeComponent();

    main.view.energySlider.setValue (-200.6, juce::sendNotificationSync);
    // -200.6 is stored as -201, below the value rather than truncated towards zero to -200.
    EXPECT_EQ (processor.processor.energy.load(), -201);
}
} // namespace
