/*
 * A colour selector showing only its colour-space field, painted as two stacked rounded
 * rectangles: the outer fill shows only as a one-pixel rim around the inner one.
 */
#include "editor/view/ColourPickerCustom.h"

ColourPickerCustom::ColourPickerCustom()
    : juce::ColourSelector (juce::ColourSelector::showColourspace, 10, 5)
{
}

void ColourPickerCustom::paint (juce::Graphics& g)
{
    constexpr float cornerSize = 7.0f;

    g.setColour (juce::Colour::fromString ("6FD1EC3F"));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    g.setColour (juce::Colour::fromString ("FF212121"));
    g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), cornerSize);
}
