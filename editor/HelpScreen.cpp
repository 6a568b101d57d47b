#include "editor/HelpScreen.h"

#include "BinaryData.h"

std::function<void (const juce::URL&)> HelpScreen::openUrl = [] (const juce::URL& url)
{
    url.launchInDefaultBrowser();
};

HelpScreen::HelpScreen()
    : helpImage (
          juce::ImageCache::getFromMemory (BinaryData::ORV_Help_Menu_png, BinaryData::ORV_Help_Menu_pngSize))
{
}

HelpScreen::~HelpScreen() = default;

void HelpScreen::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const bool overHotSpot = linkArea.contains (p) || closeArea.contains (p);
    setMouseCursor (overHotSpot ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HelpScreen::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();

    if (closeArea.contains (p))
    {
        setVisible (false);

        // The parent treats any click outside its help hot-spot as "show the view again".
        if (auto* parent = getParentComponent())
            parent->mouseDown (event);
    }
    else if (linkArea.contains (p))
    {
        if (openUrl)
            openUrl (juce::URL (supportUrl));
    }
}

void HelpScreen::paint (juce::Graphics& g)
{
    g.drawImage (helpImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void HelpScreen::resized()
{
    // The picture is stretched over the screen, and the layout scales it with a
    // transform, so the close mark always lies at these local coordinates.
    closeArea = { 564, 22, 21, 25 };
}
