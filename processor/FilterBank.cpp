/*
 * Splits a stereo window into log-spaced bands between 20 Hz and 20 kHz and measures each band.
 * filterWindows() runs one two-state recursive filter per band over both channels, eight bands at
 * a time in vector lanes. Each band's output is k times its band-pass signal, and the filter state
 * carries from one window to the next. BandOutputs then turns the filtered rows into per-band mean
 * squares and weighted left-right correlations. Blocks whose rows share one length use lanes; the
 * others use a band-by-band path with the same summation order. followSampleRate() and
 * followBandCount() must run before filterWindows() so that the filter list matches the current
 * settings.
 */
#include "processor/FilterBank.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bands are processed several at a time, one per vector lane, because each filter is a
// long serial chain (a division among others) and only independent chains side by side
// keep the arithmetic units busy. Lane-wise IEEE arithmetic gives exactly the results of
// the band-after-band computation.
constexpr int lanes = 8;
using DoubleLanes = double __attribute__ ((vector_size (lanes * sizeof (double))));
using FloatLanes = float __attribute__ ((vector_size (lanes * sizeof (float))));

constexpr double lowestEdge = 20.0;
constexpr double highestEdge = 20000.0;

void filterBlock (FilterState* block, int count, const float* windowLeft, const float* windowRight,
                  int length, float* const* outLeft, float* const* outRight) noexcept
{
    DoubleLanes g {}, k {}, d {}, kPlusG {}, s1L {}, s2L {}, s1R {}, s2R {};

    for (int b = 0; b < lanes; ++b)
    {
        // Unused lanes run a harmless filter (g = 0, D = 1) whose outputs are not kept. A band
        // above half the rate runs it too: with k = 0 as well it puts out zeros, the values of
        // a silent band, and its states stay zero.
        d[b] = 1.0;

        if (b < count && ! FilterMath::isAboveHalfTheRate (block[b].centre, block[b].fs))
        {
            // The coefficients are rebuilt from fs on every call, so a change of rate needs no
            // recomputation beyond updating fs.
            const auto c = FilterMath::coefficientsFor (block[b]);
            g[b] = c.g;
            k[b] = c.k;
            d[b] = c.d;
            kPlusG[b] = c.k + c.g;
            s1L[b] = block[b].s1L;
            s2L[b] = block[b].s2L;
            s1R[b] = block[b].s1R;
            s2R[b] = block[b].s2R;
        }
    }

    for (int j = 0; j < length; ++j)
    {
        const double xL = windowLeft[j];
        const double xR = windowRight[j];

        // One sample of the filter: v is the correction solved from the input and both states, bp
        // is the band-pass value, and the two states advance from bp and v. The division by d is
        // the serial dependency that the lanes hide.
        const DoubleLanes vL = ((xL - s1L * kPlusG - s2L) / d) * g;
        const DoubleLanes bpL = s1L + vL;
        s2L = (s2L + g * bpL) + g * bpL;
        s1L = bpL + vL;

        const DoubleLanes vR = ((xR - s1R * kPlusG - s2R) / d) * g;
        const DoubleLanes bpR = s1R + vR;
        s2R = (s2R + g * bpR) + g * bpR;
        s1R = bpR + vR;

        // Outputs are narrowed to float only here. The state stays double across samples and
        // windows.
        const FloatLanes yL = __builtin_convertvector(k * bpL, FloatLanes);
        const FloatLanes yR = __builtin_convertvector(k * bpR, FloatLanes);

        for (int b = 0; b < count; ++b)
        {
            outLeft[b][j] = yL[b];
            outRight[b][j] = yR[b];
        }
    }

    for (int b = 0; b < count; ++b)
    {
        // States go back only for the used lanes. A band above half the rate writes back the zeros
        // it ran with, which resets it.
        block[b].s1L = s1L[b];
        block[b].s2L = s2L[b];
        block[b].s1R = s1R[b];
        block[b].s2R = s2R[b];
    }
}

/** Compensated float sum of lane values, one sum per lane. */
struct KahanLanes
{
    FloatLanes sum {};
    FloatLanes compensation {};

    // Kahan step: compensation keeps the low-order part lost when term is added to sum, and the
    // next add subtracts it.
    void add (FloatLanes term) noexcept
    {
        const FloatLanes y = term - compensation;
        const FloatLanes t = sum + y;
        compensation = (t - sum) - y;
        sum = t;
    }
};

/** Rows of up to `lanes` bands read side by side; missing lanes repeat the last row and are
    ignored by the caller. */
struct RowBlock
{
    const float* rows[lanes] {};

    RowBlock (const std::vector<std::vector<float>>& bands, std::size_t first, std::size_t count)
    {
        for (std::size_t b = 0; b < (std::size_t) lanes; ++b)
            rows[b] = bands[first + std::min (b, count - 1)].data();
    }

    FloatLanes at (std::size_t j) const noexcept
    {
        FloatLanes v;

        for (int b = 0; b < lanes; ++b)
            v[b] = rows[b][j];

        return v;
    }
};

/** The length that every left and right band of the block shares, or 0 when they differ
    (or are empty) and the block must be computed band by band. */
std::size_t sharedLength (const BandOutputs& outputs, std::size_t first, std::size_t count)
{
    // A first band with length 0 returns 0 too, which sends all-empty blocks to the band-by-band
    // path.
    const auto length = outputs.bandsLeft[first].size();

    for (std::size_t b = first; b < first + count; ++b)
        if (outputs.bandsLeft[b].size() != length || outputs.bandsRight[b].size() != length)
            return 0;

    return length;
}

float meanSquareOf (const std::vector<float>& values)
{
    float sum = 0.0f;

    for (auto v : values)
        sum += v * v;

    return sum / (float) values.size();
}

float standardDeviation (float s1, float s2, float n)
{
    // Population variance from the running sum s1 and the sum of squares s2. For values 1, 2 and
    // 3: (14 - 36 / 3) / 3 = 0.667. A count of 0 gives 0.
    const float variance = n > 0.0f ? (s2 - s1 * s1 / n) / n : 0.0f;
    return std::sqrt (variance);
}

float bandWeight (std::size_t band)
{
    // The lowest 11 bands divide by 0.7 rather than 1, which scales their correlation up by about
    // 1.43.
    return band < 11 ? 0.7f : 1.0f;
}

float correlationValue (float productSum, std::size_t lengthLeft, float deviationLeft, float deviationRight,
                        float weight)
{
    // The length passes through float, the same way in both paths, so the lane and band-by-band
    // results stay equal.
    const double mean = (double) productSum / (double) (float) lengthLeft;
    const double d = (double) deviationLeft * (double) deviationRight * (double) weight;
    // When a channel has no deviation, the mean product is returned unscaled instead of dividing
    // by zero.
    return (float) (d == 0.0 ? mean : mean / d);
}

float correlationOf (const std::vector<float>& left, const std::vector<float>& right, float weight)
{
    // The product runs over the common length, but its mean divides by the left length, as
    // correlationValue() receives it.
    const auto common = std::min (left.size(), right.size());
    float product = 0.0f;

    for (std::size_t j = 0; j < common; ++j)
        product += left[j] * right[j];

    auto deviation = [] (const std::vector<float>& values)
    {
        float s1 = 0.0f, c1 = 0.0f, s2 = 0.0f, c2 = 0.0f;

        for (auto x : values)
        {
            const float y1 = x - c1;
            const float t1 = s1 + y1;
            c1 = (t1 - s1) - y1;
            s1 = t1;

            const float y2 = x * x - c2;
            const float t2 = s2 + y2;
            c2 = (t2 - s2) - y2;
            s2 = t2;
        }

        return standardDeviation (s1, s2, (float) values.size());
    };

    return correlationValue (product, left.size(), deviation (left), deviation (right), weight);
}
} // namespace

namespace FilterMath
{
Coefficients coefficientsFor (const FilterState& filter) noexcept
{
    Coefficients c;
    c.g = std::tan (filter.centre * 3.1415 / filter.fs);
    c.k = filter.damping;
    c.d = 1.0 + c.k * c.g + c.g * c.g;
    return c;
}

bool isAboveHalfTheRate (double centre, double sampleRate) noexcept
{
    // Written as a negated <= so that a NaN centre or rate counts as above and the band stays
    // silent.
    return ! (centre <= sampleRate * 0.5);
}

double dampingForBandCount (int numBands) noexcept
{
    const double low = std::log10 (lowestEdge);
    const double span = std::log10 (highestEdge) - low;
    const double lowestCentre = std::pow (10.0, low + span / (2.0 * numBands));
    const double lowestUpperEdge = std::pow (10.0, low + span / numBands);
    // The ratio of the lowest band's centre to its width. On a log scale, every band has the same
    // centre-to-width ratio, so one value serves all bands. With 10 bands: centre 28.25 Hz and
    // width 39.91 - 20 = 19.91 Hz, which gives about 1.42.
    return lowestCentre / (lowestUpperEdge - lowestEdge);
}

double centreOfBand (int band, int numBands) noexcept
{
    const double low = std::log10 (lowestEdge);
    const double span = std::log10 (highestEdge) - low;
    // The log-space midpoint of band i. With 10 bands, band 0 is centred near 28.3 Hz and band 9
    // near 14158 Hz.
    return std::pow (10.0, low + span * (2.0 * band + 1.0) / (2.0 * numBands));
}
} // namespace FilterMath

std::vector<std::pair<float, float>> BandOutputs::computeMeanSquares() const
{
    const auto numBandsHere = bandsLeft.size();
    std::vector<std::pair<float, float>> result;
    result.reserve (numBandsHere);

    for (std::size_t first = 0; first < numBandsHere; first += lanes)
    {
        const auto count = std::min ((std::size_t) lanes, numBandsHere - first);
        const auto length = sharedLength (*this, first, count);

        if (length == 0)
        {
            // Band-by-band fallback for blocks whose rows differ in length. It uses the same
            // accumulation order as the lane path below.
            for (auto b = first; b < first + count; ++b)
                result.emplace_back (meanSquareOf (bandsLeft[b]), meanSquareOf (bandsRight[b]));

            continue;
        }

        const RowBlock left (bandsLeft, first, count), right (bandsRight, first, count);
        FloatLanes sumLeft {}, sumRight {};

        for (std::size_t j = 0; j < length; ++j)
        {
            const auto l = left.at (j);
            const auto r = right.at (j);
            // A plain float sum, accumulated in meanSquareOf()'s order.
            sumLeft += l * l;
            sumRight += r * r;
        }

        for (std::size_t b = 0; b < count; ++b)
            result.emplace_back (sumLeft[b] / (float) length, sumRight[b] / (float) length);
    }

    return result;
}

std::vector<float> BandOutputs::computeCorrelations() const
{
    const auto numBandsHere = bandsLeft.size();
    std::vector<float> result;
    result.reserve (numBandsHere);

    for (std::size_t first = 0; first < numBandsHere; first += lanes)
    {
        const auto count = std::min ((std::size_t) lanes, numBandsHere - first);
        const auto length = sharedLength (*this, first, count);

        if (length == 0)
        {
            for (auto b = first; b < first + count; ++b)
                result.push_back (correlationOf (bandsLeft[b], bandsRight[b], bandWeight (b)));

            continue;
        }

        const RowBlock left (bandsLeft, first, count), right (bandsRight, first, count);
        FloatLanes product {};
        // Compensated sums keep s2 - s1²/n from losing its digits when the mean is large next to
        // the spread. The fallback in correlationOf() uses them too.
        KahanLanes s1Left, s2Left, s1Right, s2Right;

        for (std::size_t j = 0; j < length; ++j)
        {
            const auto l = left.at (j);
            const auto r = right.at (j);
            product += l * r;
            s1Left.add (l);
            s2Left.add (l * l);
            s1Right.add (r);
            s2Right.add (r * r);
        }

        const auto n = (float) length;

        for (std::size_t b = 0; b < count; ++b)
        {
            const auto deviationRight = standardDeviation (s1Right.sum[b], s2Right.sum[b], n);
            const auto deviationLeft = standardDeviation (s1Left.sum[b], s2Left.sum[b], n);
            result.push_back (
                correlationValue (product[b], length, deviationLeft, deviationRight, bandWeight (first + b)));
        }
    }

    return result;
}

int FilterBank::boundedBandCount (int requested) noexcept
{
    // Negative requests become 0 bands, and requests above maxBands become maxBands.
    return std::clamp (requested, 0, maxBands);
}

void FilterBank::rebuildFilters()
{
    filters.clear();
    const int n = boundedBandCount (numBands.load());

    // With no bands, filters stays empty, and filterWindows() then produces no rows.
    if (n == 0)
        return;

    const double damping = FilterMath::dampingForBandCount (n);
    const double rate = sampleRate.load();
    filters.reserve ((std::size_t) n);

    for (int i = 0; i < n; ++i)
    {
        FilterState f;
        f.fs = rate;
        f.centre = FilterMath::centreOfBand (i, n);
        f.damping = damping;
        filters.push_back (f);
    }
}

void FilterBank::followSampleRate()
{
    const double rate = sampleRate.load();

    // A NaN rate compares unequal too, so it is taken over like any other change.
    if (filters.empty() || filters.front().fs == rate)
        return;

    for (auto& f : filters)
    {
        f.fs = rate;
        // Old states belong to coefficients for the previous rate, so they are cleared rather than
        // carried over.
        f.s1L = f.s1R = f.s2L = f.s2R = 0.0;
    }
}

void FilterBank::followBandCount()
{
    // Rebuilding resets every band's state. It happens only when the bounded count actually
    // changes.
    if ((int) filters.size() != boundedBandCount (numBands.load()))
        rebuildFilters();
}

void FilterBank::filterWindows (const float* windowLeft, const float* windowRight, int length,
                                BandOutputs& out)
{
    const auto numFilters = filters.size();
    out.bandsLeft.resize (numFilters);
    out.bandsRight.resize (numFilters);

    for (std::size_t b = 0; b < numFilters; ++b)
    {
        // Every row is resized to this window's length, so every block shares one length, and the
        // statistics can use the lane path.
        out.bandsLeft[b].resize ((std::size_t) length);
        out.bandsRight[b].resize ((std::size_t) length);
    }

    for (std::size_t first = 0; first < numFilters; first += lanes)
    {
        const auto count = (int) std::min ((std::size_t) lanes, numFilters - first);
        float* rowsLeft[lanes] {};
        float* rowsRight[lanes] {};

        // Lanes past count keep null row pointers. filterBlock() writes only the first count rows.
        for (int b = 0; b < count; ++b)
        {
            rowsLeft[b] = out.bandsLeft[first + (std::size_t) b].data();
            rowsRight[b] = out.bandsRight[first + (std::size_t) b].data();
        }

        filterBlock (filters.data() + first, count, windowLeft, windowRight, length, rowsLeft, rowsRight);
    }
}
