#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "editor/view/AnalyzerShader.h"
#include "editor/view/CloseColorPickerButton.h"
#include "editor/ColorRadioButton.h"
#include "editor/view/ColourPickerCustom.h"
#include "editor/view/OpenGLState.h"
#include "editor/view/SmoothedPoint.h"
#include "editor/view/VertexBufferSet.h"
#include "editor/view/ViewMath.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class OrvalisProcessor;
struct Processor;

/** The 3-D stereo view: draws every analysis frame as a left and a right line across the
    bands, over a fading history of earlier frames, with OpenGL.

    It owns its GL context (continuous repainting), the shader, the two history rings and
    the smoothing state, a panel of hidden settings controls through which settings reach
    the analysis object, and the colour picker with its close button.

    Threads: the component, the panel and attaching run on the message thread (M); the
    renderer callbacks run on the context's render thread (R). Values shared between the
    two are atomics, each read and written by itself.
*/
class Nimbrel : public juce::Component, public juce::OpenGLRenderer, public juce::ActionListener
{
public:
    /** Starts the analysis thread (a no-op when it runs) and attaches the context; rendering
        begins once the view is showing. buttons is only stored: its owner may build it
        after the view. */
    Nimbrel (OrvalisProcessor& processorToShow, std::array<ColorRadioButton, 7>& buttons);

    /** Stops rendering before anything is destroyed; leaves the analysis thread running. */
    ~Nimbrel() override;

    /** Attaches the context again if it is detached; drawing resumes with an empty history
        once the view shows. M. */
    void attachView();

    /** Stops rendering and lets go of the native context and the shader. M. */
    void detachView();

    /** A press inside the close button's bounds hides the colour picker. M. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Moves the eye along the look direction by the wheel's deltaY and hands the new
        position to the camera fields. M. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** Lays out the panel and records the view's size for the renderer. M. */
    void resized() override;

    /** R: builds the shader and fresh buffers and sets the projection. */
    void newOpenGLContextCreated() override;

    /** R: takes the newest frame, writes it into the history ring and draws the ring. */
    void renderOpenGL() override;

    /** R: frees this context's GL objects while it is still current. */
    void openGLContextClosing() override;

    /** The preset message: has the preset store load it, then sets every control from the
        analysis object. M. */
    void actionListenerCallback (const juce::String& message) override;

    /** Sets every control from the analysis object, gives the colour buttons their colours,
        has the colour picker follow the selected button and hides it. Slider values are
        clamped to their ranges; with sendNotificationAsync a slider whose value changed
        stores it back later (a picked preset), with dontSendNotification nothing is stored
        back (a restored state, which the controls only show). M. */
    void refreshControls (juce::NotificationType sliderNotification);

    /** R: gives both history rings fresh, zero-filled storage of vertexCapacity vertices. */
    void reallocateBuffers();

    // Handlers of the panel's controls. M.
    void onBucketSliderValueChange();
    void onHistorySliderValueChange();
    void onConvergenceSliderValueChange();
    void onIntervalSliderValueChange();
    void onPointSizeSliderValueChange();
    void onColourTextChange (int index);
    void onRainbowClicked();
    void onCameraPositionTextChange();
    void onCameraXTextChange();
    void onCameraYTextChange();
    void onCameraZTextChange();
    void onResetViewClicked();
    void onInvertCameraClicked();
    void onInvertLineThicknessClicked();
    void onRenderPointsStateChange();
    void onCloseColourPickerClicked();

    /** Three floats shared between threads, each atomic by itself. */
    struct AtomicVec3
    {
        std::atomic<float> x, y, z;
    };

    Processor* processor;
    OrvalisProcessor* audioProcessor;
    std::array<ColorRadioButton, 7>& colourButtons;

    juce::Label bucketLabel { "Bucket", "Bucket" };
    juce::Slider bucketSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    juce::Label energyLabel { "Energy", "Energy" };
    juce::Slider energySlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    juce::Label historyLabel { "History", "History" };
    juce::Slider historySlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    juce::Label convergenceLabel { "Convergence", "Convergence" };
    juce::Slider convergenceSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    juce::Label intervalLabel { "Interval", "Interval" };
    juce::Slider intervalSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    std::array<juce::TextEditor, 6> colourFields;
    juce::ToggleButton rainbowToggle { "Rainbow" };
    juce::TextEditor cameraPositionField;
    juce::TextEditor cameraXField;
    juce::TextEditor cameraYField;
    juce::TextEditor cameraZField;
    juce::TextButton resetViewButton { "Reset view" };
    juce::ToggleButton invertCameraToggle { "Invert camera" };
    juce::ToggleButton invertLineThicknessToggle { "Invert line thickness" };
    juce::ToggleButton renderPointsToggle { "Render points" };
    juce::Slider pointSizeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow };
    ColourPickerCustom colourPicker;
    CloseColorPickerButton closeColourPickerButton;

    std::atomic<float> pointSize { 1.0f };     // M writes, R reads
    std::atomic<bool> renderPoints { false };  // M writes, R reads
    int maxHistory = 1000;                     // upper end of the History slider
    int vertexCapacity = 100000;               // vertices per attribute buffer: 1000 slices of 100 bands
    std::vector<SmoothedPoint> smoothedPoints; // R only
    VertexBufferSet leftVertexBuffers;         // R only: history ring of the left points
    VertexBufferSet rightVertexBuffers;        // R only: history ring of the right points
    juce::OpenGLContext openGLContext;
    std::unique_ptr<AnalyzerShader> shader;                     // R only; M resets it after detaching
    AtomicVec3 viewDirection { { 0.0f }, { 0.0f }, { -1.0f } }; // R writes, M reads (wheel)
    ViewMath::Matrix4 modelMatrix = ViewMath::identity();       // R only
    ViewMath::Matrix4 projectionMatrix = ViewMath::identity();  // R only
    std::atomic<float> viewWidth { 0.0f };                      // M writes (resized), R reads
    std::atomic<float> viewHeight { 0.0f };
    std::atomic<bool> invertCamera { false }; // M writes, R reads
    std::atomic<bool> invertLineThickness { false };
    juce::Value selectedColourIndex; // refers to the processor's selection
    int historyWriteSlot = 0;        // R only: the ring slot of the next slice

private:
    void setUpPanel();
    void setConvergenceSliderValue (double value, juce::NotificationType notification);
    void setRainbowToggleState (bool on);
    void setCameraFieldTexts (bool sendNotification);
    void drawHistory (int newestSlot, float history, int slots, int numPoints);

    // The render thread must not touch the controls; these copies follow them. Every writer
    // of the slider's value or the toggle's state goes through the two setters above or the
    // handlers: code outside the view sets the toggle with juce::sendNotification, so that
    // onRainbowClicked runs. M writes, R reads.
    std::atomic<float> convergenceFromSlider { 0.078f };
    std::atomic<bool> rainbowFromToggle { false };

    // Render thread only.
    OpenGLCapabilities capabilities;
    std::vector<AnalysisPoint> framePoints;
    ViewMath::SliceData slice;
    std::vector<int> slotBandCounts; // per ring slot, the band count of the slice it holds; 0 if none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nimbrel)
};
