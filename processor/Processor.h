#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "processor/FilterBank.h"
#include "processor/SampleWindow.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

/** One band of one analysis frame. */
struct AnalysisPoint
{
    float meanSquareLeft = 0.0f;
    float meanSquareRight = 0.0f;
    float weight = 0.0f; // the band's left/right correlation while the host plays, else 1
};

/** What the analysis makes of values that are no ordinary numbers. Pure; any thread. */
namespace AnalysisGuard
{
/** The sample the analysis takes for one queued sample: the sample itself, or silence when
    it is NaN or infinite. The filter states carry over from frame to frame, so a single
    such sample would otherwise leave every band NaN for good. */
float sampleOrSilence (float sample) noexcept;

/** A band's mean square as handed over: an overflow to infinity becomes the largest finite
    float, and any other value that is no finite number becomes 0; every finite value is kept
    as it is. */
float finiteMeanSquare (float meanSquare) noexcept;

/** A band's correlation as handed over: NaN (no agreement can be measured) becomes 0, as for
    a silent band; infinity becomes full agreement of its sign, 1 or -1. Every finite
    value is kept as it is, beyond 1 in size too. */
float finiteCorrelation (float correlation) noexcept;
} // namespace AnalysisGuard

/** The analysis object: its thread turns the queued stereo signal into frames of per-band
    levels and correlations, and it holds everything the audio, analysis, render and
    message threads share.

    Threads: A = audio, N = analysis, R = OpenGL render, M = message.
*/
struct Processor : public juce::Thread
{
    static constexpr int fifoCapacity = 4096;

    /** Builds the shared state; the thread is created but not started. */
    Processor();

    /** Stops the analysis thread and waits, however long it takes, until it has left its
        loop; the thread is never killed. */
    ~Processor() override;

    /** The analysis loop: a frame, a 16 ms pause, until asked to exit. The pause is a wait on
        the thread's event, which a stop request wakes; nothing else notifies it. */
    void run() override;

    /** Queues one stereo sample for the analysis, or drops it when the queue is full.
        Audio thread; never blocks or allocates. */
    void pushSample (float left, float right) noexcept;

    /** Queues numSamples stereo samples in order; those that find the queue full are
        dropped. Audio thread; never blocks or allocates. */
    void pushSamples (const float* left, const float* right, int numSamples) noexcept;

    /** One analysis frame: drains the queue into the windows, filters them, measures every
        band and hands the frame over when the renderer has taken the previous one. A sample
        that is NaN or infinite enters the windows as silence, and every value handed over is
        finite. Computes with subnormal numbers flushed to zero, and restores the caller's
        floating-point mode.
        Analysis thread (tests and benchmarks call it directly on a stopped object). */
    void analyseFrame (SampleWindow& windowLeft, SampleWindow& windowRight);

    juce::CriticalSection colourLock; // guards colours and background, on every thread
    FilterBank filterBank;
    juce::AbstractFifo sampleFifo { fifoCapacity };                  // A writes, N reads
    std::array<std::pair<float, float>, fifoCapacity> sampleRing {}; // A writes, N reads
    BandOutputs bandOutputs;                                         // N only
    std::vector<AnalysisPoint> pointsBack;    // N fills it while pointsReady is false; R swaps it
    std::vector<AnalysisPoint> pointsFront;   // R only
    std::atomic<int> bucket { 18 };           // M writes; M reads
    std::atomic<bool> pointsReady { false };  // N sets, R clears
    std::atomic<bool> stateChanged { false }; // M sets after applying a state, R clears
    std::atomic<int> energy { -121 };
    std::atomic<float> convergence { 0.078f }; // saved; each frame smooths by the view's own value
    std::atomic<float> history { 44.0f };
    std::atomic<float> interval { 0.1f };
    juce::Colour background;                // under colourLock
    std::array<juce::Colour, 6> colours {}; // under colourLock
    std::atomic<bool> rainbow { false };
    std::atomic<bool> isPlaying { false }; // A writes; N and R read
    std::atomic<float> cameraPosition { 0.0f };
    const float resetX = 0.0f;
    const float resetY = 1.338403f;
    const float resetZ = 0.480469f;
    std::atomic<float> x { 0.1f };
    std::atomic<float> y { 0.1f };
    std::atomic<float> z { 0.1f };
    std::atomic<float> eyeX { 0.0f }; // R copies x, y, z here every frame; M moves it
    std::atomic<float> eyeY { 0.0f };
    std::atomic<float> eyeZ { 0.0f };

private:
    void drainInto (SampleWindow& windowLeft, SampleWindow& windowRight);
    void handOver (const std::vector<std::pair<float, float>>& meanSquares,
                   const std::vector<float>& correlations);

    // Contiguous copies of the two windows for the filter loop; analysis thread only.
    std::vector<float> linearLeft, linearRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
