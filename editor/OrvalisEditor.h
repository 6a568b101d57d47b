#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OrvalisProcessor;

/** The plug-in's editor window. */
class OrvalisEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvalisEditor (OrvalisProcessor& processorToEdit);
    ~OrvalisEditor() override;

private:
    OrvalisProcessor* audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalisEditor)
};
