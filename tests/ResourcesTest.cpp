#include "BinaryData.h"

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
    // A version label is drawn over this strip; the page's own border may run along its edge.
    EXPECT_LT (brightestIn (stretched, { 12, 428, 584, 24 }), pageBrightness + 0.1f) << "bottom strip";
}
