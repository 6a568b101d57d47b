#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pictures
{
/** The camera-pitch slider's thumb, 223 x 82 pixels with transparency, shown at 55 x 20 units. */
juce::Image drawSliderThumbPicture();

/** The arrows at the view's right edge, 72 x 148 pixels with transparency, shown at 18 x 37 units.
    The expand arrow points right (the editor widens to show the column); the collapse arrow
    points left (the editor folds back to the view). */
juce::Image drawArrowPicture (bool pointsRight);

/** Previous and next preset: a triangle on transparency, square so it stays sharp when enlarged. */
juce::Image drawStepPicture (bool pointsRight);

/** The save button: an opaque square whose ground is the column's own colour. */
juce::Image drawSavePicture();
} // namespace pictures
