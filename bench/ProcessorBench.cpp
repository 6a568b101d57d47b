// Prints the figures of the audio path, of one analysis frame, of stopping the analysis thread
// and of one view frame's preparation on the CPU. Timings are the minimum over repeated runs,
// which is the most repeatable figure on a shared machine; the stop, a wait, gives its median
// and its longest instead.

#include "editor/view/ViewMath.h"
#include "processor/OrvalisProcessor.h"
#include "processor/UntrustedInput.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double minimumSeconds (int runs, const std::function<void()>& work)
{
    double best = 1.0e9;

    for (int r = 0; r < runs; ++r)
    {
        const auto start = Clock::now();
        work();
        best = std::min (best, std::chrono::duration<double> (Clock::now() - start).count());
    }

    return best;
}

double processBlockNanosecondsPerSample()
{
    OrvalisProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    SampleWindow left, right;
    constexpr int blocksPerRun = 7; // 3584 samples: the queue never fills, as in real use

    const auto seconds = minimumSeconds (200,
                                         [&]
                                         {
                                             for (int b = 0; b < blocksPerRun; ++b)
                                                 p.processBlock (buffer, midi);

                                             // Emptying the queue is the analysis thread's work; it is not
                                             // timed.
                                             p.processor.sampleFifo.reset();
                                         });

    return seconds * 1.0e9 / (blocksPerRun * 512);
}

/** About one frame's worth of audio at 44.1 kHz. */
constexpr int samplesPerFrame = 735;

/** The fastest of 60 frames through the given windows, each timed from the drain to the
    hand-over, with queueSamples queueing its audio untimed before it. */
double bestFrameMilliseconds (Processor& processor, SampleWindow& left, SampleWindow& right,
                              const std::function<void()>& queueSamples)
{
    double best = 1.0e9;

    for (int r = 0; r < 60; ++r)
    {
        queueSamples();
        processor.pointsReady.store (false);
        const auto start = Clock::now();
        processor.analyseFrame (left, right);
        best = std::min (best, std::chrono::duration<double> (Clock::now() - start).count());
    }

    return best * 1.0e3;
}

/** One whole frame as the analysis thread runs it: drain, filtering, mean squares,
    correlations and hand-over. */
double frameMilliseconds (int numBands)
{
    Processor processor;
    processor.filterBank.numBands.store (numBands);
    processor.isPlaying.store (true);
    SampleWindow left, right;
    juce::Random random (2);

    auto queueSamples = [&]
    {
        for (int i = 0; i < samplesPerFrame; ++i)
            processor.pushSample (random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
    };

    // The first frame builds the bank.
    queueSamples();
    processor.analyseFrame (left, right);

    return bestFrameMilliseconds (processor, left, right, queueSamples);
}

/** One whole frame after 10 s of silence that followed noise, as a stopped host leaves the
    analysis thread: the filter states have had all that time to decay towards zero. */
double silentFrameMilliseconds (int numBands)
{
    Processor processor;
    processor.filterBank.numBands.store (numBands);
    SampleWindow left, right;
    juce::Random random (5);

    auto queueSamples = [&] (bool noise)
    {
        for (int i = 0; i < samplesPerFrame; ++i)
            processor.pushSample (noise ? random.nextFloat() - 0.5f : 0.0f,
                                  noise ? random.nextFloat() - 0.5f : 0.0f);

        processor.pointsReady.store (false);
    };

    for (int f = 0; f < 60; ++f)
    {
        queueSamples (true);
        processor.analyseFrame (left, right);
    }

    for (int f = 0; f < 10 * 44100 / samplesPerFrame; ++f)
    {
        queueSamples (false);
        processor.analyseFrame (left, right);
    }

    return bestFrameMilliseconds (processor, left, right, [&] { queueSamples (false); });
}

/** The same number of band-pass steps as one frame's filtering, done by JUCE's own
    state-variable filter, one band after the other. */
double referenceMilliseconds (int numBands)
{
    std::vector<juce::dsp::StateVariableTPTFilter<float>> filters ((size_t) numBands * 2);
    const juce::dsp::ProcessSpec spec { 44100.0, (juce::uint32) SampleWindow::length, 1 };

    for (size_t i = 0; i < filters.size(); ++i)
    {
        filters[i].setType (juce::dsp::StateVariableTPTFilterType::bandpass);
        filters[i].prepare (spec);
        filters[i].setCutoffFrequency (20.0f *
                                       std::pow (1000.0f, ((float) (i / 2) + 0.5f) / (float) numBands));
        filters[i].setResonance (5.0f);
    }

    std::vector<float> input (SampleWindow::length), output (SampleWindow::length);
    juce::Random random (3);

    for (auto& s : input)
        s = random.nextFloat() - 0.5f;

    float sink = 0.0f;
    const auto seconds = minimumSeconds (30,
                                         [&]
                                         {
                                             for (auto& f : filters)
                                             {
                                                 for (size_t j = 0; j < input.size(); ++j)
                                                     output[j] = f.processSample (0, input[j]);

                                                 sink += output[17];
                                             }
                                         });

    if (sink == 12345.0f)
        std::puts ("");

    return seconds * 1.0e3;
}

/** One rendered frame's work on the CPU: every band's points placed, smoothed, turned into
    device units and coloured. */
double slicePreparationMicroseconds (int numBands, bool rainbow)
{
    std::vector<AnalysisPoint> frame;
    juce::Random random (4);

    for (int i = 0; i < numBands; ++i)
        frame.push_back (
            { random.nextFloat() * 0.1f, random.nextFloat() * 0.1f, random.nextFloat() * 2.0f - 1.0f });

    std::vector<SmoothedPoint> smoothed;
    ViewMath::FrameSettings settings;
    settings.width = 608.0f;
    settings.height = 462.0f;
    settings.energy = -500;
    settings.convergence = 0.09f;
    settings.rainbow = rainbow;
    settings.colours = { juce::Colour (0xff470252), juce::Colour (0xff15008e), juce::Colour (0xff0a97a5),
                         juce::Colour (0xff0abbe1), juce::Colour (0xff4ace0b), juce::Colour (0xffffe419) };
    ViewMath::SliceData slice;
    slice.reserve (numBands);
    constexpr int framesPerRun = 1000;

    const auto seconds = minimumSeconds (50,
                                         [&]
                                         {
                                             for (int f = 0; f < framesPerRun; ++f)
                                                 ViewMath::prepareSlice (frame, smoothed, settings, slice);
                                         });

    return seconds * 1.0e6 / framesPerRun;
}

/** A "Parameters" tree whose one property, "name", is an array of count zeros. */
void writeArrayState (juce::MemoryOutputStream& s, int count)
{
    s.writeString ("Parameters");
    s.writeCompressedInt (1);
    s.writeString ("name");
    s.writeCompressedInt (count + 8);
    s.writeByte (7); // an array
    s.writeCompressedInt (count);

    for (int i = 0; i < count; ++i)
        s.writeCompressedInt (0);

    s.writeCompressedInt (0);
}

/** Distinct names of the given length that all share one value of the framework's text hash
    (a fixed polynomial, base 101): the two-character blocks "az" and "b\x15" hash alike, so
    every sequence of as many blocks hashes alike too. The blocks that differ come last, so
    that telling two names apart takes the whole name. */
juce::StringArray namesSharingOneHash (const juce::String& prefix, int count, int length)
{
    juce::StringArray names;
    const int numBlocks = (length - prefix.length()) / 2;
    jassert (prefix.length() + 2 * numBlocks == length && count <= (1 << juce::jmin (numBlocks, 30)));

    for (int i = 0; i < count; ++i)
    {
        auto name = prefix;

        for (int b = numBlocks; --b >= 0;)
            name << (b < 31 && ((i >> b) & 1) != 0 ? "b\x15" : "az");

        names.add (name);
    }

    return names;
}

/** Crafted state data as large as it may get: each kind of load that the framework's reader
    handles slowly, at the bounds that state data is checked against, and far past them. Names
    carry the run's number, so that every run meets names the process has not pooled yet. */
std::vector<std::pair<std::string, juce::MemoryBlock>> largeStates (int run)
{
    const auto prefix = "r" + juce::String (run) + "_";
    std::vector<std::pair<std::string, juce::MemoryBlock>> states;

    auto add = [&states] (std::string what, const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryOutputStream stream;
        write (stream);
        states.emplace_back (std::move (what), stream.getMemoryBlock());
    };

    // Distinct property names as long as the size bound allows.
    add ("the most properties, with long names",
         [&] (juce::MemoryOutputStream& s)
         {
             const auto stem = juce::String::repeatedString ("n", 240);
             s.writeString ("Parameters");
             s.writeCompressedInt (UntrustedInput::maxStateProperties);

             for (int i = 0; i < UntrustedInput::maxStateProperties; ++i)
             {
                 s.writeString (prefix + stem + juce::String (i));
                 juce::var (i).writeToStream (s);
             }

             s.writeCompressedInt (0);
         });

    add ("the most properties, with long names that share one hash value",
         [&] (juce::MemoryOutputStream& s)
         {
             const auto names = namesSharingOneHash (prefix, UntrustedInput::maxStateProperties, 245);

             // The figure means something only while the names do collide.
             for (const auto& name : names)
                 if (name.hash() != names[0].hash())
                     std::printf ("unexpected: \"%s\" does not share the hash of \"%s\"\n", name.toRawUTF8(),
                                  names[0].toRawUTF8());

             s.writeString ("Parameters");
             s.writeCompressedInt (names.size());

             for (const auto& name : names)
             {
                 s.writeString (name);
                 juce::var().writeToStream (s);
             }

             s.writeCompressedInt (0);
         });

    add ("the most trees, sharing the most properties",
         [&] (juce::MemoryOutputStream& s)
         {
             const int perTree = UntrustedInput::maxStateProperties / UntrustedInput::maxStateTrees;
             s.writeString ("Parameters");
             s.writeCompressedInt (0);
             s.writeCompressedInt (UntrustedInput::maxStateTrees - 1);

             for (int t = 1; t < UntrustedInput::maxStateTrees; ++t)
             {
                 s.writeString (prefix + "Tree" + juce::String (t));
                 s.writeCompressedInt (perTree);

                 for (int i = 0; i < perTree; ++i)
                 {
                     s.writeString (prefix + juce::String (t) + "_" + juce::String (i));
                     juce::var (i).writeToStream (s);
                 }

                 s.writeCompressedInt (0);
             }
         });

    add ("an array of the most values",
         [&] (juce::MemoryOutputStream& s) { writeArrayState (s, UntrustedInput::maxStateValues - 1); });

    add ("a name as long as the bytes allow",
         [&] (juce::MemoryOutputStream& s)
         {
             s.writeString ("Parameters");
             s.writeCompressedInt (1);
             s.writeString ("name");
             juce::var (juce::String::repeatedString ("n", (int) UntrustedInput::maxStateBytes - 64))
                 .writeToStream (s);
             s.writeCompressedInt (0);
         });

    add ("400 000 properties in 3.4 MB (refused)",
         [&] (juce::MemoryOutputStream& s)
         {
             s.writeString ("Parameters");
             s.writeCompressedInt (400000);

             for (int i = 0; i < 400000; ++i)
             {
                 s.writeString (prefix + juce::String (i));
                 juce::var (i).writeToStream (s);
             }

             s.writeCompressedInt (0);
         });

    add ("an array with a value in every byte allowed (refused)", [&] (juce::MemoryOutputStream& s)
         { writeArrayState (s, (int) UntrustedInput::maxStateBytes - 64); });

    add ("a name of 16 MiB (refused)",
         [&] (juce::MemoryOutputStream& s)
         {
             s.writeString ("Parameters");
             s.writeCompressedInt (1);
             s.writeString ("name");
             juce::var (juce::String::repeatedString ("n", 16 * 1024 * 1024 - 64)).writeToStream (s);
             s.writeCompressedInt (0);
         });

    return states;
}

/** Every large state through setStateInformation, each timed as the minimum over runs, in
    milliseconds, with its description. */
std::vector<std::pair<double, std::string>> largeStateMilliseconds()
{
    OrvalisProcessor p;
    std::vector<std::pair<double, std::string>> figures;

    for (int run = 0; run < 5; ++run)
    {
        const auto states = largeStates (run);

        for (size_t i = 0; i < states.size(); ++i)
        {
            const auto& [what, data] = states[i];
            p.processor.stateChanged.store (false);
            const auto start = Clock::now();
            p.setStateInformation (data.getData(), (int) data.getSize());
            const auto milliseconds =
                std::chrono::duration<double, std::milli> (Clock::now() - start).count();

            if (i == figures.size())
                figures.emplace_back (milliseconds, what);
            else
                figures[i].first = std::min (figures[i].first, milliseconds);

            // A figure for a state refused where it should be read would flatter the reader.
            if (p.processor.stateChanged.load() == (what.find ("refused") != std::string::npos))
                std::printf ("unexpected: %s was %s\n", what.c_str(),
                             p.processor.stateChanged.load() ? "read" : "refused");
        }
    }

    return figures;
}

/** Destroying a running processor just after its thread handed a frame over, so that the
    thread is in its 16 ms pause: the median and the longest of 20 runs, in milliseconds. */
std::pair<double, double> destructionInPauseMilliseconds (int numBands)
{
    std::vector<double> times;

    for (int r = 0; r < 20; ++r)
    {
        auto processor = std::make_unique<Processor>();
        processor->filterBank.numBands.store (numBands);
        processor->startThread();

        while (! processor->pointsReady.load())
            juce::Thread::sleep (1);

        const auto start = Clock::now();
        processor.reset();
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const double perSample = processBlockNanosecondsPerSample();
    std::printf ("processBlock: %.2f ns per stereo sample (512-sample blocks; target < 10)\n", perSample);

    for (const int numBands : { 75, 100 })
    {
        const double frame = frameMilliseconds (numBands);
        const double reference = referenceMilliseconds (numBands);
        std::printf ("analysis frame, %d bands: %.3f ms (target for 75 bands < 1.5)\n", numBands, frame);
        const double silent = silentFrameMilliseconds (numBands);
        std::printf ("  after 10 s of silence that followed noise: %.3f ms; ratio silence / noise %.2f "
                     "(target for 75 bands < 1.10)\n",
                     silent, silent / frame);
        std::printf ("  juce::dsp::StateVariableTPTFilter, same %d x %zu x 2 steps: %.3f ms; ratio frame / "
                     "reference %.2f\n",
                     numBands, SampleWindow::length, reference, frame / reference);
    }

    const auto [destructionMedian, destructionLongest] = destructionInPauseMilliseconds (75);
    std::printf ("destroying a running analysis, 75 bands, during its 16 ms pause: median %.2f ms, longest "
                 "%.2f ms (20 runs)\n",
                 destructionMedian, destructionLongest);

    for (const bool rainbow : { false, true })
        std::printf ("view frame preparation, 100 bands (%s): %.2f us\n", rainbow ? "rainbow" : "gradient",
                     slicePreparationMicroseconds (100, rainbow));

    const auto stateFigures = largeStateMilliseconds();
    const auto& [stateMilliseconds, stateName] = *std::max_element (stateFigures.begin(), stateFigures.end());
    std::printf (
        "setStateInformation, largest state up to 16 MB (bounds %zu bytes, %d properties, %d values, "
        "%d trees): "
        "%.2f ms for %s (target < 100)\n",
        UntrustedInput::maxStateBytes, UntrustedInput::maxStateProperties, UntrustedInput::maxStateValues,
        UntrustedInput::maxStateTrees, stateMilliseconds, stateName.c_str());

    // The names whose hashes collide get a line of their own: a hashed check of repeated names
    // would be slow on them alone.
    for (const auto& [milliseconds, name] : stateFigures)
        if (name.find ("share one hash") != std::string::npos)
            std::printf ("  %s: %.2f ms (target < 100)\n", name.c_str(), milliseconds);

    return 0;
}
