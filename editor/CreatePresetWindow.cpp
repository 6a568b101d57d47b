#include "editor/CreatePresetWindow.h"

namespace
{
const juce::Colour outlineColour { 150, 130, 230 };

bool isReservedDeviceName (const juce::String& name)
{
    // Windows maps these names to devices whatever extension follows them.
    static const juce::StringArray reserved { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                              "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                              "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    return reserved.contains (name, true);
}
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

juce::String CreatePresetWindow::findNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Please type a name for the preset.";

    if (name == "." || name == "..")
        return "\"" + name + "\" cannot be used as a preset name.";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\": presets are kept in one folder.";

    if (name.containsAnyOf (":*?\"<>|"))
        return "A preset name cannot contain any of these characters: : * ? \" < > |";

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A preset name cannot contain control characters.";

    if (isReservedDeviceName (name))
        return "\"" + name + "\" is reserved by Windows and cannot be used as a preset name.";

    // 255 bytes is the longest file name that the common file systems take.
    if ((name + ".preset").getNumBytesAsUTF8() > 255)
        return "This preset name is too long.";

    return {};
}

void CreatePresetWindow::showNameRefused (const juce::String& problem)
{
    juce::AlertWindow window ("Preset Not Saved", problem, juce::MessageBoxIconType::NoIcon);
    window.addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    applyColours (window);
    window.runModalLoop();
}
