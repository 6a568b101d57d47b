#include "editor/OrvalisEditor.h"

#include "editor/MainComponent.h"
#include "processor/OrvalisProcessor.h"

OrvalisEditor::OrvalisEditor (OrvalisProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (&processorToEdit)
{
    setSize (audioProcessor->editorWidth, audioProcessor->editorHeight);

    // The content is built by the message loop, so that the host gets its editor back at
    // once and an editor closed straight away never makes its OpenGL view.
    triggerAsyncUpdate();
}

OrvalisEditor::~OrvalisEditor() = default;

juce::Component* OrvalisEditor::getContent() const noexcept
{
    return content.get();
}

double OrvalisEditor::currentAspectRatio() const
{
    return (double) ((float) audioProcessor->editorWidth / (float) audioProcessor->editorHeight);
}

void OrvalisEditor::handleAsyncUpdate()
{
    if (dynamic_cast<MainComponent*> (content.get()) == nullptr)
    {
        content = std::make_unique<MainComponent> (*audioProcessor);
        addAndMakeVisible (*content);
        resized();
    }

    content->addComponentListener (this);

    const auto w = audioProcessor->editorWidth;
    const auto h = audioProcessor->editorHeight;

    // The limits come from the size at opening; collapsing later changes only the ratio.
    constrainer.setSizeLimits ((int) (w * 0.5), (int) (h * 0.5), (int) (w * 2.0), (int) (h * 2.0));
    constrainer.setFixedAspectRatio (currentAspectRatio());
    setConstrainer (&constrainer);
    setResizable (true, true);
}

void OrvalisEditor::resized()
{
    if (content == nullptr)
        return;

    constrainer.setFixedAspectRatio (currentAspectRatio());
    setConstrainer (&constrainer);
    content->setBounds (getLocalBounds());
}

void OrvalisEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;

    if (dynamic_cast<MainComponent*> (&component) != nullptr)
        setSize (component.getWidth(), component.getHeight());
}
