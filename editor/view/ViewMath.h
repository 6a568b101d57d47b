#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/view/SmoothedPoint.h"
#include "processor/Processor.h"

#include <array>
#include <vector>

/** The arithmetic of the 3-D view, free of any window or GL context: where a band's points
    go, how they are smoothed and coloured, the camera and projection matrices and the walk
    through the history ring. */
namespace ViewMath
{
struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/** 4 x 4, column-major: element (row r, column c) at index 4c + r. */
using Matrix4 = std::array<float, 16>;

Matrix4 identity() noexcept;

//==============================================================================
/** The fraction of the width between the left edge and the left point: 0 for a
    correlation of -1 (or below), 0.5 for 1 (or above). */
float horizontalFraction (float weight) noexcept;

/** Target x of the left and of the right point, in pixels. */
float leftTargetX (float weight, float width) noexcept;
float rightTargetX (float weight, float width) noexcept;

/** Target y in pixels of a channel's mean square: height at the decibel floor and below,
    0 at 0 dB and above. A floor of 0 dB or more leaves no room between floor and top, so
    every level sits at the floor. */
float levelTargetY (float meanSquare, float height, int floorDecibels) noexcept;

/** Pixels to normalised device units (-1 to 1; y grows upwards). A view without extent
    gives 0. */
float toDeviceX (float pixelX, float width) noexcept;
float toDeviceY (float pixelY, float height) noexcept;

//==============================================================================
/** The rainbow colour of band i of n: violet for the first band to orange for the last.
    A single band takes the first band's violet. */
juce::Colour rainbowColour (int band, int numBands) noexcept;

/** The gradient colour of band i of n between colours[k] and colours[k + 1]. With fewer than
    six bands the fraction has no denominator; each band then takes colours[k] itself. */
juce::Colour gradientColour (int band, int numBands, const std::array<juce::Colour, 6>& colours) noexcept;

//==============================================================================
/** The camera's look direction for a pitch in degrees (x is always 0): towards negative z,
    or towards positive z when inverted. */
Vec3 viewDirection (float pitchDegrees, bool invert) noexcept;

/** The camera matrix for an eye looking along direction with (0, 1, 0) up. */
Matrix4 lookAt (Vec3 eye, Vec3 direction) noexcept;

/** Right-handed perspective, 30-degree vertical field of view, near 0.1, far 1000, for a
    width / height aspect ratio (1 when the ratio is not a positive number). */
Matrix4 perspective (float aspect) noexcept;

/** The width for the slice q of a history h, inside the context's range
    [minWidth, maxWidth]: 2 pixels for the newest falling by 0.5 over the history, or
    rising from 0 to 0.5 when inverted. */
float lineWidthForSlice (float q, float history, bool invertThickness, float minWidth,
                         float maxWidth) noexcept;

//==============================================================================
/** Slots of the history ring in use: one per slice of the history (rounded up), but never
    more than fit into capacity vertices at pointsPerSlice points each. 0 for a history of
    0 or below. */
int ringSlots (float history, int pointsPerSlice, int vertexCapacity) noexcept;

/** The history that is drawn: the setting, bounded to the slots that fit. */
float drawnHistory (float history, int slots) noexcept;

/** The slot the next slice goes into, given the slot counter. */
int writeSlot (int slotCounter, int slots) noexcept;

/** One slice to draw: its ring slot, depth, opacity and age q (0 the newest). */
struct Slice
{
    int slot = 0;
    int age = 0;
    float zPos = 0.0f;
    float alpha = 1.0f;
};

/** Walks the ring from the newest slice back to the oldest that the history keeps. */
class SliceWalk
{
public:
    SliceWalk (int newestSlot, float history, int slots, float interval) noexcept;

    /** The next slice, or false when the history is drawn. */
    bool next (Slice& slice) noexcept;

private:
    int slot;
    int slots;
    int age = 0;
    float history;
    float interval;
    float zPos = 0.0f;
};

//==============================================================================
/** What one frame's preparation reads besides the points. */
struct FrameSettings
{
    float width = 0.0f;
    float height = 0.0f;
    int energy = -121;
    float convergence = 0.5f;
    bool rainbow = false;
    std::array<juce::Colour, 6> colours {};
};

/** One slice: x, y per point and red, green, blue per point, left and right. */
struct SliceData
{
    std::vector<float> leftPositions, rightPositions, leftColours, rightColours;

    void reserve (int numPoints);
    void clear() noexcept;
};

/** Turns a frame into a slice: places, smooths and colours every band's left and right
    points. smoothed follows the frame's band count: new bands start at the top-left
    corner, dropped ones are forgotten. */
void prepareSlice (const std::vector<AnalysisPoint>& frame, std::vector<SmoothedPoint>& smoothed,
                   const FrameSettings& settings, SliceData& out);
} // namespace ViewMath
