/*
 * Draws the preset selector for any ComboBox given this look: the closed box is filled black, and
 * its label is stretched over the whole box in the combo font with centred text. The popup list
 * gets a near-black background inside a grey one-pixel frame, and each entry is drawn by
 * drawPopupMenuItem.
 */
#include "editor/PresetBoxLookAndFeel.h"

PresetBoxLookAndFeel::PresetBoxLookAndFeel() = default;

PresetBoxLookAndFeel::~PresetBoxLookAndFeel() = default;

void PresetBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox&)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0, 0, width, height);
}

void PresetBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
}

void PresetBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour::fromString ("FF141414"));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour::fromString ("FF434343"));
    g.drawRect (0, 0, width, height, 1);
}

void PresetBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              bool isSeparator, bool, bool isHighlighted, bool isTicked, bool,
                                              const juce::String& text, const juce::String&,
                                              const juce::Drawable*, const juce::Colour*)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (juce::Colour (0xff696969));
        // The separator spans the middle three quarters at half height, in integer steps; for
        // example, w = 96 draws from 12 to 84.
        g.drawLine ((float) (w / 8), (float) (h / 2), (float) (7 * w / 8), (float) (h / 2), 0.5f);
        return;
    }

    const auto accent = juce::Colour::fromString ("FFBBFF57");
    // The one-pixel inset keeps the 1.5-pixel outline inside the entry's area.
    const auto shape = area.toFloat().reduced (1.0f);
    auto textColour = juce::Colour (0xffffffff);

    // Ticked is tested first, so a ticked entry under the pointer stays filled rather than
    // outlined.
    if (isTicked)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (shape, 3.0f);
        textColour = juce::Colour (0xff000000);
    }
    else if (isHighlighted)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (shape, 3.0f, 1.5f);
    }

    g.setColour (textColour);
    // The text starts at 15% of the width and spans 70% of it, on one line; for example, w = 96
    // gives x 14 and width 67, both truncated.
    g.drawFittedText (text, (int) ((float) w * 0.15f), 0, (int) ((float) w * 0.7f), h,
                      juce::Justification::left, 1, 0.0f);
}

void PresetBoxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    g.setColour (juce::Colour (150, 130, 230));
    g.setFont (g.getCurrentFont().withHeight (16.0f));
    g.drawFittedText (sectionName, area, juce::Justification::centred, 1, 0.0f);
}
