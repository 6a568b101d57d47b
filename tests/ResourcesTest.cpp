#include "editor/MainComponent.h"

#include "BinaryData.h"
#include "EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct PictureCase
{
    const char* name;
    const void* data;
    int size;
    int width, height;
    bool transparentCorners;
};

// Readable test names in ctest instead of raw bytes.
void PrintTo (const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmbeddedPictures : public testing::TestWithParam<PictureCase>
{
};
} // namespace

TEST_P (EmbeddedPictures, DecodeAtTheirSizeAndAreSharedByTheCache)
{
    const auto& c = GetParam();
    const auto picture = juce::ImageCache::getFromMemory (c.data, c.size);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), c.width);
    EXPECT_EQ (picture.getHeight(), c.height);

    // The arrows, the thumb and the step buttons sit over the background and must let it through.
    if (c.transparentCorners)
    {
        ASSERT_TRUE (picture.hasAlphaChannel());
        // A soft shadow may leave a trace that no one can see.
        EXPECT_LT (picture.getPixelAt (0, 0).getAlpha(), 8);
        EXPECT_LT (picture.getPixelAt (c.width - 1, c.height - 1).getAlpha(), 8);
    }

    const auto again = juce::ImageCache::getFromMemory (c.data, c.size);
    EXPECT_EQ (again.getPixelData(), picture.getPixelData());
}

INSTANTIATE_TEST_SUITE_P (
    Resources, EmbeddedPictures,
    testing::Values (PictureCase { "Background", BinaryData::Full_Plugin_Cropped_2_jpg,
                                   BinaryData::Full_Plugin_Cropped_2_jpgSize, 2827, 1801, false },
                     PictureCase { "Help", BinaryData::ORV_Help_Menu_png, BinaryData::ORV_Help_Menu_pngSize,
                                   1240, 920, false },
                     PictureCase { "SliderThumb", BinaryData::Sidebar_Slider_png,
                                   BinaryData::Sidebar_Slider_pngSize, 223, 82, true },
                     PictureCase { "CollapseArrow", BinaryData::Minimize_arrow_png,
                                   BinaryData::Minimize_arrow_pngSize, 72, 148, true },
                     PictureCase { "ExpandArrow", BinaryData::Maximize_arrow_png,
                                   BinaryData::Maximize_arrow_pngSize, 72, 148, true },
                     PictureCase { "Save", BinaryData::SavePreset_jpeg, BinaryData::SavePreset_jpegSize, 80,
                                   80, false },
                     PictureCase { "Prev", BinaryData::prev_png, BinaryData::prev_pngSize, 80, 80, true },
                     PictureCase { "Next", BinaryData::next_png, BinaryData::next_pngSize, 80, 80, true }),
    [] (const testing::TestParamInfo<PictureCase>& param) { return std::string (param.param.name); });

namespace
{
float brightness (juce::Colour c)
{
    return c.getPerceivedBrightness();
}

/** The brightest pixel of a help-screen area, with the picture stretched over 608 x 462. */
float brightestIn (const juce::Image& stretched, juce::Rectangle<int> area)
{
    float most = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, brightness (stretched.getPixelAt (x, y)));
    return most;
}
} // namespace

TEST (EmbeddedPictures, HelpPictureHasItsMarksUnderTheClickAreasAndAFreeBottomStrip)
{
    const auto picture =
        juce::ImageCache::getFromMemory (BinaryData::ORV_Help_Menu_png, BinaryData::ORV_Help_Menu_pngSize);
    const auto stretched = picture.rescaled (608, 462, juce::Graphics::highResamplingQuality);

    const auto pageBrightness = brightestIn (stretched, { 40, 350, 200, 20 }); // plain page below the text
    EXPECT_GT (brightestIn (stretched, { 564, 22, 21, 25 }), pageBrightness + 0.3f) << "close mark";
    EXPECT_GT (brightestIn (stretched, { 240, 400, 260, 25 }), pageBrightness + 0.3f) << "support link";
    // The editor lays its version label over this strip; the page's own border may run along
    // its edge.
    EXPECT_LT (brightestIn (stretched, { 12, 415, 584, 37 }), pageBrightness + 0.1f) << "bottom strip";
}

namespace
{
/** The pixels of the help picture drawn in the link's colour below the page's text: the
    support link, underline included. Faint edges count too, down to about a tenth of the colour. */
juce::Rectangle<int> visibleLinkPixels (const juce::Image& picture)
{
    const int firstRow = picture.getHeight() * 395 / 462; // below the rule over the link
    juce::Rectangle<int> found;

    for (int y = firstRow; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            // The link's cyan stands out by its green over red; the page's greys do not.
            const auto c = picture.getPixelAt (x, y);
            if ((int) c.getGreen() - (int) c.getRed() >= 12)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
        }

    return found;
}

/** Records the pages the help screen would open, so that no browser starts. */
struct OpenedLinks
{
    OpenedLinks()
        : previous (HelpScreen::openUrl)
    {
        HelpScreen::openUrl = [this] (const juce::URL&)
        {
            ++count;
        };
    }

    ~OpenedLinks()
    {
        HelpScreen::openUrl = previous;
    }

    std::function<void (const juce::URL&)> previous;
    int count = 0;
};
} // namespace

TEST (EmbeddedPictures, EveryVisiblePixelOfTheHelpLinkAnswersAClick)
{
    const auto picture =
        juce::ImageCache::getFromMemory (BinaryData::ORV_Help_Menu_png, BinaryData::ORV_Help_Menu_pngSize);
    const auto link = visibleLinkPixels (picture);
    ASSERT_FALSE (link.isEmpty());

    // The editor at its design size, one pixel per unit, with the help screen shown.
    OrvalisProcessor processor;
    MainComponent main (processor);
    main.setVisible (true); // finding the child under a point looks only at visible ones
    ASSERT_EQ (main.getHeight(), 542);
    main.mouseDown (mouseEventAt (main, main.getHelpHotSpot().getTopLeft()));
    ASSERT_TRUE (main.helpScreen.isVisible());
    ASSERT_TRUE (main.versionLabel.isVisible());

    // The help screen's pixels that the link's first and last picture rows and columns
    // touch, the picture being stretched over the screen.
    auto& help = main.helpScreen;
    const auto sx = (double) help.getWidth() / picture.getWidth();
    const auto sy = (double) help.getHeight() / picture.getHeight();
    const auto left = (int) std::floor (link.getX() * sx);
    const auto top = (int) std::floor (link.getY() * sy);
    const auto right = (int) std::ceil (link.getRight() * sx) - 1;
    const auto bottom = (int) std::ceil (link.getBottom() * sy) - 1;
    SCOPED_TRACE ("link drawn over " +
                  juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1).toString());

    // The areas are rectangles, so the link's corners stand for all of it.
    for (const auto corner : { juce::Point<int> (left, top), juce::Point<int> (right, top),
                               juce::Point<int> (left, bottom), juce::Point<int> (right, bottom) })
    {
        SCOPED_TRACE (corner.toString());
        EXPECT_EQ (main.getComponentAt (corner + help.getPosition()), &help) << "covered by another child";

        OpenedLinks opened;
        help.mouseDown (mouseEventAt (help, corner));
        EXPECT_EQ (opened.count, 1) << "outside the link area";
    }
}
