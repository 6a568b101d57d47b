#include "editor/view/CloseColorPickerButton.h"

CloseColorPickerButton::CloseColorPickerButton()
    : juce::Button ("CloseButton")
{
}

void CloseColorPickerButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                          bool shouldDrawButtonAsDown)
{
    paintFace (g);

    // No look of its own for hover or press: those states paint the same face once more.
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        paintFace (g);
}

void CloseColorPickerButton::paintFace (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    g.setColour (juce::Colours::black);
    g.drawText ("x", getLocalBounds().withY (-1), juce::Justification::centred, true);
}
