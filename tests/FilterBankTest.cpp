#include "processor/FilterBank.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void setBands (FilterBank& bank, int numBands)
{
    bank.numBands.store (numBands);
    bank.followBandCount();
}
} // namespace

TEST (FilterBankLayout, DampingAndCentresFollowTheBandCount)
{
    struct Case
    {
        int numBands;
        double damping;
        double firstCentre;
        double lastCentre;
    };

    const Case cases[] = {
        { 2, 0.183635, 112.468, 3556.558 },
        { 18, 2.589845, 24.23, 16508.08 },
        { 75, 10.853525, 20.94, 19099.85 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numBands);
        FilterBank bank;
        setBands (bank, c.numBands);

        ASSERT_EQ ((int) bank.filters.size(), c.numBands);
        EXPECT_NEAR (bank.filters.front().damping, c.damping, 1e-6);
        EXPECT_NEAR (bank.filters.front().centre, c.firstCentre, 0.005);
        EXPECT_NEAR (bank.filters.back().centre, c.lastCentre, 0.005);

        for (size_t i = 1; i < bank.filters.size(); ++i)
        {
            EXPECT_EQ (bank.filters[i].damping, bank.filters[0].damping);
            // Equal steps on a logarithmic scale: every ratio of neighbours is the same.
            EXPECT_NEAR (bank.filters[i].centre / bank.filters[i - 1].centre,
                         std::pow (1000.0, 1.0 / c.numBands), 1e-9);
        }

        for (const auto& f : bank.filters)
        {
            EXPECT_EQ (f.fs, 44100.0);
            EXPECT_EQ (f.s1L, 0.0);
            EXPECT_EQ (f.s2R, 0.0);
        }
    }
}

TEST (FilterBankLayout, BandCountsOutsideTheUsableRangeStayBounded)
{
    struct Case
    {
        int requested;
        int filters;
    };

    const Case cases[] = {
        { 0, 0 },
        { -1, 0 },
        { std::numeric_limits<int>::min(), 0 },
        { FilterBank::maxBands, FilterBank::maxBands },
        { FilterBank::maxBands + 1, FilterBank::maxBands },
        { std::numeric_limits<int>::max(), FilterBank::maxBands },
    };

    for (const auto& c : cases)
    {
        FilterBank bank;
        setBands (bank, c.requested);
        EXPECT_EQ ((int) bank.filters.size(), c.filters) << c.requested;

        // A bounded count is stable: the next frame does not rebuild the bank again.
        if (! bank.filters.empty())
        {
            bank.filters[0].s1L = 1.0;
            bank.followBandCount();
            EXPECT_EQ (bank.filters[0].s1L, 1.0) << c.requested;
        }
    }
}

TEST (FilterBankLayout, OnlyTheTopBandsAtLowRatesLieAboveHalfTheRate)
{
    struct Case
    {
        double rate;
        int numBands;
        int firstAbove; // numBands when every band is in range
    };

    const Case cases[] = {
        { 22050.0, 75, 69 }, { 32000.0, 75, 73 },  { 44100.0, 75, 75 },  { 48000.0, 75, 75 },
        { 96000.0, 75, 75 }, { 192000.0, 75, 75 }, { 22050.0, 18, 16 },  { 32000.0, 18, 17 },
        { 44100.0, 18, 18 }, { 22050.0, 100, 91 }, { 32000.0, 100, 97 }, { 44100.0, 100, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.numBands) + " bands");
        FilterBank bank;
        bank.sampleRate.store (c.rate);
        setBands (bank, c.numBands);

        for (int i = 0; i < c.numBands; ++i)
        {
            const auto& f = bank.filters[(size_t) i];
            EXPECT_EQ (FilterMath::isAboveHalfTheRate (f.centre, f.fs), i >= c.firstAbove) << "band " << i;

            // What keeps the bands below filtering: a positive, finite g.
            if (i < c.firstAbove)
            {
                const auto g = FilterMath::coefficientsFor (f).g;
                EXPECT_TRUE (g > 0.0 && std::isfinite (g)) << "band " << i;
            }
        }
    }

    // A centre at exactly half the rate still has a positive g; a rate that is no number or
    // zero leaves no band in range.
    EXPECT_FALSE (FilterMath::isAboveHalfTheRate (11025.0, 22050.0));
    EXPECT_GT (FilterMath::coefficientsFor ({ 22050.0, 11025.0, 10.0 }).g, 0.0);
    EXPECT_TRUE (FilterMath::isAboveHalfTheRate (11025.001, 22050.0));
    EXPECT_TRUE (FilterMath::isAboveHalfTheRate (20.0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE (FilterMath::isAboveHalfTheRate (20.0, 0.0));
}

TEST (FilterBankState, SampleRateChangeKeepsCentresAndZeroesStates)
{
    FilterBank bank;
    setBands (bank, 18);
    const auto centres = [&]
    {
        std::vector<double> v;
        for (auto& f : bank.filters)
            v.push_back (f.centre);
        return v;
    };
    const auto before = centres();

    for (auto& f : bank.filters)
        f.s1L = f.s1R = f.s2L = f.s2R = 0.5;

    bank.followSampleRate(); // same rate: states stay
    EXPECT_EQ (bank.filters[3].s2R, 0.5);

    bank.sampleRate.store (96000.0);
    bank.followSampleRate();

    EXPECT_EQ (centres(), before);

    for (const auto& f : bank.filters)
    {
        EXPECT_EQ (f.fs, 96000.0);
        EXPECT_EQ (f.s1L + f.s1R + f.s2L + f.s2R, 0.0);
    }

    // A NaN rate is a change too, and does not leave the bank comparing unequal forever.
    bank.sampleRate.store (std::numeric_limits<double>::quiet_NaN());
    bank.filters[0].s1L = 1.0;
    bank.followSampleRate();
    EXPECT_TRUE (std::isnan (bank.filters[0].fs));
    EXPECT_EQ (bank.filters[0].s1L, 0.0);
}

TEST (FilterBankState, BandCountChangeRebuildsWithZeroStates)
{
    FilterBank bank;
    setBands (bank, 18);

    for (auto& f : bank.filters)
        f.s1L = 0.25;

    setBands (bank, 18); // unchanged count: nothing is rebuilt
    EXPECT_EQ (bank.filters[0].s1L, 0.25);

    bank.sampleRate.store (48000.0);
    setBands (bank, 75);
    ASSERT_EQ (bank.filters.size(), 75u);
    EXPECT_EQ (bank.filters[0].s1L, 0.0);
    EXPECT_EQ (bank.filters[0].fs, 48000.0);
    EXPECT_NEAR (bank.filters[0].centre, 20.94, 0.005);
}

TEST (FilterBankResponse, PeakGainIsOneAtTheCentre)
{
    // The output is the band-pass scaled by k, which makes the peak gain 1 for any damping.
    for (const int numBands : { 2, 18, 75 })
    {
        FilterBank bank;
        setBands (bank, numBands);
        auto f = bank.filters[(size_t) numBands / 2];
        const auto c = FilterMath::coefficientsFor (f);
        // The filter warps with 3.1415 instead of pi, so its true peak sits at
        // centre * 3.1415 / pi.
        const double frequency = f.centre * 3.1415 / juce::MathConstants<double>::pi;
        double peak = 0.0;

        for (int i = 0; i < 44100; ++i)
        {
            const double x = std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / f.fs);
            const float y = FilterMath::step (x, c, f.s1L, f.s2L);

            if (i > 30000)
                peak = std::max (peak, (double) std::abs (y));
        }

        EXPECT_NEAR (peak, 1.0, 0.01) << numBands;
    }
}
