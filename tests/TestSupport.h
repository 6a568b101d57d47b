#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** How long a test waits for progress it needs (frames, messages, a window) before it calls
    the wait a hang. A busy machine is slow, not stuck, so only a hang ever reaches it. */
constexpr int hangDeadlineMs = 5 * 60 * 1000;

/** Waits, without running the message loop, until condition holds or hangDeadlineMs has
    passed; returns whether it holds. For progress made by other threads. */
inline bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangDeadlineMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Runs the message loop for at least minimumMs, and on until every message posted before the
    call has been delivered, together with the messages those post in turn, a few levels deep.
    On a busy machine the loop may get little time within minimumMs; the wait for delivery
    holds there. Returns false only when the loop stalled until hangDeadlineMs. */
inline bool deliverMessages (int minimumMs = 50)
{
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->runDispatchLoopUntil (minimumMs);

    // Messages arrive in the order they were posted: once a marker posted now arrives,
    // everything posted before it has arrived too.
    for (int level = 0; level < 3; ++level)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);

        if (! juce::MessageManager::callAsync ([arrived] { arrived->store (true); }))
            return false;

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangDeadlineMs;

        while (! arrived->load())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            messageManager->runDispatchLoopUntil (5);
        }
    }

    return true;
}

/** A mouse event at position in component's coordinates, as the framework would deliver a
    single click with the given modifiers (the left button by default). */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> pixel,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto position = pixel.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

/** Keeps every library loaded so far in memory until the process ends (defined in the test
    main). The GL driver unloads its parts when the display closes; the leak checker, which
    runs at exit, could then no longer trace the driver's own leaks to a library, and its
    suppressions would miss them. */
void pinLoadedLibraries();
