#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OrvalisProcessor;

/** The plug-in's editor window. It draws nothing itself: its one child, the main
    component, is built asynchronously after construction and always covers the whole
    editor. Once the child exists the editor can be resized between half and twice the
    size stored in the processor, at that size's aspect ratio, and it follows the child
    when the child changes its own width (the expand and collapse arrows).
    Message thread only.
*/
class OrvalisEditor final : public juce::AudioProcessorEditor,
                            private juce::AsyncUpdater,
                            private juce::ComponentListener
{
public:
    explicit OrvalisEditor (OrvalisProcessor& processorToEdit);
    ~OrvalisEditor() override;

    void resized() override;

    /** The main component once it has been built, else nullptr. */
    juce::Component* getContent() const noexcept;

private:
    void handleAsyncUpdate() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** editorWidth / editorHeight, divided in single precision. */
    double currentAspectRatio() const;

    OrvalisProcessor* audioProcessor;
    std::unique_ptr<juce::Component> content;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalisEditor)
};
