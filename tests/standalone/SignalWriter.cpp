// Feeds a stereo test signal, as 32-bit float samples at 44.1 kHz in real time, into a
// named pipe that an ALSA "file" device reads as its capture input. The reader may open
// and close the pipe several times (device scans do), so the writer opens it again after
// every close. Runs until it is killed.

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <named pipe>\n", argv[0]);
        return 2;
    }

    // A reader that goes away must end one write, not the program.
    std::signal (SIGPIPE, SIG_IGN);

    constexpr int sampleRate = 44100;
    constexpr int framesPerBlock = 441; // 10 ms
    constexpr double pi = 3.14159265358979323846;

    // Tones spread over the spectrum, different on the two sides, so that many bands of
    // the analysis see a level.
    const double leftTones[] = { 60.0, 250.0, 1000.0, 4000.0, 12000.0 };
    const double rightTones[] = { 90.0, 500.0, 2000.0, 8000.0 };

    std::vector<float> block (2 * framesPerBlock);
    long long frame = 0;

    for (;;)
    {
        std::ofstream pipe (argv[1], std::ios::binary);
        auto next = std::chrono::steady_clock::now();

        while (pipe)
        {
            for (int i = 0; i < framesPerBlock; ++i, ++frame)
            {
                const double t = (double) frame / sampleRate;
                double left = 0.0, right = 0.0;

                for (double f : leftTones)
                    left += 0.15 * std::sin (2.0 * pi * f * t);

                for (double f : rightTones)
                    right += 0.18 * std::sin (2.0 * pi * f * t + 1.0);

                block[(size_t) (2 * i)] = (float) left;
                block[(size_t) (2 * i + 1)] = (float) right;
            }

            pipe.write (reinterpret_cast<const char*> (block.data()),
                        (std::streamsize) (block.size() * sizeof (float)));
            pipe.flush();

            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }
    }
}
