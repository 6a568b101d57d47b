#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pictures
{
/** The help page, 1240 x 920 pixels, stretched over the 608 x 462-unit help screen:
    the close mark and the support link sit under the screen's click areas. */
juce::Image drawHelpPicture();
} // namespace pictures
