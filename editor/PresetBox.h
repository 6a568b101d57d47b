#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PresetBoxLookAndFeel.h"

struct Processor;
class PresetManager;

/** The drop-down list of presets: the embedded factory presets (item ids from 1, in the
    order of their "id") and then the preset files of the preset folder (item ids from
    100). Whenever the selection changes with notification it broadcasts the preset
    message, the item id, ":" and the shown text; it loads nothing itself.
    Message thread only.
*/
class PresetBox final : public juce::Component, public juce::ActionBroadcaster
{
public:
    /** The first entry whose text is the current preset's name is shown selected; no
        message is sent. */
    PresetBox (Processor& processor, PresetManager& presetManager);
    ~PresetBox() override;

    /** Shows the current preset's name: the first entry with that text selected, or the text
        alone when no entry has it. Loads nothing and sends no message. */
    void showCurrentPreset();

    /** Rebuilds every entry. Afterwards nothing is selected, the text is empty and no
        message has been sent. */
    void refreshPresetList();

    /** Selects the entry after (before) the selected one, wrapping around, and so sends
        its preset message. Does nothing while no entry is selected. */
    void selectNextPreset();
    void selectPreviousPreset();

    void resized() override;

    /** The list itself: the save flow reads and sets its text. */
    juce::ComboBox comboBox;

private:
    void onComboBoxChange();
    void selectIndex (int index);

    PresetManager* presetManager;
    PresetBoxLookAndFeel comboBoxLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
