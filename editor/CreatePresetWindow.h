#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The modal dialog that asks for a preset name: a "PresetName" field with "Save"
    (result 1) and "Cancel" (result 0), white on black with a lavender outline.
    Message thread only.
*/
class CreatePresetWindow final : public juce::AlertWindow
{
public:
    CreatePresetWindow();

    /** Shows why a preset was not saved in a modal window of this dialog's look, titled
        "Preset Not Saved", with one "OK" button, and returns when it is closed. */
    static void showNotSaved (const juce::String& reason);

    /** Gives an alert window the dialog's colours. */
    static void applyColours (juce::AlertWindow& window);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreatePresetWindow)
};
