#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace juce::gl;

namespace
{
constexpr int viewW = 608;
constexpr int viewH = 462;
constexpr int numBands = 20;
constexpr float eyeDistance = 4.0f;
constexpr float sliceStep = 0.5f;
const juce::Colour lineColour (0xff00ff00);
const juce::Colour backgroundColour (0xff000080);

/** Where the renderer should put a point of a slice, by a plain pinhole model of a camera
    at (0, 0, eyeDistance) looking down negative z with a 30-degree vertical view. */
juce::Point<int> expectedPixel (float deviceX, float deviceY, float depth)
{
    const float t = std::tan (juce::degreesToRadians (15.0f));
    const float aspect = (float) viewW / (float) viewH;
    const float ndcX = deviceX / (aspect * t * (eyeDistance - depth));
    const float ndcY = deviceY / (t * (eyeDistance - depth));
    return { juce::roundToInt ((ndcX + 1.0f) * 0.5f * viewW),
             juce::roundToInt ((1.0f - ndcY) * 0.5f * viewH) };
}

/** The strongest green around a pixel: lines are smoothed, so their centre may fall
    between rows. */
int greenAround (const juce::Image& image, juce::Point<int> p, int radius = 2)
{
    int best = 0;

    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            best = std::max (best, (int) image.getPixelAt (p.x + dx, p.y + dy).getGreen());

    return best;
}

/** Levels from -90 dB to -10 dB over the bands, so a line spans y from -0.8 to 0.8. */
float rampMeanSquare (int band)
{
    const float decibels = -90.0f + 80.0f * (float) band / (float) (numBands - 1);
    return std::pow (10.0f, decibels / 20.0f);
}

std::vector<AnalysisPoint> makeFrame (const std::function<AnalysisPoint (int)>& band)
{
    std::vector<AnalysisPoint> frame;

    for (int i = 0; i < numBands; ++i)
        frame.push_back (band (i));

    return frame;
}

std::vector<AnalysisPoint> identicalChannels()
{
    return makeFrame ([] (int i) { return AnalysisPoint { rampMeanSquare (i), rampMeanSquare (i), 1.0f }; });
}

std::vector<AnalysisPoint> oppositeChannels()
{
    return makeFrame ([] (int i) { return AnalysisPoint { rampMeanSquare (i), rampMeanSquare (i), -1.0f }; });
}

/** Silent bands spread from -1 to 1 in correlation, so each slice is a line along the
    bottom from the edges to the centre. */
std::vector<AnalysisPoint> silence()
{
    return makeFrame (
        [] (int i) {
            return AnalysisPoint { 0.0f, 0.0f, -1.0f + 2.0f * (float) i / (numBands - 1) };
        });
}

class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }

    /** Opens the view on a known scene; the analysis thread is stopped so that only the
        test's frames arrive. */
    CapturingView& open (float history = 20.0f, bool playing = false, float convergence = 0.2f)
    {
        auto& p = audioProcessor.processor;
        p.energy = -100;
        p.history = history;
        p.interval = sliceStep;
        p.convergence = convergence;
        p.rainbow = false;
        p.isPlaying = playing;
        p.cameraPosition = 0.0f;
        p.x = 0.0f;
        p.y = 0.0f;
        p.z = eyeDistance;
        {
            const juce::ScopedLock sl (p.colourLock);
            p.colours.fill (lineColour);
            p.background = backgroundColour;
        }

        host = std::make_unique<ViewHost> (audioProcessor, viewW, viewH);
        EXPECT_TRUE (p.stopThread (hangDeadlineMs));
        EXPECT_TRUE (view().waitForFrames (3)) << "the view never rendered";
        return view();
    }

    /** Publishes a frame and lets enough frames pass for the points to settle and for the
        whole history to be written with them, or the given number of frames when the check
        needs only part of the history. */
    void show (const std::vector<AnalysisPoint>& frame, int frames = -1)
    {
        // The slowest convergence the tests set (0.2 a frame) leaves less than a tenth of a
        // pixel after this many frames.
        constexpr int settleFrames = 40;

        ASSERT_TRUE (publishFrame (audioProcessor.processor, frame));
        ASSERT_TRUE (view().waitForFrames (
            frames >= 0 ? frames : (int) audioProcessor.processor.history.load() + settleFrames));
    }

    CapturingView& view()
    {
        return *host->view;
    }

    void TearDown() override
    {
        if (host != nullptr)
        {
            EXPECT_EQ (view().glErrors.load(), 0)
                << "first GL error 0x" << std::hex << view().firstGLError.load();
            host.reset();
        }
    }

    OrvalisProcessor audioProcessor;
    std::unique_ptr<ViewHost> host;
};
} // namespace

TEST_F (RenderFixture, TheContextIsACoreProfileOfAtLeast32)
{
    open();
    EXPECT_TRUE (view().coreProfile.load());
    EXPECT_GE (view().glVersion.load(), 32);
}

TEST_F (RenderFixture, BeforeAnyFrameOnlyTheBackgroundShows)
{
    open();
    const auto image = view().captureFrame();
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), viewW);

    for (int y = 0; y < viewH; y += 7)
        for (int x = 0; x < viewW; x += 7)
            ASSERT_EQ (image.getPixelAt (x, y), backgroundColour) << x << ", " << y;
}

TEST_F (RenderFixture, LinesAppearWhereTheArithmeticPlacesThem)
{
    struct Case
    {
        const char* name;
        std::vector<AnalysisPoint> frame;
        bool playing;
        std::vector<juce::Point<float>> lit, dark; // device x and y of the newest slice
    };

    const Case cases[] = {
        { "identical channels",
          identicalChannels(),
          true,
          { { 0.0f, 0.0f }, { 0.0f, 0.7f } },
          { { -0.5f, 0.0f }, { 0.5f, 0.0f } } },
        { "opposite channels",
          oppositeChannels(),
          true,
          { { -1.0f, 0.0f }, { 1.0f, 0.0f } },
          { { 0.0f, 0.0f } } },
        { "silence", silence(), false, { { -0.5f, -1.0f }, { 0.5f, -1.0f } }, { { 0.0f, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        open (20.0f, c.playing);
        show (c.frame);
        const auto image = view().captureFrame();
        ASSERT_TRUE (image.isValid());

        EXPECT_EQ (image.getPixelAt (0, 0), backgroundColour) << c.name;
        EXPECT_EQ (image.getPixelAt (viewW - 1, 0), backgroundColour) << c.name;

        for (const auto& p : c.lit)
            EXPECT_GT (greenAround (image, expectedPixel (p.x, p.y, 0.0f)), 200)
                << c.name << " at " << p.toString();

        for (const auto& p : c.dark)
            EXPECT_LT (greenAround (image, expectedPixel (p.x, p.y, 0.0f)), 8)
                << c.name << " at " << p.toString();

        TearDown();
    }
}

TEST_F (RenderFixture, OlderSlicesAreFainterAndFurtherBack)
{
    open (20.0f);
    show (silence());
    const auto image = view().captureFrame();
    ASSERT_TRUE (image.isValid());

    // Near the centre every slice's bottom line passes; slice q lies sliceStep * q deeper.
    int previous = 256;

    for (int q = 0; q <= 12; q += 4)
    {
        const auto p = expectedPixel (-0.05f, -1.0f, -sliceStep * (float) q);
        const int green = greenAround (image, p, 1);
        EXPECT_GT (green, 40) << "slice " << q << " at " << p.toString();
        EXPECT_LT (green, previous) << "slice " << q;
        previous = green;
    }

    // Between two slices there is only background.
    const auto between =
        (expectedPixel (-0.05f, -1.0f, 0.0f) + expectedPixel (-0.05f, -1.0f, -sliceStep)) / 2;
    EXPECT_LT (greenAround (image, between, 1), 8);
}

TEST_F (RenderFixture, ReattachingStartsWithAnEmptyHistory)
{
    open (200.0f);
    audioProcessor.processor.interval = 0.02f;
    // A long history, so that no slice fades much, but only part of it written: a hundred
    // slices light about seventy rows where the check asks for forty.
    show (silence(), 100);

    auto litRows = [] (const juce::Image& image)
    {
        int rows = 0;
        const int x = expectedPixel (-0.05f, -1.0f, 0.0f).x;

        for (int y = viewH / 2; y < viewH; ++y)
            rows += image.getPixelAt (x, y).getGreen() > 8 ? 1 : 0;

        return rows;
    };

    const auto before = view().captureFrame();
    ASSERT_TRUE (before.isValid());
    EXPECT_GT (litRows (before), 40);

    view().setVisible (false);
    view().detachView();
    EXPECT_FALSE (view().openGLContext.isAttached());
    view().detachView(); // a second detach changes nothing

    view().captureFirstFrameOfNextContext();
    view().attachView();
    view().attachView(); // nor does a second attach
    view().setVisible (true);

    const auto after = view().waitForCapture();
    ASSERT_TRUE (after.isValid());
    EXPECT_EQ (view().contextsCreated.load(), 2);
    EXPECT_GT (litRows (after), 0) << "the newest slice is drawn";
    EXPECT_LT (litRows (after), 5) << "nothing older survives the new storage";

    ASSERT_TRUE (view().waitForFrames (60));
    EXPECT_GT (litRows (view().captureFrame()), 20);
}

TEST_F (RenderFixture, ClosingTheViewWhileItRendersIsSafe)
{
    for (int round = 0; round < 3; ++round)
    {
        open();
        ASSERT_TRUE (publishFrame (audioProcessor.processor, silence()));
        ASSERT_TRUE (view().waitForFrames (5));

        // Detaching and attaching while frames are being drawn.
        view().detachView();
        view().attachView();
        ASSERT_TRUE (view().waitForFrames (5));
        TearDown();
    }
}

TEST_F (RenderFixture, EveryDrawingOptionRendersWithoutGLErrors)
{
    auto& v = open (50.0f, true);
    show (identicalChannels());

    auto somethingDrawn = [&v]
    {
        const auto image = v.captureFrame();
        int lit = 0;

        for (int y = 0; y < viewH; y += 2)
            for (int x = 0; x < viewW; x += 2)
                lit += image.getPixelAt (x, y) != backgroundColour ? 1 : 0;

        return lit;
    };

    v.renderPointsToggle.setToggleState (true, juce::sendNotification);
    v.pointSizeSlider.setValue (6.0, juce::sendNotificationSync);
    ASSERT_TRUE (v.waitForFrames (10));
    EXPECT_GT (somethingDrawn(), 0) << "points";

    v.renderPointsToggle.setToggleState (false, juce::sendNotification);
    v.invertLineThicknessToggle.triggerClick();
    ASSERT_TRUE (v.waitForFrames (10));
    EXPECT_GT (somethingDrawn(), 0) << "thin lines";

    v.invertCameraToggle.triggerClick();
    ASSERT_TRUE (v.waitForFrames (10));
    EXPECT_TRUE (v.invertCamera.load());
    EXPECT_NEAR (v.viewDirection.z.load(), 1.0f, 1.0e-6f);

    // History beyond the buffers and more bands than the controls allow.
    audioProcessor.processor.history = 5000.0f;
    ASSERT_TRUE (
        publishFrame (audioProcessor.processor, std::vector<AnalysisPoint> (500, { 0.1f, 0.1f, 0.5f })));
    ASSERT_TRUE (v.waitForFrames (30));
    audioProcessor.processor.history = 0.0f;
    ASSERT_TRUE (v.waitForFrames (5));
}

TEST_F (RenderFixture, ConvergenceAndRainbowFollowTheControls)
{
    // The slider took 0.15 from the setting without notification. While the host plays the
    // points move by the slider's fraction per frame, while it is stopped half-way; either
    // way the setting, which the state saves, stays as it was.
    auto& v = open (20.0f, true, 0.15f);
    auto& p = audioProcessor.processor;

    struct Case
    {
        bool playing;
        float rate;
        std::vector<AnalysisPoint> frame; // each unlike the one before, so the points move
    };

    const Case cases[] = { { true, 0.15f, identicalChannels() }, { false, 0.5f, silence() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.playing ? "playing" : "stopped");
        p.isPlaying = c.playing;
        v.recordNextStep();
        ASSERT_TRUE (publishFrame (p, c.frame));
        const auto step = v.waitForStep();
        ASSERT_TRUE (step.has_value()) << "the points never moved";

        EXPECT_NEAR (step->to - step->from, c.rate * (step->target - step->from),
                     1.0e-3f * std::abs (step->target - step->from));
        EXPECT_EQ (p.convergence.load(), 0.15f);
    }

    // The refresh sets the toggle without notification; the renderer must still see it.
    show (identicalChannels());
    const auto green = greenAround (v.captureFrame(), expectedPixel (0.0f, 0.0f, 0.0f));
    EXPECT_GT (green, 200);

    audioProcessor.processor.rainbow = true;
    v.actionListenerCallback ("1:No Such Preset");
    ASSERT_TRUE (v.waitForFrames (5));
    const auto image = v.captureFrame();
    const auto centre = expectedPixel (0.0f, 0.7f, 0.0f);
    const auto colour = image.getPixelAt (centre.x, centre.y);
    EXPECT_GT (colour.getRed() + colour.getBlue(), 100)
        << "rainbow colours, not the green gradient: " << colour.toString();
}

TEST_F (RenderFixture, NewBufferStorageHoldsZeros)
{
    constexpr int history = 10;
    auto& v = open ((float) history);
    show (silence());

    const auto slotBytes = (GLsizeiptr) ((size_t) numBands * 2 * sizeof (float));
    const auto lastSlotOffset = (GLintptr) (v.vertexCapacity * 8) - slotBytes;
    std::vector<float> lastSlot ((size_t) numBands * 2, 7.0f), ring ((size_t) (numBands * 2 * history), 0.0f);

    // Something other than zeros where no slice is ever written, then a state change that
    // gives the ring new storage.
    ASSERT_TRUE (v.runOnRenderThread (
        [&]
        {
            v.leftVertexBuffers.uploadAttribute (0, lastSlot.data(), slotBytes, (int) lastSlotOffset);
            glBindBuffer (GL_ARRAY_BUFFER, 0);
        }));
    audioProcessor.processor.stateChanged = true;
    ASSERT_TRUE (v.waitForFrames (history + 2));

    ASSERT_TRUE (v.runOnRenderThread (
        [&]
        {
            glBindBuffer (GL_ARRAY_BUFFER, v.leftVertexBuffers.attributeBuffers[0]);
            glGetBufferSubData (GL_ARRAY_BUFFER, lastSlotOffset, slotBytes, lastSlot.data());
            glGetBufferSubData (GL_ARRAY_BUFFER, 0, (GLsizeiptr) (ring.size() * sizeof (float)), ring.data());
            glBindBuffer (GL_ARRAY_BUFFER, 0);
        }));

    for (auto value : lastSlot)
        ASSERT_EQ (value, 0.0f);

    // Every slot of the ring has been written again since: each holds a slice along the bottom.
    for (size_t i = 1; i < ring.size(); i += 2)
        ASSERT_NEAR (ring[i], -1.0f, 1.0e-4f) << "vertex " << i / 2;
}

TEST_F (RenderFixture, ShaderBindsItsOutputAndReportsBuildFailures)
{
    auto& v = open();
    GLint outputLocation = -2;
    bool handlesValid = false;
    juce::String failureOutput;
    bool failedHandlesExist = false;

    testing::internal::CaptureStdout();
    ASSERT_TRUE (v.runOnRenderThread (
        [&]
        {
            {
                AnalyzerShader good (v.openGLContext);
                outputLocation = glGetFragDataLocation (good.getProgramID(), AnalyzerShader::fragmentOutput);
                handlesValid = (GLint) good.vertexIn->attributeID >= 0 &&
                               (GLint) good.colourIn->attributeID >= 0 && good.model->uniformID >= 0 &&
                               good.projection->uniformID >= 0 && good.zPos->uniformID >= 0 &&
                               good.alpha->uniformID >= 0;
            }

            AnalyzerShader broken (v.openGLContext, "in vec2 vertexIn; void main() { nonsense; }",
                                   "out vec4 fragColour; void main() { fragColour = vec4(1.0); }");
            failedHandlesExist = broken.vertexIn != nullptr && broken.projection != nullptr;
        }));
    failureOutput = testing::internal::GetCapturedStdout();

    EXPECT_EQ (outputLocation, 0);
    EXPECT_TRUE (handlesValid);
    EXPECT_TRUE (failedHandlesExist) << "the construction goes on after a failure";
    EXPECT_TRUE (failureOutput.containsIgnoreCase ("error")) << failureOutput;
    EXPECT_TRUE (failureOutput.endsWith ("\n"));
}

TEST_F (RenderFixture, ReleasingABufferSetTwiceDeletesNothingMore)
{
    VertexBufferSet neverCreated;
    neverCreated.release(); // no context is current here: it must not touch GL at all
    EXPECT_FALSE (neverCreated.holdsBuffers());

    auto& v = open();
    bool gone = false, fresh = false;
    ASSERT_TRUE (v.runOnRenderThread (
        [&]
        {
            VertexBufferSet set;
            set.create (10, true);
            const GLuint first = set.attributeBuffers[0];
            set.allocateAttribute (0, nullptr, 80, GL_DYNAMIC_DRAW);
            set.release();
            set.release();
            gone = glIsBuffer (first) == GL_FALSE && ! set.holdsBuffers() && set.indexBuffer == 0;

            // A buffer made after the releases keeps its storage.
            VertexBufferSet other;
            other.create (4, false);
            other.allocateAttribute (1, nullptr, 16, GL_DYNAMIC_DRAW);
            set.release();
            fresh = glIsBuffer (other.attributeBuffers[1]) == GL_TRUE;
            other.release();
        }));
    EXPECT_TRUE (gone);
    EXPECT_TRUE (fresh);
}
