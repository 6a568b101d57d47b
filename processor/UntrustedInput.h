#pragma once

#include <juce_core/juce_core.h>

/** Checks for data that comes from outside the plug-in (a host's saved state, a preset file,
    a preset name) before the framework's readers see it.

    JUCE's binary tree reader trusts the counts and sizes it reads: a few hostile bytes can make
    it allocate gigabytes, loop for minutes or recurse until the stack runs out. Its XML reader
    expands entities declared in a document type without limit and recurses once per nesting
    level. These checks refuse such input up front, so that a refused input changes nothing,
    while everything the plug-in itself writes passes unchanged.
*/
namespace UntrustedInput
{
/** Largest preset file that is read, in bytes. A saved preset is well under a kilobyte. */
constexpr juce::int64 maxPresetFileBytes = 64 * 1024;

/** Most element tags a preset file may hold. A saved preset holds one. */
constexpr int maxPresetFileElements = 256;

/** Deepest nesting of trees and arrays accepted in binary state data. A saved state has one
    level. */
constexpr int maxTreeDepth = 32;

/** Largest binary state accepted, in bytes. A saved state is about 600 bytes. */
constexpr size_t maxStateBytes = 256 * 1024;

/** Most properties accepted in binary state data, over all its trees. A saved state has 18.
    The framework's reader looks each new name up among the names before it, and each distinct
    name in a pool shared by the process, so its time grows with the square of this count. */
constexpr int maxStateProperties = 1024;

/** Most values accepted in binary state data, over all its properties and the elements of
    their arrays. A saved state has 18. Each one costs the framework's reader an allocation. */
constexpr int maxStateValues = 16384;

/** Most trees accepted in binary state data, the outer one included. A saved state has one.
    Each type name goes through the same shared pool as the property names. */
constexpr int maxStateTrees = 256;

/** Most characters kept of a preset name that a state or a preset file gives. A preset name is
    a file name, 255 bytes at most; four times as many characters, at four bytes each at most,
    still leave the state written with such a name (about 5 KB) far inside maxStateBytes. */
constexpr int maxPresetNameLength = 1024;

/** A preset name as it is kept, so that a state written with it passes isSafeTreeData: the
    first maxPresetNameLength characters of the text, as whole UTF-8. A character that UTF-8
    cannot encode (the framework's XML reader makes one of any numeric reference, however
    large) becomes U+FFFD. A name that is already whole UTF-8 and no longer comes back byte for
    byte. */
juce::String presetNameOf (const juce::String& text);

/** True when a preset name names a file directly inside the preset folder: not empty, no
    path separator of any platform, not "." or "..", not absolute and not starting with "~"
    (which the framework reads as a home folder). Colons and spaces are fine. This is the test
    for opening a file that is already there; a name given to a new preset must also pass
    findPresetNameProblem. */
bool isSafePresetName (const juce::String& name);

/** Why a name cannot be given to a new preset, in words for the user; empty when it can. Every
    name that passes also passes isSafePresetName. The rule is the same on every platform, so
    that a preset folder copied between systems keeps every file usable: no empty name, no
    path separators or drive colons, none of the characters that Windows refuses, no control
    characters, no name that Windows reserves for a device (with or without an extension), not
    "." or "..", no leading "~", and no file name longer than common file systems take. Both the
    save dialog and PresetManager::savePreset judge names with it. */
juce::String findPresetNameProblem (const juce::String& name);

/** True when the framework's XML reader can be given this text without risk: no document
    type (and so no entities of its own), no processing instruction but the XML declaration at
    the top, no '&' that does not open a whole reference, and at most maxPresetFileElements
    element tags. */
bool isSafeXmlText (const juce::String& text);

/** True when juce::ValueTree::readFromStream can read these bytes with bounded time, memory
    and stack, and they hold the whole tree they declare:
    - at most maxStateBytes;
    - every byte the reader will read is present: every name with its terminator, every count,
      every value with the size it states, as many properties and children as the counts say;
    - trees and arrays nest at most maxTreeDepth deep;
    - at most maxStateTrees trees, maxStateProperties properties and maxStateValues values;
    - no count is the one value whose negation overflows;
    - no tree repeats a property name;
    - every text value is whole UTF-8.
    Reads exactly the bytes the framework's reader would read, in the same way; bytes after the
    tree are left alone, as the reader leaves them. */
bool isSafeTreeData (const void* data, size_t numBytes);

/** The text of a value as juce::var::toString gives it, except that a NaN double, which the
    framework's number printer converts to int on the way (undefined behaviour), reads "nan". */
juce::String textOf (const juce::var& value);

/** The value as a double, as juce::var converts it, except that a text whose exponent has more
    digits than an int holds (which the framework's parser overflows on) reads as that
    exponent's limit: infinity or zero. */
double numberOf (const juce::var& value);

/** The leading integer of a text as juce::String::getIntValue reads it (leading white space
    skipped, an optional minus, decimal digits wrapping round modulo 2^32, 0 when there are
    none), without the overflow the framework's negation has on "-2147483648". */
int intValueOf (const juce::String& text);

/** The value as a bool, as juce::var converts it, without the overflow the framework's text
    to int conversion has on "-2147483648". */
bool flagOf (const juce::var& value);
} // namespace UntrustedInput
