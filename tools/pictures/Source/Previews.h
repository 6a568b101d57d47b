#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pictures
{
/** The pictures the tool has just drawn, by file name. */
struct PictureSet
{
    juce::Image background, help, thumb, expandArrow, collapseArrow, prev, next, save;
};

/** Writes check images into a folder: the background as the editor paints it with every
    control's rectangle drawn over it, a mock-up of the finished editor (expanded and
    collapsed), and the help page with its click areas. */
bool writePreviews (const PictureSet& pictures, const juce::File& folder);
} // namespace pictures
