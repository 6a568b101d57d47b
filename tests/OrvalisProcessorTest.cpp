/*
 * Exercises OrvalisProcessor without an editor. Audio must leave the block bit for bit while each
 * sample pair is queued into processor.sampleFifo, and outputs beyond the two inputs are silenced.
 * The isPlaying flag follows an AudioPlayHead whose answer each case sets. Further cases check
 * which bus layouts are accepted, the single unchangeable program, and the log file kept in the
 * documents folder, which instances share while any of them is alive. Helpers build seeded noise,
 * compare buffers by bits and advance the millisecond counter so that log file names differ.
 */
#include "processor/OrvalisProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** A play head whose answer a test sets: no position at all, or one that is or is not
    playing. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    // Empty means the play head reports no position; otherwise the value is reported as the
    // playing state.
    std::optional<bool> playing;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! playing.has_value())
            return {};

        PositionInfo info;
        info.setIsPlaying (*playing);
        return info;
    }
};

// Seeded noise in [-1, 1): the same seed gives the same buffer, so failures repeat.
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

// Compares bits, not values: == would call a NaN unequal to itself and -0 equal to +0, and both
// are planted by the audio checks.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** Log names differ only by the approximate millisecond counter, which moves only when
    the exact counter is read. */
void advanceMillisecondCounter()
{
    juce::Thread::sleep (5);
    juce::Time::getMillisecondCounter();
}

juce::File logFolder()
{
    // The log files are expected in a folder inside the user's documents directory.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("NB logs");
}
} // namespace

TEST (OrvalisProcessorAudio, PassesAudioThroughBitExactlyAndQueuesEverySample)
{
    OrvalisProcessor p;
    p.prepareToPlay (48000.0, 512);

    auto buffer = makeNoise (2, 512, 7);
    // Values that arithmetic would disturb: signed zero, denormal, NaN, infinity.
    buffer.setSample (0, 0, -0.0f);
    buffer.setSample (1, 1, std::numeric_limits<float>::denorm_min());
    buffer.setSample (0, 2, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 3, std::numeric_limits<float>::infinity());
    // A copy taken before processing is the reference for the bit comparison.
    const auto original = buffer;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    p.processBlock (buffer, midi);

    EXPECT_TRUE (sameBits (buffer, original));
    // The MIDI event is left in the buffer.
    EXPECT_EQ (midi.getNumEvents(), 1);
    // One queued entry per sample frame: 512 frames of two channels give 512 entries.
    EXPECT_EQ (p.processor.sampleFifo.getNumReady(), 512);
    // prepareToPlay hands the sample rate on to the filter bank.
    EXPECT_EQ (p.processor.filterBank.sampleRate.load(), 48000.0);
}

TEST (OrvalisProcessorAudio, OutputsBeyondTheInputsLeaveSilentAndTheInputsPassBitExactly)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set output;
    };

    const Case cases[] = {
        { "stereo out", Set::stereo() },     { "mono out", Set::mono() },
        { "LCR out", Set::createLCR() },     { "5.1 out", Set::create5point1() },
        { "7.1 out", Set::create7point1() }, { "no output", Set::disabled() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvalisProcessor p;
        ASSERT_TRUE (p.setBusesLayout ({ { Set::stereo() }, { c.output } }));
        p.prepareToPlay (48000.0, 256);

        // A host hands its own memory for the channels that are outputs only: noise there,
        // with values a speaker must never receive.
        const int numChannels = juce::jmax (2, c.output.size());
        auto buffer = makeNoise (numChannels, 256, 11);

        for (int channel = 2; channel < numChannels; ++channel)
        {
            buffer.setSample (channel, 0, 1.07e27f);
            buffer.setSample (channel, 1, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (channel, 255, -std::numeric_limits<float>::infinity());
        }

        const auto original = buffer;
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        // The two input channels pass unchanged even when the output has fewer channels.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (channel), original.getReadPointer (channel),
                                    sizeof (float) * 256),
                       0)
                << "channel " << channel;

        // Every channel past the inputs must come back as all zeros, whatever was planted in it.
        for (int channel = 2; channel < numChannels; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << "channel " << channel << ", sample " << i;

        // The queue takes the input pairs whatever the output layout.
        EXPECT_EQ (p.processor.sampleFifo.getNumReady(), 256);
    }
}

TEST (OrvalisProcessorAudio, PlayingFlagFollowsThePlayHead)
{
    struct Case
    {
        const char* name;
        bool hasPlayHead;
        std::optional<bool> reportsPlaying;
        bool flagBefore;
        bool flagAfter;
    };

    // Without a play head the flag becomes true. A play head without a position leaves the flag as
    // it was, which is shown by starting it both false and true.
    const Case cases[] = {
        { "no play head", false, std::nullopt, false, true },
        { "playing", true, true, false, true },
        { "stopped", true, false, true, false },
        { "no position keeps false", true, std::nullopt, false, false },
        { "no position keeps true", true, std::nullopt, true, true },
    };

    for (const auto& c : cases)
    {
        // An empty block too, which shows the flag is updated even when no samples arrive.
        for (const int numSamples : { 64, 0 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", block of " + juce::String (numSamples));
            OrvalisProcessor p;
            FakePlayHead playHead;
            playHead.playing = c.reportsPlaying;
            p.setPlayHead (c.hasPlayHead ? &playHead : nullptr);
            p.processor.isPlaying.store (c.flagBefore);

            juce::AudioBuffer<float> buffer (2, numSamples);
            buffer.clear();
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);

            EXPECT_EQ (p.processor.isPlaying.load(), c.flagAfter);
            EXPECT_EQ (p.processor.sampleFifo.getNumReady(), numSamples);
        }
    }
}

TEST (OrvalisProcessorAudio, QueueKeeps4095PairsAndTheAnalysisReadsThemFirst)
{
    OrvalisProcessor p;
    juce::MidiBuffer midi;
    int next = 0;

    // Every pair is numbered, so the window shows exactly which pairs were kept.
    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 500);

        for (int i = 0; i < 500; ++i, ++next)
        {
            buffer.setSample (0, i, (float) next);
            buffer.setSample (1, i, (float) -next);
        }

        // Ten blocks of 500 give 5000 pairs, numbered 0 to 4999 with the right channel negated,
        // and nothing reads the queue in between.
        p.processBlock (buffer, midi);
    }

    // Only 4095 pairs fit, and they are pairs 0 to 4094: the later pairs are dropped, not the
    // older ones.
    ASSERT_EQ (p.processor.sampleFifo.getNumReady(), 4095);

    SampleWindow left, right;
    // analyseFrame drains the whole queue into the two windows.
    p.processor.analyseFrame (left, right);

    EXPECT_EQ (p.processor.sampleFifo.getNumReady(), 0);
    // The window runs newest first: index i holds pair 4094 - i, so index 100 holds 3994 and index
    // 4094 holds pair 0.
    EXPECT_EQ (left[0], 4094.0f);
    EXPECT_EQ (right[0], -4094.0f);
    EXPECT_EQ (left[4094], 0.0f);
    EXPECT_EQ (left[4095], 0.0f); // the window's initial zero, older than every pair
    EXPECT_EQ (left[100], 3994.0f);
}

TEST (OrvalisProcessorLayouts, OnlyAMainInputOfTwoChannelsIsAccepted)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };

    // With a stereo main input, any of these outputs or none is accepted, and a second input bus
    // does not change that.
    const Case cases[] = {
        { "stereo in, stereo out", { Set::stereo() }, { Set::stereo() }, true },
        { "stereo in, mono out", { Set::stereo() }, { Set::mono() }, true },
        { "stereo in, 5.1 out", { Set::stereo() }, { Set::create5point1() }, true },
        { "stereo in, no output", { Set::stereo() }, {}, true },
        { "stereo in, disabled output", { Set::stereo() }, { Set::disabled() }, true },
        { "stereo in plus a mono sidechain", { Set::stereo(), Set::mono() }, { Set::stereo() }, true },
        { "mono in", { Set::mono() }, { Set::stereo() }, false },
        { "three channels in", { Set::createLCR() }, { Set::stereo() }, false },
        { "5.1 in", { Set::create5point1() }, { Set::stereo() }, false },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
        { "no input bus", {}, { Set::stereo() }, false },
    };

    // One processor serves every case, since isBusesLayoutSupported only answers and changes no
    // layout.
    OrvalisProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

TEST (OrvalisProcessorLayouts, DeclaresOneStereoInputAndOutputAndNoMidi)
{
    OrvalisProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.getParameters().isEmpty());
}

TEST (OrvalisProcessorPrograms, OneNamedProgramThatCannotBeChangedOrRenamed)
{
    OrvalisProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 1);

    // Hosts and validators list the one program by name; no other index is a program.
    const struct
    {
        int index;
        const char* name;
    } cases[] = { { 0, "Default" }, { 1, "" }, { -1, "" }, { 127, "" } };

    // Index 0 is named Default; indexes 1, -1 and 127 give an empty name.
    for (const auto& c : cases)
        EXPECT_EQ (p.getProgramName (c.index), c.name) << c.index;

    // Switching to index 3 and renaming are both ignored: the current program stays 0 and keeps
    // the name Default.
    p.setCurrentProgram (0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (OrvalisProcessorLog, OneEmptyLogFilePerOpenStream)
{
    // Starts with no log folder, so the file counts below are exact.
    logFolder().deleteRecursively();

    auto logFiles = []
    {
        return logFolder().findChildFiles (juce::File::findFiles, false, "*");
    };

    {
        auto first = std::make_unique<OrvalisProcessor>();
        auto files = logFiles();
        // The first instance creates exactly one file, named Nimbrel_log followed only by digits
        // and then .txt, and writes nothing to it.
        ASSERT_EQ (files.size(), 1);
        EXPECT_TRUE (files[0].getFileName().startsWith ("Nimbrel_log"));
        EXPECT_TRUE (files[0].getFileName().endsWith (".txt"));
        EXPECT_TRUE (files[0]
                         .getFileName()
                         .fromFirstOccurrenceOf ("Nimbrel_log", false, false)
                         .upToLastOccurrenceOf (".txt", false, false)
                         .containsOnly ("0123456789"));
        EXPECT_EQ (files[0].getSize(), 0);

        // The second instance finds the stream open: it creates no file of its own.
        advanceMillisecondCounter();
        auto second = std::make_unique<OrvalisProcessor>();
        EXPECT_EQ (logFiles().size(), 1);
    }

    // Both are gone, so the stream is closed and a third instance opens its own file.
    advanceMillisecondCounter();
    OrvalisProcessor third;
    // Two files: the first instance's and the third's.
    EXPECT_EQ (logFiles().size(), 2);

    for (const auto& f : logFiles())
        EXPECT_EQ (f.getSize(), 0);
}

TEST (OrvalisProcessorLog, AnUncreatableLogFolderLeavesTheProcessorWorking)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The documents directory is made first, so the plain file placed below is the only obstacle.
    documents.createDirectory();
    logFolder().deleteRecursively();
    // A plain file where the folder should be makes the folder impossible to create.
    ASSERT_TRUE (logFolder().replaceWithText ("in the way"));

    // Construction still succeeds, and audio still goes into the queue.
    OrvalisProcessor p;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.processor.sampleFifo.getNumReady(), 16);
    // The shared stream stays closed.
    EXPECT_FALSE (OrvalisProcessor::logStream().is_open());

    // Removes the blocking file so that later runs can create the folder.
    logFolder().deleteFile();
}
