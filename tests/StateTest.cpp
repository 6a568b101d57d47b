/*
 * Tests the processor's saved state. getStateInformation writes a binary ValueTree of type
 * Parameters, setStateInformation reads such bytes back, and PresetManager::applyState applies a
 * tree directly. The tests check exact round trips, property order and types, how odd values
 * convert, refusal of empty, truncated, random or hostile bytes within UntrustedInput's bounds,
 * and that concurrent loads, restores and saves always leave a state one of them could have set
 * alone. Helpers wrap the state calls and craft bytes by hand for data the framework's writer
 * never produces.
 */
#include "processor/OrvalisProcessor.h"
#include "processor/UntrustedInput.h"
#include "tests/SettingsSnapshot.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
// The snapshot reads the inner processor and its preset manager, where the settings live.
SettingsSnapshot snapshotOf (OrvalisProcessor& p)
{
    return SettingsSnapshot::of (p.processor, p.presetManager);
}

juce::MemoryBlock stateOf (OrvalisProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

void restore (OrvalisProcessor& p, const juce::MemoryBlock& state)
{
    // The state call takes an int length, so sizes are cast.
    p.setStateInformation (state.getData(), (int) state.getSize());
}

// The bytes have the same format getStateInformation writes, so any tree can be fed to
// setStateInformation.
juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** Bytes written with the stream calls the framework's tree writer uses, for data that the
    writer itself would never produce. */
juce::MemoryBlock craft (const std::function<void (juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream stream;
    write (stream);
    return stream.getMemoryBlock();
}
} // namespace

TEST (SavedState, RoundTripRestoresEverySettingExactly)
{
    OrvalisProcessor source;
    setUnusualSettings (source.processor, source.presetManager);
    const auto state = stateOf (source);

    OrvalisProcessor target;
    restore (target, state);

    auto expected = snapshotOf (source);
    // The source's flag was cleared by setUnusualSettings, while a restore sets it, so only that
    // field may differ.
    expected.stateChanged = true;
    EXPECT_EQ (snapshotOf (target), expected);

    // Written again, the restored settings give the same bytes.
    EXPECT_EQ (stateOf (target), state);
}

TEST (SavedState, BinaryTreeHoldsTheEighteenPropertiesInOrderWithTheirTypes)
{
    OrvalisProcessor processor;
    setUnusualSettings (processor.processor, processor.presetManager);
    const auto state = stateOf (processor);
    // The state bytes are parsed back into a tree to inspect its properties.
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

    enum Kind
    {
        text,
        integer,
        real,
        boolean
    };

    const std::vector<std::pair<const char*, Kind>> expected {
        { "name", text },        { "bucket", integer },  { "energy", integer },      { "history", real },
        { "convergence", real }, { "interval", real },   { "color0", text },         { "color1", text },
        { "color2", text },      { "color3", text },     { "color4", text },         { "color5", text },
        { "background", text },  { "rainbow", boolean }, { "cameraPosition", real }, { "x", real },
        { "y", real },           { "z", real },
    };

    ASSERT_TRUE (tree.hasType ("Parameters"));
    // Exactly 18 properties: the band count is not stored, since it is set from bucket.
    ASSERT_EQ (tree.getNumProperties(), (int) expected.size());
    EXPECT_EQ (tree.getNumChildren(), 0);

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        const auto [key, kind] = expected[(size_t) i];
        // Properties are read by index, so their order is checked along with their names and
        // types.
        const auto& value = tree[tree.getPropertyName (i)];
        EXPECT_EQ (tree.getPropertyName (i).toString(), key);
        EXPECT_EQ (value.isString(), kind == text) << key;
        EXPECT_EQ (value.isInt(), kind == integer) << key;
        EXPECT_EQ (value.isDouble(), kind == real) << key;
        EXPECT_EQ (value.isBool(), kind == boolean) << key;
    }

    // Colour text drops leading zeros, the alpha byte's included.
    EXPECT_EQ (tree["color0"].toString(), "ff102030");
    // 0x0a112233 gives "a112233" and 0x00abcdef gives "abcdef", so readers must treat missing
    // leading digits as zero.
    EXPECT_EQ (tree["color1"].toString(), "a112233");
    EXPECT_EQ (tree["color2"].toString(), "abcdef");
    EXPECT_EQ (tree["color3"].toString(), "0");
    // history is stored as the float widened to double, not as the decimal 123.456.
    EXPECT_EQ ((double) tree["history"], (double) 123.456f);
}

TEST (SavedState, GetStateReplacesTheBlocksEarlierContent)
{
    OrvalisProcessor processor;
    // A block already holding 100000 zero bytes: if the state were appended, rewriting the parsed
    // tree would not reproduce the whole block.
    juce::MemoryBlock state (100000, true);
    processor.getStateInformation (state);

    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    EXPECT_EQ (binaryOf (tree), state);
}

TEST (SavedState, NewProcessorStartsWithHelloWorld)
{
    OrvalisProcessor processor;
    const auto state = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

    // Constructing the processor creates the preset folder.
    EXPECT_TRUE (presetFolder.isDirectory());
    EXPECT_EQ (tree["name"].toString(), "Hello World");
    // A bucket of 75 also sets 75 bands.
    EXPECT_EQ ((int) tree["bucket"], 75);
    EXPECT_EQ (processor.processor.filterBank.numBands.load(), 75);
    EXPECT_EQ ((int) tree["energy"], -500);
    EXPECT_EQ ((double) tree["history"], 500.0);
    // Settings are held as floats, so each expected value is the float widened to double.
    EXPECT_EQ ((double) tree["convergence"], (double) 0.09f);
    EXPECT_EQ ((double) tree["interval"], (double) 0.02f);

    const char* colours[] = { "ff470252", "ff15008e", "ff0a97a5", "ff0abbe1", "ff4ace0b", "ffffe419" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tree["color" + juce::String (i)].toString(), colours[i]);

    EXPECT_EQ (tree["background"].toString(), "ff171515");
    EXPECT_TRUE ((bool) tree["rainbow"]);
    // The camera position is compared with the exact double value its float holds.
    EXPECT_EQ ((double) tree["cameraPosition"], -12.57037353515625);
    EXPECT_EQ ((double) tree["x"], 0.0);
    EXPECT_EQ ((double) tree["y"], (double) 1.6178f);
    EXPECT_EQ ((double) tree["z"], (double) 1.30652f);
}

// Non-hex characters are skipped and the last eight hex digits are used, so "123456789" gives
// 0x23456789. Six digits leave alpha at zero, and empty text gives zero.
TEST (SavedState, ColourTextReadsEveryHexDigitFromTheRight)
{
    const std::vector<std::pair<const char*, juce::uint32>> cases {
        { "212121", 0x00212121u },  { "#212121", 0x00212121u },   { "0", 0x00000000u },
        { "", 0x00000000u },        { "FF00AbCd", 0xff00abcdu },  { "ff-00 zz ab.cd", 0xff00abcdu },
        { "a112233", 0x0a112233u }, { "123456789", 0x23456789u },
    };

    Processor processor;
    PresetManager manager (&processor);

    for (const auto& [colourText, argb] : cases)
    {
        juce::ValueTree tree ("Parameters");
        tree.setProperty ("color0", colourText, nullptr);
        tree.setProperty ("background", colourText, nullptr);
        // Only the colour properties are set, so every other setting is zeroed too; only colour 0
        // and the background are checked.
        manager.applyState (tree);

        const juce::ScopedLock scope (processor.colourLock);
        EXPECT_EQ (processor.colours[0].getARGB(), argb) << colourText;
        EXPECT_EQ (processor.background.getARGB(), argb) << colourText;
    }
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Text is read as a
// number first, and the band count follows the bucket.
TEST (SavedState, BucketRoundsHalvesToEvenAndSetsTheBandCount)
{
    const std::vector<std::pair<juce::var, int>> cases {
        { 2.5, 2 }, { 3.5, 4 }, { 74.6, 75 }, { -0.5, 0 }, { "2.5", 2 }, { "3.5", 4 }, { 12, 12 },
    };

    Processor processor;
    PresetManager manager (&processor);

    for (const auto& [bucket, expected] : cases)
    {
        juce::ValueTree tree ("Parameters");
        tree.setProperty ("bucket", bucket, nullptr);
        manager.applyState (tree);

        EXPECT_EQ (processor.bucket.load(), expected) << bucket.toString();
        EXPECT_EQ (processor.filterBank.numBands.load(), expected) << bucket.toString();
    }
}

TEST (SavedState, EmptyParametersTreeZeroesEverySetting)
{
    OrvalisProcessor processor;
    setUnusualSettings (processor.processor, processor.presetManager);
    restore (processor, binaryOf (juce::ValueTree ("Parameters")));

    // A default snapshot has zero values, an empty name and all colours zero: missing properties
    // read as zero, false or empty.
    SettingsSnapshot zero;
    zero.stateChanged = true;
    EXPECT_EQ (snapshotOf (processor), zero);
}

TEST (SavedState, ValuesOutsideTheControlsRangesAreStoredUnchanged)
{
    OrvalisProcessor processor;
    juce::ValueTree tree ("Parameters");
    // No value is clamped: a bucket of 100000, an energy of 0 and a camera position of -90 are
    // stored as given.
    tree.setProperty ("bucket", 100000, nullptr);
    tree.setProperty ("energy", 0, nullptr);
    tree.setProperty ("history", 5000.0, nullptr);
    tree.setProperty ("cameraPosition", -90.0, nullptr);
    restore (processor, binaryOf (tree));

    EXPECT_EQ (processor.processor.bucket.load(), 100000);
    EXPECT_EQ (processor.processor.filterBank.numBands.load(), 100000);
    EXPECT_EQ (processor.processor.energy.load(), 0);
    EXPECT_EQ (processor.processor.history.load(), 5000.0f);
    EXPECT_EQ (processor.processor.cameraPosition.load(), -90.0f);
}

// A tree whose type is not Parameters sets no setting: its bucket of 3 is ignored, and only the
// preset name is taken from it.
TEST (SavedState, TreeOfAnotherTypeChangesOnlyTheName)
{
    for (const auto* name : { "Other Name", "" })
    {
        OrvalisProcessor processor;
        setUnusualSettings (processor.processor, processor.presetManager);
        auto expected = snapshotOf (processor);
        expected.name = name;

        juce::ValueTree tree ("Preset");
        tree.setProperty ("bucket", 3, nullptr);

        // In the empty-name case the property is left out, and the name is still replaced by empty
        // text.
        if (*name != 0)
            tree.setProperty ("name", name, nullptr);

        restore (processor, binaryOf (tree));
        EXPECT_EQ (snapshotOf (processor), expected);
    }
}

TEST (SavedState, ZeroBytesChangeNothing)
{
    OrvalisProcessor processor;
    setUnusualSettings (processor.processor, processor.presetManager);
    const auto before = snapshotOf (processor);

    // Zero-filled blocks of 1 and 64 bytes parse as nothing and leave even the name alone.
    restore (processor, juce::MemoryBlock (1, true));
    restore (processor, juce::MemoryBlock (64, true));

    const char byte = 1;
    // Null data, a zero length and a negative length are all ignored.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (&byte, 0);
    processor.setStateInformation (&byte, -5);

    EXPECT_EQ (snapshotOf (processor), before);
}

TEST (SavedState, RandomBytesChangeNoSetting)
{
    // Random bytes may well read as a tree of some other type, which only renames the preset.
    OrvalisProcessor processor;
    setUnusualSettings (processor.processor, processor.presetManager);
    const auto before = snapshotOf (processor);
    // A fixed seed gives the same 200 blobs on every run.
    juce::Random random (20240611);

    for (int i = 0; i < 200; ++i)
    {
        // Lengths run from 1 to 299 bytes.
        juce::MemoryBlock blob ((size_t) random.nextInt ({ 1, 300 }));
        random.fillBitsRandomly (blob.getData(), blob.getSize());
        restore (processor, blob);

        auto after = snapshotOf (processor);
        // The name is excluded from the comparison, since a blob that reads as another tree type
        // may rename the preset.
        after.name = before.name;
        ASSERT_EQ (after, before) << "blob " << i;
    }
}

TEST (SavedState, HostileDataIsRefusedQuicklyAndChangesNothing)
{
    // INT_MAX serves as a count or length that no real data could back.
    constexpr int huge = std::numeric_limits<int>::max();

    // Each level writes a type, zero properties and a child count of one, and the deepest writes
    // zero, giving depth nested trees.
    auto nestedTrees = [] (int depth)
    {
        return craft (
            [depth] (juce::MemoryOutputStream& s)
            {
                for (int i = 0; i < depth; ++i)
                {
                    s.writeString ("Parameters");
                    s.writeCompressedInt (0);
                    s.writeCompressedInt (i + 1 < depth ? 1 : 0);
                }
            });
    };

    // A Parameters tree with one property, "name", whose value bytes are written raw, followed by
    // zero children.
    auto onePropertyOfBytes = [] (const juce::MemoryBlock& valueBytes)
    {
        return craft (
            [valueBytes] (juce::MemoryOutputStream& s)
            {
                s.writeString ("Parameters");
                s.writeCompressedInt (1);
                s.writeString ("name");
                s << valueBytes;
                s.writeCompressedInt (0);
            });
    };

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "a count of children no data could hold", craft (
                                                        [] (juce::MemoryOutputStream& s)
                                                        {
                                                            s.writeString ("Parameters");
                                                            s.writeCompressedInt (0);
                                                            // A child count of INT_MAX with no data after it.
                                                            s.writeCompressedInt (huge);
                                                        }) },
        { "a count of properties no data could hold", craft (
                                                          [] (juce::MemoryOutputStream& s)
                                                          {
                                                              s.writeString ("Parameters");
                                                              s.writeCompressedInt (huge);
                                                          }) },
        { "a binary value of two gigabytes", onePropertyOfBytes (craft (
                                                 [] (juce::MemoryOutputStream& s)
                                                 {
                                                     // In the framework's value format, a length prefix
                                                     // comes before a type marker; here the length is
                                                     // INT_MAX, the marker is the binary one, and no data
                                                     // follows.
                                                     s.writeCompressedInt (huge);
                                                     s.writeByte (8);
                                                 })) },
        { "an array of two billion elements", onePropertyOfBytes (craft (
                                                  [] (juce::MemoryOutputStream& s)
                                                  {
                                                      // An array value claiming INT_MAX elements, with
                                                      // none present.
                                                      s.writeCompressedInt (10);
                                                      s.writeByte (7);
                                                      s.writeCompressedInt (huge);
                                                  })) },
        { "arrays nested a thousand deep", onePropertyOfBytes (craft (
                                               [] (juce::MemoryOutputStream& s)
                                               {
                                                   // Each level is an array of one element that is the
                                                   // next level, a thousand deep.
                                                   for (int i = 0; i < 1000; ++i)
                                                   {
                                                       s.writeCompressedInt (10);
                                                       s.writeByte (7);
                                                       s.writeCompressedInt (1);
                                                   }
                                               })) },
        { "trees nested a hundred thousand deep", nestedTrees (100000) },
        { "text that ends inside a character", onePropertyOfBytes (craft (
                                                   [] (juce::MemoryOutputStream& s)
                                                   {
                                                       // A text value of three bytes: the text marker, 'a',
                                                       // and 0xf0, which in UTF-8 begins a four-byte
                                                       // sequence that is cut short.
                                                       s.writeCompressedInt (3);
                                                       s.writeByte (5);
                                                       s.writeByte ('a');
                                                       s.writeByte ((char) 0xf0);
                                                   })) },
        { "a property name given twice", craft (
                                             [] (juce::MemoryOutputStream& s)
                                             {
                                                 // Two properties named "name", each an empty binary
                                                 // value made of just the marker byte, since its
                                                 // length is 1.
                                                 s.writeString ("Parameters");
                                                 s.writeCompressedInt (2);

                                                 for (int i = 0; i < 2; ++i)
                                                 {
                                                     s.writeString ("name");
                                                     s.writeCompressedInt (1);
                                                     s.writeByte (8);
                                                 }

                                                 s.writeCompressedInt (0);
                                             }) },
        { "a count whose negation overflows",
          craft (
              [] (juce::MemoryOutputStream& s)
              {
                  s.writeString ("Parameters");
                  // In the framework's compressed-int format, 0x84 marks a negative value with
                  // four magnitude bytes. 0, 0, 0, 0x80 little-endian is 0x80000000, whose
                  // negation does not fit an int.
                  const char bytes[] = { (char) 0x84, 0, 0, 0, (char) 0x80 };
                  s.write (bytes, sizeof (bytes));
              }) },
    };

    OrvalisProcessor processor;
    setUnusualSettings (processor.processor, processor.presetManager);
    const auto before = snapshotOf (processor);

    for (const auto& [what, blob] : cases)
    {
        // Each restore is timed, so a refusal that does the work anyway fails the one-second
        // check.
        const auto start = std::chrono::steady_clock::now();
        restore (processor, blob);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_EQ (snapshotOf (processor), before) << what;
        EXPECT_LT (elapsed, std::chrono::seconds (1)) << what;
    }

    // Shallow nesting is what the framework's own writer can produce, and is read.
    restore (processor, nestedTrees (UntrustedInput::maxTreeDepth));
    EXPECT_TRUE (processor.processor.stateChanged.load());
}

TEST (SavedState, DataCutShortChangesNothing)
{
    OrvalisProcessor source;
    setUnusualSettings (source.processor, source.presetManager);

    // Beside a real state, a tree of another type (which would rename the preset) with a
    // child and an array, so that every count and kind of value is cut somewhere.
    juce::ValueTree other ("Other");
    other.setProperty ("name", "Renamed", nullptr);
    other.setProperty ("list", juce::Array<juce::var> { 1, 2.5, "three", true }, nullptr);
    other.setProperty ("blob", juce::MemoryBlock ("abc", 3), nullptr);
    other.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    juce::ValueTree child ("Child");
    child.setProperty ("value", 7, nullptr);
    other.appendChild (child, nullptr);

    OrvalisProcessor processor;

    for (const auto& state : { stateOf (source), binaryOf (other) })
    {
        // Cleared so that any applied restore, even one that only renames, changes the snapshot.
        processor.processor.stateChanged.store (false);
        const auto before = snapshotOf (processor);

        // Every proper prefix, from one byte to one short of whole, must be refused without any
        // change.
        for (size_t length = 1; length < state.getSize(); ++length)
        {
            processor.setStateInformation (state.getData(), (int) length);
            ASSERT_EQ (snapshotOf (processor), before)
                << "first " << length << " of " << state.getSize() << " bytes";
        }

        // Whole, the same bytes are read.
        restore (processor, state);
        // Whole, the real state sets stateChanged and the other tree renames the preset to
        // "Renamed", so both differ from before.
        EXPECT_NE (snapshotOf (processor), before);
    }
}

TEST (SavedState, LargeStatesAreReadUpToTheBoundsAndRefusedPastThem)
{
    OrvalisProcessor source;
    setUnusualSettings (source.processor, source.presetManager);
    const auto real = stateOf (source);
    const auto realTree = juce::ValueTree::readFromData (real.getData(), real.getSize());

    // The real state's properties, then unknown ones, then an unknown array of empty values,
    // then unknown children; padded with one more text property to a given size when asked.
    auto largeState = [&realTree] (int extraProperties, int arrayElements, int children, size_t totalBytes)
    {
        // The tree is written by hand so that counts and sizes can be set exactly at or past each
        // bound.
        auto write = [&] (size_t paddingLength)
        {
            return craft (
                [&] (juce::MemoryOutputStream& s)
                {
                    // A padding property is added only when an exact total size is asked for.
                    const bool padded = totalBytes > 0;
                    const bool array = arrayElements > 0;
                    s.writeString ("Parameters");
                    // The declared property count includes the real, extra, array and padding
                    // properties, so the tree parses whole.
                    s.writeCompressedInt (realTree.getNumProperties() + extraProperties + (array ? 1 : 0) +
                                          (padded ? 1 : 0));

                    for (int i = 0; i < realTree.getNumProperties(); ++i)
                    {
                        s.writeString (realTree.getPropertyName (i).toString());
                        // The real properties come first, so a state that is read applies the
                        // source's settings.
                        realTree[realTree.getPropertyName (i)].writeToStream (s);
                    }

                    for (int i = 0; i < extraProperties; ++i)
                    {
                        s.writeString ("unknown" + juce::String (i));
                        juce::var (i).writeToStream (s);
                    }

                    if (array)
                    {
                        s.writeString ("array");
                        juce::Array<juce::var> elements;
                        elements.resize (arrayElements);
                        // The elements are empty vars, so the array adds many values for few
                        // bytes.
                        juce::var (elements).writeToStream (s);
                    }

                    if (padded)
                    {
                        s.writeString ("padding");
                        juce::var (juce::String::repeatedString ("p", (int) paddingLength)).writeToStream (s);
                    }

                    // Each child is an empty tree: a type, no properties and no children.
                    s.writeCompressedInt (children);

                    for (int i = 0; i < children; ++i)
                    {
                        s.writeString ("Child" + juce::String (i));
                        s.writeCompressedInt (0);
                        s.writeCompressedInt (0);
                    }
                });
        };

        // The size without padding is the starting point for the padding length.
        auto state = write (0);

        // The padding's own size prefix grows with it: settle on the length in a few steps.
        for (size_t length = 0; totalBytes > 0 && state.getSize() != totalBytes;)
        {
            // Each pass adds the target minus the current size to the padding length, in unsigned
            // arithmetic; a longer text can lengthen its size prefix, so the loop repeats until
            // the size is exact.
            length += totalBytes - state.getSize();
            state = write (length);
        }

        return state;
    };

    // The real property count is subtracted so that extra properties and array elements land
    // exactly on the bounds.
    const auto realProperties = realTree.getNumProperties();
    constexpr auto maxTrees = UntrustedInput::maxStateTrees;
    constexpr auto maxProperties = UntrustedInput::maxStateProperties;
    constexpr auto maxValues = UntrustedInput::maxStateValues;
    constexpr auto maxBytes = UntrustedInput::maxStateBytes;

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool read;
    };

    // The array property is one value and each of its elements one more.
    const auto arrayAtValueBound = maxValues - realProperties - 1;

    const std::vector<Case> cases {
        { "a few unknown properties", largeState (5, 0, 0, 0), true },
        { "properties at the bound", largeState (maxProperties - realProperties, 0, 0, 0), true },
        { "one property past the bound", largeState (maxProperties - realProperties + 1, 0, 0, 0), false },
        { "values at the bound", largeState (0, arrayAtValueBound, 0, 0), true },
        { "one value past the bound", largeState (0, arrayAtValueBound + 1, 0, 0), false },
        { "trees at the bound", largeState (0, 0, maxTrees - 1, 0), true },
        { "one tree past the bound", largeState (0, 0, maxTrees, 0), false },
        { "bytes at the bound", largeState (0, 0, 0, maxBytes), true },
        { "one byte past the bound", largeState (0, 0, 0, maxBytes + 1), false },
        { "sixteen megabytes", largeState (0, 0, 0, 16 * 1024 * 1024), false },
    };

    // A state that is read applies the source's settings and sets stateChanged.
    auto applied = snapshotOf (source);
    applied.stateChanged = true;

    for (const auto& [what, state, read] : cases)
    {
        // A fresh processor per case; a refused state must leave it as constructed, with the flag
        // cleared.
        OrvalisProcessor processor;
        processor.processor.stateChanged.store (false);
        const auto before = snapshotOf (processor);

        restore (processor, state);
        EXPECT_EQ (snapshotOf (processor), read ? applied : before)
            << what << ", " << state.getSize() << " bytes";
    }
}

TEST (SavedState, EveryStateWrittenIsTakenBackWithTheSameSettingsAndName)
{
    OrvalisProcessor source;
    setUnusualSettings (source.processor, source.presetManager);
    const auto real = stateOf (source);
    const auto settings = juce::ValueTree::readFromData (real.getData(), real.getSize());
    const juce::ValueTree noSettings ("Parameters");

    auto withName = [] (const juce::ValueTree& tree, const juce::var& name)
    {
        auto copy = tree.createCopy();
        copy.setProperty ("name", name, nullptr);
        return copy;
    };

    // A text name that brings the state of the tree to exactly the size bound.
    auto fillingName = [&withName] (const juce::ValueTree& tree)
    {
        // The name's size prefix grows by two bytes from the empty name's.
        const auto length = UntrustedInput::maxStateBytes - binaryOf (withName (tree, "")).getSize() - 2;
        // The name is built from a single-byte character, so its length in characters equals its
        // length in bytes.
        return juce::String::repeatedString ("n", (int) length);
    };

    // The cap counts characters: four-byte characters up to the cap are kept whole, and one more
    // character is dropped.
    constexpr auto cap = UntrustedInput::maxPresetNameLength;
    const auto wide = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80")); // four bytes
    const auto wideAtCap = juce::String::repeatedString (wide, cap);
    const auto filler = fillingName (settings);
    const auto fillerAlone = fillingName (noSettings);
    // This checks that the two-byte estimate of the size prefix brings the state exactly to the
    // bound.
    ASSERT_EQ (binaryOf (withName (settings, filler)).getSize(), UntrustedInput::maxStateBytes);
    ASSERT_EQ (binaryOf (withName (noSettings, fillerAlone)).getSize(), UntrustedInput::maxStateBytes);

    auto nameless = settings.createCopy();
    nameless.removeProperty ("name", nullptr);

    // 204000 random bytes become a binary name, which is kept as its text form cut to the cap.
    juce::MemoryBlock bytes (204 * 1000);
    juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());

    // The framework's XML reader makes a character of any numeric reference in a preset file.
    const auto unencodable = juce::XmlDocument::parse ("<p n=\"a&#x110000;b\"/>")->getStringAttribute ("n");

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        juce::String kept;
        bool readAsState; // else only a preset file can hold it
    };

    const std::vector<Case> cases {
        { "an ordinary name", withName (settings, "Round: trip"), "Round: trip", true },
        { "four-byte characters up to the cap", withName (settings, wideAtCap), wideAtCap, true },
        { "one character past the cap", withName (settings, wideAtCap + "x"), wideAtCap, true },
        { "text up to the size bound", withName (settings, filler), filler.substring (0, cap), true },
        { "text up to the size bound, without settings", withName (noSettings, fillerAlone),
          fillerAlone.substring (0, cap), true },
        { "four-byte characters up to the size bound",
          withName (settings, juce::String::repeatedString (wide, filler.length() / 4)), wideAtCap, true },
        { "binary data of 204 KB", withName (settings, bytes),
          juce::var (bytes).toString().substring (0, cap), true },
        { "an int", withName (settings, 42), "42", true },
        { "a 64-bit int", withName (settings, (juce::int64) 1 << 40), "1099511627776", true },
        { "a double", withName (settings, 2.5), "2.5", true },
        { "a bool", withName (settings, true), "1", true },
        { "an array", withName (settings, juce::Array<juce::var> { 1, "two" }), "[Array]", true },
        { "no name", nameless, "", true },
        { "a character past U+10FFFF", withName (settings, unencodable),
          juce::String ("a") + juce::String::charToString (0xfffd) + "b", false },
    };

    for (const auto& [what, tree, kept, readAsState] : cases)
    {
        // A tree with more than its name holds the settings; one with only a name, or nothing,
        // zeroes them.
        auto expected = tree.getNumProperties() > 1 ? snapshotOf (source) : SettingsSnapshot();
        expected.name = kept;
        expected.stateChanged = true;

        OrvalisProcessor first;

        if (readAsState)
        {
            const auto state = binaryOf (tree);
            // The built state must itself pass the bounds check, or the case would test refusal
            // instead of reading.
            ASSERT_TRUE (UntrustedInput::isSafeTreeData (state.getData(), state.getSize())) << what;
            restore (first, state);
        }
        else
        {
            // applyState skips the byte check, as loading a preset file does.
            first.presetManager.applyState (tree);
        }

        EXPECT_EQ (snapshotOf (first), expected) << what;

        // Written and read again, nothing changes, down to the bytes written.
        const auto written = stateOf (first);
        EXPECT_TRUE (UntrustedInput::isSafeTreeData (written.getData(), written.getSize()))
            << what << ", " << written.getSize() << " bytes";

        OrvalisProcessor second;
        restore (second, written);
        EXPECT_EQ (snapshotOf (second), expected) << what;
        // The second write must match the first byte for byte, so the name is stored already cut
        // and converted.
        EXPECT_TRUE (stateOf (second) == written) << what;
    }
}

TEST (SavedState, NotANumberSurvivesTheStateAndPresetFiles)
{
    OrvalisProcessor processor;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree tree ("Parameters");
    // A NaN name turns into the text "nan", and a NaN history is kept as NaN.
    tree.setProperty ("name", nan, nullptr);
    tree.setProperty ("history", nan, nullptr);
    tree.setProperty ("color0", nan, nullptr);
    restore (processor, binaryOf (tree));

    EXPECT_EQ (processor.presetManager.getPresetName(), "nan");
    EXPECT_TRUE (std::isnan (processor.processor.history.load()));

    const auto file = presetFolder.getChildFile ("Not a number.preset");
    ASSERT_TRUE (processor.presetManager.savePreset (file));
    // The preset file writes the value as the text "nan", which reads back as NaN.
    EXPECT_TRUE (file.loadFileAsString().contains ("history=\"nan\""));

    // As the only user preset it has id 100, and loading uses the id:name message form.
    processor.presetManager.loadPreset ("100:Not a number");
    EXPECT_TRUE (std::isnan (processor.processor.history.load()));
    // The folder is removed so that later tests do not see this preset.
    presetFolder.deleteRecursively();
}

TEST (SavedState, StoredStatesStillRestore)
{
    // The stored states live in the source tree, so changes to the writer or reader are checked
    // against bytes saved earlier.
    const auto corpus = juce::File (BRIGHTVANE_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/state");
    juce::MemoryBlock helloWorld, oddValues;
    ASSERT_TRUE (corpus.getChildFile ("hello-world").loadFileAsData (helloWorld));
    ASSERT_TRUE (corpus.getChildFile ("odd-values").loadFileAsData (oddValues));

    // A new processor writes the Hello World state byte for byte as it was stored.
    OrvalisProcessor processor;
    // A change in property order, types or defaults would alter these bytes.
    EXPECT_EQ (stateOf (processor), helloWorld);

    // Values of other types than the writer's own are converted as the framework converts them.
    restore (processor, oddValues);
    EXPECT_EQ (processor.presetManager.getPresetName(),
               juce::String (juce::CharPointer_UTF8 ("Round: trip \xc3\xbc")));
    EXPECT_EQ (processor.processor.bucket.load(), 100000);
    EXPECT_TRUE (std::isnan (processor.processor.history.load()));
    EXPECT_TRUE (processor.processor.rainbow.load());
    EXPECT_EQ (processor.processor.cameraPosition.load(), -90.0f);
    EXPECT_EQ (processor.processor.y.load(), 0.0f);
    EXPECT_EQ (processor.processor.z.load(), 0.0f);

    const juce::ScopedLock scope (processor.processor.colourLock);
    EXPECT_EQ (processor.processor.colours[1].getARGB(), 0x0a112233u);
    EXPECT_EQ (processor.processor.background.getARGB(), 0x00212121u);
}

TEST (SavedState, TextValuesConvertAsTheFrameworkConvertsThem)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Exponents are read however many digits they have: too large gives infinity, too small gives
    // zero, "abc" gives 0 and "inf" gives infinity.
    const std::vector<std::pair<const char*, float>> numbers {
        { "2.5e1", 25.0f },        { " -0.75", -0.75f },         { "1e0000000000003", 1000.0f },
        { "abc", 0.0f },           { "1e9999999999", infinity }, { "-1e99999999999999", -infinity },
        { "1e-9999999999", 0.0f }, { "inf", infinity },
    };

    // The flags follow the framework's text-to-bool conversion: "-2147483648" reads true,
    // 4294967296 (2 to the 32nd) reads false, and " Yes " and "TRUE" read true.
    const std::vector<std::pair<const char*, bool>> flags {
        { "1", true },     { "0", false },   { "-2147483648", true }, { "4294967296", false },
        { " Yes ", true }, { "TRUE", true }, { "no", false },         { "", false },
    };

    Processor processor;
    PresetManager manager (&processor);

    for (const auto& [text, expected] : numbers)
    {
        juce::ValueTree tree ("Parameters");
        tree.setProperty ("history", text, nullptr);
        manager.applyState (tree);
        EXPECT_EQ (processor.history.load(), expected) << text;
    }

    for (const auto& [text, expected] : flags)
    {
        juce::ValueTree tree ("Parameters");
        tree.setProperty ("rainbow", text, nullptr);
        manager.applyState (tree);
        EXPECT_EQ (processor.rainbow.load(), expected) << text;
    }
}

TEST (StateThreads, PresetLoadsAndStateCallsOnSeveralThreadsLeaveAStateThatWasSet)
{
    // Two factory presets and two restored states, each with its own name and settings. Every
    // state saved while they race is, byte for byte, the state that one of them gives alone.
    const std::vector<juce::String> presets { "1:Hello World", "2:Vivid Vision" };
    std::vector<juce::MemoryBlock> states;
    std::vector<SettingsSnapshot> outcomes;
    std::vector<juce::MemoryBlock> outcomeStates;

    // Each factory preset loaded alone gives one allowed outcome and the exact bytes it saves.
    for (const auto& message : presets)
    {
        OrvalisProcessor p;
        p.presetManager.loadPreset (message);
        outcomes.push_back (snapshotOf (p));
        outcomeStates.push_back (stateOf (p));
    }

    for (const auto* name : { "State A", "State B" })
    {
        OrvalisProcessor p;
        setUnusualSettings (p.processor, p.presetManager);
        // name[6] is 'A' or 'B', giving a bucket of 41 or 42, so the two states differ in a
        // setting as well as in the name.
        p.processor.bucket.store (name[6] == 'A' ? 41 : 42);
        p.presetManager.setPresetName (name);
        states.push_back (stateOf (p));

        // The outcome of a restore is taken from a fresh processor, since a restore also sets
        // stateChanged.
        OrvalisProcessor restored;
        restore (restored, states.back());
        outcomes.push_back (snapshotOf (restored));
        outcomeStates.push_back (stateOf (restored));
    }

    auto isOutcomeState = [&outcomeStates] (const juce::MemoryBlock& state)
    {
        return std::find (outcomeStates.begin(), outcomeStates.end(), state) != outcomeStates.end();
    };

    // Every thread goes on until each has done this much, so that loads, restores and saves
    // overlap many times over however the machine shares its time among them.
    constexpr int minimumIterations = 300;
    constexpr int numThreads = 6;
    // Each thread counts its own iterations, so that the wait can check that all of them
    // progressed.
    std::array<std::atomic<int>, numThreads> iterations {};
    std::atomic<bool> stop { false };
    std::atomic<int> savedStates { 0 };
    std::atomic<int> mixedStates { 0 };
    std::vector<std::thread> threads;

    // A thread's counter starts at its index, so threads doing the same work start on different
    // items: indexes 0 and 3 load presets 0 and 1.
    auto run = [&] (int index, std::function<void (size_t)> work)
    {
        threads.emplace_back (
            [&, index, work]
            {
                for (size_t i = (size_t) index; ! stop.load(); ++i)
                {
                    work (i);
                    ++iterations[(size_t) index];
                }
            });
    };

    OrvalisProcessor processor;

    // Two threads each load presets, restore states and save states, using indexes 0 to 5.
    for (int t = 0; t < 2; ++t)
    {
        run (3 * t, [&] (size_t i) { processor.presetManager.loadPreset (presets[i % presets.size()]); });
        run (3 * t + 1, [&] (size_t i) { restore (processor, states[i % states.size()]); });
        run (3 * t + 2,
             [&] (size_t)
             {
                 ++savedStates;

                 // A saved state that matches none of the four outcome states mixes parts of
                 // different writes.
                 if (! isOutcomeState (stateOf (processor)))
                     ++mixedStates;
             });
    }

    auto everyThreadDone = [&iterations, minimum = minimumIterations]
    {
        return std::all_of (iterations.begin(), iterations.end(),
                            [minimum] (const auto& count) { return count.load() >= minimum; });
    };

    const auto progressed = waitFor (everyThreadDone);
    // stop is set before joining whether or not the wait succeeded, so the assertion after the
    // join never leaves threads running.
    stop.store (true);

    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE (progressed) << "the threads stalled";
    EXPECT_EQ (mixedStates.load(), 0) << "of " << savedStates.load() << " states saved";

    // The final settings must equal one of the four outcomes in full, name and flag included.
    const auto final = snapshotOf (processor);
    EXPECT_TRUE (std::find (outcomes.begin(), outcomes.end(), final) != outcomes.end())
        << ::testing::PrintToString (final);
}
