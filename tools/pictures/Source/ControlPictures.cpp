/*
 * Draws the small control pictures: the slider thumb, the two view-edge arrows, the preset step
 * buttons and the save button. Each function makes its own fixed-size picture and draws straight
 * in pixels, with no transform. Only the save picture is opaque. It is filled with the panel
 * colour so that it blends into the column, and the others stay transparent outside their shapes.
 */
#include "ControlPictures.h"

#include "Palette.h"

namespace pictures
{
namespace
{
// Step and save pictures share this square size.
constexpr int buttonPictureSize = 80;

// Builds an open V made of two lines: from the tail side's top, to the tip at mid-height, back to
// the tail side's bottom. It is left unclosed, so stroking gives a chevron rather than a triangle.
juce::Path chevron (juce::Rectangle<float> area, bool pointsRight)
{
    juce::Path p;
    const auto tipX = pointsRight ? area.getRight() : area.getX();
    const auto tailX = pointsRight ? area.getX() : area.getRight();
    p.startNewSubPath (tailX, area.getY());
    p.lineTo (tipX, area.getCentreY());
    p.lineTo (tailX, area.getBottom());
    return p;
}
} // namespace

juce::Image drawSliderThumbPicture()
{
    juce::Image picture (juce::Image::ARGB, 223, 82, true);
    juce::Graphics g (picture);

    // Inset 3 units horizontally and 4 units vertically, leaving a 217 x 74 body with room for the
    // shadow.
    const auto body = picture.getBounds().toFloat().reduced (3.0f, 4.0f);
    const float corner = 14.0f;

    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 4, { 0, 2 })
        .drawForRectangle (g, body.toNearestInt());

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a515d), 0.0f, body.getY(),
                                             juce::Colour (0xff262a31), 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, corner);

    // Fine grip lines either side of the index line.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Three pairs of 3-pixel lines, centred 10, 20 and 30 pixels above and below the centre. With
    // the centre at y = 41, the outermost pair sits at 11 and 71, inside the body's 4 to 78 span.
    for (int i = 1; i <= 3; ++i)
    {
        const auto dy = 10.0f * (float) i;
        g.fillRect (juce::Rectangle<float> (body.getX() + 28.0f, body.getCentreY() - dy - 1.5f,
                                            body.getWidth() - 56.0f, 3.0f));
        g.fillRect (juce::Rectangle<float> (body.getX() + 28.0f, body.getCentreY() + dy - 1.5f,
                                            body.getWidth() - 56.0f, 3.0f));
    }

    // A light inner outline 2 pixels inside the edge, then a dark outer edge, give the body a
    // bevel.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (body.reduced (2.0f), corner - 2.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.drawRoundedRectangle (body, corner, 2.5f);

    // The index line marks where the pitch is read against the scale.
    const auto index =
        juce::Rectangle<float> (body.getX() + 10.0f, body.getCentreY() - 3.5f, body.getWidth() - 20.0f, 7.0f);
    g.setColour (colours::accent);
    g.fillRoundedRectangle (index, 3.5f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // A narrower 2.5-pixel gloss strip, 1 pixel below the index line's top and inset 4 pixels at
    // each end.
    g.fillRoundedRectangle (index.withHeight (2.5f).translated (0.0f, 1.0f).reduced (4.0f, 0.0f), 1.2f);
    return picture;
}

juce::Image drawArrowPicture (bool pointsRight)
{
    juce::Image picture (juce::Image::ARGB, 72, 148, true);
    juce::Graphics g (picture);

    // The 60 x 132 tab runs from (6, 8) to (66, 140); the 18 x 36 chevron area is centred on it at
    // (36, 74).
    const auto tab = picture.getBounds().toFloat().reduced (6.0f, 8.0f);
    g.setColour (colours::panel.withAlpha (0.92f));
    g.fillRoundedRectangle (tab, 16.0f);
    g.setColour (colours::panelEdge.brighter (0.2f));
    g.drawRoundedRectangle (tab, 16.0f, 3.0f);

    const auto area = juce::Rectangle<float> (18.0f, 36.0f).withCentre (tab.getCentre());
    const juce::PathStrokeType stroke (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colours::accent);
    g.strokePath (chevron (area, pointsRight), stroke);
    return picture;
}

juce::Image drawStepPicture (bool pointsRight)
{
    juce::Image picture (juce::Image::ARGB, buttonPictureSize, buttonPictureSize, true);
    juce::Graphics g (picture);

    // Narrow, so that the triangle stays clear of the preset box these buttons flank.
    const auto area =
        juce::Rectangle<float> (32.0f, 46.0f).withCentre (picture.getBounds().toFloat().getCentre());
    // With pointsRight the corners are (24, 17), (56, 40) and (24, 63); otherwise the x values
    // swap and the tip is at x = 24.
    juce::Path triangle;
    triangle.addTriangle (pointsRight ? area.getX() : area.getRight(), area.getY(),
                          pointsRight ? area.getRight() : area.getX(), area.getCentreY(),
                          pointsRight ? area.getX() : area.getRight(), area.getBottom());
    triangle = triangle.createPathWithRoundedCorners (5.0f);

    g.setColour (colours::text);
    g.fillPath (triangle);
    return picture;
}

juce::Image drawSavePicture()
{
    juce::Image picture (juce::Image::RGB, buttonPictureSize, buttonPictureSize, true);
    juce::Graphics g (picture);
    g.fillAll (colours::panel);

    // A disk: the body, its shutter at the top and its label below.
    const auto disk = picture.getBounds().toFloat().reduced (10.0f);
    juce::Path body;
    body.startNewSubPath (disk.getX(), disk.getY());
    body.lineTo (disk.getRight() - 12.0f, disk.getY());
    body.lineTo (disk.getRight(), disk.getY() + 12.0f);
    body.lineTo (disk.getRight(), disk.getBottom());
    body.lineTo (disk.getX(), disk.getBottom());
    body.closeSubPath();
    body = body.createPathWithRoundedCorners (5.0f);

    g.setColour (colours::text);
    g.fillPath (body);

    g.setColour (colours::panel);
    // The shutter is knocked out of the body in the panel colour at (24, 15), 28 x 17. A
    // body-coloured slot is then put back inside it at x = 44, 7 pixels wide.
    const auto shutter = juce::Rectangle<float> (disk.getX() + 14.0f, disk.getY() + 5.0f, 28.0f, 17.0f);
    g.fillRoundedRectangle (shutter, 2.5f);
    g.setColour (colours::text);
    g.fillRoundedRectangle (shutter.withTrimmedLeft (19.0f).reduced (1.0f, 3.5f), 1.0f);

    g.setColour (colours::panel);
    const auto label =
        juce::Rectangle<float> (disk.getX() + 9.0f, disk.getY() + 32.0f, disk.getWidth() - 18.0f, 22.0f);
    g.fillRoundedRectangle (label, 3.0f);
    g.setColour (colours::accent);
    // Two accent lines on the label, 6 pixels apart; the second is 12 pixels shorter than the
    // first.
    g.fillRoundedRectangle (label.reduced (5.0f, 6.5f).withHeight (3.0f), 1.5f);
    g.fillRoundedRectangle (
        label.reduced (5.0f, 6.5f).withHeight (3.0f).translated (0.0f, 6.0f).withTrimmedRight (12.0f), 1.5f);
    return picture;
}
} // namespace pictures
