// Frames per second of the real 3-D view, drawn by the machine's GL (under Xvfb: Mesa's
// software renderer), fed by a real stereo signal while the host "plays". Optionally writes
// one frame of the first case as a PNG.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" BrightvaneViewBench [--seconds S] [--screenshot file.png]

// Xlib's declarations are needed for the error handler below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ViewHarness.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

int ignoreXErrors (::Display*, ::XErrorEvent*)
{
    // A bare Xvfb answers some window-manager requests with errors; they are harmless.
    return 0;
}

/** Feeds the processor in real time: a chord of tones over soft noise on the left, the
    same delayed by a quarter of a millisecond on the right, so the correlation swings
    between +1 and -1 across the bands. */
class SignalFeeder
{
public:
    explicit SignalFeeder (OrvalisProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~SignalFeeder()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (5);
        constexpr int delay = 11; // samples: 0.25 ms
        std::vector<float> history (delay, 0.0f);
        const double tones[] = { 55.0, 220.0, 660.0, 1500.0, 4000.0, 9000.0 };
        long long n = 0;
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                double v = 0.02 * (random.nextDouble() * 2.0 - 1.0);

                for (const auto f : tones)
                    v += 0.08 * std::sin (juce::MathConstants<double>::twoPi * f * (double) n / sampleRate);

                const auto slot = (size_t) (n % delay);
                buffer.setSample (0, i, (float) v);
                buffer.setSample (1, i, history[slot]);
                history[slot] = (float) v;
            }

            // Without a play head the processor counts as playing.
            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
            std::this_thread::sleep_until (next);
        }
    }

    OrvalisProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void applyHelloWorld (OrvalisProcessor& audioProcessor)
{
    audioProcessor.presetManager.loadPreset ("1:Hello World");

    // The preset's values, so that the figures do not depend on the preset store.
    auto& p = audioProcessor.processor;
    p.bucket = 75;
    p.filterBank.numBands = 75;
    p.energy = -500;
    p.history = 500.0f;
    p.convergence = 0.09f;
    p.interval = 0.02f;
    p.rainbow = true;
    p.cameraPosition = -12.57037353515625f;
    p.x = 0.0f;
    p.y = 1.617799997329712f;
    p.z = 1.306519985198975f;

    const juce::ScopedLock sl (p.colourLock);
    p.colours = { juce::Colour (0xff470252), juce::Colour (0xff15008e), juce::Colour (0xff0a97a5),
                  juce::Colour (0xff0abbe1), juce::Colour (0xff4ace0b), juce::Colour (0xffffe419) };
    p.background = juce::Colour (0xff171515);
}

struct Case
{
    const char* name;
    int bands;
    float history;
};

double measure (const Case& c, double seconds, const juce::File& screenshot)
{
    OrvalisProcessor audioProcessor;
    applyHelloWorld (audioProcessor);
    audioProcessor.processor.bucket = c.bands;
    audioProcessor.processor.filterBank.numBands = c.bands;
    audioProcessor.processor.history = c.history;

    SignalFeeder feeder (audioProcessor);
    ViewHost host (audioProcessor, 608, 462);
    auto& view = *host.view;

    // Long enough for the whole history to fill with slices of the signal.
    const auto warmUpEnd = juce::Time::getMillisecondCounterHiRes() + 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < warmUpEnd ||
           view.framesRendered.load() < (int) c.history)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    const int startFrames = view.framesRendered.load();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const double fps = (view.framesRendered.load() - startFrames) / elapsed;

    if (screenshot != juce::File())
    {
        const auto image = view.captureFrame();
        screenshot.deleteFile();
        juce::FileOutputStream out (screenshot);

        if (image.isValid() && out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    if (view.glErrors.load() != 0)
        std::printf ("  %s: %d GL errors, first 0x%x\n", c.name, view.glErrors.load(),
                     view.firstGLError.load());

    return fps;
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 3.0;
    juce::File screenshot;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::String (argv[i + 1]).getDoubleValue();
        else if (juce::String (argv[i]) == "--screenshot")
            screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    }

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::printf ("view frames per second: no X display (run under xvfb-run)\n");
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance();
    juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXErrors);

    const Case cases[] = { { "Hello World, 75 bands x 500 slices", 75, 500.0f },
                           { "100 bands x 1000 slices", 100, 1000.0f } };

    for (const auto& c : cases)
    {
        const double fps = measure (c, seconds, &c == cases ? screenshot : juce::File());
        std::printf ("view frames per second, %s, 608 x 462: %.1f\n", c.name, fps);
    }

    return 0;
}
