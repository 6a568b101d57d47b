#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The view's colour picker: only the colour-space field, on a dark grey panel with a thin
    translucent yellow-green rim. Its owner's owner listens to its changes. Message thread. */
class ColourPickerCustom final : public juce::ColourSelector
{
public:
    ColourPickerCustom();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPickerCustom)
};
