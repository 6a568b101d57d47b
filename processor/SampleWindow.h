#pragma once

#include <array>
#include <cstddef>

/** A fixed-length window of the most recent samples of one channel, newest first.

    It behaves like a double-ended queue of constant length whose every insertion at the
    front drops the oldest sample at the back, but it never allocates: the analysis thread
    pushes hundreds of samples per frame into it.
*/
class SampleWindow
{
public:
    static constexpr std::size_t length = 4096;

    SampleWindow() = default;

    /** Inserts a sample as the newest one and drops the oldest. */
    void pushFront (float sample) noexcept
    {
        head = (head + length - 1) % length;
        samples[head] = sample;
    }

    /** The sample at index j, 0 being the newest. */
    float operator[] (std::size_t j) const noexcept
    {
        return samples[(head + j) % length];
    }

    /** Writes the whole window, newest first, to dest (length samples). */
    void copyTo (float* dest) const noexcept
    {
        const auto firstPart = length - head;

        for (std::size_t j = 0; j < firstPart; ++j)
            dest[j] = samples[head + j];

        for (std::size_t j = firstPart; j < length; ++j)
            dest[j] = samples[j - firstPart];
    }

    constexpr std::size_t size() const noexcept
    {
        return length;
    }

private:
    std::array<float, length> samples {};
    std::size_t head = 0;
};
