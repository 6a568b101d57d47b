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
        juce::MessageManager::callAsync ([&window, name = juce::String (button)]
                                         { window.triggerButtonClick (name); });

        EXPECT_EQ (window.runModalLoop(), result);
        EXPECT_FALSE (window.isCurrentlyModal());
    }
}

TEST (CreatePresetWindow, AcceptsNamesThatStayInsideThePresetFolder)
{
    for (const auto* name : { "Hello World", "My Preset", ".hidden", "a..b", "...", "El Cl\xc3\xa1sico",
                              "  padded  ", "CONSOLE", "com10", "Preset #1 (v2) & more!" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (CreatePresetWindow::findNameProblem (juce::String::fromUTF8 (name)).isEmpty());
    }

    EXPECT_TRUE (CreatePresetWindow::findNameProblem (juce::String::repeatedString ("a", 248)).isEmpty());
}

TEST (CreatePresetWindow, RefusesNamesThatLeaveTheFolderOrThatFileSystemsRefuse)
{
    for (const auto* name : { "",         "   ",           ".",           "..",          "../escape",
                              "sub/name", "/tmp/absolute", "back\\slash", "..\\escape",  "C:\\presets\\x",
                              "C:name",   "what?",         "star*",       "quote\"",     "a<b",
                              "a>b",      "pipe|",         "tab\there",   "line\nbreak", "CON",
                              "nul",      "Com1",          "LPT9" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (CreatePresetWindow::findNameProblem (name).isEmpty());
    }

    // 249 characters and ".preset" make 256 bytes, one more than file systems take.
    EXPECT_FALSE (CreatePresetWindow::findNameProblem (juce::String::repeatedString ("a", 249)).isEmpty());
    // Two bytes per character in UTF-8.
    EXPECT_FALSE (CreatePresetWindow::findNameProblem (
                      juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa1"), 125))
                      .isEmpty());
}
} // namespace
