#pragma once

// Stand-in until the colour buttons land: only what the view uses.

#include <juce_gui_basics/juce_gui_basics.h>

class ColorRadioButton final : public juce::Component
{
public:
    explicit ColorRadioButton (int buttonIndex)
        : index (buttonIndex)
    {
    }

    juce::Value selection;
    std::function<void()> onClick;
    int index;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorRadioButton)
};
