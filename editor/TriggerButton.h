#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The arrow at the view's right edge that hides (which = 0) or shows (which = 1)
    the column of controls. It fires when the mouse button goes down and fades its
    arrow to 65 % while the mouse is over it or presses it. Message thread only.
*/
class TriggerButton final : public juce::DrawableButton
{
public:
    /** 0 gives the collapse arrow, 1 the expand arrow. */
    explicit TriggerButton (int which);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerButton)
};
