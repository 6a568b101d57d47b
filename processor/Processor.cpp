#include "processor/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace AnalysisGuard
{
float sampleOrSilence (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}

float finiteMeanSquare (float meanSquare) noexcept
{
    if (std::isfinite (meanSquare))
        return meanSquare;

    return meanSquare > 0.0f ? std::numeric_limits<float>::max() : 0.0f;
}

float finiteCorrelation (float correlation) noexcept
{
    if (std::isnan (correlation))
        return 0.0f;

    return std::isinf (correlation) ? std::copysign (1.0f, correlation) : correlation;
}
} // namespace AnalysisGuard

Processor::Processor()
    : juce::Thread ("Processor")
    , linearLeft (SampleWindow::length)
    , linearRight (SampleWindow::length)
{
    // Room for the largest frame, so that handing frames over never allocates.
    pointsBack.reserve ((std::size_t) FilterBank::maxBands);
    pointsFront.reserve ((std::size_t) FilterBank::maxBands);
}

Processor::~Processor()
{
    // No deadline: a thread killed by force would be cancelled in the middle of a frame, while
    // the members it works on are being freed. On a loaded machine a frame of many bands can
    // take long, but it always ends, and the stop request cuts the pause short.
    stopThread (-1);
}

void Processor::pushSample (float left, float right) noexcept
{
    int start1, size1, start2, size2;
    sampleFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 > 0)
        sampleRing[(std::size_t) start1] = { left, right };
    else if (size2 > 0)
        sampleRing[(std::size_t) start2] = { left, right };

    sampleFifo.finishedWrite (size1 + size2);
}

void Processor::pushSamples (const float* left, const float* right, int numSamples) noexcept
{
    // One grant for the whole block: the pairs that fit are queued in order and the rest are
    // dropped, exactly as one grant per pair would do, without a synchronised store per
    // sample on the audio thread.
    int start1, size1, start2, size2;
    sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    for (int i = 0; i < size1; ++i)
        sampleRing[(std::size_t) (start1 + i)] = { left[i], right[i] };

    for (int i = 0; i < size2; ++i)
        sampleRing[(std::size_t) (start2 + i)] = { left[size1 + i], right[size1 + i] };

    sampleFifo.finishedWrite (size1 + size2);
}

void Processor::run()
{
    SampleWindow windowLeft, windowRight;

    if (threadShouldExit())
        return;

    for (;;)
    {
        analyseFrame (windowLeft, windowRight);

        // A wait rather than a sleep: stopThread's notify ends it at once, and a stop asked
        // for during the frame leaves the event signalled, so the pause is skipped.
        wait (16);

        if (threadShouldExit())
            break;
    }
}

void Processor::analyseFrame (SampleWindow& windowLeft, SampleWindow& windowRight)
{
    // In lasting silence the filter states decay into subnormal numbers and stay there (the
    // rounding keeps them from ever reaching zero), and arithmetic on those costs the
    // processor many times the normal time. Flushing them to zero keeps a silent frame as
    // cheap as any other; values of normal size come out exactly the same.
    const juce::ScopedNoDenormals noDenormals;

    drainInto (windowLeft, windowRight);

    filterBank.followSampleRate();
    filterBank.followBandCount();

    windowLeft.copyTo (linearLeft.data());
    windowRight.copyTo (linearRight.data());
    filterBank.filterWindows (linearLeft.data(), linearRight.data(), (int) SampleWindow::length, bandOutputs);

    const auto meanSquares = bandOutputs.computeMeanSquares();
    const auto correlations = bandOutputs.computeCorrelations();
    handOver (meanSquares, correlations);
}

void Processor::drainInto (SampleWindow& windowLeft, SampleWindow& windowRight)
{
    for (;;)
    {
        int start1, size1, start2, size2;
        sampleFifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 + size2 == 0)
        {
            sampleFifo.finishedRead (0);
            return;
        }

        const auto [left, right] = sampleRing[(std::size_t) (size1 > 0 ? start1 : start2)];
        sampleFifo.finishedRead (size1 + size2);
        windowLeft.pushFront (AnalysisGuard::sampleOrSilence (left));
        windowRight.pushFront (AnalysisGuard::sampleOrSilence (right));

        if (threadShouldExit())
            return;
    }
}

void Processor::handOver (const std::vector<std::pair<float, float>>& meanSquares,
                          const std::vector<float>& correlations)
{
    // While the renderer has not taken the previous frame, this one is dropped: frames are
    // never queued.
    if (pointsReady.load())
        return;

    pointsBack.clear();

    // Even finite samples can overflow the float sums (one near the largest float squares to
    // infinity) and give an infinite level or a correlation that is NaN; the view would keep
    // a NaN in its smoothed points for good.
    for (std::size_t i = 0; i < meanSquares.size(); ++i)
    {
        const float weight = isPlaying.load() ? AnalysisGuard::finiteCorrelation (correlations[i]) : 1.0f;
        pointsBack.push_back ({ AnalysisGuard::finiteMeanSquare (meanSquares[i].first),
                                AnalysisGuard::finiteMeanSquare (meanSquares[i].second), weight });
    }

    pointsReady.store (true);
}
