#pragma once

#include <atomic>
#include <utility>
#include <vector>

/** One band-pass filter of the bank: its rate, centre, damping and the integrator states
    of both channels. The states carry over from frame to frame.
*/
struct FilterState
{
    double fs = 44100.0;
    double centre = 0.0;
    double damping = 0.0;
    double s1L = 0.0;
    double s1R = 0.0;
    double s2L = 0.0;
    double s2R = 0.0;
};

namespace FilterMath
{
/** The per-frame constants of one filter: g, the damping k and the denominator D. */
struct Coefficients
{
    double g = 0.0;
    double k = 0.0;
    double d = 1.0;
};

/** g, k and D of a filter; they depend only on its rate, centre and damping. */
Coefficients coefficientsFor (const FilterState& filter) noexcept;

/** One sample through a trapezoidal state-variable band-pass whose output is scaled by k,
    which makes the peak gain 1 whatever k is. Updates the two integrator states. */
inline float step (double x, const Coefficients& c, double& s1, double& s2) noexcept
{
    const double v = ((x - s1 * (c.k + c.g) - s2) / c.d) * c.g;
    const double bp = s1 + v;
    s2 = (s2 + c.g * bp) + c.g * bp;
    s1 = bp + v;
    return (float) (c.k * bp);
}

/** Whether a band lies beyond what the sample rate can carry: its centre above half the rate,
    or a rate that is no number. Such a band's g turns negative and its filter diverges, so
    the bank leaves the band silent instead of filtering it. */
bool isAboveHalfTheRate (double centre, double sampleRate) noexcept;

/** The damping shared by all bands of a bank of numBands bands: the lowest band's centre
    divided by its width in Hz. */
double dampingForBandCount (int numBands) noexcept;

/** The centre in Hz of band i of numBands, spaced logarithmically from 20 Hz to 20 kHz. */
double centreOfBand (int band, int numBands) noexcept;
} // namespace FilterMath

/** The filtered windows of one frame, one vector per band, newest sample first.
    Analysis thread only.
*/
struct BandOutputs
{
    std::vector<std::vector<float>> bandsLeft;
    std::vector<std::vector<float>> bandsRight;

    /** Per band, the mean of the squared left and right samples. */
    std::vector<std::pair<float, float>> computeMeanSquares() const;

    /** Per band, the mean of the left/right products over the product of the two standard
        deviations, the eleven lowest bands weighted by 1 / 0.7. */
    std::vector<float> computeCorrelations() const;
};

/** The bank of band-pass filters, their centres spaced logarithmically from 20 Hz to 20 kHz.
    Only sampleRate and numBands are touched outside the analysis thread.
*/
struct FilterBank
{
    /** The most bands a frame will ever compute. A saved state or preset may ask for any
        count; beyond this one, memory and frame time would grow without bound. */
    static constexpr int maxBands = 500;

    std::atomic<double> sampleRate { 44100.0 }; // written by the host's preparing thread, read by N
    std::atomic<int> numBands { 0 };            // written by M (presets, bucket slider), read by N
    std::vector<FilterState> filters;           // analysis thread only

    /** The number of filters that a wanted band count gives: negative counts give none,
        counts above maxBands give maxBands. */
    static int boundedBandCount (int requested) noexcept;

    /** Replaces the filters by fresh ones for the current numBands. Analysis thread. */
    void rebuildFilters();

    /** Takes over a new sample rate: keeps every centre and zeroes every state. */
    void followSampleRate();

    /** Rebuilds the bank when the wanted band count changed. */
    void followBandCount();

    /** Runs both windows (newest sample first) through every filter, lowest band first,
        and leaves each band's outputs in out. A band above half the rate gives zeros and
        keeps zero states. */
    void filterWindows (const float* windowLeft, const float* windowRight, int length, BandOutputs& out);
};
