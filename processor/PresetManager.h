#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

struct Processor;

/** The folder of the user's preset files: "Farrowdale Audio/Orvalis" in the documents folder.
    Built during static initialisation, so its path is fixed for the life of the process; every
    PresetManager creates the folder on disk. */
extern const juce::File presetFolder;

/** The store of the settings: turns the settings of a Processor into the settings tree and
    back, loads factory and user presets and saves preset files.

    The settings tree has the type "Parameters" and 18 properties in a fixed order; the same
    tree is the saved plug-in state (binary form) and a preset file (XML form).
*/
class PresetManager
{
public:
    /** The type of the settings tree. */
    static inline const juce::Identifier treeType { "Parameters" };

    /** Item ids from this one up name user preset files; below it, factory presets. */
    static constexpr int firstUserItemId = 100;

    /** Creates the preset folder and loads the factory preset "Hello World" into the given
        Processor, which must outlive this object. Message thread (or the thread that builds
        the plug-in instance). */
    explicit PresetManager (Processor* processorToUse);

    /** Sets the 18 settings properties, in their order, on a tree the caller has created with
        the type "Parameters", with the given name as "name". Any thread that saves state. */
    void writeState (juce::ValueTree& tree, const juce::String& name) const;

    /** Applies a settings tree to the Processor and takes its "name", as text, as the current
        preset name, bounded as setPresetName bounds it; then sets stateChanged. A tree that is
        invalid or of another type changes nothing. Values are stored as they are, without
        clamping. A caller on another thread than loadPreset's holds `lock`. */
    void applyState (const juce::ValueTree& tree);

    /** Loads the preset that a preset message ("id:name") names, holding `lock` throughout:
        a factory preset for ids below firstUserItemId, else the user file "name.preset" in
        the preset folder. A name that would leave the folder, a missing or unreadable file,
        anything but a regular file (which is never opened) or an unknown factory name changes
        nothing. Message thread. */
    void loadPreset (const juce::String& message);

    /** Writes the current settings as a preset file named after the file (without its
        extension); the result is ok when the file was written, else it holds the reason in
        words for the user. A file that is not directly inside the preset folder, or whose name
        fails UntrustedInput::findPresetNameProblem, is refused. A preset folder removed since
        start-up is made again. The document is written beside the file first and then moved
        into place, so a failed write leaves no file behind and an existing file as it was.
        presetName is left as it was. Message thread. */
    juce::Result savePreset (const juce::File& file) const;

    /** The name of the current preset. Any thread but the audio thread. */
    juce::String getPresetName() const;

    /** Replaces the name of the current preset with UntrustedInput::presetNameOf (newName): at
        most UntrustedInput::maxPresetNameLength characters of whole UTF-8, so that every state
        written passes the checks of setStateInformation. Any thread but the audio thread. */
    void setPresetName (const juce::String& newName);

    /** Held by loadPreset, while a restored state is applied and while a state is written, so
        that two of them never mix; the render thread only tries it. */
    juce::CriticalSection lock;
    Processor* const processor;

private:
    // Read by the host's thread (saving state) and the message thread; written by whichever
    // thread applies a preset or a state. nameLock is held only while the text is copied.
    juce::String presetName;
    juce::CriticalSection nameLock;

    void loadFactoryPreset (const juce::String& name);
    void loadUserPreset (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
