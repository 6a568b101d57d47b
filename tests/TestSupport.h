#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
