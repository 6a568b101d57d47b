/*
 * Tests for the Nimbrel panel, each run on a fresh OrvalisProcessor and a row of seven colour
 * buttons. A test first stores values into the processor's atomics, then calls open() so the
 * constructor reads them. It then drives a control directly (a click, a wheel move, a text edit or
 * an action message) and reads the processor back. Handlers that run through the message loop only
 * take effect after pump(), so a check made before it sees the state from before the handler ran.
 */
#include "editor/view/Nimbrel.h"
#include "processor/OrvalisProcessor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
void pump (int milliseconds = 60)
{
    // Tests call this after triggerClick, slider moves or text edits and before reading the
    // processor, so that notifications queued on the message loop have reached their handlers.
    deliverMessages (milliseconds);
}

/** A processor whose view is opened on demand, so that a test can set the analysis object
    up first, as a saved state would. The view is never shown: no GL context is made. */
struct PanelFixture : public ::testing::Test
{
    OrvalisProcessor audioProcessor;
    // Declared after audioProcessor, so it is bound only once that member has been constructed;
    // moving it above would bind to an unbuilt object.
    Processor& processor = audioProcessor.processor;
    // The refresh test expects buttons 0 to 5 to take colours[0] to colours[5] and button 6 to
    // take the background.
    std::array<ColorRadioButton, 7> buttons {
        { ColorRadioButton { 0 }, ColorRadioButton { 1 }, ColorRadioButton { 2 }, ColorRadioButton { 3 },
          ColorRadioButton { 4 }, ColorRadioButton { 5 }, ColorRadioButton { 6 } }
    };
    // Empty until open(); tests that open more than once reset it first, so only one view exists
    // at a time.
    std::unique_ptr<Nimbrel> view;

    Nimbrel& open()
    {
        // The new view is constructed before the old one is destroyed, so calling open() on an
        // open view briefly makes two views.
        view = std::make_unique<Nimbrel> (audioProcessor, buttons);
        return *view;
    }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // Needs open() first; only deltaY is set, so the point (100, 100) and the other wheel
        // details keep their defaults.
        view->mouseWheelMove (mouseEventAt (*view, { 100, 100 }), details);
    }

    /** The eye where a rendered frame leaves it: at the camera position. */
    void eyeAtCamera()
    {
        // The wheel test calls this before each case, so the eye starts where the camera was just
        // placed.
        processor.eyeX.store (processor.x.load());
        processor.eyeY.store (processor.y.load());
        processor.eyeZ.store (processor.z.load());
    }
};

struct SelectionListener : public juce::Value::Listener
{
    // Counts every notification, including one whose value did not change.
    int calls = 0;
    void valueChanged (juce::Value&) override
    {
        ++calls;
    }
};
} // namespace

TEST_F (PanelFixture, OpeningStartsTheAnalysisThreadWhichOutlivesTheView)
{
    ASSERT_FALSE (processor.isThreadRunning());
    open();
    EXPECT_TRUE (processor.isThreadRunning());

    view.reset();
    // Destroying the view leaves the processor's thread alone.
    EXPECT_TRUE (processor.isThreadRunning());

    open(); // a reopened editor finds it running
    EXPECT_TRUE (processor.isThreadRunning());
}

// By the expected values: 150 is clamped to 100 and stored back with numBands 100, and 40 is
// stored as it is. For 2, 1 and -5 the bucket is left as it was and the -7 marker stays, so for
// these the view stores nothing.
TEST_F (PanelFixture, BucketIsStoredBackClampedOnlyWhenTheSliderMoved)
{
    struct Case
    {
        int bucket, expectedBucket, expectedBands;
    };

    // numBands starts at a marker value so that an untouched one shows.
    const Case cases[] = { { 150, 100, 100 }, { 40, 40, 40 }, { 2, 2, -7 }, { 1, 1, -7 }, { -5, -5, -7 } };

    for (const auto& c : cases)
    {
        processor.bucket.store (c.bucket);
        // Reset on each pass, so a numBands written on an earlier pass cannot pass as this one's.
        processor.filterBank.numBands.store (-7);
        open();
        // The stored-back values arrive only through the message loop.
        pump();
        EXPECT_EQ (processor.bucket.load(), c.expectedBucket) << "bucket " << c.bucket;
        EXPECT_EQ (processor.filterBank.numBands.load(), c.expectedBands) << "bucket " << c.bucket;
        view.reset();
    }
}

// Each float is shown with six significant digits, and the field text is then parsed and stored
// back. For example, -12.57037353515625 becomes "-12.5704", and the processor then holds
// -12.5704f.
TEST_F (PanelFixture, CameraComesBackWithSixSignificantDigits)
{
    processor.cameraPosition.store (-12.57037353515625f);
    processor.x.store (0.0f);
    processor.y.store (1.6177999973f);
    processor.z.store (1.306519985198975f);

    auto& v = open();
    EXPECT_EQ (v.cameraPositionField.getText(), "-12.5704");
    EXPECT_EQ (v.cameraXField.getText(), "0");
    EXPECT_EQ (v.cameraYField.getText(), "1.6178");
    EXPECT_EQ (v.cameraZField.getText(), "1.30652");

    pump();
    // Exact equality holds because both sides come from the same decimal text.
    EXPECT_EQ (processor.cameraPosition.load(), -12.5704f);
    EXPECT_EQ (processor.x.load(), 0.0f);
    EXPECT_EQ (processor.y.load(), 1.6178f);
    EXPECT_EQ (processor.z.load(), 1.30652f);
}

TEST_F (PanelFixture, ResetViewReturnsToTheStartingCamera)
{
    processor.cameraPosition.store (-20.0f);
    processor.x.store (3.0f);
    processor.y.store (4.0f);
    processor.z.store (5.0f);
    auto& v = open();
    pump();

    v.resetViewButton.triggerClick();
    pump();

    EXPECT_EQ (v.cameraPositionField.getText(), "0");
    EXPECT_EQ (v.cameraXField.getText(), "0");
    EXPECT_EQ (v.cameraYField.getText(), "1.3384");
    EXPECT_EQ (v.cameraZField.getText(), "0.480469");
    EXPECT_EQ (processor.cameraPosition.load(), 0.0f);
    EXPECT_EQ (processor.x.load(), 0.0f);
    EXPECT_EQ (processor.y.load(), 1.3384f);
    EXPECT_EQ (processor.z.load(), 0.480469f);
    // The eye is moved too, not only the camera fields.
    EXPECT_EQ (processor.eyeY.load(), processor.resetY);

    // The fields already read so: nothing is sent, and a camera moved elsewhere stays.
    processor.x.store (7.0f);
    processor.y.store (8.0f);
    processor.z.store (9.0f);
    v.resetViewButton.triggerClick();
    pump();
    EXPECT_EQ (processor.x.load(), 7.0f);
    EXPECT_EQ (processor.y.load(), 8.0f);
    EXPECT_EQ (processor.z.load(), 9.0f);
}

// One wheel step of +1 adds the stored look direction to the camera. With pitch -30 the
// direction's y is -0.5 and its z is -0.866025, so the camera moves from y 1, z 0.5 to y 0.5, z
// 0.5 - 0.866025. Inverting at pitch 0 changes the z step from -1 to +1.
TEST_F (PanelFixture, WheelMovesTheCameraAlongTheLookDirection)
{
    struct Case
    {
        float pitch;
        bool invert;
        float x, y, z;
    };

    const Case cases[] = {
        { 0.0f, false, 0.0f, 1.0f, -0.5f },
        { 0.0f, true, 0.0f, 1.0f, 1.5f },
        { -30.0f, false, 0.0f, 0.5f, 0.5f - 0.866025f },
    };

    auto& v = open();

    for (const auto& c : cases)
    {
        processor.x.store (0.0f);
        processor.y.store (1.0f);
        processor.z.store (0.5f);
        eyeAtCamera();

        // What the render thread writes for this pitch on every frame.
        const auto d = ViewMath::viewDirection (c.pitch, c.invert);
        // Only y and z are stored, and every case expects x to stay 0.
        v.viewDirection.y.store (d.y);
        v.viewDirection.z.store (d.z);

        wheel (1.0f);
        pump();
        EXPECT_NEAR (processor.x.load(), c.x, 1.0e-6f) << c.pitch;
        EXPECT_NEAR (processor.y.load(), c.y, 1.0e-6f) << c.pitch;
        EXPECT_NEAR (processor.z.load(), c.z, 1.0e-6f) << c.pitch;
        // The field shows juce::String's default formatting of the new z.
        EXPECT_EQ (v.cameraZField.getText(), juce::String (c.z));
    }
}

// The hex digits are read from the right, so missing leading digits count as zero. Six digits
// therefore give alpha 0, and an empty text gives 0x00000000.
TEST_F (PanelFixture, ColourFieldsReadHexDigitsFromTheRight)
{
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };

    const Case cases[] = {
        { "ff00ff00", 0xff00ff00 },  // opaque green
        { "00ff00", 0x0000ff00 },    // six digits: alpha 0
        { "#FF0000FF", 0xff0000ff }, // the hash is skipped, capitals count
        { "", 0x00000000 },
    };

    auto& v = open();
    // Differs from every case's result, so a text that changed nothing would fail.
    processor.colours[3] = juce::Colour (0xff123456);

    for (const auto& c : cases)
    {
        v.colourFields[3].setText (c.text, true);
        pump();
        // Colours are read under colourLock, the same lock the tests hold when they write them.
        const juce::ScopedLock sl (processor.colourLock);
        EXPECT_EQ (processor.colours[3].getARGB(), c.argb) << c.text;
    }
}

TEST_F (PanelFixture, RenderPointsShowsThePointSizeSlider)
{
    auto& v = open();
    EXPECT_FALSE (v.pointSizeSlider.isVisible());

    v.renderPointsToggle.setToggleState (true, juce::sendNotification);
    // Read without pump: the toggle's handler has already run when setToggleState returns.
    EXPECT_TRUE (v.renderPoints.load());
    EXPECT_TRUE (v.pointSizeSlider.isVisible());

    v.pointSizeSlider.setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (v.pointSize.load(), 12.0f);

    v.renderPointsToggle.setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (v.renderPoints.load());
    EXPECT_FALSE (v.pointSizeSlider.isVisible());
}

TEST_F (PanelFixture, InvertTogglesFlipOnEveryClick)
{
    auto& v = open();

    for (auto* toggle : { &v.invertCameraToggle, &v.invertLineThicknessToggle })
    {
        // Binds the atomic that belongs to the toggle under test.
        auto& flag = toggle == &v.invertCameraToggle ? v.invertCamera : v.invertLineThickness;

        toggle->triggerClick();
        pump();
        EXPECT_TRUE (flag.load()) << toggle->getName();

        // A second click returns the flag to false rather than keeping it set.
        toggle->triggerClick();
        pump();
        EXPECT_FALSE (flag.load()) << toggle->getName();
    }
}

TEST_F (PanelFixture, PresetRefreshStoresAClampedHistoryOnlyWhenTheSliderMoved)
{
    struct Case
    {
        float historyAtOpening, expectedHistory;
    };

    // Standing elsewhere, the slider moves to 1000 and stores it; standing at 1000 already,
    // it sends nothing and 2000 stays.
    const Case cases[] = { { 500.0f, 1000.0f }, { 1000.0f, 2000.0f } };

    for (const auto& c : cases)
    {
        processor.history.store (c.historyAtOpening);
        auto& v = open();
        pump();

        processor.history.store (2000.0f);
        // The refresh is driven through actionListenerCallback itself. The slider reads 1000 at
        // once, but the processor gets the value only after pump.
        v.actionListenerCallback ("1:No Such Preset");
        EXPECT_EQ (v.historySlider.getValue(), 1000.0);
        pump();
        EXPECT_EQ (processor.history.load(), c.expectedHistory) << "opened at " << c.historyAtOpening;
        view.reset();
    }
}

TEST_F (PanelFixture, PresetRefreshStoresTheTopConvergenceBackUnchanged)
{
    auto& v = open();
    pump();

    processor.convergence.store (0.2f);
    // The refresh leaves convergence at the value already stored in the processor.
    v.actionListenerCallback ("1:No Such Preset");
    pump();
    EXPECT_EQ (processor.convergence.load(), 0.2f);
}

TEST_F (PanelFixture, PresetRefreshSetsEveryControlFromTheAnalysisObject)
{
    auto& v = open();
    pump();

    SelectionListener selection;
    // Removed again at the end, because the listener is a local and the processor outlives it.
    audioProcessor.selectedColourIndex.addListener (&selection);
    // Shown first, so the checks below prove that the refresh hides them.
    v.colourPicker.setVisible (true);
    v.closeColourPickerButton.setVisible (true);

    processor.bucket.store (60);
    processor.energy.store (-200);
    processor.interval.store (0.05f);
    processor.rainbow.store (true);
    processor.cameraPosition.store (-5.5f);
    processor.z.store (2.25f);
    {
        const juce::ScopedLock sl (processor.colourLock);

        // A distinct colour for each index, so a field or button fed from the wrong index fails.
        for (size_t i = 0; i < 6; ++i)
            processor.colours[i] = juce::Colour (0xff000010u + (juce::uint32) i);

        processor.background = juce::Colour (0xff171515);
    }

    // The slider and toggle values below are checked before any pump, so the refresh sets them
    // synchronously.
    v.actionListenerCallback ("1:No Such Preset");

    EXPECT_EQ (v.bucketSlider.getValue(), 60.0);
    EXPECT_EQ (v.energySlider.getValue(), -200.0);
    EXPECT_FLOAT_EQ ((float) v.intervalSlider.getValue(), 0.05f);
    EXPECT_TRUE (v.rainbowToggle.getToggleState());
    EXPECT_EQ (v.cameraPositionField.getText(), "-5.5");
    EXPECT_EQ (v.cameraZField.getText(), "2.25");
    EXPECT_FALSE (v.colourPicker.isVisible());
    EXPECT_FALSE (v.closeColourPickerButton.isVisible());

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (v.colourFields[i].getText(), juce::Colour (0xff000010u + (juce::uint32) i).toString());
        EXPECT_EQ (buttons[i].colour, juce::Colour (0xff000010u + (juce::uint32) i));
    }

    EXPECT_EQ (buttons[6].colour, juce::Colour (0xff171515));

    // The refresh wrote the colour fields without notification, so no handler stores their
    // texts back over a colour changed meanwhile.
    {
        const juce::ScopedLock sl (processor.colourLock);
        processor.colours[0] = juce::Colours::red;
    }

    pump();
    {
        const juce::ScopedLock sl (processor.colourLock);
        EXPECT_EQ (processor.colours[0], juce::Colours::red);
    }

    EXPECT_EQ (selection.calls, 1) << "the selection announces a change without changing";
    // The bucket of 60 reaches numBands only after the pump above.
    EXPECT_EQ (processor.filterBank.numBands.load(), 60);
    audioProcessor.selectedColourIndex.removeListener (&selection);
}

TEST_F (PanelFixture, APressInsideTheCloseButtonHidesThePicker)
{
    juce::Component parent;
    // The parent has the editor's size, and the view takes the bounds the editor gives it.
    parent.setSize (849, 542);
    auto& v = open();
    parent.addAndMakeVisible (v);
    v.setBounds (49, 41, 608, 462);

    v.colourPicker.setVisible (true);
    v.closeColourPickerButton.setVisible (true);

    // The point is in the view's own coordinates; the press is sent to mouseDown directly, not
    // routed through the parent.
    v.mouseDown (mouseEventAt (v, { 300, 300 }));
    EXPECT_TRUE (v.colourPicker.isVisible()) << "a press elsewhere changes nothing";

    // The close button lies at (426, 15) with size 10 by 10; its last row and column are
    // outside.
    v.mouseDown (mouseEventAt (v, { 436, 20 }));
    EXPECT_TRUE (v.colourPicker.isVisible());

    // The last point inside, since the button spans x 426 to 435 and y 15 to 24.
    v.mouseDown (mouseEventAt (v, { 435, 24 }));
    EXPECT_FALSE (v.colourPicker.isVisible());
    EXPECT_FALSE (v.closeColourPickerButton.isVisible());

    v.colourPicker.setVisible (true);
    v.closeColourPickerButton.setVisible (true);
    // The button's own click handler hides the picker as well, but only once the message loop
    // runs.
    v.closeColourPickerButton.triggerClick();
    pump();
    EXPECT_FALSE (v.colourPicker.isVisible());
    EXPECT_FALSE (v.closeColourPickerButton.isVisible());
    parent.removeChildComponent (&v);
}

TEST_F (PanelFixture, LayoutInTheEditorsDesignUnits)
{
    juce::Component parent;
    parent.setSize (849, 542);
    auto& v = open();
    parent.addAndMakeVisible (v);
    v.setBounds (49, 41, 608, 462);

    struct Case
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] = {
        { &v.bucketLabel, { 0, 0, 76, 50 } },
        { &v.bucketSlider, { 0, 23, 76, 50 } },
        { &v.energyLabel, { 0, 60, 76, 50 } },
        { &v.energySlider, { 0, 84, 76, 50 } },
        { &v.historyLabel, { 0, 120, 76, 50 } },
        { &v.historySlider, { 0, 160, 76, 50 } },
        { &v.convergenceLabel, { 0, 200, 76, 50 } },
        { &v.convergenceSlider, { 0, 240, 76, 50 } },
        { &v.intervalLabel, { 0, 280, 76, 50 } },
        { &v.intervalSlider, { 0, 320, 76, 50 } },
        { &v.renderPointsToggle, { 0, 360, 76, 50 } },
        { &v.pointSizeSlider, { 0, 400, 76, 50 } },
        { &v.resetViewButton, { 10, 423, 60, 20 } },
        { &v.cameraPositionField, { 10, 443, 60, 20 } },
        { &v.cameraXField, { 80, 443, 60, 20 } },
        { &v.cameraYField, { 150, 443, 60, 20 } },
        { &v.cameraZField, { 220, 443, 60, 20 } },
        { &v.invertCameraToggle, { 482, 195, 150, 50 } },
        { &v.invertLineThicknessToggle, { 482, 225, 100, 50 } },
        { &v.colourFields[0], { 482, 275, 100, 20 } },
        { &v.colourFields[5], { 482, 375, 100, 20 } },
        { &v.rainbowToggle, { 482, 400, 76, 15 } },
        { &v.colourPicker, { 422, 10, 180, 90 } },
        { &v.closeColourPickerButton, { 426, 15, 10, 10 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getName();

    // The view's width and height are copied from its bounds, 608 by 462.
    EXPECT_EQ (v.viewWidth.load(), 608.0f);
    EXPECT_EQ (v.viewHeight.load(), 462.0f);
    parent.removeChildComponent (&v);
}
