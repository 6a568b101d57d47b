#include "editor/ColorRadioButton.h"

ColorRadioButton::ColorRadioButton (int buttonIndex)
    : index (buttonIndex)
{
}

ColorRadioButton::~ColorRadioButton() = default;

void ColorRadioButton::mouseDown (const juce::MouseEvent&)
{
    selection.setValue (index);

    // A click on the selected button still has to open the colour picker.
    if (onClick)
        onClick();
}

void ColorRadioButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool selected = selection.getValue() == juce::var (index);

    g.setColour (selected ? juce::Colours::yellow : juce::Colours::white);
    g.fillRect (bounds);

    // The view draws with these colours opaque, so the button shows them opaque too.
    g.setColour (colour);
    g.setOpacity (1.0f);
    g.fillRect (juce::Rectangle<float> (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 2.0f)));
}
