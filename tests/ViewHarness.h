#pragma once

#include "editor/view/Nimbrel.h"
#include "processor/OrvalisProcessor.h"

#include "TestSupport.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

/** The real view with a window onto its render thread: it counts frames, checks every frame
    for GL errors and reads frames back on request. Tests and the view benchmark host it. */
class CapturingView final : public Nimbrel
{
public:
    using Nimbrel::Nimbrel;

    /** Stops rendering while this object is still whole: the render thread must never call
        into a half-destroyed view. */
    ~CapturingView() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;

    /** Reads back the first frame rendered after the call, running the message loop while
        it waits. An invalid image when no frame came in time. */
    juce::Image captureFrame (int timeoutMs = hangDeadlineMs);

    /** Arms a capture of the first frame of the next native context; waitForCapture then
        collects it. */
    void captureFirstFrameOfNextContext();
    juce::Image waitForCapture (int timeoutMs = hangDeadlineMs);

    /** Runs the message loop until `count` more frames have been rendered. */
    bool waitForFrames (int count, int timeoutMs = hangDeadlineMs);

    /** How the first band's left height moved in one frame, in pixels: where it was, where
        it went, and where it is heading. */
    struct Step
    {
        float from = 0.0f, to = 0.0f, target = 0.0f;
    };

    /** Arms a record of the first frame, from now on, that moves the first band's left height
        while it is more than a pixel from its target; waitForStep then collects it, or nothing
        when no such frame came in time. */
    void recordNextStep();
    std::optional<Step> waitForStep (int timeoutMs = hangDeadlineMs);

    /** Runs fn on the render thread with the context current and waits for it. */
    bool runOnRenderThread (std::function<void()> fn, int timeoutMs = hangDeadlineMs);

    std::atomic<int> framesRendered { 0 };
    std::atomic<int> contextsCreated { 0 };
    std::atomic<int> glErrors { 0 };
    std::atomic<unsigned int> firstGLError { 0 };
    std::atomic<bool> coreProfile { false };
    std::atomic<int> glVersion { 0 }; // major * 10 + minor
    std::atomic<float> maxLineWidth { 0.0f };

private:
    void readBack();

    std::atomic<bool> captureRequested { false };
    std::atomic<bool> captureFirstOfContext { false };
    std::atomic<bool> captureDone { false };
    juce::Image captured; // written by the render thread before captureDone is set

    std::atomic<bool> stepRequested { false };
    std::atomic<bool> stepDone { false };
    Step recordedStep; // written by the render thread before stepDone is set
};

/** A desktop window of the given size whose only content is the view, for one processor. */
struct ViewHost
{
    ViewHost (OrvalisProcessor& processorToShow, int width, int height);
    ~ViewHost();

    std::array<ColorRadioButton, 7> buttons {
        { ColorRadioButton { 0 }, ColorRadioButton { 1 }, ColorRadioButton { 2 }, ColorRadioButton { 3 },
          ColorRadioButton { 4 }, ColorRadioButton { 5 }, ColorRadioButton { 6 } }
    };
    juce::Component window;
    std::unique_ptr<CapturingView> view;
};

/** Hands a frame to the renderer the way the analysis thread does (which must not run). */
bool publishFrame (Processor& processor, const std::vector<AnalysisPoint>& frame,
                   int timeoutMs = hangDeadlineMs);
