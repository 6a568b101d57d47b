#include <gtest/gtest.h>

// Xlib's macros clash with GoogleTest's names, so the X headers come after it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* homeMarker = "BRIGHTVANE_TEST_HOME";

/** The tests write logs and presets under the documents folder. They must never touch a
    real user's folders, so every test process runs with a fresh temporary HOME. The
    process starts itself again once HOME is set, because some paths are fixed during
    static initialisation, before main runs. */
void runUnderTemporaryHome (char** argv)
{
    const char* marker = std::getenv (homeMarker);
    const char* home = std::getenv ("HOME");

    if (marker != nullptr && home != nullptr && std::string (marker) == home)
        return;

    const char* temporary = std::getenv ("TMPDIR");
    std::string pattern = std::string (temporary != nullptr && *temporary != 0 ? temporary : "/tmp") +
                          "/brightvane-test-XXXXXX";
    std::vector<char> folder (pattern.begin(), pattern.end());
    folder.push_back (0);

    if (mkdtemp (folder.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    setenv ("HOME", folder.data(), 1);
    setenv (homeMarker, folder.data(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    execv ("/proc/self/exe", argv);
    std::perror ("execv");
    std::exit (2);
}

int ignoreXErrors (::Display*, ::XErrorEvent*)
{
    // A bare Xvfb without a window manager answers some window-manager requests with
    // errors that a real desktop never sends; Xlib's default handler would exit.
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    runUnderTemporaryHome (argv);
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        if (std::getenv ("DISPLAY") != nullptr)
        {
            // Xlib is loaded when the desktop opens the display; before that the handler would
            // go nowhere.
            juce::Desktop::getInstance();
            juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXErrors);
        }

        result = RUN_ALL_TESTS();
        pinLoadedLibraries();
    }

    // The framework asks helper programs for the desktop's scale factor and stops waiting for
    // them after 200 ms; on a busy machine they are still running here, and would write their
    // cache into the temporary HOME after it is gone. Wait for every child first.
    while (waitpid (-1, nullptr, 0) > 0 || errno == EINTR)
    {
    }

    juce::File (std::getenv ("HOME")).deleteRecursively();
    return result;
}
