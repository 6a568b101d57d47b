/*
 * Builds an image button from one of two embedded arrow pictures, with a faded copy for hover and
 * press, that fires on mouse down and shows a pointing-hand cursor.
 */
#include "editor/TriggerButton.h"

#include "BinaryData.h"

namespace
{
// Any value other than 0 gives the expand arrow, so only 0 selects the collapse picture.
juce::Image arrowPicture (int which)
{
    if (which == 0)
        return juce::ImageCache::getFromMemory (BinaryData::Minimize_arrow_png,
                                                BinaryData::Minimize_arrow_pngSize);

    return juce::ImageCache::getFromMemory (BinaryData::Maximize_arrow_png,
                                            BinaryData::Maximize_arrow_pngSize);
}
} // namespace

TriggerButton::TriggerButton (int which)
    : juce::DrawableButton ("triggerButton", juce::DrawableButton::ImageFitted)
{
    const auto arrow = arrowPicture (which);

    // Fade a copy: the cached picture is shared with every other editor.
    auto faded = arrow.createCopy();
    faded.multiplyAllAlphas (0.65f);
    const auto pressed = faded.createCopy();

    const juce::DrawableImage normalDrawable (arrow), overDrawable (faded), downDrawable (pressed);
    // setImages keeps its own copies of the drawables, so these locals may end with the
    // constructor.
    setImages (&normalDrawable, &overDrawable, &downDrawable);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTriggeredOnMouseDown (true);
    // With no indent the image is fitted to the button's full bounds.
    setEdgeIndent (0);
}
