#pragma once

#include "processor/OrvalisProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

/** The one processor that every input of a fuzz run goes to, built on first use.

    The preset folder is fixed when the program loads, from HOME, and the fuzzers write into
    it. They refuse to run unless scripts/fuzz.sh (or whoever starts them) has pointed HOME at
    a throw-away folder and said so in BRIGHTVANE_FUZZ_HOME, so that a run never touches a
    real user's documents.
*/
inline OrvalisProcessor& fuzzProcessor()
{
    static const auto checked = []
    {
        const char* home = std::getenv ("HOME");
        const char* fuzzHome = std::getenv ("BRIGHTVANE_FUZZ_HOME");

        if (home == nullptr || fuzzHome == nullptr || juce::String (home) != juce::String (fuzzHome))
        {
            std::fprintf (stderr, "Set HOME and BRIGHTVANE_FUZZ_HOME to the same temporary folder.\n");
            std::abort();
        }

        return true;
    }();

    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    static OrvalisProcessor processor;
    juce::ignoreUnused (checked);
    return processor;
}
