#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/OrvalisProcessor.h"
#include "processor/PresetManager.h"

#include "TestSupport.h"

#include <functional>
#include <memory>
#include <vector>

/** Delivers pending messages, and those they post (see deliverMessages). */
inline void runMessageLoop (int minimumMs = 50)
{
    deliverMessages (minimumMs);
}

/** Runs the message loop until condition holds or timeoutMs has passed; returns whether
    it holds. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = hangDeadlineMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        runMessageLoop (10);
    }

    return true;
}

/** Collects every action message a broadcaster sends. */
struct ActionRecorder : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override
    {
        messages.add (message);
    }

    juce::StringArray messages;
};

/** Plays the part of the user in front of modal alert windows: each time a new alert
    window becomes modal, the next step is applied to it. The steps fill fields and press
    buttons, so the code under test runs its real modal loops. */
class DialogDriver : private juce::Timer
{
public:
    using Step = std::function<void (juce::AlertWindow&)>;

    explicit DialogDriver (std::vector<Step> stepsToTake)
        : steps (std::move (stepsToTake))
    {
        startTimer (10);
    }

    ~DialogDriver() override
    {
        stopTimer();
    }

    /** Types text into the field and presses the button. */
    static Step fillAndPress (juce::String text, juce::String button)
    {
        return [text, button] (juce::AlertWindow& window)
        {
            window.getTextEditor ("PresetName")->setText (text);
            window.triggerButtonClick (button);
        };
    }

    static Step press (juce::String button)
    {
        return [button] (juce::AlertWindow& window)
        {
            window.triggerButtonClick (button);
        };
    }

    /** The title and message of every alert window met, in order. */
    juce::StringArray titles, texts;
    /** The name field's text when each window was met (empty without a field). */
    juce::StringArray offeredNames;

    bool allStepsTaken() const
    {
        return nextStep >= steps.size();
    }

private:
    void timerCallback() override
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (modal != lastHandled)
            lastHandled = nullptr;

        auto* window = dynamic_cast<juce::AlertWindow*> (modal);

        if (window == nullptr || window == lastHandled)
            return;

        lastHandled = window;
        titles.add (window->getName());
        texts.add (window->getDescription());

        auto* field = window->getTextEditor ("PresetName");
        offeredNames.add (field != nullptr ? field->getText() : juce::String());

        if (nextStep < steps.size())
            steps[nextStep++](*window);
        else
            window->exitModalState (-1); // an unexpected window must not hang the test
    }

    std::vector<Step> steps;
    size_t nextStep = 0;
    juce::Component* lastHandled = nullptr;
};

/** An editor opened the way a host opens it, closed the way a host closes it. */
struct OpenEditor
{
    explicit OpenEditor (OrvalisProcessor& processorToEdit)
        : processor (processorToEdit)
        , editor (processorToEdit.createEditorIfNeeded())
    {
    }

    ~OpenEditor()
    {
        processor.editorBeingDeleted (editor.get());
    }

    OrvalisProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
