#include "editor/ImageButtonSetup.h"

void setUpImageButton (juce::DrawableButton& button, juce::Image image)
{
    // The button copies the drawable, so a local one is enough.
    const juce::DrawableImage drawable (image);
    button.setImages (&drawable, &drawable, &drawable);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setTriggeredOnMouseDown (true);
}
