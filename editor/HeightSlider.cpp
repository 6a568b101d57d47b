#include "editor/HeightSlider.h"

#include "BinaryData.h"

HeightSlider::HeightSlider()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&lookAndFeel);
}

HeightSlider::~HeightSlider()
{
    // The look is a member and dies before the base; the slider must not refer to it then.
    setLookAndFeel (nullptr);
}

HeightSlider::HeightSliderLookAndFeel::HeightSliderLookAndFeel()
    : thumbImage (juce::ImageCache::getFromMemory (BinaryData::Sidebar_Slider_png,
                                                   BinaryData::Sidebar_Slider_pngSize))
{
}

HeightSlider::HeightSliderLookAndFeel::~HeightSliderLookAndFeel() = default;

void HeightSlider::HeightSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width,
                                                              int height, float sliderPos, float minSliderPos,
                                                              float maxSliderPos,
                                                              juce::Slider::SliderStyle style,
                                                              juce::Slider& slider)
{
    // The track and the scale are part of the background picture.
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void HeightSlider::HeightSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int,
                                                                   float sliderPos, float, float,
                                                                   juce::Slider::SliderStyle, juce::Slider&)
{
    // The picture has four pixels per design unit; its top edge, not its centre, rides the position.
    g.drawImage (thumbImage, 0, (int) sliderPos, thumbImage.getWidth() / 4, thumbImage.getHeight() / 4, 0, 0,
                 thumbImage.getWidth(), thumbImage.getHeight(), false);
}

juce::Slider::SliderLayout HeightSlider::HeightSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    auto r = slider.getLocalBounds();
    r.removeFromBottom (20);
    r.removeFromTop (20);
    layout.sliderBounds = r;
    return layout;
}
