/*
 * Builds every picture's fonts from one named family and lets the tool check that the family is
 * installed. It also computes the two layout values that are not constants: a line-colour button's
 * rectangle and the design-to-picture transform.
 */
#include "Palette.h"

namespace pictures
{
const juce::String typefaceName { "DejaVu Sans" };

bool typefaceIsInstalled()
{
    return juce::Font::findAllTypefaceNames().contains (typefaceName);
}

juce::Font plainFont (float height)
{
    return juce::Font (typefaceName, height, juce::Font::plain);
}

juce::Font boldFont (float height)
{
    return juce::Font (typefaceName, height, juce::Font::bold);
}

juce::Font captionFont (float height)
{
    auto font = boldFont (height);
    font.setExtraKerningFactor (0.14f);
    return font;
}

namespace layout
{
juce::Rectangle<float> lineColourButton (int index)
{
    // Buttons are 15 units wide and start 20 apart, so index 2 starts at x 756.
    return { 716.0f + 20.0f * (float) index, 331.0f, 15.0f, 15.0f };
}

juce::AffineTransform designToPicture()
{
    // Scaling first means the offset is subtracted in picture pixels: design point x gives x / 0.3
    // - 1, the inverse of how the preview paints the background.
    return juce::AffineTransform::scale (1.0f / unitsPerPixel).translated (-pictureOffsetX, -pictureOffsetY);
}
} // namespace layout
} // namespace pictures
