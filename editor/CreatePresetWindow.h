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

    /** Why name cannot become a preset file directly inside the preset folder, in words
        for the user; empty when it can. The rule is the same on every platform, so that
        a preset folder copied between systems keeps every file usable: no empty name,
        no "." or "..", no path separators or drive colons, none of the characters that
        Windows refuses, no control characters, no name that Windows reserves for a
        device, and no file name longer than common file systems take. */
    static juce::String findNameProblem (const juce::String& name);

    /** Shows problem in a modal window of this dialog's look, with one "OK" button. */
    static void showNameRefused (const juce::String& problem);

    /** Gives an alert window the dialog's colours. */
    static void applyColours (juce::AlertWindow& window);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreatePresetWindow)
};
