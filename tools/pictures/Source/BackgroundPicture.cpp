/*
 * Renders the editor's background as one opaque picture. Every helper draws in design units, and
 * drawBackgroundPicture installs the transform that maps those units to the picture's pixels
 * before calling them. The helpers are called back to front: each fill covers what came before, so
 * the backdrop must come first and the captions must follow the column panel they sit on. Captions
 * and rules share one column span, so they line up with one another.
 */
#include "BackgroundPicture.h"

#include "Palette.h"

namespace pictures
{
namespace
{
// Pixel size of the finished picture; the design-to-picture transform must scale the design area
// onto this.
constexpr int pictureWidth = 2827;
constexpr int pictureHeight = 1801;

// The column's controls span 716 to 835; captions are centred over that span.
constexpr float columnLeft = 716.0f;
// 716 + 119 = 835, so a caption's centre lies at x = 775.5.
constexpr float columnWidth = 119.0f;

// Draws a caption in a 10-unit-high box across the full column span, so the default centred
// justification puts the text over the column's middle whatever its length.
void drawCaption (juce::Graphics& g, const juce::String& text, float y,
                  juce::Justification justification = juce::Justification::centred)
{
    g.setColour (colours::caption);
    g.setFont (captionFont (7.0f));
    g.drawText (text, juce::Rectangle<float> (columnLeft, y, columnWidth, 10.0f), justification, false);
}

// Draws a 0.6-unit line inset 4 units from each column edge, from x = 720 to 831.
void drawRule (juce::Graphics& g, float y)
{
    g.setColour (colours::rule);
    g.fillRect (juce::Rectangle<float> (columnLeft + 4.0f, y, columnWidth - 8.0f, 0.6f));
}

// Paints a vertical gradient over an area slightly larger than the design, then a faint radial
// glow over it.
void drawBackdrop (juce::Graphics& g)
{
    // Generous bounds: the picture starts at design unit (0.3, 0.6), not at the origin.
    const juce::Rectangle<float> all (-4.0f, -4.0f, layout::width + 8.0f, layout::height + 8.0f);
    // Runs from the top colour at y = 0 to the bottom colour at the design's full height.
    g.setGradientFill (juce::ColourGradient (colours::backdropTop, 0.0f, 0.0f, colours::backdropBottom, 0.0f,
                                             layout::height, false));
    g.fillRect (all);

    // A faint light from the top-left keeps the large flat area from looking dead.
    juce::ColourGradient glow (juce::Colours::white.withAlpha (0.035f), 200.0f, 0.0f,
                               juce::Colours::white.withAlpha (0.0f), 200.0f, 420.0f, true);
    // Because the gradient is radial, it fades from its centre at (200, 0) to nothing at a radius
    // of 420 units.
    g.setGradientFill (glow);
    g.fillRect (all);
}

// Builds the frame around the view in layers: shadow, outer frame, lip, then the view's own well.
// Each layer partly covers the one before it, so the shadow shows only outside the frame and the
// lip shows as a 2-unit ring around the view.
void drawViewFrame (juce::Graphics& g)
{
    const auto view = layout::view;
    // The outer frame reaches 6 units beyond the view on each side.
    const auto outer = view.expanded (6.0f);

    // Drawn before the frame fill, so the fill hides the part of the shadow that lies under the
    // frame.
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, {})
        .drawForPath (g,
                      [&]
                      {
                          juce::Path p;
                          p.addRoundedRectangle (outer, 6.0f);
                          return p;
                      }());

    // Shades from a lighter tone at the frame's top edge to a darker tone at its bottom edge.
    g.setGradientFill (juce::ColourGradient (colours::frameOuter.brighter (0.08f), 0.0f, outer.getY(),
                                             colours::frameOuter.darker (0.25f), 0.0f, outer.getBottom(),
                                             false));
    g.fillRoundedRectangle (outer, 6.0f);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (outer, 6.0f, 0.8f);

    // The lip is 2 units wider than the view on each side; its outline marks the frame's inner
    // edge.
    const auto lip = view.expanded (2.0f);
    g.setColour (colours::viewWell);
    g.fillRoundedRectangle (lip, 2.5f);
    g.setColour (colours::frameInner);
    g.drawRoundedRectangle (lip, 2.5f, 0.7f);

    g.setColour (colours::viewWell);
    g.fillRect (view);

    // Short accent marks at the corners, outside the area the view covers.
    g.setColour (colours::accent.withAlpha (0.55f));
    // Each corner mark is an L of two bars, 10 units long and 0.9 thick.
    const float len = 10.0f, t = 0.9f;
    // Edges sit 0.2 units outside the lip, so every bar lies on the frame between 0.2 and 1.1
    // units beyond the lip.
    const auto l = lip.getX() - 0.2f, r = lip.getRight() + 0.2f, top = lip.getY() - 0.2f,
               b = lip.getBottom() + 0.2f;
    // Top-left corner: a horizontal bar and a vertical bar, both starting at (l - t, top - t).
    g.fillRect (juce::Rectangle<float> (l - t, top - t, len, t));
    g.fillRect (juce::Rectangle<float> (l - t, top - t, t, len));
    // The right-hand bars start at r - len + t, so their outer edge is at r + t, which mirrors the
    // l - t edge on the left.
    g.fillRect (juce::Rectangle<float> (r - len + t, top - t, len, t));
    g.fillRect (juce::Rectangle<float> (r, top - t, t, len));
    g.fillRect (juce::Rectangle<float> (l - t, b, len, t));
    g.fillRect (juce::Rectangle<float> (l - t, b - len + t, t, len));
    g.fillRect (juce::Rectangle<float> (r - len + t, b, len, t));
    g.fillRect (juce::Rectangle<float> (r, b - len + t, t, len));
}

// Draws the rounded panel behind the column, with a drop shadow, an edge line and a thin highlight
// along its top.
void drawColumnPanel (juce::Graphics& g)
{
    // Starts right of the collapsed width, so a collapsed editor shows none of it.
    const juce::Rectangle<float> panel (708.0f, 12.0f, 135.0f, 520.0f);

    // The shadow is drawn first, so the panel fill covers the part of it that lies under the
    // panel.
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 6, {})
        .drawForPath (g,
                      [&]
                      {
                          juce::Path p;
                          p.addRoundedRectangle (panel, 7.0f);
                          return p;
                      }());

    g.setColour (colours::panel);
    g.fillRoundedRectangle (panel, 7.0f);
    g.setColour (colours::panelEdge);
    g.drawRoundedRectangle (panel, 7.0f, 0.8f);

    // The highlight is inset 7 units, the corner radius, so it stays on the straight part of the
    // top edge.
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (
        juce::Rectangle<float> (panel.getX() + 7.0f, panel.getY() + 0.8f, panel.getWidth() - 14.0f, 0.5f));
}

// The SAVE label's box runs from 716 to 764, and right alignment makes the text end at x = 764.
void drawPresetSection (juce::Graphics& g)
{
    drawCaption (g, "PRESET", 23.0f);

    // Beside the save button, right-aligned so the pair sits near the column's middle.
    g.setColour (colours::caption);
    g.setFont (captionFont (6.5f));
    g.drawText ("SAVE", juce::Rectangle<float> (columnLeft, 64.0f, 764.0f - columnLeft, 10.0f),
                juce::Justification::centredRight, false);
}

// Maps a pitch in degrees to the y of the thumb's centre, with 0 at the highest position and -30
// at the lowest. jmap is linear, so -15 lands halfway between the two and -10 lands a third of the
// way down. Values outside 0 to -30 are carried past the ends rather than clamped.
float thumbCentreForPitch (float degrees)
{
    const auto highest = layout::thumbTopHighest + layout::thumbHeight * 0.5f;
    const auto lowest = layout::thumbTopLowest + layout::thumbHeight * 0.5f;
    return juce::jmap (degrees, 0.0f, -30.0f, highest, lowest);
}

// The groove runs 8 units beyond the thumb-centre range at each end and is 4 units wide, centred
// on the slider.
void drawPitchSection (juce::Graphics& g)
{
    const auto slider = layout::heightSlider;
    const auto centreX = slider.getCentreX();
    const auto top = thumbCentreForPitch (0.0f);
    const auto bottom = thumbCentreForPitch (-30.0f);

    const juce::Rectangle<float> groove (centreX - 2.0f, top - 8.0f, 4.0f, bottom - top + 16.0f);
    g.setColour (colours::groove);
    g.fillRoundedRectangle (groove, 2.0f);
    g.setColour (colours::rule.brighter (0.15f));
    g.drawRoundedRectangle (groove, 2.0f, 0.5f);

    g.setFont (plainFont (6.0f));
    // Seven ticks, at 0, -5, ..., -30 degrees. Steps 0, 3 and 6 (0, -15 and -30) are major: they
    // are 7 units long, use the caption colour and carry a label. The others are 4 units long.
    for (int step = 0; step <= 6; ++step)
    {
        const auto degrees = -5.0f * (float) step;
        const auto y = thumbCentreForPitch (degrees);
        const bool major = step % 3 == 0;
        const auto length = major ? 7.0f : 4.0f;

        g.setColour (major ? colours::caption : colours::faint);
        // The left tick ends 3 units before the slider's left edge, and the right tick starts 3
        // units after its right edge.
        g.fillRect (juce::Rectangle<float> (slider.getX() - 3.0f - length, y - 0.3f, length, 0.6f));
        g.fillRect (juce::Rectangle<float> (slider.getRight() + 3.0f, y - 0.3f, length, 0.6f));

        if (major)
        {
            // Step 0 reads as a bare 0. The other major steps show 5 * step after a prefix, so
            // step 3 shows 15 and step 6 shows 30, and every label ends with the same suffix.
            const auto label =
                (step == 0 ? juce::String ("0")
                           : juce::String::fromUTF8 ("\xe2\x88\x92") + juce::String (5 * step)) +
                juce::String::fromUTF8 ("\xc2\xb0");
            g.setColour (colours::caption);
            // The label is right-aligned to end at x = 734 and vertically centred on its tick's y.
            g.drawText (label, juce::Rectangle<float> (columnLeft - 4.0f, y - 4.0f, 22.0f, 8.0f),
                        juce::Justification::centredRight, false);
        }
    }

    drawCaption (g, "CAMERA PITCH", 288.0f);
}

void drawColourSections (juce::Graphics& g)
{
    drawRule (g, 306.0f);
    drawCaption (g, "LINE COLOURS", 315.0f);

    // The six colours run across the bands, lowest band first.
    const auto first = layout::lineColourButton (0);
    // The button positions fix where the LOW and HIGH labels go: LOW is left-aligned at the first
    // button's left edge, and HIGH is right-aligned at the last button's right edge.
    const auto last = layout::lineColourButton (5);
    g.setFont (captionFont (5.0f));
    g.setColour (colours::faint);
    g.drawText ("LOW", juce::Rectangle<float> (first.getX(), 350.0f, 20.0f, 7.0f),
                juce::Justification::centredLeft, false);
    g.drawText ("HIGH", juce::Rectangle<float> (last.getRight() - 20.0f, 350.0f, 20.0f, 7.0f),
                juce::Justification::centredRight, false);

    juce::Path arrow;
    const auto y = 353.5f;
    // The arrow is drawn in the faint colour that is still set. Its shaft is 0.5 units thick and
    // its head is 3 units wide and 3 units long, pointing towards HIGH.
    arrow.addArrow (juce::Line<float> (first.getX() + 17.0f, y, last.getRight() - 18.0f, y), 0.5f, 3.0f,
                    3.0f);
    g.fillPath (arrow);

    drawRule (g, 372.0f);
    drawCaption (g, "BACKGROUND", 388.0f);
    drawRule (g, 440.0f);
}

// Draws a 26-unit ring centred on the help hot spot, with a "?" inside it and a HELP caption 2
// units below the spot.
void drawHelpSymbol (juce::Graphics& g)
{
    const auto spot = layout::helpHotSpot;
    const auto circle = juce::Rectangle<float> (26.0f, 26.0f).withCentre (spot.getCentre());

    g.setColour (colours::accent.withAlpha (0.12f));
    g.fillEllipse (circle);
    g.setColour (colours::accent);
    g.drawEllipse (circle, 1.2f);
    g.setFont (boldFont (17.0f));
    // The glyph is nudged 0.3 units right and 0.5 units down from the circle's centre.
    g.drawText ("?", circle.translated (0.3f, 0.5f), juce::Justification::centred, false);

    g.setColour (colours::caption);
    g.setFont (captionFont (6.0f));
    g.drawText ("HELP", juce::Rectangle<float> (columnLeft, spot.getBottom() + 2.0f, columnWidth, 8.0f),
                juce::Justification::centred, false);
}

// Lays out an 18-unit strip at y = 515 across the view's width. It holds the mark, the name, a
// subtitle that follows the name, and a right-aligned credit.
void drawBrand (juce::Graphics& g)
{
    const auto view = layout::view;
    const juce::Rectangle<float> strip (view.getX(), 515.0f, view.getWidth(), 18.0f);

    // A small mark of two lines opening from one point, the picture the plug-in draws.
    const auto mark = juce::Rectangle<float> (14.0f, 14.0f).withPosition (strip.getX(), strip.getY() + 2.0f);
    juce::Path left, right;
    left.startNewSubPath (mark.getCentreX(), mark.getBottom());
    // Each curve runs from the mark's bottom centre to a top corner. Its control point lies 1 unit
    // to that side of the centre and 5 units below the top.
    left.quadraticTo (mark.getCentreX() - 1.0f, mark.getY() + 5.0f, mark.getX(), mark.getY());
    right.startNewSubPath (mark.getCentreX(), mark.getBottom());
    right.quadraticTo (mark.getCentreX() + 1.0f, mark.getY() + 5.0f, mark.getRight(), mark.getY());
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colours::accent);
    g.strokePath (left, stroke);
    g.setColour (colours::accent.withRotatedHue (0.08f).brighter (0.3f));
    g.strokePath (right, stroke);

    auto nameFont = boldFont (15.0f);
    nameFont.setExtraKerningFactor (0.02f);
    const auto nameX = mark.getRight() + 6.0f;
    // The width is measured with the kerned font, so the subtitle placed 9 units after it follows
    // the name as actually drawn.
    const auto nameWidth = nameFont.getStringWidthFloat ("Brightvane");
    g.setColour (colours::bright);
    g.setFont (nameFont);
    g.drawText ("Brightvane",
                juce::Rectangle<float> (nameX, strip.getY(), nameWidth + 2.0f, strip.getHeight()),
                juce::Justification::centredLeft, false);

    g.setColour (colours::caption);
    g.setFont (captionFont (6.5f));
    g.drawText (
        "STEREO FIELD ANALYSER",
        juce::Rectangle<float> (nameX + nameWidth + 9.0f, strip.getY() + 2.5f, 160.0f, strip.getHeight()),
        juce::Justification::centredLeft, false);

    g.setColour (colours::faint);
    // Shifted 2.5 units down, the same offset as the subtitle, so the two texts share a line.
    g.drawText ("FARROWDALE AUDIO", strip.translated (0.0f, 2.5f), juce::Justification::centredRight, false);
}
} // namespace

// Returns an opaque RGB picture, cleared when it is created. The transform maps design units to
// pixels, so every helper below uses design coordinates.
juce::Image drawBackgroundPicture()
{
    juce::Image picture (juce::Image::RGB, pictureWidth, pictureHeight, true);
    juce::Graphics g (picture);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (layout::designToPicture());

    drawBackdrop (g);
    drawViewFrame (g);
    drawColumnPanel (g);
    drawPresetSection (g);
    drawPitchSection (g);
    drawColourSections (g);
    drawHelpSymbol (g);
    drawBrand (g);
    return picture;
}
} // namespace pictures
