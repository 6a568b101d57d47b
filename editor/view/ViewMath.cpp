/*
 * Places, smooths and colours each band of an analysis frame in view pixels, then converts the
 * result to device units for the GL buffers. prepareSlice() calls the target, smoothing and colour
 * functions once per band on each frame. ringSlots(), drawnHistory() and writeSlot() decide where
 * a slice is stored in the history ring, and SliceWalk reads it back from newest to oldest with
 * depth and fade. lookAt() and perspective() build the matrices in the column-major layout that
 * at() indexes.
 */
#include "editor/view/ViewMath.h"

#include <algorithm>
#include <cmath>

namespace ViewMath
{
namespace
{
// Column-major layout: element (row 1, column 3) is at index 13.
float& at (Matrix4& m, int row, int column) noexcept
{
    return m[(size_t) (4 * column + row)];
}

Vec3 cross (Vec3 a, Vec3 b) noexcept
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float dot (Vec3 a, Vec3 b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

Matrix4 identity() noexcept
{
    return { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
}

float horizontalFraction (float weight) noexcept
{
    const float c = juce::jlimit (-1.0f, 1.0f, weight);
    // This equals 0.125 * (c + 1)^2. A weight of -1 gives 0, 0 gives 0.125 and 1 gives 0.5, so the
    // left point moves in faster as correlation rises.
    return 0.25f * ((0.5f * std::pow (c + 1.0f, 2.0f) - 1.0f) + 1.0f);
}

float leftTargetX (float weight, float width) noexcept
{
    return width * horizontalFraction (weight);
}

float rightTargetX (float weight, float width) noexcept
{
    // This simplifies to width * (1 - f), which mirrors the left point about the centre. For f =
    // 0.125 and a width of 800, the points sit at x = 100 and x = 700.
    return width * (1.5f - (horizontalFraction (weight) + 0.5f));
}

float levelTargetY (float meanSquare, float height, int floorDecibels) noexcept
{
    const float e = (float) floorDecibels;

    if (e >= 0.0f)
        return height;

    float d = 20.0f * std::log10 (meanSquare);

    if (d > 0.0f)
        d = 0.0f;

    // Also catches a mean square of 0 (minus infinity) and anything that is not a number.
    if (! (d >= e))
        d = e;

    // Linear map from [floor, 0] dB onto [height, 0] pixels. With a floor of -120, a height of 400
    // and a mean square of 1e-6 (-60 dB), the result is 60 * -400 / 120 + 400 = 200.
    return (d - e) * (0.0f - height) / (0.0f - e) + height;
}

float toDeviceX (float pixelX, float width) noexcept
{
    return width > 0.0f ? (pixelX + pixelX) / width - 1.0f : 0.0f;
}

float toDeviceY (float pixelY, float height) noexcept
{
    // The y axis is flipped: pixel 0 (top) becomes +1 and pixel height becomes -1.
    return height > 0.0f ? ((height - pixelY) + (height - pixelY)) / height - 1.0f : 0.0f;
}

juce::Colour rainbowColour (int band, int numBands) noexcept
{
    constexpr float violet = 281.0f;

    if (numBands <= 1)
        return juce::Colour::fromHSV (violet / 360.0f, 1.0f, 1.0f, 1.0f);

    // Band 0 gets position n - 1, which gives the full violet hue. The last band gets 0.15 * (n -
    // 1), which gives a hue of about 0.15 * 281 = 42 degrees.
    const auto position = (float) ((double) numBands - 0.85 * (double) band - 1.0);
    const float hue = position * (violet / (float) (numBands - 1)) / 360.0f;
    return juce::Colour::fromHSV (hue, 1.0f, 1.0f, 1.0f);
}

juce::Colour gradientColour (int band, int numBands, const std::array<juce::Colour, 6>& colours) noexcept
{
    if (numBands <= 0)
        return colours[0];

    // With 12 bands, band 7 has k = 35 / 12 = 2. sixth = 2, so t = (7 % 3) / 2 = 0.5, halfway from
    // colours[2] to colours[3]. Because band % (sixth + 1) never exceeds sixth, t stays within 0
    // to 1.
    const int k = juce::jlimit (0, 4, 5 * band / numBands);
    const int sixth = numBands / 6;
    const float t = sixth == 0 ? 0.0f : (float) (band % (sixth + 1)) / (float) sixth;
    const auto& from = colours[(size_t) k];
    const auto& to = colours[(size_t) k + 1];

    auto blend = [t] (float a, float b)
    {
        return (b - a) * t + a;
    };

    return juce::Colour::fromFloatRGBA (blend (from.getFloatRed(), to.getFloatRed()),
                                        blend (from.getFloatGreen(), to.getFloatGreen()),
                                        blend (from.getFloatBlue(), to.getFloatBlue()), 1.0f);
}

Vec3 viewDirection (float pitchDegrees, bool invert) noexcept
{
    // Degrees to radians. A pitch of 0 gives (0, 0, -1).
    const float a = pitchDegrees * 0.017453292f;
    const float z = std::cos (a);
    return { 0.0f, std::sin (a), invert ? z : -z };
}

Matrix4 lookAt (Vec3 eye, Vec3 direction) noexcept
{
    // direction is used as given. u comes out unit length only when direction is itself unit
    // length, which viewDirection() ensures.
    Vec3 s = cross (direction, { 0.0f, 1.0f, 0.0f });
    const float length = std::sqrt (dot (s, s));

    // Looking straight up or down leaves no sideways axis; any horizontal one will do.
    if (length > 0.0f && std::isfinite (length))
        s = { s.x / length, s.y / length, s.z / length };
    else
        s = { 1.0f, 0.0f, 0.0f };

    const Vec3 u = cross (s, direction);
    Matrix4 m = identity();

    // The rows hold the side, up and negated look axes. The last column moves the eye to the
    // origin.
    at (m, 0, 0) = s.x;
    at (m, 0, 1) = s.y;
    at (m, 0, 2) = s.z;
    at (m, 0, 3) = -dot (s, eye);
    at (m, 1, 0) = u.x;
    at (m, 1, 1) = u.y;
    at (m, 1, 2) = u.z;
    at (m, 1, 3) = -dot (u, eye);
    at (m, 2, 0) = -direction.x;
    at (m, 2, 1) = -direction.y;
    at (m, 2, 2) = -direction.z;
    at (m, 2, 3) = dot (direction, eye);
    return m;
}

Matrix4 perspective (float aspect) noexcept
{
    constexpr float nearPlane = 0.1f;
    constexpr float farPlane = 1000.0f;
    // The tangent of half the 30-degree field of view, that is, 15 degrees in radians.
    const float t = std::tan (0.2617994f);

    if (! (aspect > 0.0f) || ! std::isfinite (aspect))
        aspect = 1.0f;

    Matrix4 m = identity();
    at (m, 0, 0) = 1.0f / (aspect * t);
    at (m, 1, 1) = 1.0f / t;
    at (m, 2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    at (m, 2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    // Copies -z of eye space into w, which gives the perspective divide.
    at (m, 3, 2) = -1.0f;
    at (m, 3, 3) = 0.0f;
    return m;
}

float lineWidthForSlice (float q, float history, bool invertThickness, float minWidth,
                         float maxWidth) noexcept
{
    // With a history of 10, slice 0 gets width 2 and slice 5 gets 1.75. When inverted, they get 0
    // and 0.25, and the clamp then raises these to minWidth.
    const float w = invertThickness ? 0.5f * q / history : 2.0f - 0.5f * q / history;
    return juce::jlimit (minWidth, maxWidth, w);
}

int ringSlots (float history, int pointsPerSlice, int vertexCapacity) noexcept
{
    if (! (history > 0.0f))
        return 0;

    const double wanted = std::ceil ((double) history);
    const int fit = pointsPerSlice > 0 ? vertexCapacity / pointsPerSlice : vertexCapacity;
    // For a history of 10.3, 64 points per slice and a capacity of 512, wanted is 11 but only 8
    // slots fit, so the result is 8.
    return (int) std::min (wanted, (double) fit);
}

float drawnHistory (float history, int slots) noexcept
{
    if (! (history > 0.0f))
        return 0.0f;

    return std::min (history, (float) slots);
}

int writeSlot (int slotCounter, int slots) noexcept
{
    return slotCounter >= slots ? 0 : slotCounter;
}

SliceWalk::SliceWalk (int newestSlot, float historyToDraw, int slotsInUse, float depthStep) noexcept
    : slot (newestSlot)
    , slots (slotsInUse)
    , history (historyToDraw)
    , interval (depthStep)
{
}

bool SliceWalk::next (Slice& slice) noexcept
{
    // A fractional history still draws its last whole slice: 2.5 gives ages 0, 1 and 2.
    if (slots <= 0 || ! ((float) age < history))
        return false;

    slice.slot = slot;
    slice.age = age;
    slice.zPos = zPos;
    // The fade is linear. With a history of 3 and newest slot 1 in a 4-slot ring, the walk gives
    // slots 1, 0 and 3 with alphas 1, 0.67 and 0.33.
    slice.alpha = std::max (0.0f, 1.0f - (float) age / history);

    zPos -= interval;
    ++age;

    if (--slot < 0)
        slot = slots - 1;

    return true;
}

void SliceData::reserve (int numPoints)
{
    leftPositions.reserve ((size_t) numPoints * 2);
    rightPositions.reserve ((size_t) numPoints * 2);
    leftColours.reserve ((size_t) numPoints * 3);
    rightColours.reserve ((size_t) numPoints * 3);
}

void SliceData::clear() noexcept
{
    leftPositions.clear();
    rightPositions.clear();
    leftColours.clear();
    rightColours.clear();
}

void prepareSlice (const std::vector<AnalysisPoint>& frame, std::vector<SmoothedPoint>& smoothed,
                   const FrameSettings& settings, SliceData& out)
{
    const int n = (int) frame.size();
    const float w = settings.width;
    const float h = settings.height;
    // New entries start with current values of 0, the top-left corner. Shrinking drops the
    // smoothing state of the removed bands.
    smoothed.resize ((size_t) n);
    out.clear();

    for (int i = 0; i < n; ++i)
    {
        const auto& point = frame[(size_t) i];
        auto& s = smoothed[(size_t) i];

        // The rate is refreshed on every frame, so a change in convergence applies right away to
        // bands that already exist.
        for (auto* v : { &s.leftX, &s.leftY, &s.rightX, &s.rightY })
            v->rate = settings.convergence;

        s.leftX.target = leftTargetX (point.weight, w);
        s.rightX.target = rightTargetX (point.weight, w);
        s.leftY.target = levelTargetY (point.meanSquareLeft, h, settings.energy);
        s.rightY.target = levelTargetY (point.meanSquareRight, h, settings.energy);

        // The four values are independent, so the order of these steps does not change the result.
        s.leftY.step();
        s.leftX.step();
        s.rightY.step();
        s.rightX.step();

        out.leftPositions.push_back (toDeviceX (s.leftX.current, w));
        out.leftPositions.push_back (toDeviceY (s.leftY.current, h));
        out.rightPositions.push_back (toDeviceX (s.rightX.current, w));
        out.rightPositions.push_back (toDeviceY (s.rightY.current, h));

        const auto colour = settings.rainbow ? rainbowColour (i, n) : gradientColour (i, n, settings.colours);

        // The left and right points of a band share one colour: three floats each, against two
        // position floats per point.
        for (auto* colours : { &out.leftColours, &out.rightColours })
        {
            colours->push_back (colour.getFloatRed());
            colours->push_back (colour.getFloatGreen());
            colours->push_back (colour.getFloatBlue());
        }
    }
}
} // namespace ViewMath
