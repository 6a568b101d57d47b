#include "processor/PresetManager.h"

#include "BinaryData.h"
#include "processor/Processor.h"
#include "processor/UntrustedInput.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const juce::File presetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                    .getChildFile ("Farrowdale Audio")
                                    .getChildFile ("Orvalis");

namespace
{
const juce::Identifier nameKey { "name" };
const juce::Identifier bucketKey { "bucket" };
const juce::Identifier energyKey { "energy" };
const juce::Identifier historyKey { "history" };
const juce::Identifier convergenceKey { "convergence" };
const juce::Identifier intervalKey { "interval" };
const std::array<juce::Identifier, 6> colourKeys { juce::Identifier ("color0"), juce::Identifier ("color1"),
                                                   juce::Identifier ("color2"), juce::Identifier ("color3"),
                                                   juce::Identifier ("color4"), juce::Identifier ("color5") };
const juce::Identifier backgroundKey { "background" };
const juce::Identifier rainbowKey { "rainbow" };
const juce::Identifier cameraPositionKey { "cameraPosition" };
const juce::Identifier xKey { "x" };
const juce::Identifier yKey { "y" };
const juce::Identifier zKey { "z" };

float floatOf (const juce::var& value)
{
    return static_cast<float> (UntrustedInput::numberOf (value));
}

int nearestIntOf (const juce::var& value)
{
    return juce::roundToInt (UntrustedInput::numberOf (value));
}

juce::Colour colourOf (const juce::var& value)
{
    return juce::Colour::fromString (UntrustedInput::textOf (value));
}

/** The file's whole text, or nothing when it is not a regular file (a folder, a pipe that
    would block, a device that never ends) or is larger than any preset. */
std::optional<juce::String> readPresetText (const juce::File& file)
{
    const auto pathName = file.getFullPathName();
    const auto* path = pathName.toRawUTF8();

    // Opening some things has effects of its own (a device node may start or reset hardware, a
    // pipe releases a writer waiting for a reader), so only a name that is a regular file by
    // the time it is looked at gets opened.
    struct stat found
    {
    };

    if (::stat (path, &found) != 0 || ! S_ISREG (found.st_mode))
        return {};

    // Opened without waiting and then examined, so that whatever the name points at by then
    // (a pipe swapped in after the look would block the open) is refused unless it is the
    // very file that was looked at.
    const std::unique_ptr<std::FILE, decltype (&std::fclose)> stream (
        [path]() -> std::FILE*
        {
            const auto descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);

            if (descriptor < 0)
                return nullptr;

            if (auto* opened = ::fdopen (descriptor, "rb"))
                return opened;

            ::close (descriptor);
            return nullptr;
        }(),
        &std::fclose);

    struct stat opened
    {
    };

    if (stream == nullptr || ::fstat (::fileno (stream.get()), &opened) != 0 || ! S_ISREG (opened.st_mode) ||
        opened.st_dev != found.st_dev || opened.st_ino != found.st_ino)
        return {};

    juce::MemoryBlock data ((size_t) UntrustedInput::maxPresetFileBytes + 1);
    const auto size = (int) std::fread (data.getData(), 1, data.getSize(), stream.get());

    if (size > UntrustedInput::maxPresetFileBytes || std::ferror (stream.get()) != 0)
        return {};

    data.setSize ((size_t) size);

    // The decoder may look a few bytes beyond a sequence cut short at the end; a zero there
    // stops it inside the block.
    data.append ("\0\0\0\0", 4);

    // Like juce::XmlDocument reading a file: UTF-8, or UTF-16 behind a byte order mark.
    return juce::String::createStringFromData (data.getData(), size);
}

/** Writes the document as juce::XmlElement::writeTo would, but to a hidden file beside the
    target that is then moved into place: a write that fails (a read-only or full folder)
    leaves no file of its own behind and the target as it was, and says why. A missing folder
    (and any missing folder above it) is made first. */
juce::Result writeDocument (const juce::XmlElement& xml, const juce::File& target)
{
    const auto failure = [&target] (const juce::String& why)
    {
        return juce::Result::fail ("The preset could not be written to " + target.getFullPathName() + ": " +
                                   why);
    };

    if (target.isDirectory())
        return failure ("a folder of that name is in the way.");

    // The folder is made when the plug-in starts, but the user may have removed it since.
    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return failure ("its folder could not be made (" + folder.getErrorMessage() + ").");

    juce::MemoryOutputStream document;
    xml.writeTo (document, {});

    // A name of its own, so that two processes saving at once do not write into one file;
    // short, so that it fits wherever the longest preset name fits; and without ".preset",
    // so that the preset list never shows it.
    const juce::TemporaryFile temporary (
        target, target.getParentDirectory().getNonexistentChildFile (
                    ".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                    ".tmp", false));
    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return failure (out.getStatus().getErrorMessage() + ".");

        out.write (document.getData(), document.getDataSize());
        out.flush();

        if (out.getStatus().failed())
            return failure (out.getStatus().getErrorMessage() + ".");
    }

    // A write cut short by a full disk does not always set the stream's status.
    if (temporary.getFile().getSize() != (juce::int64) document.getDataSize())
        return failure ("only part of it was written; the disk may be full.");

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure ("the file could not be replaced.");

    return juce::Result::ok();
}
} // namespace

PresetManager::PresetManager (Processor* processorToUse)
    : processor (processorToUse)
{
    jassert (processor != nullptr);

    // A folder that cannot be created only matters when a preset is saved.
    presetFolder.createDirectory();
    loadPreset ("1:Hello World");
}

void PresetManager::writeState (juce::ValueTree& tree, const juce::String& name) const
{
    auto& p = *processor;

    tree.setProperty (nameKey, name, nullptr);
    tree.setProperty (bucketKey, p.bucket.load(), nullptr);
    tree.setProperty (energyKey, p.energy.load(), nullptr);
    tree.setProperty (historyKey, (double) p.history.load(), nullptr);
    tree.setProperty (convergenceKey, (double) p.convergence.load(), nullptr);
    tree.setProperty (intervalKey, (double) p.interval.load(), nullptr);

    {
        const juce::ScopedLock colourScope (p.colourLock);

        for (size_t i = 0; i < colourKeys.size(); ++i)
            tree.setProperty (colourKeys[i], p.colours[i].toString(), nullptr);

        tree.setProperty (backgroundKey, p.background.toString(), nullptr);
    }

    tree.setProperty (rainbowKey, p.rainbow.load(), nullptr);
    tree.setProperty (cameraPositionKey, (double) p.cameraPosition.load(), nullptr);
    tree.setProperty (xKey, (double) p.x.load(), nullptr);
    tree.setProperty (yKey, (double) p.y.load(), nullptr);
    tree.setProperty (zKey, (double) p.z.load(), nullptr);
}

void PresetManager::applyState (const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType (treeType))
        return;

    auto& p = *processor;

    // The band count is stored as it is; the filter bank bounds what it builds.
    const auto bucket = nearestIntOf (tree[bucketKey]);
    p.bucket.store (bucket);
    p.filterBank.numBands.store (bucket);
    p.energy.store (nearestIntOf (tree[energyKey]));
    p.history.store (floatOf (tree[historyKey]));
    p.convergence.store (floatOf (tree[convergenceKey]));
    p.interval.store (floatOf (tree[intervalKey]));

    {
        const juce::ScopedLock colourScope (p.colourLock);

        for (size_t i = 0; i < colourKeys.size(); ++i)
            p.colours[i] = colourOf (tree[colourKeys[i]]);

        p.background = colourOf (tree[backgroundKey]);
    }

    p.rainbow.store (UntrustedInput::flagOf (tree[rainbowKey]));
    p.cameraPosition.store (floatOf (tree[cameraPositionKey]));
    p.x.store (floatOf (tree[xKey]));
    p.y.store (floatOf (tree[yKey]));
    p.z.store (floatOf (tree[zKey]));

    setPresetName (UntrustedInput::textOf (tree[nameKey]));

    // Last, so that a thread that sees the flag also sees every setting above.
    p.stateChanged.store (true);
}

juce::String PresetManager::getPresetName() const
{
    const juce::ScopedLock scope (nameLock);
    return presetName;
}

void PresetManager::setPresetName (const juce::String& newName)
{
    // Bounded on the way in, so that the state written with whatever name a state or a preset
    // file gave is always taken back.
    const auto kept = UntrustedInput::presetNameOf (newName);
    const juce::ScopedLock scope (nameLock);
    presetName = kept;
}

void PresetManager::loadPreset (const juce::String& message)
{
    const juce::ScopedLock scope (lock);

    const auto name = message.fromFirstOccurrenceOf (":", false, false);

    if (name.isEmpty())
        return;

    const auto itemId = UntrustedInput::intValueOf (message.upToFirstOccurrenceOf (":", false, false));

    if (itemId < firstUserItemId)
        loadFactoryPreset (name);
    else
        loadUserPreset (name);
}

void PresetManager::loadFactoryPreset (const juce::String& name)
{
    // Parsed anew on every load: nothing of the list stays in memory.
    const auto presets = juce::ValueTree::fromXml (
        juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize));

    applyState (presets.getChildWithProperty (nameKey, name));
}

void PresetManager::loadUserPreset (const juce::String& name)
{
    if (! UntrustedInput::isSafePresetName (name))
        return;

    const auto file = presetFolder.getChildFile (name + ".preset");

    if (file.getParentDirectory() != presetFolder)
        return;

    const auto text = readPresetText (file);

    if (! text.has_value() || ! UntrustedInput::isSafeXmlText (*text))
        return;

    // Built from the text, the document has no way to read further files.
    if (const auto xml = juce::XmlDocument (*text).getDocumentElement())
        applyState (juce::ValueTree::fromXml (*xml));
}

juce::Result PresetManager::savePreset (const juce::File& file) const
{
    if (file.getParentDirectory() != presetFolder)
        return juce::Result::fail ("Presets are kept in the folder " + presetFolder.getFullPathName() + ".");

    const auto name = file.getFileNameWithoutExtension();

    if (const auto problem = UntrustedInput::findPresetNameProblem (name); problem.isNotEmpty())
        return juce::Result::fail (problem);

    juce::ValueTree tree (treeType);
    writeState (tree, name);

    // The framework prints a NaN double through an undefined conversion; the text it would
    // give is written instead. A NaN can only come from a restored state.
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto key = tree.getPropertyName (i);

        if (tree[key].isDouble() && std::isnan (static_cast<double> (tree[key])))
            tree.setProperty (key, UntrustedInput::textOf (tree[key]), nullptr);
    }

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The settings could not be turned into a preset.");

    return writeDocument (*xml, file);
}
