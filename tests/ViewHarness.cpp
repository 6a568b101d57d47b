/*
 * Lets tests drive the real view's render thread from the message thread. A caller-side method
 * clears a done flag and arms a request flag, then pumps the message loop until renderOpenGL, on
 * the render thread, serves the request and sets the done flag. Results are written before that
 * flag is set and read after it. Each frame also drains stale GL errors, counts its own, and may
 * record one height step or read its pixels back. ViewHost puts one view in a desktop window, and
 * publishFrame feeds frames through the processor's pointsBack/pointsReady handshake.
 */
#include "ViewHarness.h"

#include "TestSupport.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// Polls done between 2 ms turns of the message loop, and returns false once timeoutMs has passed
// with done still false.
bool runLoopUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        // The render thread may need the message thread (component painting), so waiting
        // here must keep the loop running.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}
} // namespace

CapturingView::~CapturingView()
{
    openGLContext.detach();
}

void CapturingView::newOpenGLContextCreated()
{
    Nimbrel::newOpenGLContextCreated();

    // glVersion packs major and minor, so a 3.3 context gives 33.
    GLint profile = 0, major = 0, minor = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv (GL_MAJOR_VERSION, &major);
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    coreProfile = (profile & (GLint) GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    glVersion = major * 10 + minor;

    GLfloat range[2] = { 0.0f, 0.0f };
    glGetFloatv (GL_SMOOTH_LINE_WIDTH_RANGE, range);
    maxLineWidth = range[1];

    // Discards any errors these queries raised, for example on a context that does not know one of
    // the enums; none of them belongs to the view.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    // The GL driver's libraries are loaded by this point, so they are pinned along with the rest.
    pinLoadedLibraries();
    ++contextsCreated;
}

void CapturingView::renderOpenGL()
{
    // What the framework did before this frame is not the view's doing.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    // Decided before the frame, so that the frame recorded starts after the request.
    const bool recordStep = stepRequested.load() && ! smoothedPoints.empty();
    const float from = recordStep ? smoothedPoints.front().leftY.current : 0.0f;

    Nimbrel::renderOpenGL();

    // Checked again because the frame itself may have emptied smoothedPoints.
    if (recordStep && ! smoothedPoints.empty())
    {
        const auto& height = smoothedPoints.front().leftY;

        // A frame whose target is within a pixel of the start is not recorded, and the request
        // stays armed: with from 100 and target 100.5, the next frame is tried.
        if (std::abs (height.target - from) > 1.0f)
        {
            recordedStep = { from, height.current, height.target };
            stepRequested = false;
            stepDone = true;
        }
    }

    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    {
        // The post-increment returns the old count, so firstGLError is set only for the first
        // error ever seen.
        if (glErrors++ == 0)
            firstGLError = (unsigned int) e;
    }

    // At most one read-back per frame: when captureFirstOfContext fires, the short-circuit leaves
    // captureRequested armed for the next frame.
    if (captureFirstOfContext.exchange (false) || captureRequested.exchange (false))
        readBack();

    // Counted last, so once waitForFrames sees a frame, any capture that frame made is already
    // done.
    ++framesRendered;
}

void CapturingView::readBack()
{
    GLint viewport[4] = { 0, 0, 0, 0 };
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    std::vector<juce::uint8> rgba ((size_t) (w * h * 4));
    // Pack alignment 1 keeps rows tightly packed at w * 4 bytes, matching the size of this buffer.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // At least 1 x 1, so a zero-sized viewport still yields a valid image; the alpha channel is
    // dropped.
    juce::Image image (juce::Image::RGB, juce::jmax (1, w), juce::jmax (1, h), false);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // GL rows run bottom-up.
            const auto* p = rgba.data() + ((size_t) (h - 1 - y) * (size_t) w + (size_t) x) * 4;
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
        }
    }

    captured = image;
    captureDone = true;
}

juce::Image CapturingView::captureFrame (int timeoutMs)
{
    // Cleared before arming, so a done flag left over from an earlier capture is not taken for
    // this one.
    captureDone = false;
    captureRequested = true;
    return waitForCapture (timeoutMs);
}

void CapturingView::captureFirstFrameOfNextContext()
{
    captureDone = false;
    captureFirstOfContext = true;
}

juce::Image CapturingView::waitForCapture (int timeoutMs)
{
    if (! runLoopUntil ([this] { return captureDone.load(); }, timeoutMs))
        return {};

    return captured;
}

void CapturingView::recordNextStep()
{
    stepDone = false;
    stepRequested = true;
}

std::optional<CapturingView::Step> CapturingView::waitForStep (int timeoutMs)
{
    if (! runLoopUntil ([this] { return stepDone.load(); }, timeoutMs))
        return {};

    return recordedStep;
}

bool CapturingView::waitForFrames (int count, int timeoutMs)
{
    // Counted from the call: with 10 frames rendered and count 2, it waits for the 12th.
    const int target = framesRendered.load() + count;
    return runLoopUntil ([this, target] { return framesRendered.load() >= target; }, timeoutMs);
}

bool CapturingView::runOnRenderThread (std::function<void()> fn, int timeoutMs)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    // Posted without blocking (false) while this thread pumps the loop, because the render thread
    // may need the message thread; done is shared so the lambda stays valid after a timeout.
    openGLContext.executeOnGLThread (
        [fn, done] (juce::OpenGLContext&)
        {
            fn();
            done->store (true);
        },
        false);
    return runLoopUntil ([done] { return done->load(); }, timeoutMs);
}

ViewHost::ViewHost (OrvalisProcessor& processorToShow, int width, int height)
{
    view = std::make_unique<CapturingView> (processorToShow, buttons);
    window.setBounds (0, 0, width, height);
    window.addAndMakeVisible (*view);
    view->setBounds (0, 0, width, height);
    window.addToDesktop (0);
    window.setVisible (true);
}

ViewHost::~ViewHost()
{
    // The view, whose destructor detaches the context, goes before the window leaves the desktop.
    view.reset();
    window.removeFromDesktop();
}

bool publishFrame (Processor& processor, const std::vector<AnalysisPoint>& frame, int timeoutMs)
{
    // Waits until the renderer has taken the previous frame, writes pointsBack before raising
    // pointsReady, then waits until this frame is taken too, so true means the renderer consumed
    // it.
    if (! runLoopUntil ([&processor] { return ! processor.pointsReady.load(); }, timeoutMs))
        return false;

    processor.pointsBack = frame;
    processor.pointsReady.store (true);
    return runLoopUntil ([&processor] { return ! processor.pointsReady.load(); }, timeoutMs);
}
