/*
 * Pins the embedded factory preset resource both as raw text and as parsed data: its size,
 * encoding and line form, the element and attribute order of every entry, the exact text of the
 * start-up entry, per-column constants, ranges and float formats, and the entries that break the
 * common patterns. The helpers parse the resource into one attribute map per entry, in document
 * order, and most tests index those maps by position. The last test loads each name through
 * PresetManager on a real Processor, which ties the data to what the plug-in reads.
 */
#include "BinaryData.h"
#include "processor/PresetManager.h"
#include "processor/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
juce::String embeddedText()
{
    // Reads the resource as UTF-8 with its explicit size, so the zero byte after it is not part of
    // the text.
    return juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize);
}

std::unique_ptr<juce::XmlElement> embeddedDocument()
{
    return juce::XmlDocument (embeddedText()).getDocumentElement();
}

// Parses the document anew on each call and flattens each child element into a name-to-value map.
// Values stay as text so tests compare exactly what is stored; an unparsable document gives an
// empty vector.
std::vector<std::map<juce::String, juce::String>> embeddedEntries()
{
    std::vector<std::map<juce::String, juce::String>> entries;

    if (const auto root = embeddedDocument())
        for (auto* element : root->getChildIterator())
        {
            std::map<juce::String, juce::String> entry;

            for (int i = 0; i < element->getNumAttributes(); ++i)
                entry[element->getAttributeName (i)] = element->getAttributeValue (i);

            entries.push_back (entry);
        }

    return entries;
}

/** What the plug-in reads from a number's text: a double narrowed to a float. */
float floatOf (const juce::String& text)
{
    return (float) text.getDoubleValue();
}

/** The text the plug-in itself writes for a float setting. */
juce::String textOfFloat (float value)
{
    // Widening to double before formatting shows the float's exact value: 0.09f becomes
    // "0.09000000357627869", the convergence text of the start-up entry.
    return juce::var ((double) value).toString();
}

// The 19 attribute names each entry must carry, in this order and no others.
const std::vector<const char*> attributeOrder {
    "name",           "bucket", "energy", "history", "convergence", "interval",   "color0",
    "color1",         "color2", "color3", "color4",  "color5",      "background", "rainbow",
    "cameraPosition", "x",      "y",      "z",       "id",
};

// One pair per entry in document order, giving the stored id text and the UTF-8 name. Id 54
// appears twice and 55 not at all, as the stored entries hold.
const std::vector<std::pair<const char*, const char*>> idsAndNames {
    { "01", "Hello World" },   { "02", "Vivid Vision" },  { "03", "Diablo" },
    { "04", "Lil Snek" },      { "05", "The Vibe" },      { "06", "Sketchbook" },
    { "07", "Full Picture" },  { "08", "Amped" },         { "09", "Linear" },
    { "10", "Lavender" },      { "11", "Magma" },         { "12", "Up Close" },
    { "13", "Beeper" },        { "14", "Dawn" },          { "15", "Seeing Red" },
    { "16", "Topdown" },       { "17", "Reptile" },       { "18", "3D Timeline" },
    { "19", "Chic" },          { "20", "Bubblegum" },     { "21", "El Cl\xc3\xa1sico" },
    { "22", "Floodmap" },      { "23", "Farrowdale" },    { "24", "Neon Nites" },
    { "25", "Nostalgic" },     { "26", "Painted Hills" }, { "27", "Wakeboard" },
    { "28", "Sureshot" },      { "29", "Heatmap" },       { "30", "Geotherm" },
    { "31", "Charizard" },     { "32", "UNKNWN 2" },      { "33", "Blueberry" },
    { "34", "Newbeginning" },  { "35", "Ol' Faithful" },  { "36", "Peach Vibes" },
    { "37", "Uknwn Plzrs" },   { "38", "Strawberry" },    { "39", "Seedling" },
    { "40", "Blowin' Smoke" }, { "41", "Purple Reign" },  { "42", "Radar" },
    { "43", "Plateaus" },      { "44", "Icecave" },       { "45", "Simple" },
    { "46", "Sour Patch" },    { "47", "3D Movie" },      { "48", "Orange Soda" },
    { "49", "Peacock" },       { "50", "Iceman" },        { "51", "Forest Walk" },
    { "52", "rainbow Rd." },   { "53", "Melt Away" },     { "54", "Goldenblue" },
    { "54", "Sunburn" },       { "56", "Blue Zone" },     { "57", "Skinnyboye" },
    { "58", "Fishtank" },      { "59", "Rooted" },        { "60", "Hydra" },
    { "61", "Stickbug" },
};
} // namespace

// Checks the raw bytes before any parsing: the size, a terminating zero byte, ASCII only, no XML
// declaration and CRLF line breaks.
TEST (FactoryPresets, EmbeddedTextKeepsItsLayout)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::FactoryPresets_xml);
    const auto size = BinaryData::FactoryPresets_xmlSize;

    EXPECT_EQ (size, 22961);
    // bytes[size] lies one past the resource's length; the generated data must carry a zero byte
    // there.
    EXPECT_EQ (bytes[size], 0) << "the resource ends in a zero byte";
    EXPECT_TRUE (std::all_of (
        bytes, bytes + size, [] (unsigned char c) { return (c >= 32 && c < 127) || c == '\r' || c == '\n'; }))
        << "plain ASCII";

    const auto text = embeddedText();
    EXPECT_TRUE (text.startsWith ("<Presets>\r\n    <Parameters name=\"Hello World\" "))
        << "no XML declaration";
    // Once every CRLF pair is removed, no lone CR or LF may remain, so every line break is CRLF.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_EQ (text.fromFirstOccurrenceOf ("/>", false, false).upToFirstOccurrenceOf ("<", false, false),
               "    ");
    // The one non-ASCII name is stored as a numeric character reference, which keeps the file
    // ASCII; XmlDocument turns it back into the accented character, so the parsed name matches the
    // UTF-8 text in idsAndNames.
    EXPECT_TRUE (text.contains ("name=\"El Cl&#225;sico\""));
}

TEST (FactoryPresets, EntriesHaveTheFixedNamesIdsAndAttributes)
{
    const auto root = embeddedDocument();
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Presets"));
    EXPECT_EQ (root->getNumAttributes(), 0);
    // Asserting here stops the loop below from indexing past idsAndNames when the count differs.
    ASSERT_EQ (root->getNumChildElements(), (int) idsAndNames.size());

    int index = 0;

    for (auto* element : root->getChildIterator())
    {
        const auto& [id, name] = idsAndNames[(size_t) index++];
        EXPECT_TRUE (element->hasTagName ("Parameters"));
        EXPECT_EQ (element->getNumChildElements(), 0);
        // Asserted for each entry because the loop that follows indexes attributeOrder by
        // attribute position.
        ASSERT_EQ (element->getNumAttributes(), (int) attributeOrder.size()) << name;

        for (int i = 0; i < element->getNumAttributes(); ++i)
            EXPECT_EQ (element->getAttributeName (i), attributeOrder[(size_t) i]) << name;

        EXPECT_EQ (element->getStringAttribute ("id"), id);
        EXPECT_EQ (element->getStringAttribute ("name"), juce::String (juce::CharPointer_UTF8 (name)));
    }
}

TEST (FactoryPresets, HelloWorldIsExactlyTheStartUpPreset)
{
    // Each value is compared as stored text, so "500.0" and "500" differ, and the map comparison
    // also fails on any extra or missing attribute.
    const std::map<juce::String, juce::String> expected {
        { "name", "Hello World" },
        { "bucket", "75" },
        { "energy", "-500" },
        { "history", "500.0" },
        { "convergence", "0.09000000357627869" },
        { "interval", "0.01999999955296516" },
        { "color0", "ff470252" },
        { "color1", "ff15008e" },
        { "color2", "ff0a97a5" },
        { "color3", "ff0abbe1" },
        { "color4", "ff4ace0b" },
        { "color5", "ffffe419" },
        { "background", "ff171515" },
        { "rainbow", "1" },
        { "cameraPosition", "-12.57037353515625" },
        { "x", "0.0" },
        { "y", "1.617799997329712" },
        { "z", "1.306519985198975" },
        { "id", "01" },
    };

    const auto entries = embeddedEntries();
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries.front(), expected);
}

TEST (FactoryPresets, ColumnsKeepTheirValuesAndRanges)
{
    const auto entries = embeddedEntries();
    ASSERT_EQ (entries.size(), idsAndNames.size());

    // Ids whose history is 1000.0 and whose rainbow flag is 1; every other entry must hold 500.0
    // and 0.
    const std::set<juce::String> longHistory { "13", "41", "42", "53" };
    const std::set<juce::String> rainbowOn { "01", "02", "07", "12", "16", "21", "28", "35", "43", "52" };
    const std::set<juce::String> floatColumns { "history", "convergence", "interval", "cameraPosition",
                                                "x",       "y",           "z" };

    struct Range
    {
        const char* column;
        const char* lowest;
        const char* highest;
    };

    const std::vector<Range> ranges {
        { "convergence", "0.07000000029802322", "0.2000000029802322" },
        { "interval", "0.009999999776482582", "0.09336999803781509" },
        { "cameraPosition", "-36.09999847412109", "-2.050701141357422" },
        { "y", "1.358950018882751", "9.753660202026367" },
        { "z", "0.9089800119400024", "9.965959548950195" },
    };

    std::map<juce::String, std::vector<float>> columns;
    std::set<juce::String> names;

    for (const auto& entry : entries)
    {
        const auto id = entry.at ("id");
        names.insert (entry.at ("name"));

        EXPECT_EQ (entry.at ("bucket"), "75") << id;
        EXPECT_EQ (entry.at ("energy"), "-500") << id;
        EXPECT_EQ (entry.at ("x"), "0.0") << id;
        EXPECT_EQ (entry.at ("history"), longHistory.count (id) > 0 ? "1000.0" : "500.0") << id;
        EXPECT_EQ (entry.at ("rainbow"), rainbowOn.count (id) > 0 ? "1" : "0") << id;

        for (const auto& column : floatColumns)
        {
            const auto& text = entry.at (column);
            // The stored text must be exactly what the plug-in writes for its float:
            // "0.09000000357627869" reads as 0.09f and writes back the same, whereas "0.09" reads
            // as the same float but writes back differently and fails.
            EXPECT_EQ (textOfFloat (floatOf (text)), text)
                << id << " " << column << ": as the plug-in writes a float";
            columns[column].push_back (floatOf (text));
        }

        // Entry 23 holds six-digit colours without the ff prefix, which the next test checks, so
        // its colours are skipped here.
        if (id == "23")
            continue;

        for (const auto* key : { "color0", "color1", "color2", "color3", "color4", "color5", "background" })
        {
            const auto& colour = entry.at (key);

            // Entry 24's background is the single digit 0, also checked in the next test.
            if (id == "24" && juce::String (key) == "background")
                continue;

            // Eight lower-case hex digits led by ff; an upper-case digit or a missing prefix
            // fails.
            EXPECT_TRUE (colour.length() == 8 && colour.startsWith ("ff") &&
                         colour.containsOnly ("0123456789abcdef"))
                << id << " " << key << " " << colour;
        }
    }

    // names is a set, so a repeated name makes it smaller than the entry count.
    EXPECT_EQ (names.size(), entries.size()) << "names are unique";

    for (const auto& range : ranges)
    {
        const auto& values = columns[range.column];
        // Both sides go through floatOf, so a bound is met when it parses to the same float as the
        // extreme entry.
        EXPECT_EQ (*std::min_element (values.begin(), values.end()), floatOf (range.lowest)) << range.column;
        EXPECT_EQ (*std::max_element (values.begin(), values.end()), floatOf (range.highest)) << range.column;
    }

    const auto& convergence = columns["convergence"];
    // Across all entries, convergence takes exactly eight distinct float values.
    EXPECT_EQ (std::set<float> (convergence.begin(), convergence.end()).size(), 8u);
}

TEST (FactoryPresets, EntriesThatStandApartHoldTheirValues)
{
    const auto entries = embeddedEntries();
    ASSERT_EQ (entries.size(), idsAndNames.size());

    // Index 22 is the 23rd entry in document order.
    const auto& farrowdale = entries[22];
    EXPECT_EQ (farrowdale.at ("name"), "Farrowdale");

    for (const auto* key : { "color0", "color1", "color2", "color3", "color4", "color5" })
        EXPECT_EQ (farrowdale.at (key), "d1ec3f") << key;

    const std::map<juce::String, juce::String> farrowdaleValues {
        { "background", "212121" },
        { "convergence", "0.09000000357627869" },
        { "interval", "0.009999999776482582" },
        { "rainbow", "0" },
        { "cameraPosition", "-30.0" },
        { "y", "3.37975001335144" },
        { "z", "2.480109930038452" },
    };

    for (const auto& [key, value] : farrowdaleValues)
        EXPECT_EQ (farrowdale.at (key), value) << key;

    EXPECT_EQ (entries[23].at ("name"), "Neon Nites");
    EXPECT_EQ (entries[23].at ("background"), "0");
    EXPECT_EQ (entries[7].at ("name"), "Amped");
    EXPECT_EQ (entries[7].at ("cameraPosition"), "-36.09999847412109");
    EXPECT_EQ (entries[53].at ("name"), "Goldenblue");
    EXPECT_EQ (entries[54].at ("name"), "Sunburn");
    // Two neighbouring entries carry the same id text, 54.
    EXPECT_EQ (entries[53].at ("id"), "54");
    EXPECT_EQ (entries[54].at ("id"), "54");
}

// Loads each entry on one processor as "itemId:name", with itemId counting up from 1 in list
// order. The 55th load is therefore "55:Sunburn", although that entry's id is 54.
TEST (FactoryPresets, EveryEntryLoadsByItsName)
{
    Processor processor;
    PresetManager manager (&processor);
    int itemId = 1;

    for (const auto& [id, name] : idsAndNames)
    {
        const auto presetName = juce::String (juce::CharPointer_UTF8 (name));
        // Clearing stateChanged and bucket before each load proves that this load sets them, not
        // an earlier one.
        processor.stateChanged.store (false);
        processor.bucket.store (0);
        manager.loadPreset (juce::String (itemId++) + ":" + presetName);

        EXPECT_EQ (manager.getPresetName(), presetName);
        EXPECT_TRUE (processor.stateChanged.load()) << name;
        EXPECT_EQ (processor.bucket.load(), 75) << name;
        // The filter bank's band count follows the loaded bucket, 75 for every entry.
        EXPECT_EQ (processor.filterBank.numBands.load(), 75) << name;
        EXPECT_EQ (processor.energy.load(), -500) << name;
    }
}
