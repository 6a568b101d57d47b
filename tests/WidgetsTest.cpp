/*
 * Tests the editor's widgets offscreen. Each widget is painted by render into a transparent image
 * and compared pixel by pixel, and its mouse handlers are called directly with events from
 * mouseEventAt, without a window or hit testing. ColorRadioButtons share one juce::Value as their
 * selection. TriggerButton and setUpImageButton are checked for their pictures, their fading and
 * firing on mouse-down. HeightSlider is checked for its layout and thumb. HelpScreen is checked
 * for its close and link areas, with its openUrl hook swapped for a recorder. Parameterised suites
 * get a PrintTo and a name generator so that each case shows its own name.
 */
#include "editor/ColorRadioButton.h"
#include "editor/HeightSlider.h"
#include "editor/HelpScreen.h"
#include "editor/ImageButtonSetup.h"
#include "editor/TriggerButton.h"

#include "BinaryData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Paints a component and its children, at its own size, onto transparency. */
juce::Image render (juce::Component& component)
{
    // Cleared to transparent, so unpainted pixels read alpha 0; with true, paintEntireComponent
    // ignores the component's own alpha level.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

std::int64_t alphaSum (const juce::Image& image)
{
    // Total coverage of the image; the ratio of two sums measures how much a state fades a
    // picture.
    std::int64_t sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum;
}

/** Mouse handlers of some components are protected; the framework calls them through Component. */
void press (juce::Component& component, juce::Point<int> position)
{
    // Calling mouseDown directly skips the framework's hit testing and dispatch.
    component.mouseDown (mouseEventAt (component, position));
}

void release (juce::Component& component, juce::Point<int> position)
{
    component.mouseUp (mouseEventAt (component, position));
}

void runMessageLoop (int milliseconds = 50)
{
    // Value listeners are notified asynchronously, so tests that count changes run the loop first;
    // a stalled loop is not reported here.
    deliverMessages (milliseconds);
}

struct CountingListener final : juce::Value::Listener
{
    int changes = 0;
    void valueChanged (juce::Value&) override
    {
        ++changes;
    }
};
} // namespace

//==============================================================================
TEST (ColorRadioButton, ClickSelectsItThroughTheSharedValueAndCallsOnClick)
{
    juce::Value shared (juce::var (0));
    ColorRadioButton first (0), chosen (4);
    // referTo makes both buttons' selection use the same source as shared, so a click on either
    // one is seen by all.
    first.selection.referTo (shared);
    chosen.selection.referTo (shared);

    int clicks = 0;
    chosen.onClick = [&]
    {
        // The selection is already visible to the handler.
        EXPECT_EQ ((int) shared.getValue(), 4);
        ++clicks;
    };

    // Only mouseDown is sent; that alone selects the button and calls onClick.
    chosen.mouseDown (mouseEventAt (chosen, { 3, 3 }));

    EXPECT_EQ ((int) shared.getValue(), 4);
    EXPECT_EQ ((int) first.selection.getValue(), 4);
    EXPECT_EQ (clicks, 1);
}

TEST (ColorRadioButton, ClickOnTheSelectedButtonSendsNoChangeButStillCallsOnClick)
{
    juce::Value shared (juce::var (2));
    CountingListener listener;
    shared.addListener (&listener);

    ColorRadioButton selected (2), other (5);
    selected.selection.referTo (shared);
    other.selection.referTo (shared);
    int clicks = 0;
    selected.onClick = [&]
    {
        ++clicks;
    };

    selected.mouseDown (mouseEventAt (selected, { 1, 1 }));
    // The listener would be called only from the message loop, so the loop runs before changes is
    // checked.
    runMessageLoop();
    EXPECT_EQ ((int) shared.getValue(), 2);
    EXPECT_EQ (clicks, 1);
    // The value was already 2, so the click makes no change to report.
    EXPECT_EQ (listener.changes, 0);

    other.mouseDown (mouseEventAt (other, { 1, 1 }));
    runMessageLoop();
    EXPECT_EQ (listener.changes, 1);

    // The listener is destroyed before shared, so it has to be removed first.
    shared.removeListener (&listener);
}

TEST (ColorRadioButton, ClickWithoutOnClickOnlySelects)
{
    // Without referTo, the button selects through its own value.
    ColorRadioButton button (6);
    button.mouseDown (mouseEventAt (button, { 0, 0 }));
    EXPECT_EQ ((int) button.selection.getValue(), 6);
}

struct ColourButtonCase
{
    const char* name;
    int width, height;
    juce::Colour colour;
    int selectedIndex;
    juce::Colour expectedOutline;
};

// Readable test names in ctest instead of raw bytes.
void PrintTo (const ColourButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourButtonPainting : public testing::TestWithParam<ColourButtonCase>
{
};

TEST_P (ColourButtonPainting, ShowsTheOpaqueColourInsideAOnePixelOutline)
{
    const auto& c = GetParam();
    ColorRadioButton button (3);
    // The button's index is 3, so a selectedIndex of 3 marks it as selected.
    button.selection = c.selectedIndex;
    button.colour = c.colour;
    button.setSize (c.width, c.height);

    const auto image = render (button);
    // The fill is expected at full alpha whatever alpha the colour has; a default Colour() is
    // transparent black and shows as opaque black.
    const auto opaque = c.colour.withAlpha (1.0f);

    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            // Edge pixels expect the outline: at 3 x 3 only (1, 1) is inside, and at 2 x 2 or 1
            // pixel thick nothing is.
            const bool onOutline = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
            const auto expected = onOutline ? c.expectedOutline : opaque;
            // ASSERT stops at the first wrong pixel instead of reporting every one.
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << "pixel " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ColourButtonPainting,
    testing::Values (ColourButtonCase { "SelectedShowsYellow", 15, 15, juce::Colour (0xff2080c0), 3,
                                        juce::Colours::yellow },
                     ColourButtonCase { "OthersShowWhite", 15, 15, juce::Colour (0xff2080c0), 4,
                                        juce::Colours::white },
                     ColourButtonCase { "HalfTransparentShownOpaque", 15, 15, juce::Colour (0x80ff4000), 3,
                                        juce::Colours::yellow },
                     ColourButtonCase { "InitialTransparentBlackShownBlack", 15, 15, juce::Colour(), 0,
                                        juce::Colours::white },
                     ColourButtonCase { "ThreeByThreeKeepsOneInnerPixel", 3, 3, juce::Colour (0xff00ff00), 3,
                                        juce::Colours::yellow },
                     ColourButtonCase { "TwoByTwoIsAllOutline", 2, 2, juce::Colour (0xff00ff00), 3,
                                        juce::Colours::yellow },
                     ColourButtonCase { "OnePixelWideIsAllOutline", 1, 15, juce::Colour (0xff00ff00), 1,
                                        juce::Colours::white },
                     ColourButtonCase { "OnePixelHighIsAllOutline", 15, 1, juce::Colour (0xff00ff00), 3,
                                        juce::Colours::yellow }),
    [] (const testing::TestParamInfo<ColourButtonCase>& param) { return std::string (param.param.name); });

TEST (ColorRadioButton, OutlineFollowsTheSharedValue)
{
    juce::Value shared (juce::var (0));
    std::array<ColorRadioButton, 7> buttons { ColorRadioButton (0), ColorRadioButton (1),
                                              ColorRadioButton (2), ColorRadioButton (3),
                                              ColorRadioButton (4), ColorRadioButton (5),
                                              ColorRadioButton (6) };
    for (auto& b : buttons)
    {
        b.selection.referTo (shared);
        b.setSize (15, 15);
    }

    for (int selected : { 0, 6, 3 })
    {
        // The shared value is assigned and the buttons are painted with no message loop in
        // between, so painting has to read the selection straight from the value.
        shared = selected;
        for (auto& b : buttons)
        {
            const auto expected = b.index == selected ? juce::Colours::yellow : juce::Colours::white;
            // (0, 7) lies on the left edge of a 15 x 15 button, half-way down.
            EXPECT_EQ (render (b).getPixelAt (0, 7).getARGB(), expected.getARGB())
                << "button " << b.index << " with " << selected << " selected";
        }
    }
}

//==============================================================================
namespace
{
juce::Image cachedPicture (const void* data, int size)
{
    // Loads through the image cache, so repeated calls for the same data return the same image.
    return juce::ImageCache::getFromMemory (data, size);
}

bool samePixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Images of different sizes never match.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                return false;
            // Colour channels of nearly transparent pixels carry no information after premultiplying.
            if (p.getAlpha() > 32 && (std::abs (p.getRed() - q.getRed()) > tolerance ||
                                      std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                                      std::abs (p.getBlue() - q.getBlue()) > tolerance))
                return false;
        }
    return true;
}
} // namespace

struct ArrowCase
{
    const char* name;
    // which is passed to the TriggerButton constructor; data and size hold the picture it is
    // expected to show.
    int which;
    const void* data;
    int size;
};

void PrintTo (const ArrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TriggerButtonArrows : public testing::TestWithParam<ArrowCase>
{
};

TEST_P (TriggerButtonArrows, ShowsItsArrowAndFadesItOverAndDown)
{
    const auto& c = GetParam();
    TriggerButton button (c.which);
    // samePixels compares bounds, so this size has to equal the picture's own size.
    button.setSize (72, 148);
    button.setVisible (true);

    const auto normal = render (button);
    EXPECT_TRUE (samePixels (normal, cachedPicture (c.data, c.size), 2))
        << "the normal state shows the arrow as is";

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        const auto faded = render (button);
        // Over and down draw the arrow at about 65 percent of its normal coverage.
        const auto ratio = (double) alphaSum (faded) / (double) alphaSum (normal);
        EXPECT_NEAR (ratio, 0.65, 0.01) << "state " << (int) state;
    }

    button.setState (juce::Button::buttonNormal);
    // The comparison is exact: the faded drawing must not have altered the picture shared through
    // the cache.
    EXPECT_TRUE (samePixels (render (button), normal, 0)) << "the cached picture itself stays unfaded";
}

INSTANTIATE_TEST_SUITE_P (Arrows, TriggerButtonArrows,
                          testing::Values (ArrowCase { "Collapse", 0, BinaryData::Minimize_arrow_png,
                                                       BinaryData::Minimize_arrow_pngSize },
                                           ArrowCase { "Expand", 1, BinaryData::Maximize_arrow_png,
                                                       BinaryData::Maximize_arrow_pngSize }),
                          [] (const testing::TestParamInfo<ArrowCase>& param)
                          { return std::string (param.param.name); });

TEST (TriggerButton, FiresOnMouseDownWithAPointingHand)
{
    TriggerButton button (0);
    button.setSize (18, 37);
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&]
    {
        ++clicks;
    };

    // The click fires on press; the release that follows must not fire it again.
    press (button, { 9, 18 });
    EXPECT_EQ (clicks, 1);
    release (button, { 9, 18 });
    EXPECT_EQ (clicks, 1) << "releasing the mouse must not fire again";

    EXPECT_EQ (button.getName(), "triggerButton");
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

TEST (TriggerButton, ArrowFillsTheButtonWithoutMargin)
{
    TriggerButton button (1);
    button.setSize (18, 37);
    // The picture bounds are the button's whole local bounds, with no inset.
    EXPECT_EQ (button.getImageBounds(), juce::Rectangle<float> (0.0f, 0.0f, 18.0f, 37.0f));
}

//==============================================================================
TEST (ImageButtonSetup, PictureButtonLooksTheSameInEveryStateAndFiresOnMouseDown)
{
    juce::DrawableButton button ("Save Preset", juce::DrawableButton::ImageFitted);
    setUpImageButton (button, cachedPicture (BinaryData::SavePreset_jpeg, BinaryData::SavePreset_jpegSize));
    button.setSize (40, 40);
    button.setVisible (true);

    const auto normal = render (button);
    EXPECT_GT (alphaSum (normal), 0);
    // The framework's edge indent of 3 stays, so the picture keeps clear of the border.
    EXPECT_EQ (normal.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (normal.getPixelAt (20, 20).getAlpha(), 255);

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        // Tolerance 0: over and down must draw exactly what normal draws.
        EXPECT_TRUE (samePixels (render (button), normal, 0)) << "state " << (int) state;
    }

    button.setState (juce::Button::buttonNormal);
    int clicks = 0;
    button.onClick = [&]
    {
        ++clicks;
    };
    // Like TriggerButton, the image button fires on press rather than on release.
    press (button, { 20, 20 });
    EXPECT_EQ (clicks, 1);
    release (button, { 20, 20 });
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

//==============================================================================
struct SliderLayoutCase
{
    int width, height;
    juce::Rectangle<int> expected;
};

void PrintTo (const SliderLayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class HeightSliderLayout : public testing::TestWithParam<SliderLayoutCase>
{
};

TEST_P (HeightSliderLayout, KeepsTwentyFreeAtTopAndBottom)
{
    const auto& c = GetParam();
    HeightSlider slider;
    slider.setSize (c.width, c.height);

    // A reference dynamic_cast throws if the look-and-feel lacks the slider methods, which fails
    // the test.
    auto& look = dynamic_cast<juce::Slider::LookAndFeelMethods&> (slider.getLookAndFeel());
    const auto layout = look.getSliderLayout (slider);
    EXPECT_EQ (layout.sliderBounds, c.expected);
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Sizes, HeightSliderLayout,
                          testing::Values (SliderLayoutCase { 55, 200, { 0, 20, 55, 160 } },
                                           SliderLayoutCase { 10, 100, { 0, 20, 10, 60 } },
                                           SliderLayoutCase { 55, 40, { 0, 20, 55, 0 } },
                                           SliderLayoutCase { 55, 30, { 0, 10, 55, 0 } }),
                          [] (const testing::TestParamInfo<SliderLayoutCase>& param) {
                              return std::to_string (param.param.width) + "x" +
                                     std::to_string (param.param.height);
                          });

struct ThumbCase
{
    const char* name;
    double value;
};

void PrintTo (const ThumbCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeightSliderThumb : public testing::TestWithParam<ThumbCase>
{
};

TEST_P (HeightSliderThumb, DrawsOnlyTheThumbWithItsTopAtTheSliderPosition)
{
    const auto value = GetParam().value;
    HeightSlider slider;
    // An interval of 0 keeps the range continuous, so -7.4 is not snapped.
    slider.setRange (-30.0, 0.0, 0.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setSize (55, 200);

    // Vertical: 0 at the top of the 20..180 travel, -30 at its bottom.
    const auto expectedTop = (int) (20.0 + (0.0 - value) / 30.0 * 160.0);

    // The expected thumb: the slider picture scaled into 55 x 20 the same way, with every other
    // pixel transparent.
    juce::Image thumb (juce::Image::ARGB, 55, 20, true);
    {
        juce::Graphics g (thumb);
        const auto picture =
            cachedPicture (BinaryData::Sidebar_Slider_png, BinaryData::Sidebar_Slider_pngSize);
        g.drawImage (picture, 0, 0, 55, 20, 0, 0, picture.getWidth(), picture.getHeight());
    }

    const auto image = render (slider);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto inThumb = y >= expectedTop && y < expectedTop + 20;
            const auto expected = inThumb ? thumb.getPixelAt (x, y - expectedTop) : juce::Colour();
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << "pixel " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P (Values, HeightSliderThumb,
                          testing::Values (ThumbCase { "Top", 0.0 }, ThumbCase { "Bottom", -30.0 },
                                           ThumbCase { "Middle", -15.0 },
                                           ThumbCase { "BetweenPixels", -7.4 }),
                          [] (const testing::TestParamInfo<ThumbCase>& param)
                          { return std::string (param.param.name); });

//==============================================================================
namespace
{
/** Stands in for the editor's main component, which closes the help screen on any click. */
struct ClickRecorder final : juce::Component
{
    // Keeps the events passed on by the help screen, so tests can check their position and source.
    std::vector<juce::MouseEvent> clicks;
    void mouseDown (const juce::MouseEvent& e) override
    {
        clicks.push_back (e);
    }
};

/** Records what the help screen would open, so no browser starts. */
struct LinkRecorder
{
    LinkRecorder()
        : previous (HelpScreen::openUrl)
    {
        // Replaces the static hook for as long as the recorder lives; the destructor restores it
        // so later tests see the previous hook.
        HelpScreen::openUrl = [this] (const juce::URL& url)
        {
            opened.push_back (url);
        };
    }

    ~LinkRecorder()
    {
        HelpScreen::openUrl = previous;
    }

    std::vector<juce::URL> opened;
    std::function<void (const juce::URL&)> previous;
};
} // namespace

struct HelpPointCase
{
    const char* name;
    int x, y;
    bool closes, opensLink;
};

void PrintTo (const HelpPointCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpScreenAreas : public testing::TestWithParam<HelpPointCase>
{
};

TEST_P (HelpScreenAreas, CursorAndClickFollowTheCloseAndLinkAreas)
{
    const auto& c = GetParam();
    LinkRecorder links;
    ClickRecorder parent;
    HelpScreen help;
    parent.setSize (700, 550);
    parent.addAndMakeVisible (help);
    // The points are in the help screen's own coordinates. The cases put the close area from (564,
    // 22) to (584, 46) and the link area from (240, 400) to (499, 424), both ends included.
    help.setBounds (49, 41, 608, 462);

    // The cursor is checked after a move, before any click.
    help.mouseMove (mouseEventAt (help, { c.x, c.y }));
    const auto expectedCursor =
        c.closes || c.opensLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
    EXPECT_TRUE (help.getMouseCursor() == expectedCursor);

    help.mouseDown (mouseEventAt (help, { c.x, c.y }));

    // A close click hides the screen and passes that click to the parent.
    EXPECT_EQ (help.isVisible(), ! c.closes);
    ASSERT_EQ (parent.clicks.size(), c.closes ? 1u : 0u);
    if (c.closes)
    {
        // Passed on unchanged: still in the help screen's own coordinates.
        EXPECT_EQ (parent.clicks.front().getPosition(), juce::Point<int> (c.x, c.y));
        EXPECT_EQ (parent.clicks.front().eventComponent, &help);
    }

    ASSERT_EQ (links.opened.size(), c.opensLink ? 1u : 0u);
    if (c.opensLink)
    {
        const auto& url = links.opened.front();
        EXPECT_EQ (url.getScheme(), "https");
        EXPECT_EQ (url.getSubPath(), "support");
        // The opened URL has to be HelpScreen::supportUrl exactly.
        EXPECT_EQ (url.toString (false), juce::String (HelpScreen::supportUrl));
    }
}

INSTANTIATE_TEST_SUITE_P (Points, HelpScreenAreas,
                          testing::Values (HelpPointCase { "CloseFirstPixel", 564, 22, true, false },
                                           HelpPointCase { "CloseLastPixel", 584, 46, true, false },
                                           HelpPointCase { "JustPastClose", 585, 47, false, false },
                                           HelpPointCase { "LeftOfClose", 563, 30, false, false },
                                           HelpPointCase { "LinkFirstPixel", 240, 400, false, true },
                                           HelpPointCase { "LinkLastPixel", 499, 424, false, true },
                                           HelpPointCase { "JustPastLink", 500, 425, false, false },
                                           HelpPointCase { "PageText", 300, 200, false, false }),
                          [] (const testing::TestParamInfo<HelpPointCase>& param)
                          { return std::string (param.param.name); });

TEST (HelpScreen, CloseAreaIsInactiveBeforeTheFirstLayout)
{
    LinkRecorder links;
    ClickRecorder parent;
    HelpScreen help;
    // Without bounds the screen has no size yet, so the close area has not been laid out.
    parent.addAndMakeVisible (help);

    help.mouseMove (mouseEventAt (help, { 570, 30 }));
    EXPECT_TRUE (help.getMouseCursor() == juce::MouseCursor::NormalCursor);
    help.mouseDown (mouseEventAt (help, { 570, 30 }));
    EXPECT_TRUE (help.isVisible());
    EXPECT_TRUE (parent.clicks.empty());

    // The link area needs no layout.
    help.mouseDown (mouseEventAt (help, { 300, 410 }));
    // (300, 410) lies inside the link area, which works at any size.
    EXPECT_EQ (links.opened.size(), 1u);
}

TEST (HelpScreen, CloseClickWithoutAParentOnlyHides)
{
    HelpScreen help;
    help.setSize (608, 462);
    help.setVisible (true);
    // A close click with no parent only hides the screen.
    help.mouseDown (mouseEventAt (help, { 570, 30 }));
    EXPECT_FALSE (help.isVisible());
}

TEST (HelpScreen, PictureIsStretchedOverTheWholeScreen)
{
    // Neither size has the picture's aspect ratio, so a fitted picture would leave bands.
    for (auto size : { juce::Point<int> (608, 462), juce::Point<int> (300, 400) })
    {
        HelpScreen help;
        help.setSize (size.x, size.y);
        const auto image = render (help);
        // The four corners and the middles of the top and bottom edges must be almost opaque
        // (alpha above 240).
        for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (size.x - 1, 0),
                             juce::Point<int> (0, size.y - 1), juce::Point<int> (size.x - 1, size.y - 1),
                             juce::Point<int> (size.x / 2, 0), juce::Point<int> (size.x / 2, size.y - 1) })
            EXPECT_GT (image.getPixelAt (corner.x, corner.y).getAlpha(), 240)
                << size.x << " x " << size.y << " at " << corner.x << ", " << corner.y;
    }
}
