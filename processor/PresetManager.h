#pragma once

// Stand-in until the preset store lands: only what the view uses.

#include <juce_core/juce_core.h>

struct Processor;

class PresetManager
{
public:
    explicit PresetManager (Processor& processorToUse);

    void loadPreset (const juce::String& message);

    juce::String presetName;
    juce::CriticalSection lock;
    Processor* processor;
};
