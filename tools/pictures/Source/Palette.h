#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours, type and control positions shared by every picture, so that the
    background, the buttons and the help screen read as one product. */
namespace pictures
{
namespace colours
{
const juce::Colour backdropTop { 0xff16191e };
const juce::Colour backdropBottom { 0xff0d0f12 };
const juce::Colour viewWell { 0xff08090b };
const juce::Colour frameOuter { 0xff262b33 };
const juce::Colour frameInner { 0xff3b424e };
// The save button's JPEG has no alpha, so its corners are painted in exactly this colour.
const juce::Colour panel { 0xff1b1e24 };
const juce::Colour panelEdge { 0xff2e333c };
const juce::Colour rule { 0xff2b3039 };
const juce::Colour caption { 0xff8d96a5 };
const juce::Colour faint { 0xff5b6370 };
const juce::Colour text { 0xffc9cfd8 };
const juce::Colour bright { 0xffe8ebf0 };
const juce::Colour accent { 0xff5cc6d0 };
const juce::Colour groove { 0xff0a0b0e };
} // namespace colours

/** Every picture is drawn with this family; the tool stops when it is missing. */
extern const juce::String typefaceName;

/** True when the typeface the pictures are drawn with is installed. */
bool typefaceIsInstalled();

/** The regular or bold face at a height in the units of the current transform. */
juce::Font plainFont (float height);
juce::Font boldFont (float height);

/** Spaced small capitals for captions. */
juce::Font captionFont (float height);

/** The editor's layout in design units: 849 x 542, one picture pixel of the
    background is 0.3 units and the picture is drawn at (1, 2) in that space. */
namespace layout
{
constexpr float width = 849.0f;
constexpr float height = 542.0f;
constexpr float unitsPerPixel = 0.3f;
constexpr float pictureOffsetX = 1.0f;
constexpr float pictureOffsetY = 2.0f;
constexpr int collapsedWidth = 707;

const juce::Rectangle<float> view { 49.0f, 41.0f, 608.0f, 462.0f };
const juce::Rectangle<float> presetBox { 729.0f, 40.0f, 96.0f, 17.0f };
const juce::Rectangle<float> prevButton { 716.0f, 37.0f, 20.0f, 20.0f };
const juce::Rectangle<float> nextButton { 815.0f, 37.0f, 20.0f, 20.0f };
const juce::Rectangle<float> saveButton { 768.0f, 59.0f, 20.0f, 20.0f };
const juce::Rectangle<float> heightSlider { 748.0f, 82.0f, 55.0f, 200.0f };
const juce::Rectangle<float> backgroundButton { 767.0f, 404.0f, 15.0f, 15.0f };
const juce::Rectangle<float> helpHotSpot { 757.0f, 476.0f, 39.0f, 36.0f };
const juce::Rectangle<float> arrow { 673.0f, 253.0f, 18.0f, 37.0f };

// The thumb is 20 units tall and its top edge rides between these two heights.
constexpr float thumbTopHighest = 102.0f;
constexpr float thumbTopLowest = 262.0f;
constexpr float thumbHeight = 20.0f;

juce::Rectangle<float> lineColourButton (int index);

/** Maps design units to pixels of the background picture. */
juce::AffineTransform designToPicture();
} // namespace layout

/** The help screen's own units: 608 x 462, with its picture stretched over them. */
namespace helpLayout
{
constexpr float width = 608.0f;
constexpr float height = 462.0f;
const juce::Rectangle<float> closeArea { 564.0f, 22.0f, 21.0f, 25.0f };
const juce::Rectangle<float> linkArea { 240.0f, 400.0f, 260.0f, 25.0f };
// At run time the editor lays its version label over this strip (the screen's bottom 50
// units, inset by 3); the label takes the clicks there, so nothing of the page may reach it.
const juce::Rectangle<float> versionLabel { 3.0f, 415.0f, 602.0f, 44.0f };
// The part of the link area that still answers clicks.
const juce::Rectangle<float> linkAreaAboveLabel = linkArea.withBottom (versionLabel.getY());
} // namespace helpLayout
} // namespace pictures
