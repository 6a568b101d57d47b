#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pictures
{
/** The editor's whole background, 2827 x 1801 pixels: the frame around the view,
    the column of captions at the right and the help symbol. */
juce::Image drawBackgroundPicture();
} // namespace pictures
