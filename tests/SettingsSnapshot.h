/*
 * Gives tests one value holding every setting a state or preset can change, plus the preset name
 * and the stateChanged flag. of() fills it from a Processor and PresetManager, equality compares
 * every field with floats by their bits, and PrintTo lets gtest show both sides of a failed
 * comparison. setUnusualSettings puts a processor into values that the tests treat as held by no
 * preset, so any load or restore shows as a change.
 */
#pragma once

#include "processor/PresetManager.h"
#include "processor/Processor.h"

#include <array>
#include <cstring>
#include <ostream>

/** Everything a state or preset can change, taken at one moment, so that a test can say
    "nothing changed" or "exactly this changed" in one comparison. Floats compare by their
    bits: a NaN equals itself and -0 differs from 0. */
struct SettingsSnapshot
{
    int bucket = 0;
    /* Read from the filter bank, not from the state, so a restore that sets bucket without the
       band count shows. */
    int numBands = 0;
    int energy = 0;
    float history = 0.0f;
    float convergence = 0.0f;
    float interval = 0.0f;
    /* Stored as ARGB integers so that alpha differences count as well as colour. */
    std::array<juce::uint32, 6> colours {};
    juce::uint32 background = 0;
    bool rainbow = false;
    float cameraPosition = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    juce::String name;
    bool stateChanged = false;

    static SettingsSnapshot of (Processor& p, const PresetManager& manager)
    {
        SettingsSnapshot s;
        s.bucket = p.bucket.load();
        s.numBands = p.filterBank.numBands.load();
        s.energy = p.energy.load();
        s.history = p.history.load();
        s.convergence = p.convergence.load();
        s.interval = p.interval.load();
        {
            /* Colours and background are read under colourLock, so all seven come from the same
               write. */
            const juce::ScopedLock scope (p.colourLock);

            for (size_t i = 0; i < s.colours.size(); ++i)
                s.colours[i] = p.colours[i].getARGB();

            s.background = p.background.getARGB();
        }
        s.rainbow = p.rainbow.load();
        s.cameraPosition = p.cameraPosition.load();
        s.x = p.x.load();
        s.y = p.y.load();
        s.z = p.z.load();
        s.name = manager.getPresetName();
        s.stateChanged = p.stateChanged.load();
        return s;
    }

    /* Comparing representations makes a NaN equal to a NaN with the same bits, while 0.0f and
       -0.0f differ in their sign bit. */
    static bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    bool operator== (const SettingsSnapshot& o) const
    {
        return bucket == o.bucket && numBands == o.numBands && energy == o.energy &&
               sameBits (history, o.history) && sameBits (convergence, o.convergence) &&
               sameBits (interval, o.interval) && colours == o.colours && background == o.background &&
               rainbow == o.rainbow && sameBits (cameraPosition, o.cameraPosition) && sameBits (x, o.x) &&
               sameBits (y, o.y) && sameBits (z, o.z) && name == o.name && stateChanged == o.stateChanged;
    }

    /* EXPECT_NE needs this operator. */
    bool operator!= (const SettingsSnapshot& o) const
    {
        return ! (*this == o);
    }

    /* gtest finds this function by argument-dependent lookup and uses it in failure messages. */
    friend void PrintTo (const SettingsSnapshot& s, std::ostream* os)
    {
        *os << "{name \"" << s.name.toStdString() << "\", bucket " << s.bucket << ", bands " << s.numBands
            << ", energy " << s.energy << ", history " << s.history << ", convergence " << s.convergence
            << ", interval " << s.interval << ", colours";

        /* The int cast prints each 32-bit ARGB value in hex without leading zeros. */
        for (auto c : s.colours)
            *os << " " << juce::String::toHexString ((int) c).toStdString();

        *os << ", background " << juce::String::toHexString ((int) s.background).toStdString() << ", rainbow "
            << s.rainbow << ", camera " << s.cameraPosition << " (" << s.x << ", " << s.y << ", " << s.z
            << "), stateChanged " << s.stateChanged << "}";
    }
};

/** Settings that no preset holds, so that any load or restore shows. */
inline void setUnusualSettings (Processor& p, PresetManager& manager)
{
    p.bucket.store (37);
    p.filterBank.numBands.store (37);
    /* Energy is negative here, and several floats carry fractions that round-trips must keep
       exactly. */
    p.energy.store (-77);
    p.history.store (123.456f);
    p.convergence.store (0.0123457f);
    p.interval.store (0.0789f);
    {
        const juce::ScopedLock scope (p.colourLock);
        /* The alphas vary from 0x00 through partial to 0xff, and one colour is all zero, so saved
           colour text must keep every channel, alpha included. */
        p.colours = { juce::Colour (0xff102030u), juce::Colour (0x0a112233u), juce::Colour (0x00abcdefu),
                      juce::Colour (0x00000000u), juce::Colour (0x80fedcbau), juce::Colour (0x01020304u) };
        p.background = juce::Colour (0x7f010203u);
    }
    p.rainbow.store (true);
    p.cameraPosition.store (-17.3f);
    p.x.store (0.25f);
    p.y.store (3.3f);
    p.z.store (-1.5f);
    /* The name holds a colon and a two-byte UTF-8 character, so encoding must survive a round
       trip. */
    manager.setPresetName (juce::String (juce::CharPointer_UTF8 ("Round: trip \xc3\xbc")));
    /* Cleared so that a restore, which sets the flag, is visible in the snapshot. */
    p.stateChanged.store (false);
}
