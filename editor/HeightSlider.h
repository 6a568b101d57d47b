#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vertical camera-pitch slider. It draws nothing but a small thumb picture;
    its scale is part of the editor's background. Message thread only.
*/
class HeightSlider final : public juce::Slider
{
public:
    HeightSlider();
    ~HeightSlider() override;

    /** Draws only the thumb picture, at a quarter of its pixel size, with its top
        edge at the slider position. */
    class HeightSliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        HeightSliderLookAndFeel();
        ~HeightSliderLookAndFeel() override;

        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
        void drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
        /** The thumb travels inside the bounds less 20 at the top and 20 at the bottom. */
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    private:
        juce::Image thumbImage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeightSliderLookAndFeel)
    };

private:
    HeightSliderLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeightSlider)
};
