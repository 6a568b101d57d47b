#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the preset selector: a plain black box with its text centred, and a dark
    list in which the current preset is a filled lime shape with black text and the entry
    under the pointer a lime outline. Everything else is LookAndFeel_V4's.
    Message thread only.
*/
class PresetBoxLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    PresetBoxLookAndFeel();
    ~PresetBoxLookAndFeel() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;

    /** The text covers the whole box, so the list's entries are as tall as the box. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBoxLookAndFeel)
};
