#include "editor/OrvalisEditor.h"

#include "processor/OrvalisProcessor.h"

OrvalisEditor::OrvalisEditor (OrvalisProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (&processorToEdit)
{
    setSize (audioProcessor->editorWidth, audioProcessor->editorHeight);
}

OrvalisEditor::~OrvalisEditor() = default;
