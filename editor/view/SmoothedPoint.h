#pragma once

/** One smoothed scalar: the value drawn, the value of the latest frame and the fraction of
    the remaining distance covered per frame. */
struct SmoothedValue
{
    float current = 0.0f;
    float target = 0.0f;
    float rate = 0.2f;

    /** Moves current the fraction rate of the way towards target. */
    void step() noexcept
    {
        current = (target - current) * rate + current;
    }
};

/** The left and right point of one band, in pixels of the view (x from the left edge, y
    from the top edge). A new band starts at the top-left corner. */
struct SmoothedPoint
{
    SmoothedValue leftX;
    SmoothedValue leftY;
    SmoothedValue rightX;
    SmoothedValue rightY;
};
