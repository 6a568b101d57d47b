/*
 * Checks the preset-naming alert window as built: its title, size, two buttons, an empty
 * PresetName field with fixed bounds and colours, and the window's own colours. It then presses
 * each button from inside a real modal loop and expects the loop to return that button's result
 * and the window to leave modal state.
 */
#include "editor/CreatePresetWindow.h"

#include <gtest/gtest.h>

namespace
{
TEST (CreatePresetWindow, AsksForANameWithSaveAndCancel)
{
    CreatePresetWindow window;

    EXPECT_EQ (window.getName(), "Save Preset");
    EXPECT_EQ (window.getWidth(), 350);
    EXPECT_EQ (window.getHeight(), 210);
    EXPECT_EQ (window.getNumButtons(), 2);

    auto* field = window.getTextEditor ("PresetName");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->getText().isEmpty());
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (45, 95, 250, 30));
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff000000));

    EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (window.findColour (juce::AlertWindow::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (window.findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff9682e6));
}

TEST (CreatePresetWindow, EachButtonEndsTheModalLoopWithItsResult)
{
    for (const auto& [button, result] : { std::pair { "Save", 1 }, std::pair { "Cancel", 0 } })
    {
        SCOPED_TRACE (button);
        CreatePresetWindow window;
        // runModalLoop blocks until the window exits, so the click is queued first and the loop
        // itself delivers it; the name is copied into a String so the lambda does not keep the
        // loop variable's pointer.
        juce::MessageManager::callAsync ([&window, name = juce::String (button)]
                                         { window.triggerButtonClick (name); });

        EXPECT_EQ (window.runModalLoop(), result);
        EXPECT_FALSE (window.isCurrentlyModal());
    }
}
} // namespace
