/*
 * Sets up the 3-D view on the message thread: it wires a hidden panel of sliders, toggles and text
 * fields to the analysis object's atomics, attaches the OpenGL context, and keeps the controls and
 * colour buttons in step with the stored state. Each handler writes one setting into the processor
 * or into a view atomic the render thread reads. refreshControls runs the reverse path after a
 * preset or restore, and the private setters keep the render thread's copies of the convergence
 * slider and rainbow toggle matching the controls. The mouse wheel and the reset button move the
 * camera through the fields, whose handlers store x, y and z.
 */
#include "editor/view/Nimbrel.h"

#include "processor/OrvalisProcessor.h"

namespace
{
juce::String cameraText (float value)
{
    // The framework's float text: six significant digits, no trailing zeros.
    return juce::String (value);
}
} // namespace

Nimbrel::Nimbrel (OrvalisProcessor& processorToShow, std::array<ColorRadioButton, 7>& buttons)
    : processor (&processorToShow.processor)
    , audioProcessor (&processorToShow)
    , colourButtons (buttons)
{
    // Room for the largest frame, so that rendering never allocates.
    framePoints.reserve ((size_t) FilterBank::maxBands);
    slice.reserve (FilterBank::maxBands);

    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    // attachTo comes last: the version and the renderer can only be set while no native context
    // exists.
    openGLContext.attachTo (*this);

    // The first view of a processor starts its analysis; for every later one the thread is
    // already running and this does nothing.
    processor->startThread (juce::Thread::Priority::normal);

    setUpPanel();
    // After referTo both Values share one source, so the change message sent in refreshControls
    // reaches every listener of the processor's selection.
    selectedColourIndex.referTo (audioProcessor->selectedColourIndex);
}

Nimbrel::~Nimbrel()
{
    // openGLContextClosing runs during this call with the context current, so the shader and
    // buffers are freed on the context they belong to.
    openGLContext.detach();
}

void Nimbrel::setUpPanel()
{
    // addChildComponent leaves every panel control hidden until something else makes it visible.
    for (auto* c : std::initializer_list<juce::Component*> {
             &bucketLabel, &bucketSlider, &energyLabel, &energySlider, &historyLabel, &historySlider,
             &convergenceLabel, &convergenceSlider, &intervalLabel, &intervalSlider, &renderPointsToggle,
             &pointSizeSlider, &rainbowToggle })
        addChildComponent (c);

    // Set before its handler exists, and through the setter, so the render thread's copy matches
    // from the start.
    setRainbowToggleState (processor->rainbow.load());
    rainbowToggle.onClick = [this]
    {
        onRainbowClicked();
    };

    for (auto* c : std::initializer_list<juce::Component*> {
             &cameraPositionField, &cameraXField, &cameraYField, &cameraZField, &resetViewButton,
             &invertCameraToggle, &invertLineThicknessToggle })
        addChildComponent (c);

    // The slider stands at the bottom of its range, so any bucket above 2 sends a deferred
    // notification whose handler stores the clamped value back.
    bucketSlider.setRange (2.0, 100.0, 0.0);
    bucketSlider.setValue (processor->bucket.load(), juce::sendNotificationAsync);
    bucketSlider.setNumDecimalPlacesToDisplay (0);
    bucketSlider.onValueChange = [this]
    {
        onBucketSliderValueChange();
    };

    energySlider.setRange (-500.0, -10.0, 0.0);
    energySlider.setValue (processor->energy.load(), juce::dontSendNotification);
    energySlider.setNumDecimalPlacesToDisplay (0);

    // The top of 1000 slices times 100 bands fills vertexCapacity exactly: 1000 × 100 = 100000.
    historySlider.setRange (1.0, (double) maxHistory, 0.0);
    historySlider.setValue (processor->history.load(), juce::dontSendNotification);
    historySlider.setNumDecimalPlacesToDisplay (0);
    historySlider.onValueChange = [this]
    {
        onHistorySliderValueChange();
    };

    convergenceSlider.setRange (0.0001, 0.2, 0.0);
    // Through the setter, so convergenceFromSlider holds the clamped value the slider shows, e.g.
    // a stored 0.5 becomes 0.2.
    setConvergenceSliderValue (processor->convergence.load(), juce::dontSendNotification);
    convergenceSlider.setNumDecimalPlacesToDisplay (4);
    convergenceSlider.onValueChange = [this]
    {
        onConvergenceSliderValueChange();
    };

    intervalSlider.setRange (0.001, 1.0, 0.0);
    intervalSlider.setValue (processor->interval.load(), juce::dontSendNotification);
    intervalSlider.setNumDecimalPlacesToDisplay (4);
    intervalSlider.onValueChange = [this]
    {
        onIntervalSliderValueChange();
    };

    pointSizeSlider.setRange (1.0, 50.0, 0.0);
    pointSizeSlider.setValue (pointSize.load(), juce::dontSendNotification);
    pointSizeSlider.setNumDecimalPlacesToDisplay (0);
    pointSizeSlider.onValueChange = [this]
    {
        onPointSizeSliderValueChange();
    };

    // onStateChange also fires on hover and press, so the handler just copies whatever the toggle
    // state is at that moment.
    renderPointsToggle.onStateChange = [this]
    {
        onRenderPointsStateChange();
    };

    for (int i = 0; i < (int) colourFields.size(); ++i)
    {
        // The lock is taken once per field, so the render thread's copy of the colours waits for
        // at most one field's text.
        const juce::ScopedLock sl (processor->colourLock);
        auto& field = colourFields[(size_t) i];
        addChildComponent (field);

        // No handler is attached yet, so this text change notifies nobody.
        field.setText (processor->colours[(size_t) i].toString(), true);
        // i is captured by value, so each field writes its own colour slot.
        field.onTextChange = [this, i]
        {
            onColourTextChange (i);
        };
    }

    cameraPositionField.onTextChange = [this]
    {
        onCameraPositionTextChange();
    };
    cameraXField.onTextChange = [this]
    {
        onCameraXTextChange();
    };
    cameraYField.onTextChange = [this]
    {
        onCameraYTextChange();
    };
    cameraZField.onTextChange = [this]
    {
        onCameraZTextChange();
    };
    resetViewButton.onClick = [this]
    {
        onResetViewClicked();
    };
    invertLineThicknessToggle.onClick = [this]
    {
        onInvertLineThicknessClicked();
    };
    invertCameraToggle.onClick = [this]
    {
        onInvertCameraClicked();
    };

    // With the handlers attached, the deferred notifications store the camera back as the
    // six-digit values the fields show.
    setCameraFieldTexts (true);

    // Added last, so the picker and its close button are painted above the panel controls.
    addChildComponent (colourPicker);
    addChildComponent (closeColourPickerButton);
    closeColourPickerButton.onClick = [this]
    {
        onCloseColourPickerClicked();
    };
}

void Nimbrel::attachView()
{
    if (openGLContext.isAttached())
        return;

    // detachView cleared the renderer, so it is set again here, while no native context exists.
    openGLContext.setRenderer (this);
    openGLContext.attachTo (*this);
}

void Nimbrel::detachView()
{
    openGLContext.detach();

    // The render thread has stopped, so no frame can still be using the shader.
    shader.reset();
    juce::OpenGLContext::deactivateCurrentContext();
    // Clearing the renderer is why attachView sets it again before attaching.
    openGLContext.setRenderer (nullptr);
}

void Nimbrel::mouseDown (const juce::MouseEvent& event)
{
    if (closeColourPickerButton.getBounds().contains (event.getPosition()))
    {
        colourPicker.setVisible (false);
        closeColourPickerButton.setVisible (false);
    }
}

//==============================================================================
void Nimbrel::onBucketSliderValueChange()
{
    // The same rounded value goes to the saved setting and to the filter bank's band count, e.g. a
    // slider at 37.6 stores 38 in each.
    processor->bucket.store (juce::roundToInt (bucketSlider.getValue()));
    processor->filterBank.numBands.store (juce::roundToInt (bucketSlider.getValue()));
}

void Nimbrel::onHistorySliderValueChange()
{
    processor->history.store ((float) historySlider.getValue());
}

void Nimbrel::onConvergenceSliderValueChange()
{
    // Both are written: the view's copy is what the render thread reads each frame, the
    // processor's is the stored setting.
    const auto value = (float) convergenceSlider.getValue();
    convergenceFromSlider.store (value);
    processor->convergence.store (value);
}

void Nimbrel::onIntervalSliderValueChange()
{
    processor->interval.store ((float) intervalSlider.getValue());
}

void Nimbrel::onPointSizeSliderValueChange()
{
    // Only the view holds the point size; the render thread reads it every frame.
    pointSize.store ((float) pointSizeSlider.getValue());
}

void Nimbrel::onColourTextChange (int index)
{
    // Runs on every edit, so each partial text typed is stored at once as a colour, under the same
    // lock the render thread copies the colours with.
    const juce::ScopedLock sl (processor->colourLock);
    processor->colours[(size_t) index] = juce::Colour::fromString (colourFields[(size_t) index].getText());
}

void Nimbrel::onRainbowClicked()
{
    const bool on = rainbowToggle.getToggleState();
    rainbowFromToggle.store (on);
    processor->rainbow.store (on);
}

void Nimbrel::onCameraPositionTextChange()
{
    // Text that holds no number stores 0.
    processor->cameraPosition.store (cameraPositionField.getText().getFloatValue());
}

void Nimbrel::onCameraXTextChange()
{
    processor->x.store (cameraXField.getText().getFloatValue());
}

void Nimbrel::onCameraYTextChange()
{
    processor->y.store (cameraYField.getText().getFloatValue());
}

void Nimbrel::onCameraZTextChange()
{
    processor->z.store (cameraZField.getText().getFloatValue());
}

void Nimbrel::onResetViewClicked()
{
    processor->cameraPosition.store (0.0f);
    processor->eyeX.store (processor->resetX);
    processor->eyeY.store (processor->resetY);
    processor->eyeZ.store (processor->resetZ);

    // The render thread copies x, y and z into the eye on every frame; the lasting reset is
    // the one the fields' handlers store. Unchanged texts notify nobody.
    cameraPositionField.setText (cameraText (processor->cameraPosition.load()), true);
    cameraXField.setText (cameraText (processor->resetX), true);
    cameraYField.setText (cameraText (processor->resetY), true);
    cameraZField.setText (cameraText (processor->resetZ), true);
}

void Nimbrel::onInvertCameraClicked()
{
    // Flips on every click rather than reading the button, which starts off in step with it.
    invertCamera.store (! invertCamera.load());
}

void Nimbrel::onInvertLineThicknessClicked()
{
    invertLineThickness.store (! invertLineThickness.load());
}

void Nimbrel::onRenderPointsStateChange()
{
    renderPoints.store (renderPointsToggle.getToggleState());
    // The point-size slider appears only while points are drawn.
    pointSizeSlider.setVisible (renderPoints.load());
}

void Nimbrel::onCloseColourPickerClicked()
{
    // Same effect as a press inside the button's bounds through mouseDown.
    colourPicker.setVisible (false);
    closeColourPickerButton.setVisible (false);
}

void Nimbrel::setConvergenceSliderValue (double value, juce::NotificationType notification)
{
    convergenceSlider.setValue (value, notification);
    // Read back from the slider after setValue, so the copy holds the clamped value rather than
    // the one passed in.
    convergenceFromSlider.store ((float) convergenceSlider.getValue());
}

void Nimbrel::setRainbowToggleState (bool on)
{
    rainbowToggle.setToggleState (on, juce::dontSendNotification);
    // dontSendNotification keeps onRainbowClicked from running, so nothing is written back to the
    // processor; the copy is read back from the toggle so the two match.
    rainbowFromToggle.store (rainbowToggle.getToggleState());
}

void Nimbrel::setCameraFieldTexts (bool sendNotification)
{
    // With false the fields only show the values; with true their deferred handlers store the
    // shown, rounded text back.
    cameraPositionField.setText (cameraText (processor->cameraPosition.load()), sendNotification);
    cameraXField.setText (cameraText (processor->x.load()), sendNotification);
    cameraYField.setText (cameraText (processor->y.load()), sendNotification);
    cameraZField.setText (cameraText (processor->z.load()), sendNotification);
}

//==============================================================================
void Nimbrel::actionListenerCallback (const juce::String& message)
{
    audioProcessor->presetManager.loadPreset (message);

    // A slider whose clamped value changed stores it back through its deferred handler, so
    // a setting outside its control's range returns clamped.
    refreshControls (juce::sendNotificationAsync);
}

void Nimbrel::refreshControls (juce::NotificationType sliderNotification)
{
    // Each setValue clamps to its slider's range, e.g. a stored bucket of 150 shows as 100, and
    // with async notification the handler later stores 100 in bucket and in the band count.
    bucketSlider.setValue (processor->bucket.load(), sliderNotification);
    energySlider.setValue (processor->energy.load(), sliderNotification);
    historySlider.setValue (processor->history.load(), sliderNotification);
    setConvergenceSliderValue (processor->convergence.load(), sliderNotification);
    intervalSlider.setValue (processor->interval.load(), sliderNotification);

    std::array<juce::Colour, 6> colours;
    juce::Colour background;
    {
        // The colours are copied under the lock so the buttons below are painted from one
        // consistent set without holding it.
        const juce::ScopedLock sl (processor->colourLock);

        // false, so no field handler writes the colour straight back while the lock is held.
        for (size_t i = 0; i < colourFields.size(); ++i)
            colourFields[i].setText (processor->colours[i].toString(), false);

        colours = processor->colours;
        background = processor->background;
    }

    for (size_t p = 0; p < colourButtons.size(); ++p)
    {
        auto& button = colourButtons[p];
        // A button takes a gradient colour only if its position is among the first six and its own
        // index names one of the six colours; otherwise it takes the background, e.g. p = 6 fails
        // the first test whatever the index.
        const bool gradient =
            p < colours.size() && juce::isPositiveAndBelow (button.index, (int) colours.size());
        button.colour = gradient ? colours[(size_t) button.index] : background;
        button.repaint();
    }

    // The selection keeps its value; its listener brings the picker to the button's new colour.
    selectedColourIndex.getValueSource().sendChangeMessage (false);

    // The fields only show the loaded camera; the processor already holds it.
    setCameraFieldTexts (false);
    setRainbowToggleState (processor->rainbow.load());

    colourPicker.setVisible (false);
    closeColourPickerButton.setVisible (false);
}

void Nimbrel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float d = wheel.deltaY;

    // The eye moves deltaY units along the look direction, e.g. deltaY 0.1 with direction (0, 0,
    // -1) takes z from 5 to 4.9.
    processor->eyeX.store (processor->eyeX.load() + d * viewDirection.x.load());
    processor->eyeY.store (processor->eyeY.load() + d * viewDirection.y.load());
    processor->eyeZ.store (processor->eyeZ.load() + d * viewDirection.z.load());

    // The fields' deferred handlers store the new eye into x, y and z, which the render thread
    // copies into the eye every frame, so the move lasts.
    cameraXField.setText (cameraText (processor->eyeX.load()), true);
    cameraYField.setText (cameraText (processor->eyeY.load()), true);
    cameraZField.setText (cameraText (processor->eyeZ.load()), true);
}

void Nimbrel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int right = getRight();
    const int bottom = getBottom();

    // The top rows scale with the size: at 800 × 600 each is 100 wide and 66 high, the bucket
    // slider at y = 30, the energy label at 80 and its slider at 109.
    bucketLabel.setBounds (0, 0, w / 8, w / 12);
    bucketSlider.setBounds (0, h / 20, w / 8, w / 12);
    energyLabel.setBounds (0, w / 10, w / 8, w / 12);
    energySlider.setBounds (0, (int) (h / 5.5), w / 8, w / 12);

    // The lower rows sit at fixed heights.
    int y = 120;

    for (auto* c : std::initializer_list<juce::Component*> {
             &historyLabel, &historySlider, &convergenceLabel, &convergenceSlider, &intervalLabel,
             &intervalSlider, &renderPointsToggle, &pointSizeSlider })
    {
        // Each row sits 40 px below the last, from 120 for the first to 400 for the eighth.
        c->setBounds (0, y, w / 8, w / 12);
        y += 40;
    }

    resetViewButton.setBounds (10, bottom - 80, 60, 20);
    cameraPositionField.setBounds (10, bottom - 60, 60, 20);
    cameraXField.setBounds (80, bottom - 60, 60, 20);
    cameraYField.setBounds (150, bottom - 60, 60, 20);
    cameraZField.setBounds (220, bottom - 60, 60, 20);
    invertCameraToggle.setBounds (right - 175, 195, 150, 50);
    invertLineThicknessToggle.setBounds (right - 175, 225, 100, 50);

    for (int i = 0; i < (int) colourFields.size(); ++i)
        colourFields[(size_t) i].setBounds (right - 175, 275 + 20 * i, 100, 20);

    rainbowToggle.setBounds (right - 175, 400, w / 8, h / 30);

    // The render thread reads these each frame for the slice layout and, when a context is
    // created, for the projection's aspect ratio.
    viewHeight.store ((float) h);
    viewWidth.store ((float) w);

    colourPicker.setBounds (right - 235, 10, 180, 90);
    // The close button sits inside the picker's top-left corner, 4 px in and 5 px down.
    closeColourPickerButton.setBounds (colourPicker.getX() + 4, colourPicker.getY() + 5, 10, 10);
}
