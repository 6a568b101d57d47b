#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ColorRadioButton.h"
#include "editor/HeightSlider.h"
#include "editor/HelpScreen.h"
#include "editor/view/Nimbrel.h"
#include "editor/PresetBox.h"
#include "editor/TriggerButton.h"

#include <array>

class OrvalisProcessor;

/** The editor's content: the background picture with the 3-D view, the preset selector
    and buttons, the camera-pitch slider, the colour buttons, the help screen and the
    arrows that hide and show the column of controls.

    Every child is laid out in a fixed space of 849 x 542 design units and scaled by the
    component's height over the processor's editorHeight. Message thread only.

    A state that the host restores while the component exists, on whatever thread, is shown
    by its controls within one timer tick; the restored settings are left as they are.

    The children are public so that the editor's tests can drive them as a user would.
*/
class MainComponent final : public juce::Component,
                            private juce::ChangeListener,
                            private juce::Value::Listener,
                            private juce::ActionListener,
                            private juce::AsyncUpdater,
                            private juce::Timer
{
public:
    explicit MainComponent (OrvalisProcessor& processorToEdit);
    ~MainComponent() override;

    /** A click in the help hot-spot shows the help screen; any other click shows the view. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Escape without modifiers hides the colour picker. Every key is consumed. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Asks for a name and saves the current settings as that user preset. */
    void showSavePresetDialog();

    /** The help hot-spot in this component's pixels. */
    juce::Rectangle<int> getHelpHotSpot() const noexcept;

    /** One design unit in pixels: the height over editorHeight. */
    float getScale() const noexcept;

    juce::Image backgroundImage;
    OrvalisProcessor& audioProcessor;

private:
    // The processor's count of restored states when the controls last read the settings:
    // taken before any child reads them, so that a restore landing while they are built is
    // shown too.
    juce::uint32 restoresShown;

public:
    Nimbrel view;
    PresetBox presetBox;
    juce::DrawableButton savePresetButton { "Save Preset", juce::DrawableButton::ImageFitted };
    juce::DrawableButton prevPresetButton { "Prev Preset", juce::DrawableButton::ImageFitted };
    juce::DrawableButton nextPresetButton { "Next Preset", juce::DrawableButton::ImageFitted };
    HeightSlider heightSlider;
    juce::Value selectedColourIndex;
    std::array<ColorRadioButton, 7> colourButtons { ColorRadioButton { 0 }, ColorRadioButton { 1 },
                                                    ColorRadioButton { 2 }, ColorRadioButton { 3 },
                                                    ColorRadioButton { 4 }, ColorRadioButton { 5 },
                                                    ColorRadioButton { 6 } };
    HelpScreen helpScreen;
    juce::Label versionLabel;
    TriggerButton expandButton { 1 };
    TriggerButton collapseButton { 0 };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueChanged (juce::Value& value) override;
    void actionListenerCallback (const juce::String& message) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** Shows a state that the host restored: the controls as after a picked preset, but
        without loading it and without storing anything back. */
    void showRestoredState();

    void onHeightSliderValueChange();
    void onEnergySliderValueChange();
    void onColourButtonClicked();
    void onExpandClicked();
    void onCollapseClicked();

    juce::Rectangle<int> helpHotSpot;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
