#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The help page laid over the view. A click on its close mark hides it and passes
    the click on to the parent, which brings the view back; a click on its support
    link opens the maker's support page. Message thread only.

    The parent's mouseDown must close the help screen: the close click reaches it
    with the event unchanged, its position still in the help screen's coordinates.
*/
class HelpScreen final : public juce::Component
{
public:
    /** The maker's support page. */
    static constexpr const char* supportUrl = "https://farrowdale-audio.example/support";

    /** Opens a page in the default browser. Tests put a recorder here so that no
        browser starts; message thread only. */
    static std::function<void (const juce::URL&)> openUrl;

    HelpScreen();
    ~HelpScreen() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Image helpImage;
    // Empty until the first layout, so nothing can be closed before the screen has a size.
    juce::Rectangle<int> closeArea;
    juce::Rectangle<int> linkArea { 240, 400, 260, 25 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpScreen)
};
