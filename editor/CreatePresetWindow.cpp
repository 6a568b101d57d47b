/*
 * Builds the save-preset dialog, plus a notice of failure that shares its colours. The constructor
 * adds the name field and the two buttons, colours the field, then calls applyColours before
 * sizing the window. showNotSaved builds its own alert window on the stack, styles it the same way
 * and blocks in its modal loop until it is closed.
 */
#include "editor/CreatePresetWindow.h"

namespace
{
const juce::Colour outlineColour { 150, 130, 230 };
} // namespace

CreatePresetWindow::CreatePresetWindow()
    : juce::AlertWindow ("Save Preset", "Please choose a name for your preset.",
                         juce::MessageBoxIconType::NoIcon)
{
    addTextEditor ("PresetName", {}, {}, false);
    addButton ("Save", 1);
    addButton ("Cancel", 0);

    auto* field = getTextEditor ("PresetName");
    field->setBounds (45, 95, 250, 30);
    field->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff000000));

    applyColours (*this);
    setSize (350, 210);
}

void CreatePresetWindow::applyColours (juce::AlertWindow& window)
{
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff000000));
    window.setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    window.setColour (juce::AlertWindow::outlineColourId, outlineColour);
}

void CreatePresetWindow::showNotSaved (const juce::String& reason)
{
    juce::AlertWindow window ("Preset Not Saved", reason, juce::MessageBoxIconType::NoIcon);
    // Return and Escape both close the notice with result 0.
    window.addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    applyColours (window);
    window.runModalLoop();
}
