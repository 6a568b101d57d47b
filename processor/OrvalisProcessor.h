#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PresetManager.h"
#include "processor/Processor.h"

#include <atomic>
#include <fstream>

/** The plug-in's audio processor: passes the audio through untouched, queues every stereo
    sample for the analysis object and keeps what outlives the editor.
*/
class OrvalisProcessor : public juce::AudioProcessor
{
public:
    OrvalisProcessor();
    ~OrvalisProcessor() override;

    const juce::String getName() const override;

    /** Hands the sample rate to the analysis; nothing is reset or allocated. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread: records the transport state and queues the block's samples. The input
        channels are left as they came; output channels beyond them are cleared. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** One program, "Default", which is always the current one: every setting travels in
        the saved state and in presets instead. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Replaces destData with the settings tree in binary form, named after the current
        preset. Reads the settings and the name under the preset lock, so the state is that of
        one preset load or restore, never a mix of two; setStateInformation takes back every
        state written here. Any thread but the audio thread; waits for a preset load in
        progress. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Applies a settings tree in binary form and takes its name as the current preset name,
        bounded as PresetManager::setPresetName bounds it, then counts the restore in
        statesRestored. Data that is not a whole tree, that is larger than any real state or
        that could not be read safely changes nothing and is not counted; a tree of another
        type changes only the name. Any thread but the audio thread; waits for a preset load in
        progress. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Only a main input of exactly two channels is accepted; outputs are not examined. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The log stream shared by every instance of the process. */
    static std::ofstream& logStream();

    int editorWidth = 849;           // 707 while the column of controls is hidden; message thread
    int editorHeight = 542;          // message thread
    juce::Value selectedColourIndex; // 0 to 6, shared with the colour buttons; message thread
    Processor processor;
    PresetManager presetManager { &processor }; // after processor, which it loads the start-up preset into

    /** How many states setStateInformation has applied. An open editor compares it on the
        message thread and shows the settings again when it has moved: a host may restore a
        state on any thread, where no component may be touched. Stored after the settings. */
    std::atomic<juce::uint32> statesRestored { 0 };

private:
    void openLog();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalisProcessor)
};
