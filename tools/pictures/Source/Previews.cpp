/*
 * Renders four check images from a PictureSet and saves them as PNGs. The first is the painted
 * background with every layout rectangle outlined, the next two are expanded and collapsed
 * mock-ups of the editor, and the last is the help page with its click areas. Each image is drawn
 * at previewScale canvas pixels per design unit, and paintedBackground repeats the editor's
 * placement of the background so outlines and widgets line up with it. writePreviews creates the
 * folder, then writes the images in order and stops at the first failure.
 */
#include "Previews.h"

#include "Palette.h"

namespace pictures
{
namespace
{
// Two canvas pixels per design unit, so a full-width preview is 1698 x 1084 pixels.
constexpr float previewScale = 2.0f;

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is removed first because FileOutputStream appends to an existing file instead
    // of replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The background exactly as the editor paints it, at previewScale pixels per design unit. */
juce::Image paintedBackground (const juce::Image& background, int widthInUnits)
{
    // The canvas is opaque RGB and cleared. widthInUnits lets the collapsed mock-up end at 707
    // units (1414 pixels).
    juce::Image canvas (juce::Image::RGB, juce::roundToInt ((float) widthInUnits * previewScale),
                        juce::roundToInt (layout::height * previewScale), true);
    juce::Graphics g (canvas);
    g.fillAll (juce::Colours::black);
    // The two scales compose to 0.6 canvas pixels per background pixel, so the (1, 2) offset below
    // is measured in background pixels.
    g.addTransform (juce::AffineTransform::scale (layout::unitsPerPixel));
    g.addTransform (juce::AffineTransform::scale (previewScale));
    g.drawImageAt (background, (int) layout::pictureOffsetX, (int) layout::pictureOffsetY);
    return canvas;
}

void outline (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    g.setColour (colour);
    // Half a design unit is one canvas pixel under the preview scale.
    g.drawRect (r, 0.5f);
}

juce::Image overlay (const PictureSet& p)
{
    // Always full width, so the yellow line at collapsedWidth shows where the collapsed editor is
    // cut.
    auto canvas = paintedBackground (p.background, (int) layout::width);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (previewScale));

    const auto red = juce::Colours::red, cyan = juce::Colours::cyan;
    outline (g, layout::view, red);
    outline (g, layout::presetBox, red);
    outline (g, layout::prevButton, red);
    outline (g, layout::nextButton, red);
    outline (g, layout::saveButton, red);
    outline (g, layout::heightSlider, red);
    outline (g, layout::backgroundButton, red);
    outline (g, layout::helpHotSpot, red);
    outline (g, layout::arrow, red);
    for (int i = 0; i < 6; ++i)
        outline (g, layout::lineColourButton (i), red);

    // Where the thumb can be: its highest and its lowest place.
    const auto slider = layout::heightSlider;
    // The two cyan boxes bound the thumb's travel: its top ranges from 102 to 262, which is 160
    // units.
    outline (g, { slider.getX(), layout::thumbTopHighest, slider.getWidth(), layout::thumbHeight }, cyan);
    outline (g, { slider.getX(), layout::thumbTopLowest, slider.getWidth(), layout::thumbHeight }, cyan);

    g.setColour (juce::Colours::yellow);
    g.drawVerticalLine (layout::collapsedWidth, 0.0f, layout::height);
    return canvas;
}

void placeFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds,
                  float edgeIndent)
{
    // Centred placement keeps the image's aspect ratio and fits it inside bounds shrunk by
    // edgeIndent on each side, so a 20-unit button gets at most a 14-unit square.
    g.drawImage (image, bounds.reduced (edgeIndent), juce::RectanglePlacement::centred);
}

juce::Image mockUp (const PictureSet& p, bool collapsed)
{
    // Collapsed, the canvas ends at 707 units, which cuts off the controls from x 716 onward but
    // keeps the arrow at 673 to 691.
    const int widthInUnits = collapsed ? layout::collapsedWidth : (int) layout::width;
    auto canvas = paintedBackground (p.background, widthInUnits);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (previewScale));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // A stand-in for the view so the frame can be judged against something lit.
    g.setColour (juce::Colour (0xff05070a));
    g.fillRect (layout::view);
    const auto view = layout::view;
    // Slices go from 12 down to 0, so nearer and more opaque slices are stroked over farther ones.
    // Depth runs from 168 to 0 units, and alpha runs from 1/13 up to 1.
    for (int slice = 12; slice >= 0; --slice)
    {
        juce::Path left, right;
        const auto depth = (float) slice * 14.0f;
        for (int band = 0; band <= 40; ++band)
        {
            const auto t = (float) band / 40.0f;
            const auto level = 0.75f - 0.55f * t + 0.08f * std::sin ((float) band * 0.9f + (float) slice);
            const auto spread = 0.05f + 0.2f * t * t;
            // For slice 0, band 0: level is 0.75 and spread is 0.05, so y = 503 - 30 - 210 = 263
            // and lx = 353 - 30.4 = 322.6.
            const auto y = view.getBottom() - 30.0f - depth - level * 280.0f;
            const auto lx = view.getCentreX() - spread * view.getWidth() - depth * 0.2f;
            const auto rx = view.getCentreX() + spread * view.getWidth() + depth * 0.2f;
            // The first band starts each sub-path and the remaining 40 extend it.
            band == 0 ? left.startNewSubPath (lx, y) : left.lineTo (lx, y);
            band == 0 ? right.startNewSubPath (rx, y) : right.lineTo (rx, y);
        }
        g.setColour (colours::accent.withAlpha (1.0f - (float) slice / 13.0f));
        g.strokePath (left, juce::PathStrokeType (1.2f));
        g.strokePath (right, juce::PathStrokeType (1.2f));
    }

    // Mirrors what the widgets paint, so the pictures are judged where they will sit.
    const auto presetBox = layout::presetBox;
    g.setColour (juce::Colour (0xff0f1115));
    g.fillRoundedRectangle (presetBox, 3.0f);
    g.setColour (colours::panelEdge.brighter (0.2f));
    g.drawRoundedRectangle (presetBox, 3.0f, 0.6f);
    g.setColour (colours::text);
    g.setFont (plainFont (8.0f));
    g.drawText ("Hello World", presetBox, juce::Justification::centred, false);

    placeFitted (g, p.prev, layout::prevButton, 3.0f);
    placeFitted (g, p.next, layout::nextButton, 3.0f);
    placeFitted (g, p.save, layout::saveButton, 3.0f);
    g.drawImage (collapsed ? p.expandArrow : p.collapseArrow, layout::arrow);

    const auto slider = layout::heightSlider;
    // Maps -10 on the 0 to -30 range to one third of the travel: 102 + 160 / 3 ≈ 155.3, which is
    // truncated to 155 below.
    const auto thumbTop = juce::jmap (-10.0f, 0.0f, -30.0f, layout::thumbTopHighest, layout::thumbTopLowest);
    // The thumb is placed at a quarter of its pixel size in design units.
    g.drawImage (p.thumb, { slider.getX(), (float) (int) thumbTop, (float) (p.thumb.getWidth() / 4),
                            (float) (p.thumb.getHeight() / 4) });

    const juce::Colour samples[] = { juce::Colour (0xff3040c0), juce::Colour (0xff2f8fd8),
                                     juce::Colour (0xff30c0a0), juce::Colour (0xffb0d040),
                                     juce::Colour (0xfff0a030), juce::Colour (0xffe04040) };
    // There are seven swatches: indexes 0 to 5 are line-colour buttons filled from samples, and
    // index 6 is the background button filled black.
    for (int i = 0; i < 7; ++i)
    {
        const auto bounds = i < 6 ? layout::lineColourButton (i) : layout::backgroundButton;
        g.setColour (i == 2 ? juce::Colours::yellow : juce::Colours::white);
        g.fillRect (bounds);
        g.setColour (i < 6 ? samples[i] : juce::Colours::black);
        // Shrinking by 1 leaves a one-unit rim of the border colour, which is yellow only for
        // index 2.
        g.fillRect (bounds.reduced (1.0f));
    }
    return canvas;
}

juce::Image helpOverlay (const PictureSet& p)
{
    juce::Image canvas (juce::Image::RGB, juce::roundToInt (helpLayout::width * previewScale),
                        juce::roundToInt (helpLayout::height * previewScale), true);
    juce::Graphics g (canvas);
    // Stretched before the scale is added, so the help picture fills all 1216 x 924 canvas pixels.
    g.drawImage (p.help, canvas.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    g.addTransform (juce::AffineTransform::scale (previewScale));
    outline (g, helpLayout::closeArea, juce::Colours::red);
    outline (g, helpLayout::linkArea, juce::Colours::red);
    // The overlap of the yellow strip with the link area, from 415 to 425, is the part of the link
    // the label covers.
    outline (g, helpLayout::versionLabel, juce::Colours::yellow);
    return canvas;
}
} // namespace

bool writePreviews (const PictureSet& p, const juce::File& folder)
{
    // && stops at the first failure, so later files are not written.
    return folder.createDirectory().wasOk() &&
           writePng (overlay (p), folder.getChildFile ("background-overlay.png")) &&
           writePng (mockUp (p, false), folder.getChildFile ("editor-expanded.png")) &&
           writePng (mockUp (p, true), folder.getChildFile ("editor-collapsed.png")) &&
           writePng (helpOverlay (p), folder.getChildFile ("help-overlay.png"));
}
} // namespace pictures
