#include "processor/PresetManager.h"

PresetManager::PresetManager (Processor& processorToUse)
    : processor (&processorToUse)
{
}

void PresetManager::loadPreset (const juce::String&)
{
    const juce::ScopedLock sl (lock);
}
