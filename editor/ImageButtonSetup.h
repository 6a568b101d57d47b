#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a picture button (save, previous and next preset) one picture for every
    state, the pointing-hand cursor, and makes it fire when the mouse button goes
    down. Its style and edge indent are left as they are. Message thread only.
*/
void setUpImageButton (juce::DrawableButton& button, juce::Image image);
