#include "processor/OrvalisProcessor.h"

#include "editor/OrvalisEditor.h"
#include "processor/UntrustedInput.h"

OrvalisProcessor::OrvalisProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    openLog();
    selectedColourIndex = 0;
}

OrvalisProcessor::~OrvalisProcessor()
{
    logStream().close();
}

std::ofstream& OrvalisProcessor::logStream()
{
    static std::ofstream stream;
    return stream;
}

void OrvalisProcessor::openLog()
{
    const auto counter = juce::Time::getApproximateMillisecondCounter();
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("NB logs");

    if (folder.createDirectory().failed())
        return;

    const auto file = folder.getChildFile ("Nimbrel_log" + juce::String (counter) + ".txt");

    // Opening fails, and changes nothing, while another instance holds the stream open.
    logStream().open (file.getFullPathName().toStdString(), std::ios::out | std::ios::trunc);
}

const juce::String OrvalisProcessor::getName() const
{
    return "Brightvane";
}

void OrvalisProcessor::prepareToPlay (double sampleRate, int)
{
    processor.filterBank.sampleRate.store (sampleRate);
}

void OrvalisProcessor::releaseResources() {}

void OrvalisProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (auto* currentPlayHead = getPlayHead())
    {
        if (const auto position = currentPlayHead->getPosition())
            processor.isPlaying.store (position->getIsPlaying());
    }
    else
    {
        processor.isPlaying.store (true);
    }

    // Channels past the inputs are outputs only, and hold whatever the host's memory held:
    // they leave silent, while the input channels pass through untouched.
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // The accepted layouts always bring two input channels; anything else is not read.
    if (buffer.getNumChannels() < 2)
        return;

    processor.pushSamples (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getNumSamples());
}

double OrvalisProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool OrvalisProcessor::acceptsMidi() const
{
    return false;
}

bool OrvalisProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* OrvalisProcessor::createEditor()
{
    return new OrvalisEditor (*this);
}

bool OrvalisProcessor::hasEditor() const
{
    return true;
}

int OrvalisProcessor::getNumPrograms()
{
    return 1;
}

int OrvalisProcessor::getCurrentProgram()
{
    return 0;
}

void OrvalisProcessor::setCurrentProgram (int) {}

const juce::String OrvalisProcessor::getProgramName (int index)
{
    // Hosts list the one program by this name, and VST3 validators reject an unnamed one;
    // any other index names no program.
    return index == 0 ? "Default" : juce::String();
}

void OrvalisProcessor::changeProgramName (int, const juce::String&) {}

void OrvalisProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree tree (PresetManager::treeType);

    {
        // A preset load or a restore stores its settings and name under the lock, so that the
        // state read under it holds the settings and name of one of them, not a mix of two.
        // Never called on the audio thread; the render thread only tries the lock.
        const juce::ScopedLock scope (presetManager.lock);
        presetManager.writeState (tree, presetManager.getPresetName());
    }

    // Writes from the block's start; the stream trims the block to what it wrote when it goes.
    juce::MemoryOutputStream stream (destData, false);
    tree.writeToStream (stream);
}

void OrvalisProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || ! UntrustedInput::isSafeTreeData (data, (size_t) sizeInBytes))
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    const auto tree = juce::ValueTree::readFromStream (stream);

    if (! tree.isValid())
        return;

    // Read and checked before the lock, so a preset load waits only for the settings to be
    // stored; under it, a load on the message thread cannot interleave with this one.
    {
        const juce::ScopedLock scope (presetManager.lock);
        presetManager.applyState (tree);
        presetManager.setPresetName (UntrustedInput::textOf (tree["name"]));
    }

    ++statesRestored;
}

bool OrvalisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return ! layouts.inputBuses.isEmpty() && layouts.getMainInputChannelSet().size() == 2;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvalisProcessor();
}
