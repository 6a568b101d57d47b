#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "../TestSupport.h"

#include <algorithm>
#include <malloc.h>

namespace
{
const juce::File pluginBundle { BRIGHTVANE_VST3_PATH };

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

/** Loads the built plug-in through JUCE's VST3 hosting, as a user's host would. */
class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pluginBundle.exists()) << pluginBundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, pluginBundle.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0,
                                                               int blockSize = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

TEST_F (HostedPlugin, DescribesItselfAsTheBrightvaneEffect)
{
    EXPECT_EQ (description.name, "Brightvane");
    EXPECT_EQ (description.descriptiveName, "Brightvane");
    EXPECT_EQ (description.manufacturerName, "Farrowdale Audio");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostedPlugin, HasOneStereoInputAndOutputBusAndNoMidiLatencyOrTail)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Brightvane");
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());
}

/** The VST3 component under a hosted instance, as the host talks to it. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);
    return visitor.component;
}

juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

TEST_F (HostedPlugin, ListsItsOneProgramByName)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* component = componentOf (*instance);
    ASSERT_NE (component, nullptr);

    // The program list is what a VST3 host shows and what Steinberg's validator reads. JUCE's
    // own hosting lists programs only when there is a choice of them, so ask the plug-in.
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (component);
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, 1);

    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (name), "Default");
}

TEST_F (HostedPlugin, PassesAudioThroughBitExactly)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };

    for (const auto& c :
         { Case { 44100.0, 1 }, Case { 48000.0, 64 }, Case { 96000.0, 512 }, Case { 48000.0, 4097 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.blockSize) + " samples");
        auto instance = createInstance (c.sampleRate, c.blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (c.sampleRate, c.blockSize);

        juce::Random random (c.blockSize);
        juce::MidiBuffer midi;

        // Enough blocks to fill the plug-in's sample queue several times over.
        const int numBlocks = juce::jmax (4, 3 * 4096 / c.blockSize);

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, c.blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            // Values that arithmetic would disturb: denormals, signed zero, full scale.
            buffer.setSample (0, 0, std::numeric_limits<float>::denorm_min());
            buffer.setSample (1, 0, -0.0f);
            buffer.setSample (0, c.blockSize - 1, 1.0f);

            juce::AudioBuffer<float> expected (buffer);
            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch),
                                        sizeof (float) * (size_t) c.blockSize),
                           0)
                    << "channel " << ch << ", block " << block;
        }

        instance->releaseResources();
    }
}

/** While it lives, every block the heap hands out arrives filled with a byte pattern that
    reads as huge floats (2.8e26), the way reused memory holds leftovers, instead of the zeros
    a fresh page happens to hold. */
struct ScopedDirtyAllocations
{
    ScopedDirtyAllocations()
    {
        mallopt (M_PERTURB, 0x94);
    }
    ~ScopedDirtyAllocations()
    {
        mallopt (M_PERTURB, 0);
    }
};

TEST_F (HostedPlugin, OutputsBeyondTheStereoInputLeaveSilent)
{
    using Set = juce::AudioChannelSet;
    constexpr int blockSize = 512;
    auto instance = createInstance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    {
        // The wrapper's own buffers for the outputs only are allocated here.
        const ScopedDirtyAllocations dirty;
        ASSERT_TRUE (instance->setBusesLayout ({ { Set::stereo() }, { Set::create5point1() } }));
        instance->prepareToPlay (48000.0, blockSize);
    }

    ASSERT_EQ (instance->getBus (false, 0)->getCurrentLayout(), Set::create5point1());
    ASSERT_EQ (instance->getTotalNumInputChannels(), 2);
    ASSERT_EQ (instance->getTotalNumOutputChannels(), 6);

    juce::Random random (51);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE ("block " + juce::String (block));

        // Noise in every channel: in the four outputs only, it stands for the host's own
        // leftovers.
        juce::AudioBuffer<float> buffer (6, blockSize);

        for (int ch = 0; ch < 6; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        const juce::AudioBuffer<float> expected (buffer);
        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch),
                                    sizeof (float) * (size_t) blockSize),
                       0)
                << "channel " << ch;

        for (int ch = 2; ch < 6; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);
            const auto sounding =
                std::count_if (samples, samples + blockSize, [] (float s) { return s != 0.0f; });
            EXPECT_EQ (sounding, 0) << "channel " << ch << " peaks at "
                                    << buffer.getMagnitude (ch, 0, blockSize);
        }
    }

    instance->releaseResources();
}

/** The plug-in's own state inside the host's state blob: the VST3 component's state,
    which the host keeps base64-encoded in its XML. */
juce::ValueTree pluginTreeFrom (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return juce::ValueTree::readFromData (componentState.getData(), componentState.getSize());
}

juce::MemoryBlock hostStateWith (const juce::ValueTree& tree)
{
    juce::MemoryBlock componentState;
    {
        juce::MemoryOutputStream stream (componentState, false);
        tree.writeToStream (stream);
    }

    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    return hostState;
}

TEST_F (HostedPlugin, StateSurvivesTheRoundTripThroughTheHost)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    auto tree = pluginTreeFrom (saved);
    ASSERT_EQ (tree.getType().toString(), "Parameters");
    EXPECT_EQ (tree["name"].toString(), "Hello World");

    // A state unlike the one a new instance starts with, so that restoring it shows.
    tree.setProperty ("name", "Restored", nullptr);
    tree.setProperty ("cameraPosition", -21.5, nullptr);
    tree.setProperty ("background", "ff102030", nullptr);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    const auto changed = hostStateWith (tree);
    second->setStateInformation (changed.getData(), (int) changed.getSize());

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    const auto restoredTree = pluginTreeFrom (restored);
    EXPECT_TRUE (restoredTree.isEquivalentTo (tree)) << restoredTree.toXmlString();

    // And the host's own blob goes back in unchanged.
    auto third = createInstance();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (restored.getData(), (int) restored.getSize());
    juce::MemoryBlock again;
    third->getStateInformation (again);
    EXPECT_EQ (again, restored);
}

TEST_F (HostedPlugin, OpensAndClosesItsEditorTenTimes)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // The footprint below which an open editor counts as not yet built and drawing.
    constexpr double openFootprint = 1.0e6;
    std::vector<double> heapWithEditorOpen, heapWithEditorClosed;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const auto heapBeforeOpening = (double) heapInUse();

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The content is built and the view draws on the plug-in's own schedule, which a
        // busy machine slows down: wait until the editor holds what an open one holds.
        deliverMessages (400);
        const auto openDeadline = juce::Time::getMillisecondCounterHiRes() + hangDeadlineMs;

        while ((double) heapInUse() < heapBeforeOpening + openFootprint &&
               juce::Time::getMillisecondCounterHiRes() < openDeadline)
            deliverMessages (20);

        deliverMessages (100);
        EXPECT_EQ (editor->getWidth(), 849);
        EXPECT_EQ (editor->getHeight(), 542);
        heapWithEditorOpen.push_back ((double) heapInUse());

        editor.reset();
        deliverMessages (100);
        heapWithEditorClosed.push_back ((double) heapInUse());
    }

    // What one open editor holds: its components, its GL context and its buffers. A leaked
    // editor would leave all of it behind in every round; even one that lets go of its GL
    // context leaves most of a megabyte. This catches a leak of a hundredth of it per round.
    const auto footprint = heapWithEditorOpen[1] - heapWithEditorClosed[0];
    const auto growth = heapWithEditorClosed.back() - heapWithEditorClosed[0];
    std::cout << "editor footprint " << footprint << " bytes, growth over nine rounds " << growth
              << " bytes\n";

    EXPECT_GT (footprint, openFootprint);
    EXPECT_LT (growth, footprint / 16.0);
    instance->releaseResources();
}
} // namespace
