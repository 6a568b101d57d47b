/*
 * Checks ViewMath's pure functions against values worked out by hand for a 608 x 462 view. The
 * prepareSlice tests feed AnalysisPoint frames, whose first two values are the left and right mean
 * squares and whose third is the weight. They check the x, y pairs in leftPositions and
 * rightPositions, the smoothing kept in the SmoothedPoint vector, and three colour floats per
 * band. Other tests cover the colour functions and the camera matrices. The history tests run
 * ringSlots, writeSlot, drawnHistory and SliceWalk together as the view uses them: they size the
 * ring, pick the slot to write and walk the slots from newest to oldest.
 */
#include "editor/view/ViewMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The view size behind every pixel value below: a quarter of the width is 152 and the full height
// is 462.
constexpr float width = 608.0f;
constexpr float height = 462.0f;

/** One converged frame of n bands through the whole preparation: rate 1 moves every point
    straight to its target. */
ViewMath::SliceData convergedSlice (const std::vector<AnalysisPoint>& frame, int energy = -121)
{
    // A fresh smoothed vector on every call, so every band in the frame is new.
    std::vector<SmoothedPoint> smoothed;
    ViewMath::FrameSettings settings;
    settings.width = width;
    settings.height = height;
    settings.energy = energy;
    settings.convergence = 1.0f;
    ViewMath::SliceData out;
    ViewMath::prepareSlice (frame, smoothed, settings, out);
    return out;
}

/** The view reads a mean square as 20 log10 of it. */
float meanSquareForDecibels (double decibels)
{
    // Inverse of 20 log10: -50 dB gives 10^-2.5, about 0.00316.
    return (float) std::pow (10.0, decibels / 20.0);
}

// Six colours that differ from one another, so a band that takes the wrong member of a pair shows
// up.
std::array<juce::Colour, 6> distinctColours()
{
    return { juce::Colour (0xff470252), juce::Colour (0xff15008e), juce::Colour (0xff0a97a5),
             juce::Colour (0xff0abbe1), juce::Colour (0xff4ace0b), juce::Colour (0xffffe419) };
}

float hueOf (juce::Colour c)
{
    // The hue is a fraction of a full turn, which is why the tests divide degrees by 360.
    return c.getHue();
}
} // namespace

TEST (ViewMathPlacement, WeightsPlaceThePointsAcrossTheWidth)
{
    struct Case
    {
        float weight, left, right;
    };

    // The left x is (w + 1)^2 / 4 - 1 for the clamped weight w, and the right x mirrors it: w 0
    // gives -0.75, w -1 gives -1.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f },        // full agreement: both at the centre
        { 0.0f, -0.75f, 0.75f },     // no correlation
        { -1.0f, -1.0f, 1.0f },      // opposite channels: the edges
        { 1.5f, 0.0f, 0.0f },        // above 1 acts as 1
        { -3.0f, -1.0f, 1.0f },      // below -1 acts as -1
        { 0.5f, -0.4375f, 0.4375f }, // (c + 1)^2 / 8 of the width: 0.28125
    };

    for (const auto& c : cases)
    {
        // Index 0 of a band's pair is x and index 1 is y.
        const auto slice = convergedSlice ({ { 0.5f, 0.5f, c.weight } });
        EXPECT_NEAR (slice.leftPositions[0], c.left, 1.0e-5f) << "weight " << c.weight;
        EXPECT_NEAR (slice.rightPositions[0], c.right, 1.0e-5f) << "weight " << c.weight;
    }
}

TEST (ViewMathPlacement, LevelsRiseFromTheFloorToTheTop)
{
    struct Case
    {
        float meanSquare;
        int energy;
        float y;
    };

    // y runs linearly from -1 at the floor to 1 at 0 dB: -50 dB with floor -100 is half-way, so y
    // is 0. Silence, NaN and any floor of 0 or above stay at -1.
    const Case cases[] = {
        { 0.0f, -121, -1.0f },                           // silence
        { meanSquareForDecibels (-121.0), -121, -1.0f }, // at the floor
        { 1.0e-20f, -121, -1.0f },                       // below it
        { 1.0f, -121, 1.0f },                            // 0 dB
        { 4.0f, -121, 1.0f },                            // above 0 dB
        { meanSquareForDecibels (-50.0), -100, 0.0f },   // half-way
        { 0.5f, 0, -1.0f },                              // no room above the floor: at the floor
        { 0.5f, 12, -1.0f },
        { std::nanf (""), -121, -1.0f },
    };

    for (const auto& c : cases)
    {
        const auto slice = convergedSlice ({ { c.meanSquare, c.meanSquare, 1.0f } }, c.energy);
        EXPECT_NEAR (slice.leftPositions[1], c.y, 1.0e-4f) << c.meanSquare << " at floor " << c.energy;
        EXPECT_NEAR (slice.rightPositions[1], c.y, 1.0e-4f) << c.meanSquare << " at floor " << c.energy;
    }
}

TEST (ViewMathPlacement, LeftAndRightLevelsAreIndependent)
{
    // Left at 0 dB reaches the top while right at silence stays on the floor.
    const auto slice = convergedSlice ({ { 1.0f, 0.0f, 1.0f } });
    EXPECT_NEAR (slice.leftPositions[1], 1.0f, 1.0e-5f);
    EXPECT_NEAR (slice.rightPositions[1], -1.0f, 1.0e-5f);
}

TEST (ViewMathSmoothing, ANewBandStartsAtTheTopLeftAndMovesTowardsItsPlace)
{
    std::vector<SmoothedPoint> smoothed;
    ViewMath::FrameSettings settings;
    settings.width = width;
    settings.height = height;
    settings.convergence = 1.0f;
    ViewMath::SliceData out;

    // Rate 1 converges band 0 at once, so its x is 0 for weight 1.
    ViewMath::prepareSlice ({ { 1.0f, 1.0f, 1.0f } }, smoothed, settings, out);

    // A second band appears; with a rate of 0 nothing moves, so it shows where it starts.
    settings.convergence = 0.0f;
    ViewMath::prepareSlice ({ { 1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } }, smoothed, settings, out);
    ASSERT_EQ (out.leftPositions.size(), 4u);
    // A new band starts at x -1, y 1, which is pixel (0, 0).
    EXPECT_FLOAT_EQ (out.leftPositions[2], -1.0f);
    EXPECT_FLOAT_EQ (out.leftPositions[3], 1.0f);
    EXPECT_FLOAT_EQ (out.rightPositions[2], -1.0f);
    EXPECT_FLOAT_EQ (out.rightPositions[3], 1.0f);
    EXPECT_NEAR (out.leftPositions[0], 0.0f, 1.0e-6f) << "the first band keeps its state";

    // Half of the remaining way per frame: towards x -0.75 (a quarter of the width in
    // pixels is the target 76) and y -1 (the bottom, 462 pixels).
    settings.convergence = 0.5f;
    // Each frame closes half of the remaining gap: x goes 0 to 38 to 57 towards 76, and y goes 0
    // to 231 to 346.5 towards 462.
    ViewMath::prepareSlice ({ { 1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } }, smoothed, settings, out);
    EXPECT_FLOAT_EQ (smoothed[1].leftX.current, 38.0f);
    EXPECT_FLOAT_EQ (smoothed[1].leftY.current, 231.0f);
    ViewMath::prepareSlice ({ { 1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } }, smoothed, settings, out);
    EXPECT_FLOAT_EQ (smoothed[1].leftX.current, 57.0f);
    EXPECT_FLOAT_EQ (smoothed[1].leftY.current, 346.5f);

    // Dropped bands are forgotten.
    ViewMath::prepareSlice ({ { 1.0f, 1.0f, 1.0f } }, smoothed, settings, out);
    EXPECT_EQ (smoothed.size(), 1u);
    // Three colour floats per band, so one band leaves 3.
    EXPECT_EQ (out.rightColours.size(), 3u);
}

TEST (ViewMathColour, GradientOf75Bands)
{
    const auto c = distinctColours();

    // The expected values match pair index 5 i / n and fraction (i mod 13) / 12: band 12 is pair 0
    // at 12/12, band 13 is pair 0 at 0, and band 74 is pair 4 at 9/12.
    EXPECT_EQ (ViewMath::gradientColour (0, 75, c), c[0]);
    EXPECT_EQ (ViewMath::gradientColour (12, 75, c), c[1]) << "the fraction reaches 1 at band 12";
    EXPECT_EQ (ViewMath::gradientColour (13, 75, c), c[0]) << "and restarts while the pair is still 0-1";

    // Band 74 blends between colours 4 and 5 (fraction 9/12).
    const auto last = ViewMath::gradientColour (74, 75, c);
    const auto expected = c[4].interpolatedWith (c[5], 0.75f);
    // A tolerance of 1 per channel allows for rounding in the blend.
    EXPECT_NEAR (last.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (last.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (last.getBlue(), expected.getBlue(), 1);
    EXPECT_EQ (last.getAlpha(), 255);
}

TEST (ViewMathColour, GradientWithFewerThanSixBandsTakesThePairsFirstColour)
{
    const auto c = distinctColours();

    // Here each band takes colour 5 i / n: for n 3, bands 0, 1 and 2 take colours 0, 1 and 3.
    for (int n = 1; n < 6; ++n)
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (ViewMath::gradientColour (i, n, c), c[(size_t) (5 * i / n)]) << i << " of " << n;
}

TEST (ViewMathColour, RainbowRunsFromVioletToOrange)
{
    // The tolerance of 0.003 of a turn is about one degree.
    EXPECT_NEAR (hueOf (ViewMath::rainbowColour (0, 2)), 281.0f / 360.0f, 0.003f);
    EXPECT_NEAR (hueOf (ViewMath::rainbowColour (1, 2)), 42.15f / 360.0f, 0.003f);
    EXPECT_NEAR (hueOf (ViewMath::rainbowColour (0, 75)), 281.0f / 360.0f, 0.003f);
    EXPECT_NEAR (hueOf (ViewMath::rainbowColour (74, 75)), 42.15f / 360.0f, 0.003f);

    // One band has no spread to divide: it takes the first band's violet.
    EXPECT_NEAR (hueOf (ViewMath::rainbowColour (0, 1)), 281.0f / 360.0f, 0.003f);
    // The colour is at full brightness.
    EXPECT_EQ (ViewMath::rainbowColour (0, 1).getBrightness(), 1.0f);
}

TEST (ViewMathColour, BothPointsOfABandShareItsColour)
{
    std::vector<SmoothedPoint> smoothed;
    ViewMath::FrameSettings settings;
    settings.width = width;
    settings.height = height;
    settings.colours = distinctColours();
    ViewMath::SliceData out;

    for (const bool rainbow : { false, true })
    {
        settings.rainbow = rainbow;
        // 75 bands times 3 floats make 225, and the last band's red, green and blue sit at 222,
        // 223 and 224.
        ViewMath::prepareSlice (std::vector<AnalysisPoint> (75, { 0.1f, 0.2f, 0.3f }), smoothed, settings,
                                out);
        ASSERT_EQ (out.leftColours.size(), 225u);
        EXPECT_EQ (out.leftColours, out.rightColours);

        const auto expected =
            rainbow ? ViewMath::rainbowColour (74, 75) : ViewMath::gradientColour (74, 75, settings.colours);
        EXPECT_FLOAT_EQ (out.leftColours[222], expected.getFloatRed());
        EXPECT_FLOAT_EQ (out.leftColours[223], expected.getFloatGreen());
        EXPECT_FLOAT_EQ (out.leftColours[224], expected.getFloatBlue());
    }
}

TEST (ViewMathCamera, ViewDirectionFollowsPitchAndInversion)
{
    struct Case
    {
        float pitch;
        bool invert;
        float y, z;
    };

    // -30 degrees gives y = sin(-30°) = -0.5 and z = -cos(-30°) = -0.866; inversion flips only the
    // sign of z.
    const Case cases[] = {
        { 0.0f, false, 0.0f, -1.0f },
        { 0.0f, true, 0.0f, 1.0f },
        { -30.0f, false, -0.5f, -0.866025f },
        { -30.0f, true, -0.5f, 0.866025f },
    };

    for (const auto& c : cases)
    {
        const auto d = ViewMath::viewDirection (c.pitch, c.invert);
        EXPECT_EQ (d.x, 0.0f);
        EXPECT_NEAR (d.y, c.y, 1.0e-6f) << c.pitch << (c.invert ? " inverted" : "");
        EXPECT_NEAR (d.z, c.z, 1.0e-6f) << c.pitch << (c.invert ? " inverted" : "");
    }
}

TEST (ViewMathCamera, LookAtMatchesHandComputedMatrices)
{
    // Column-major: element (row r, column c) at index 4c + r.
    struct Case
    {
        ViewMath::Vec3 eye, direction;
        ViewMath::Matrix4 expected;
    };

    // In the second case u · eye is 0.866 - 1 = -0.134, giving 0.134 at index 13, and direction ·
    // eye is -0.5 - 1.732 = -2.232, giving index 14.
    const Case cases[] = {
        // Straight ahead: only a translation by minus the eye.
        { { 1.0f, 2.0f, 3.0f },
          { 0.0f, 0.0f, -1.0f },
          { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1 } },
        // Pitched down by 30 degrees: s = (1, 0, 0), u = (0, 0.866025, -0.5).
        { { 0.0f, 1.0f, 2.0f },
          { 0.0f, -0.5f, -0.866025f },
          { 1, 0, 0, 0, 0, 0.866025f, 0.5f, 0, 0, -0.5f, 0.866025f, 0, 0, 0.133975f, -2.23205f, 1 } },
    };

    for (const auto& c : cases)
    {
        const auto m = ViewMath::lookAt (c.eye, c.direction);

        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR (m[i], c.expected[i], 1.0e-5f) << "index " << i;

        // The eye itself lands on the origin of the camera space.
        for (int r = 0; r < 3; ++r)
        {
            const float v = m[(size_t) r] * c.eye.x + m[(size_t) (4 + r)] * c.eye.y +
                            m[(size_t) (8 + r)] * c.eye.z + m[(size_t) (12 + r)];
            EXPECT_NEAR (v, 0.0f, 1.0e-5f);
        }
    }

    // Looking straight down still gives a usable matrix.
    for (const auto v : ViewMath::lookAt ({ 0.0f, 5.0f, 0.0f }, { 0.0f, -1.0f, 0.0f }))
        EXPECT_TRUE (std::isfinite (v));
}

TEST (ViewMathCamera, PerspectiveMatchesHandComputedValues)
{
    const float aspect = width / height; // 1.316017
    const auto m = ViewMath::perspective (aspect);
    // 3.732051 is cot 15°, a 30° vertical field of view, and index 0 is that divided by the
    // aspect. -1.0002 and -0.20002 match a near plane of 0.1 and a far plane of 1000: 1000.1 /
    // 999.9 and 200 / 999.9.
    const ViewMath::Matrix4 expected = { 2.835883f, 0, 0,        0,  0, 3.732051f, 0,         0,
                                         0,         0, -1.0002f, -1, 0, 0,         -0.20002f, 0 };

    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (m[i], expected[i], 1.0e-4f) << "index " << i;

    // A view without size yet falls back to a square aspect.
    EXPECT_NEAR (ViewMath::perspective (0.0f / 0.0f)[0], 3.732051f, 1.0e-4f);
    EXPECT_NEAR (ViewMath::perspective (0.0f)[0], 3.732051f, 1.0e-4f);
}

TEST (ViewMathHistory, FortyFourSlicesUseSlotsZeroTo43)
{
    // 44 slices of 75 points fit in the 100000-value capacity.
    const int slots = ViewMath::ringSlots (44.0f, 75, 100000);
    ASSERT_EQ (slots, 44);

    int counter = 0;
    std::vector<int> written;

    for (int frame = 0; frame < 46; ++frame)
    {
        written.push_back (ViewMath::writeSlot (counter, slots));
        // The counter advances from the slot just written, as the view does between frames.
        counter = written.back() + 1;
    }

    EXPECT_EQ (written[43], 43);
    EXPECT_EQ (written[44], 0) << "the 45th frame writes slot 0 again";
    EXPECT_EQ (written[45], 1);

    // Drawing from slot 5: 5 down to 0, then 43 down to 6, each further back and fainter.
    ViewMath::SliceWalk walk (5, ViewMath::drawnHistory (44.0f, slots), slots, 0.1f);
    ViewMath::Slice s;
    std::vector<ViewMath::Slice> drawn;

    // Step q of the walk has alpha 1 - q / 44 and z -0.1 q, so the oldest step, q 43, sits at
    // -4.3.
    while (walk.next (s))
        drawn.push_back (s);

    ASSERT_EQ (drawn.size(), 44u);
    EXPECT_EQ (drawn[5].slot, 0);
    EXPECT_EQ (drawn[6].slot, 43);
    EXPECT_EQ (drawn.back().slot, 6);
    EXPECT_FLOAT_EQ (drawn.front().alpha, 1.0f);
    EXPECT_FLOAT_EQ (drawn.back().alpha, 1.0f - 43.0f / 44.0f);
    EXPECT_NEAR (drawn.back().zPos, -4.3f, 1.0e-4f);

    for (size_t q = 1; q < drawn.size(); ++q)
    {
        EXPECT_LT (drawn[q].alpha, drawn[q - 1].alpha);
        EXPECT_LT (drawn[q].zPos, drawn[q - 1].zPos);
    }
}

TEST (ViewMathHistory, AFractionalHistoryUsesOneSlotMore)
{
    // A history of 44.5 rounds up to 45 slots.
    const int slots = ViewMath::ringSlots (44.5f, 75, 100000);
    ASSERT_EQ (slots, 45);

    ViewMath::SliceWalk walk (0, ViewMath::drawnHistory (44.5f, slots), slots, 0.1f);
    ViewMath::Slice s;
    std::vector<int> order;

    while (walk.next (s))
        order.push_back (s.slot);

    ASSERT_EQ (order.size(), 45u);
    EXPECT_EQ (order[1], 44) << "after slot 0 the drawing continues at slot 44";
    EXPECT_EQ (order.back(), 1);
}

TEST (ViewMathHistory, NoHistoryDrawsNothingAndWritesSlotZero)
{
    // Zero, negative and NaN histories all give 0 slots, and writeSlot then returns 0 for any
    // counter.
    for (const float history : { 0.0f, -5.0f, std::nanf ("") })
    {
        const int slots = ViewMath::ringSlots (history, 75, 100000);
        EXPECT_EQ (slots, 0);
        EXPECT_EQ (ViewMath::writeSlot (0, slots), 0);
        EXPECT_EQ (ViewMath::writeSlot (1, slots), 0);

        ViewMath::SliceWalk walk (0, ViewMath::drawnHistory (history, slots), slots, 0.1f);
        ViewMath::Slice s;
        EXPECT_FALSE (walk.next (s)) << history;
    }
}

TEST (ViewMathHistory, TheRingNeverReachesPastTheBuffers)
{
    struct Case
    {
        float history;
        int points, slots;
        float drawn;
    };

    // Slots are capped at capacity / points: 100000 / 75 is 1333 and 100000 / 500 is 200.
    // drawnHistory never exceeds the slots, and a history of 3e38 is handled without overflow.
    const Case cases[] = {
        { 1000.0f, 100, 1000, 1000.0f }, // the controls' limits fill the buffers exactly
        { 500.0f, 75, 500, 500.0f },
        { 2000.0f, 75, 1333, 1333.0f }, // a user preset beyond the slider's range
        { 1000.0f, 500, 200, 200.0f },  // more bands than the controls allow
        { 3.0e38f, 75, 1333, 1333.0f },
        { 10.0f, 200000, 0, 0.0f }, // not even one slice fits
    };

    for (const auto& c : cases)
    {
        const int slots = ViewMath::ringSlots (c.history, c.points, 100000);
        EXPECT_EQ (slots, c.slots) << c.history << " x " << c.points;
        EXPECT_LE ((long long) slots * c.points, 100000);
        EXPECT_EQ (ViewMath::drawnHistory (c.history, slots), c.drawn);
    }
}

TEST (ViewMathHistory, LineWidthsStayInsideTheContextsRange)
{
    struct Case
    {
        float q, history;
        bool invert;
        float minWidth, maxWidth, expected;
    };

    // The expected widths fit 2 - 0.5 q / history clamped to [minWidth, maxWidth], so q 250 of 500
    // gives 1.75. With invert the newest slice would be 0, and the minimum lifts it.
    const Case cases[] = {
        { 0.0f, 500.0f, false, 1.0f, 10.0f, 2.0f }, // the newest slice is widest
        { 250.0f, 500.0f, false, 1.0f, 10.0f, 1.75f },
        { 0.0f, 500.0f, true, 1.0f, 10.0f, 1.0f }, // 0 would be refused by GL
        { 0.0f, 500.0f, false, 1.0f, 1.0f, 1.0f }, // a context without wide lines
        { 0.0f, 500.0f, true, 0.1f, 10.0f, 0.1f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ViewMath::lineWidthForSlice (c.q, c.history, c.invert, c.minWidth, c.maxWidth),
                         c.expected);
}
