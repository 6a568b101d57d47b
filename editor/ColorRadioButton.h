#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One of the seven colour buttons: a square of its colour inside a one-pixel outline,
    yellow while it is the selected button and white otherwise.

    All seven share one selection value with the processor, so the selection survives
    the editor being closed; the owner repaints the buttons when that value changes.
    Message thread only.
*/
class ColorRadioButton final : public juce::Component
{
public:
    /** index is 0 to 5 for the gradient colours and 6 for the background colour. */
    explicit ColorRadioButton (int buttonIndex);
    ~ColorRadioButton() override;

    /** Selects this button through the shared value, then calls onClick, even when
        it was already selected. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The index of the selected button, shared by all seven buttons. */
    juce::Value selection;
    /** Called after a click has set selection. */
    std::function<void()> onClick;
    int index;
    /** Shown fully opaque whatever its alpha; whoever writes it repaints the button. */
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorRadioButton)
};
