#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small grey "x" that closes the colour picker. It looks the same at rest, hovered and
    pressed. Message thread. */
class CloseColorPickerButton final : public juce::Button
{
public:
    CloseColorPickerButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    void paintFace (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseColorPickerButton)
};
