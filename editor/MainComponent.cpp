#include "editor/MainComponent.h"

#include "BinaryData.h"
#include "editor/CreatePresetWindow.h"
#include "editor/ImageButtonSetup.h"
#include "processor/OrvalisProcessor.h"
#include "processor/PresetManager.h"
#include "processor/UntrustedInput.h"

namespace
{
juce::Image imageFromMemory (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Short enough that a restored state shows at once, long enough to cost nothing.
constexpr int restoreCheckIntervalMs = 50;

juce::String versionText()
{
    // The date is the compiler's text, as it writes it: a single-digit day is padded with a
    // space ("Feb  9 2025").
    return juce::String ("v") + JucePlugin_VersionString + ", Build date: " + __DATE__;
}
} // namespace

MainComponent::MainComponent (OrvalisProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
    , restoresShown (processorToEdit.statesRestored.load())
    , view (processorToEdit, colourButtons)
    , presetBox (processorToEdit.processor, processorToEdit.presetManager)
    , versionLabel ({}, versionText())
{
    auto& processor = audioProcessor.processor;

    backgroundImage =
        imageFromMemory (BinaryData::Full_Plugin_Cropped_2_jpg, BinaryData::Full_Plugin_Cropped_2_jpgSize);

    addAndMakeVisible (view);
    addAndMakeVisible (heightSlider);
    addAndMakeVisible (presetBox);
    addChildComponent (helpScreen);
    addChildComponent (versionLabel);

    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setFont (juce::Font (10.0f, juce::Font::plain));

    heightSlider.setRange (-30.0, 0.0, 0.0);
    heightSlider.setValue ((double) processor.cameraPosition.load(), juce::dontSendNotification);
    heightSlider.setNumDecimalPlacesToDisplay (2);
    heightSlider.onValueChange = [this]
    {
        onHeightSliderValueChange();
    };

    view.energySlider.onValueChange = [this]
    {
        onEnergySliderValueChange();
    };

    setUpImageButton (savePresetButton,
                      imageFromMemory (BinaryData::SavePreset_jpeg, BinaryData::SavePreset_jpegSize));
    setUpImageButton (prevPresetButton, imageFromMemory (BinaryData::prev_png, BinaryData::prev_pngSize));
    setUpImageButton (nextPresetButton, imageFromMemory (BinaryData::next_png, BinaryData::next_pngSize));

    savePresetButton.onClick = [this]
    {
        showSavePresetDialog();
    };
    nextPresetButton.onClick = [this]
    {
        presetBox.selectNextPreset();
    };
    prevPresetButton.onClick = [this]
    {
        presetBox.selectPreviousPreset();
    };

    for (auto& button : colourButtons)
    {
        addAndMakeVisible (button);
        {
            const juce::ScopedLock lock (processor.colourLock);
            button.colour =
                button.index == 6 ? processor.background : processor.colours[(size_t) button.index];
        }
        button.repaint();
        button.onClick = [this]
        {
            onColourButtonClicked();
        };
    }

    view.colourPicker.addChangeListener (this);

    selectedColourIndex.addListener (this);
    selectedColourIndex.referTo (audioProcessor.selectedColourIndex);

    for (auto& button : colourButtons)
        button.selection.referTo (selectedColourIndex);

    addAndMakeVisible (savePresetButton);
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    addChildComponent (expandButton);
    expandButton.setClickingTogglesState (true);
    addChildComponent (collapseButton);
    collapseButton.setClickingTogglesState (true);

    if (audioProcessor.editorWidth == 849)
        collapseButton.setVisible (true);
    else
        expandButton.setVisible (true);

    expandButton.onClick = [this]
    {
        onExpandClicked();
    };
    collapseButton.onClick = [this]
    {
        onCollapseClicked();
    };

    // The view must have the preset loaded before the camera slider reads the pitch it
    // sets. ActionBroadcaster delivers to its listeners in the order of their addresses,
    // so this component is the only listener and hands each message to the view first.
    presetBox.addActionListener (this);

    setSize (audioProcessor.editorWidth, audioProcessor.editorHeight);
    triggerAsyncUpdate();

    // A host restores states on threads of its own, where no component may be touched, so the
    // editor looks for them on the message thread instead.
    startTimer (restoreCheckIntervalMs);
}

MainComponent::~MainComponent()
{
    selectedColourIndex.removeListener (this);
}

juce::Rectangle<int> MainComponent::getHelpHotSpot() const noexcept
{
    return helpHotSpot;
}

float MainComponent::getScale() const noexcept
{
    return scale;
}

void MainComponent::resized()
{
    scale = (float) getHeight() / (float) audioProcessor.editorHeight;
    const auto transform = juce::AffineTransform::scale (scale);

    auto place = [&transform] (juce::Component& child, juce::Rectangle<int> designBounds)
    {
        child.setBounds (designBounds);
        child.setTransform (transform);
    };

    for (int i = 0; i < 6; ++i)
        place (colourButtons[(size_t) i], { 716 + 20 * i, 331, 15, 15 });

    place (colourButtons[6], { 767, 404, 15, 15 });
    place (view, { 49, 41, 608, 462 });
    place (heightSlider, { 748, 82, 55, 200 });
    place (presetBox, { 729, 40, 96, 17 });
    place (savePresetButton, { 768, 59, 20, 20 });
    place (prevPresetButton, { 716, 37, 20, 20 });
    place (nextPresetButton, { 815, 37, 20, 20 });
    place (helpScreen, view.getBounds());

    helpHotSpot = { (int) (757.0f * scale), (int) (476.0f * scale), (int) (39.0f * scale),
                    (int) (36.0f * scale) };

    auto helpBounds = helpScreen.getBounds();
    place (versionLabel, helpBounds.removeFromBottom (juce::jmin (50, helpBounds.getHeight())).reduced (3));

    place (expandButton, { 673, 253, 18, 37 });
    place (collapseButton, { 673, 253, 18, 37 });
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // The picture is drawn at 0.3 design units per pixel.
    g.addTransform (juce::AffineTransform::scale (0.3f));
    g.addTransform (juce::AffineTransform::scale (scale));
    g.drawImageAt (backgroundImage, 1, 2, false);
}

void MainComponent::mouseDown (const juce::MouseEvent& event)
{
    if (helpHotSpot.contains (event.getPosition()))
    {
        // Detached, the view's surface no longer covers the help picture.
        view.setVisible (false);
        view.detachView();
        helpScreen.setVisible (true);
        helpScreen.toFront (false);
        versionLabel.setVisible (true);
        versionLabel.toFront (false);
    }
    else
    {
        helpScreen.setVisible (false);
        view.attachView();
        view.setVisible (true);
        versionLabel.setVisible (false);
    }
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() &&
        ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        view.closeColourPickerButton.setVisible (false);
        view.colourPicker.setVisible (false);
    }

    return true;
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto index = (int) selectedColourIndex.getValue();
    auto& processor = audioProcessor.processor;

    if (index < 6)
        view.rainbowToggle.setToggleState (false, juce::sendNotification);

    const auto colour = view.colourPicker.getCurrentColour();

    if (index < 6)
    {
        // The field's own handler stores the colour.
        view.colourFields[(size_t) index].setText (colour.toString(), true);
    }
    else
    {
        const juce::ScopedLock lock (processor.colourLock);
        processor.background = colour;
    }

    auto& button = colourButtons[(size_t) index];
    button.colour = view.colourPicker.getCurrentColour();
    button.repaint();
}

void MainComponent::valueChanged (juce::Value&)
{
    triggerAsyncUpdate();
}

void MainComponent::actionListenerCallback (const juce::String& message)
{
    view.actionListenerCallback (message);
    heightSlider.setValue ((double) audioProcessor.processor.cameraPosition.load(),
                           juce::dontSendNotification);
}

void MainComponent::handleAsyncUpdate()
{
    const auto index = (int) selectedColourIndex.getValue();
    view.colourPicker.setCurrentColour (colourButtons[(size_t) index].colour, juce::dontSendNotification);

    for (auto& button : colourButtons)
        button.repaint();
}

void MainComponent::timerCallback()
{
    const auto restores = audioProcessor.statesRestored.load();

    if (restores == restoresShown)
        return;

    restoresShown = restores;
    showRestoredState();
}

void MainComponent::showRestoredState()
{
    view.refreshControls (juce::dontSendNotification);
    heightSlider.setValue ((double) audioProcessor.processor.cameraPosition.load(),
                           juce::dontSendNotification);
    presetBox.showCurrentPreset();
}

void MainComponent::onHeightSliderValueChange()
{
    auto& cameraPosition = audioProcessor.processor.cameraPosition;
    cameraPosition.store ((float) heightSlider.getValue());

    // Without a change message, so the field's handler does not store the pitch again.
    view.cameraPositionField.setText (juce::String (cameraPosition.load()), false);
}

void MainComponent::onEnergySliderValueChange()
{
    audioProcessor.processor.energy.store (juce::roundToInt (view.energySlider.getValue()));
}

void MainComponent::onColourButtonClicked()
{
    view.colourPicker.setVisible (true);
    view.closeColourPickerButton.setVisible (true);
}

void MainComponent::onExpandClicked()
{
    audioProcessor.editorWidth = 849;
    expandButton.setVisible (false);
    collapseButton.setVisible (true);
    setBounds (getBounds().withWidth ((int) (849.0f * scale)));
}

void MainComponent::onCollapseClicked()
{
    audioProcessor.editorWidth = 707;
    expandButton.setVisible (true);
    collapseButton.setVisible (false);
    setBounds (getBounds().withWidth ((int) (707.0f * scale)));
}

void MainComponent::showSavePresetDialog()
{
    // The host may close the plug-in window while one of the modal loops below runs, and this
    // component goes with it. The dialogs are windows of their own and outlive it; once it is
    // gone, the flow ends without touching it or writing anything.
    const juce::Component::SafePointer<MainComponent> editor (this);

    CreatePresetWindow window;
    window.getTextEditor ("PresetName")
        ->setText (presetBox.comboBox.getText().upToLastOccurrenceOf ("*", false, false));

    // A name that is refused or a save that fails brings the dialog back with the name still
    // in it, to be corrected or cancelled, after the reason has been shown.
    for (;;)
    {
        const auto result = window.runModalLoop();

        if (editor == nullptr || result != 1)
            return;

        const auto name = window.getTextEditorContents ("PresetName");
        auto reason = UntrustedInput::findPresetNameProblem (name);

        if (reason.isEmpty())
        {
            const auto saved =
                audioProcessor.presetManager.savePreset (presetFolder.getChildFile (name + ".preset"));

            if (saved.wasOk())
            {
                presetBox.refreshPresetList();
                presetBox.comboBox.setText (name, juce::dontSendNotification);
                return;
            }

            reason = saved.getErrorMessage();
        }

        CreatePresetWindow::showNotSaved (reason);

        if (editor == nullptr)
            return;
    }
}
