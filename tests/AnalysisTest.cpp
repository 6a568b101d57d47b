#include "processor/Processor.h"
#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace
{
using Signal = std::function<std::pair<float, float> (int)>;

/** A processor with a given band count, fed from a signal and analysed frame by frame the
    way its thread does, but synchronously. */
struct AnalysisFixture
{
    Processor processor;
    SampleWindow left, right;
    int sampleIndex = 0;

    explicit AnalysisFixture (int numBands, bool playing = true)
    {
        processor.filterBank.numBands.store (numBands);
        processor.isPlaying.store (playing);
    }

    /** Feeds `numSamples` of the signal and analyses one frame; returns the frame. */
    std::vector<AnalysisPoint> frame (const Signal& signal, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++sampleIndex)
        {
            const auto [l, r] = signal (sampleIndex);
            processor.pushSample (l, r);
        }

        processor.pointsReady.store (false);
        processor.analyseFrame (left, right);
        EXPECT_TRUE (processor.pointsReady.load());
        return processor.pointsBack;
    }

    /** Runs enough frames for the whole window and the filters to settle on the signal. */
    std::vector<AnalysisPoint> settle (const Signal& signal)
    {
        std::vector<AnalysisPoint> last;

        for (int i = 0; i < 12; ++i)
            last = frame (signal, 2048);

        return last;
    }
};

Signal noise (bool opposite)
{
    auto random = std::make_shared<juce::Random> (1234);
    return [random, opposite] (int)
    {
        const float v = random->nextFloat() * 2.0f - 1.0f;
        return std::pair<float, float> { v, opposite ? -v : v };
    };
}

/** Keeps subnormal numbers in the arithmetic (no flush to zero, whatever mode the caller
    runs in) and restores the caller's mode. */
struct ScopedSubnormalsKept
{
    ScopedSubnormalsKept() noexcept
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    }

    ~ScopedSubnormalsKept()
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (callerFlushes);
    }

    const bool callerFlushes = juce::FloatVectorOperations::areDenormalsDisabled();
};

/** The analysis written out plainly, one band at a time, exactly as the formulas read. It
    notes whether any value it computes is subnormal: where none is, flushing such values to
    zero cannot have changed a result. */
struct PlainAnalysis
{
    std::vector<FilterState> filters;
    bool sawSubnormal = false;

    template <typename T> T noted (T value)
    {
        sawSubnormal = sawSubnormal || std::fpclassify (value) == FP_SUBNORMAL;
        return value;
    }

    explicit PlainAnalysis (const std::vector<FilterState>& initial)
        : filters (initial)
    {
    }

    std::vector<AnalysisPoint> frame (const SampleWindow& wl, const SampleWindow& wr, bool playing)
    {
        std::vector<AnalysisPoint> points;

        for (size_t b = 0; b < filters.size(); ++b)
        {
            auto& f = filters[b];

            // A band above half the rate cannot be filtered (its g turns negative): it reads
            // as a silent band.
            if (f.centre > f.fs / 2)
            {
                points.push_back ({ 0.0f, 0.0f, playing ? 0.0f : 1.0f });
                continue;
            }

            const double g = std::tan (f.centre * 3.1415 / f.fs);
            const double k = f.damping;
            const double D = 1 + k * g + g * g;
            std::vector<float> lb, rb;

            for (size_t j = 0; j < wl.size(); ++j)
            {
                double x = noted (wl[j]);
                double v = noted (((x - f.s1L * (k + g) - f.s2L) / D) * g);
                double bp = noted (f.s1L + v);
                f.s2L = noted ((f.s2L + g * bp) + g * bp);
                f.s1L = noted (bp + v);
                lb.push_back (noted ((float) (k * bp)));

                x = noted (wr[j]);
                v = noted (((x - f.s1R * (k + g) - f.s2R) / D) * g);
                bp = noted (f.s1R + v);
                f.s2R = noted ((f.s2R + g * bp) + g * bp);
                f.s1R = noted (bp + v);
                rb.push_back (noted ((float) (k * bp)));
            }

            auto meanSquare = [this] (const std::vector<float>& v)
            {
                float s = 0.0f;
                for (auto e : v)
                    s = noted (s + noted (e * e));
                return noted (s / (float) v.size());
            };

            auto sigma = [this] (const std::vector<float>& v)
            {
                float s1 = 0, c1 = 0, s2 = 0, c2 = 0;
                for (auto e : v)
                {
                    float y = noted (e - c1), t = noted (s1 + y);
                    c1 = noted ((t - s1) - y);
                    s1 = t;
                    y = noted (noted (e * e) - c2);
                    t = noted (s2 + y);
                    c2 = noted ((t - s2) - y);
                    s2 = t;
                }
                const float n = (float) v.size();
                return noted (std::sqrt (noted ((s2 - noted (s1 * s1 / n)) / n)));
            };

            float p = 0.0f;
            for (size_t j = 0; j < lb.size(); ++j)
                p = noted (p + noted (lb[j] * rb[j]));

            const double mean = noted ((double) p / (double) (float) lb.size());
            const float w = b < 11 ? 0.7f : 1.0f;
            const double d = noted ((double) sigma (lb) * (double) sigma (rb) * (double) w);
            const float value = noted ((float) (d == 0.0 ? mean : mean / d));
            points.push_back ({ meanSquare (lb), meanSquare (rb), playing ? value : 1.0f });
        }

        return points;
    }
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (AnalysisValues, FramesMatchThePlainComputationBitForBit)
{
    struct Case
    {
        int numBands;
        double rate;
    };

    // Band counts that fill the side-by-side blocks exactly and ones that leave a remainder,
    // and rates that leave the top bands above half the rate.
    const Case cases[] = {
        { 1, 44100.0 },   { 13, 44100.0 }, { 18, 44100.0 },  { 75, 44100.0 },
        { 100, 44100.0 }, { 75, 32000.0 }, { 100, 22050.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numBands) + " bands at " + juce::String (c.rate) + " Hz");
        AnalysisFixture fixture (c.numBands);
        fixture.processor.filterBank.sampleRate.store (c.rate);
        juce::Random random (99);
        const Signal signal = [&] (int i)
        {
            const float l = 0.6f * std::sin ((float) i * 0.05f) + 0.3f * (random.nextFloat() - 0.5f);
            const float r = 0.4f * std::sin ((float) i * 0.0123f + 1.0f) + 0.2f * (random.nextFloat() - 0.5f);
            return std::pair<float, float> { l, r };
        };

        // The first frame builds the bank; the plain computation starts from that bank and
        // then follows frame by frame, so that the carried-over states are compared too.
        fixture.frame (signal, 4095);
        PlainAnalysis plain (fixture.processor.filterBank.filters);

        for (int frameIndex = 0; frameIndex < 3; ++frameIndex)
        {
            const auto fast = fixture.frame (signal, 1500);
            // The analysis flushes subnormal numbers to zero and the reference does not: on
            // a signal where no subnormal value arises, equal frames show that the flush
            // leaves ordinary results as they are.
            const auto expected = [&]
            {
                const ScopedSubnormalsKept subnormalsKept;
                EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
                return plain.frame (fixture.left, fixture.right, true);
            }();
            ASSERT_FALSE (plain.sawSubnormal);
            ASSERT_EQ (fast.size(), expected.size());

            for (size_t b = 0; b < fast.size(); ++b)
            {
                EXPECT_TRUE (sameBits (fast[b].meanSquareLeft, expected[b].meanSquareLeft)) << "band " << b;
                EXPECT_TRUE (sameBits (fast[b].meanSquareRight, expected[b].meanSquareRight)) << "band " << b;
                EXPECT_TRUE (sameBits (fast[b].weight, expected[b].weight)) << "band " << b;
            }
        }
    }
}

TEST (AnalysisValues, CorrelationOfIdenticalAndOppositeChannels)
{
    for (const bool opposite : { false, true })
    {
        SCOPED_TRACE (opposite ? "opposite" : "identical");
        AnalysisFixture fixture (18);
        const auto points = fixture.settle (noise (opposite));
        ASSERT_EQ (points.size(), 18u);
        const float sign = opposite ? -1.0f : 1.0f;

        for (size_t b = 0; b < points.size(); ++b)
        {
            SCOPED_TRACE (b);
            // The products' mean is not taken about the means, so slow bands whose window
            // does not average to zero read a little further from zero.
            const float expected = sign * (b < 11 ? 1.0f / 0.7f : 1.0f);
            EXPECT_NEAR (points[b].weight, expected, b < 4 ? 0.15f : 0.03f);
            EXPECT_GE (std::abs (points[b].weight), std::abs (expected) * 0.999f);
            EXPECT_EQ (points[b].meanSquareLeft, points[b].meanSquareRight);
            EXPECT_GT (points[b].meanSquareLeft, 0.0f);
        }
    }
}

TEST (AnalysisValues, SilenceAndOneSilentChannelGiveZero)
{
    struct Case
    {
        const char* name;
        Signal signal;
        bool leftSilent;
        bool rightSilent;
    };

    auto random = std::make_shared<juce::Random> (5);
    const Case cases[] = {
        { "both silent",
          [] (int) {
              return std::pair<float, float> { 0.0f, 0.0f };
          },
          true, true },
        { "left silent",
          [random] (int) {
              return std::pair<float, float> { 0.0f, random->nextFloat() - 0.5f };
          },
          true, false },
        { "right silent",
          [random] (int) {
              return std::pair<float, float> { random->nextFloat() - 0.5f, 0.0f };
          },
          false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisFixture fixture (18);
        const auto points = fixture.settle (c.signal);
        ASSERT_EQ (points.size(), 18u);

        for (const auto& point : points)
        {
            EXPECT_EQ (point.weight, 0.0f);
            EXPECT_EQ (point.meanSquareLeft == 0.0f, c.leftSilent);
            EXPECT_EQ (point.meanSquareRight == 0.0f, c.rightSilent);
        }
    }
}

TEST (AnalysisValues, LastingSilenceLeavesNoSubnormalState)
{
    // Filter states that decay into subnormal numbers stay there and make every later frame
    // several times as slow.
    AnalysisFixture fixture (18);
    fixture.settle (noise (false));
    const Signal silence = [] (int)
    {
        return std::pair<float, float> { 0.0f, 0.0f };
    };
    std::vector<AnalysisPoint> points;

    for (int i = 0; i < 250; ++i)
        points = fixture.frame (silence, 735);

    for (const auto& f : fixture.processor.filterBank.filters)
        for (const double state : { f.s1L, f.s2L, f.s1R, f.s2R })
            EXPECT_NE (std::fpclassify (state), FP_SUBNORMAL) << state;

    for (const auto& point : points)
    {
        EXPECT_EQ (point.meanSquareLeft, 0.0f);
        EXPECT_EQ (point.meanSquareRight, 0.0f);
        EXPECT_EQ (point.weight, 0.0f);
    }
}

TEST (AnalysisValues, BandsAboveHalfTheRateReadAsSilentAtEveryRate)
{
    struct Case
    {
        double rate;
        int firstSilent; // 75 when every band is in range
    };

    const Case cases[] = {
        { 22050.0, 69 }, { 32000.0, 73 }, { 44100.0, 75 }, { 48000.0, 75 }, { 96000.0, 75 }, { 192000.0, 75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        AnalysisFixture fixture (75);
        fixture.processor.filterBank.sampleRate.store (c.rate);
        const auto points = fixture.settle (noise (true));
        ASSERT_EQ (points.size(), 75u);

        for (int b = 0; b < 75; ++b)
        {
            const auto& point = points[(size_t) b];
            SCOPED_TRACE (b);
            EXPECT_TRUE (std::isfinite (point.meanSquareLeft) && std::isfinite (point.meanSquareRight) &&
                         std::isfinite (point.weight));

            if (b >= c.firstSilent)
            {
                EXPECT_EQ (point.meanSquareLeft, 0.0f);
                EXPECT_EQ (point.meanSquareRight, 0.0f);
                EXPECT_EQ (point.weight, 0.0f);
            }
            else
            {
                EXPECT_GT (point.meanSquareLeft, 0.0f);
                EXPECT_LT (point.weight, -0.9f);
            }
        }
    }
}

TEST (AnalysisValues, ASineAtABandCentreIsLoudestInThatBand)
{
    for (const int band : { 3, 9, 14 })
    {
        SCOPED_TRACE (band);
        AnalysisFixture fixture (18);
        fixture.frame ([] (int) { return std::pair<float, float> { 0.0f, 0.0f }; }, 1);
        const double centre = fixture.processor.filterBank.filters[(size_t) band].centre;
        const Signal sine = [centre] (int i)
        {
            const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * centre * i / 44100.0);
            return std::pair<float, float> { v, 0.5f * v };
        };

        const auto points = fixture.settle (sine);
        const auto loudest =
            std::max_element (points.begin(), points.end(),
                              [] (auto& a, auto& b) { return a.meanSquareLeft < b.meanSquareLeft; });
        EXPECT_EQ (loudest - points.begin(), band);
        // A full-scale sine has a mean square of 1/2 and the peak gain is about 1.
        EXPECT_NEAR (loudest->meanSquareLeft, 0.5f, 0.05f);
        EXPECT_NEAR (loudest->meanSquareRight, 0.125f, 0.0125f);
    }
}

TEST (AnalysisValues, WeightsAreOneWhileTheHostIsStopped)
{
    AnalysisFixture fixture (18, false);
    const auto points = fixture.settle (noise (true));
    ASSERT_EQ (points.size(), 18u);

    for (const auto& point : points)
    {
        EXPECT_EQ (point.weight, 1.0f);
        EXPECT_GT (point.meanSquareLeft, 0.0f);
    }
}

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
const float largestFloat = std::numeric_limits<float>::max();

using Samples = std::vector<std::pair<float, float>>;

/** Partly correlated noise at ordinary levels, the same for every run. */
Samples partlyCorrelatedNoise (int length)
{
    Samples samples;
    juce::Random random (7);

    for (int i = 0; i < length; ++i)
    {
        const float shared = random.nextFloat() - 0.5f;
        const float ownLeft = random.nextFloat() - 0.5f;
        const float ownRight = random.nextFloat() - 0.5f;
        samples.push_back ({ 0.4f * shared + 0.2f * ownLeft, 0.4f * shared + 0.2f * ownRight });
    }

    return samples;
}

Signal played (std::shared_ptr<const Samples> samples)
{
    return [samples] (int i)
    {
        return samples->at ((size_t) i);
    };
}

/** Values written over a stretch of a signal, in turn, into the left or both channels. */
struct Burst
{
    std::vector<float> values;
    int length;
    bool bothChannels;

    static constexpr int start = 2 * (int) SampleWindow::length; // the bank has long settled

    int end() const
    {
        return start + length;
    }

    std::shared_ptr<const Samples> over (const Samples& clean, bool asSilence) const
    {
        auto samples = std::make_shared<Samples> (clean);

        for (int j = 0; j < length; ++j)
        {
            const float v = asSilence ? 0.0f : values[(size_t) j % values.size()];
            auto& pair = (*samples)[(size_t) (start + j)];
            pair.first = v;

            if (bothChannels)
                pair.second = v;
        }

        return samples;
    }
};

constexpr int samplesPerFrame = 735; // a 60 Hz frame rate at 44.1 kHz

bool allFinite (const std::vector<AnalysisPoint>& points)
{
    return std::all_of (points.begin(), points.end(),
                        [] (const AnalysisPoint& p)
                        {
                            return std::isfinite (p.meanSquareLeft) && std::isfinite (p.meanSquareRight) &&
                                   std::isfinite (p.weight);
                        });
}

/** Whether the frame analysed after `samplesFed` samples has a window free of the burst. */
bool burstHasLeftTheWindow (const Burst& burst, int samplesFed)
{
    return samplesFed - burst.end() >= (int) SampleWindow::length;
}

void expectSignalWhereTheCleanRunHasIt (const std::vector<AnalysisPoint>& got,
                                        const std::vector<AnalysisPoint>& clean)
{
    ASSERT_EQ (got.size(), clean.size());

    for (size_t b = 0; b < got.size(); ++b)
    {
        SCOPED_TRACE ("band " + std::to_string (b));
        ASSERT_GT (clean[b].meanSquareLeft, 0.0f);
        ASSERT_GT (clean[b].meanSquareRight, 0.0f);
        EXPECT_GT (got[b].meanSquareLeft, 0.0f);
        EXPECT_GT (got[b].meanSquareRight, 0.0f);
    }
}
} // namespace

TEST (AnalysisFaultyInput, ValuesThatAreNoOrdinaryNumbersAreMappedOnlyWhereNeeded)
{
    struct Case
    {
        float in;
        float sample;
        float meanSquare;
        float correlation;
    };

    const float smallest = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        // Every finite value passes unchanged, the lowest bands' correlations beyond 1 too.
        { 0.0f, 0.0f, 0.0f, 0.0f },
        { -0.0f, -0.0f, -0.0f, -0.0f },
        { smallest, smallest, smallest, smallest },
        { 0.25f, 0.25f, 0.25f, 0.25f },
        { 1.0f / 0.7f, 1.0f / 0.7f, 1.0f / 0.7f, 1.0f / 0.7f },
        { -1.0f / 0.7f, -1.0f / 0.7f, -1.0f / 0.7f, -1.0f / 0.7f },
        { largestFloat, largestFloat, largestFloat, largestFloat },
        { -largestFloat, -largestFloat, -largestFloat, -largestFloat },
        // A sample that is no finite number is silence; a level that overflowed is the
        // loudest one (a mean square is never negative); an infinite correlation keeps its
        // sign at full agreement.
        { infinity, 0.0f, largestFloat, 1.0f },
        { -infinity, 0.0f, 0.0f, -1.0f },
        { notANumber, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_TRUE (sameBits (AnalysisGuard::sampleOrSilence (c.in), c.sample));
        EXPECT_TRUE (sameBits (AnalysisGuard::finiteMeanSquare (c.in), c.meanSquare));
        EXPECT_TRUE (sameBits (AnalysisGuard::finiteCorrelation (c.in), c.correlation));
    }
}

TEST (AnalysisFaultyInput, NonFiniteSamplesCountAsSilenceAndLeaveNoTrace)
{
    // One NaN or infinity reaching the filters used to leave every band NaN for good.
    const Burst bursts[] = {
        { { notANumber }, 1, true },
        { { infinity }, 1, true },
        { { -infinity }, 1, false },
        { { notANumber }, 512, true },
        { { infinity }, 512, false },
        { { -infinity }, 512, true },
        { { notANumber, infinity, -infinity }, 512, true }, // a faulty plug-in's block
    };

    const int length = Burst::start + 512 + (int) SampleWindow::length + samplesPerFrame;
    const auto clean = std::make_shared<const Samples> (partlyCorrelatedNoise (length));
    AnalysisFixture cleanRun (18);
    std::vector<std::vector<AnalysisPoint>> cleanFrames;

    for (int fed = samplesPerFrame; fed <= length; fed += samplesPerFrame)
        cleanFrames.push_back (cleanRun.frame (played (clean), samplesPerFrame));

    for (const auto& burst : bursts)
    {
        SCOPED_TRACE (juce::String (burst.length) + " samples of " + juce::String (burst.values.front()) +
                      (burst.values.size() > 1 ? " and others" : "") +
                      (burst.bothChannels ? ", both channels" : ", left"));
        const auto faulty = played (burst.over (*clean, false));
        const auto silenced = played (burst.over (*clean, true));
        AnalysisFixture faultyRun (18), silencedRun (18);

        // Every frame, from the burst's arrival to long after, is that of a bank that was fed
        // silence in the burst's place.
        for (size_t f = 0; f < cleanFrames.size(); ++f)
        {
            SCOPED_TRACE ("frame " + std::to_string (f));
            const auto got = faultyRun.frame (faulty, samplesPerFrame);
            const auto expected = silencedRun.frame (silenced, samplesPerFrame);
            ASSERT_TRUE (allFinite (got));
            ASSERT_EQ (got.size(), expected.size());

            for (size_t b = 0; b < got.size(); ++b)
            {
                EXPECT_TRUE (sameBits (got[b].meanSquareLeft, expected[b].meanSquareLeft)) << "band " << b;
                EXPECT_TRUE (sameBits (got[b].meanSquareRight, expected[b].meanSquareRight)) << "band " << b;
                EXPECT_TRUE (sameBits (got[b].weight, expected[b].weight)) << "band " << b;
            }

            if (burstHasLeftTheWindow (burst, faultyRun.sampleIndex))
            {
                expectSignalWhereTheCleanRunHasIt (got, cleanFrames[f]);
                break;
            }
        }
    }
}

TEST (AnalysisFaultyInput, TheLargestFiniteSampleGivesFiniteFramesUntilItsRingingDiesAway)
{
    // Such a sample is a finite signal and is filtered as one; the filters run in double, but
    // its levels overflow the float sums.
    const Burst bursts[] = {
        { { largestFloat }, 1, true },
        { { -largestFloat }, 1, false },
        { { largestFloat }, 512, true },
        { { largestFloat, -largestFloat }, 512, true },
    };

    // The filters carry its ring from frame to frame; the slowest of 18 bands loses more than
    // a hundred decibels of it per frame.
    constexpr int framesToDieAway = 30;
    const int length = Burst::start + 512 + (framesToDieAway + 2) * samplesPerFrame;
    const auto clean = std::make_shared<const Samples> (partlyCorrelatedNoise (length));

    for (const auto& burst : bursts)
    {
        SCOPED_TRACE (juce::String (burst.length) + " samples of " + juce::String (burst.values.front()) +
                      (burst.bothChannels ? ", both channels" : ", left"));
        const auto faulty = played (burst.over (*clean, false));
        AnalysisFixture cleanRun (18), faultyRun (18);
        bool checkedSignal = false;

        while (faultyRun.sampleIndex - burst.end() < framesToDieAway * samplesPerFrame)
        {
            SCOPED_TRACE ("after sample " + std::to_string (faultyRun.sampleIndex));
            const auto expected = cleanRun.frame (played (clean), samplesPerFrame);
            const auto got = faultyRun.frame (faulty, samplesPerFrame);
            ASSERT_TRUE (allFinite (got));

            if (! checkedSignal && burstHasLeftTheWindow (burst, faultyRun.sampleIndex))
            {
                expectSignalWhereTheCleanRunHasIt (got, expected);
                checkedSignal = true;
            }
        }

        const auto expected = cleanRun.frame (played (clean), samplesPerFrame);
        const auto got = faultyRun.frame (faulty, samplesPerFrame);
        ASSERT_EQ (got.size(), expected.size());

        for (size_t b = 0; b < got.size(); ++b)
        {
            SCOPED_TRACE ("band " + std::to_string (b));
            EXPECT_NEAR (got[b].meanSquareLeft, expected[b].meanSquareLeft,
                         0.01f * expected[b].meanSquareLeft);
            EXPECT_NEAR (got[b].meanSquareRight, expected[b].meanSquareRight,
                         0.01f * expected[b].meanSquareRight);
            EXPECT_NEAR (got[b].weight, expected[b].weight, 0.01f);
        }
    }
}

TEST (AnalysisHandOver, AFrameIsDroppedWhileThePreviousOneWaits)
{
    AnalysisFixture fixture (18);
    auto first = fixture.frame (noise (false), 3000);

    // The renderer has not taken the frame: the next one leaves it as it was.
    fixture.processor.pushSample (1.0f, 1.0f);
    fixture.processor.analyseFrame (fixture.left, fixture.right);
    EXPECT_TRUE (fixture.processor.pointsReady.load());
    ASSERT_EQ (fixture.processor.pointsBack.size(), first.size());

    for (size_t b = 0; b < first.size(); ++b)
        EXPECT_EQ (fixture.processor.pointsBack[b].meanSquareLeft, first[b].meanSquareLeft);

    // The window still moved on: the dropped frame's samples are not lost for later frames.
    EXPECT_EQ (fixture.left[0], 1.0f);
}

TEST (AnalysisHandOver, AnEmptyBankHandsOverEmptyFrames)
{
    for (const int numBands : { 0, -5 })
    {
        AnalysisFixture fixture (numBands);
        fixture.processor.pointsBack.push_back ({ 1.0f, 1.0f, 1.0f });
        fixture.processor.pointsFront.push_back ({ 1.0f, 1.0f, 1.0f });
        const auto points = fixture.frame (noise (false), 100);
        EXPECT_TRUE (points.empty());
        EXPECT_TRUE (fixture.processor.filterBank.filters.empty());

        // At the next swap the renderer's frame empties too.
        std::swap (fixture.processor.pointsBack, fixture.processor.pointsFront);
        EXPECT_TRUE (fixture.processor.pointsFront.empty());
    }
}

TEST (AnalysisThread, RunsFramesAndStartsOnlyOnce)
{
    Processor processor;
    processor.filterBank.numBands.store (18);

    for (int i = 0; i < 2000; ++i)
        processor.pushSample (0.1f, 0.1f);

    EXPECT_TRUE (processor.startThread());
    EXPECT_FALSE (processor.startThread());
    EXPECT_TRUE (processor.isThreadRunning());

    // Act as the renderer: take frames as they come.
    int framesTaken = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) hangDeadlineMs;

    while (framesTaken < 3 && juce::Time::getMillisecondCounter() < deadline)
    {
        if (processor.pointsReady.load())
        {
            std::swap (processor.pointsBack, processor.pointsFront);
            processor.pointsReady.store (false);
            ++framesTaken;
        }

        juce::Thread::sleep (1);
    }

    EXPECT_EQ (framesTaken, 3);
    EXPECT_EQ (processor.pointsFront.size(), 18u);
    EXPECT_EQ (processor.sampleFifo.getNumReady(), 0);
}

namespace
{
/** Fails the running test on anything the framework logs while it exists; restores the
    previous logger when it goes. Stopping a thread logs only when it kills the thread by
    force, and does so before the kill, so the failure is reported even if the kill then
    takes the process down. */
struct FailingLogger final : public juce::Logger
{
    FailingLogger()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    ~FailingLogger() override
    {
        juce::Logger::setCurrentLogger (previous);
    }

    void logMessage (const juce::String& message) override
    {
        ADD_FAILURE() << "the framework logged: " << message;
    }

    juce::Logger* const previous;
};

/** Pins the calling thread to the core it runs on, which the threads it starts then inherit,
    and gives it back its cores at the end. Where pinning is refused, nothing changes. */
class PinnedToOneCore
{
public:
    PinnedToOneCore()
    {
        CPU_ZERO (&original);
        const int core = sched_getcpu();
        pinned = core >= 0 && sched_getaffinity (0, sizeof (original), &original) == 0;

        if (pinned)
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET ((std::size_t) core, &one);
            pinned = sched_setaffinity (0, sizeof (one), &one) == 0;
        }
    }

    ~PinnedToOneCore()
    {
        if (pinned)
            sched_setaffinity (0, sizeof (original), &original);
    }

    /** How many cores the calling thread now shares its work with. */
    int numCores() const
    {
        return pinned ? 1 : (int) std::max (1u, std::thread::hardware_concurrency());
    }

private:
    cpu_set_t original;
    bool pinned = false;
};

/** Threads that spin until this goes, keeping every core the calling thread may use busy. */
class Spinners
{
public:
    explicit Spinners (int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back (
                [this]
                {
                    while (! done.load (std::memory_order_relaxed))
                    {
                    }
                });
    }

    ~Spinners()
    {
        done.store (true);

        for (auto& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
};

/** How long the first frame of a new processor with the largest bank takes on the calling
    thread as things stand, in milliseconds: the faster of two. That frame also builds the
    bank and its buffers, as the thread's first frame does. */
double firstLargestFrameMilliseconds()
{
    double fastest = 1.0e9;

    for (int i = 0; i < 2; ++i)
    {
        Processor processor;
        processor.filterBank.numBands.store (FilterBank::maxBands);
        SampleWindow left, right;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.analyseFrame (left, right);
        fastest = std::min (fastest, juce::Time::getMillisecondCounterHiRes() - start);
    }

    return fastest;
}
} // namespace

TEST (AnalysisThread, DestructionWaitsForAStarvedThreadAndNeverKillsIt)
{
    // Each processor is destroyed in the middle of a frame of the largest bank, on a core
    // shared with many busy threads. A thread killed there takes the process down.
    const FailingLogger logger;
    const PinnedToOneCore pinned;

    // Enough spinners on each core that a frame takes about 500 ms, however fast this build
    // and however busy the machine already is: well past a short stop deadline, and still a
    // quick test. The spinners share the core evenly with the analysis thread.
    const int perCore = juce::jlimit (1, 64, (int) std::ceil (500.0 / firstLargestFrameMilliseconds()));
    const Spinners spinners (perCore * pinned.numCores());

    for (int i = 0; i < 5; ++i)
    {
        auto processor = std::make_unique<Processor>();
        processor->filterBank.numBands.store (FilterBank::maxBands);

        for (int s = 0; s < 64; ++s)
            processor->pushSample (0.1f, -0.1f);

        ASSERT_TRUE (processor->startThread());

        // Once the queue is empty the thread has drained it and is filtering.
        ASSERT_TRUE (waitFor ([&processor] { return processor->sampleFifo.getNumReady() == 0; }))
            << "the analysis thread never ran";
        processor.reset();
    }

    // A thread that never ran is not waited for.
    Processor neverStarted;
}
