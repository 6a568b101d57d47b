/*
 * Tests the preset selector built over a fresh processor and its preset store. The list holds the
 * factory presets from the embedded document with item ids from 1, followed by the user preset
 * files with ids from 100. Picking, refreshing and stepping are checked through the messages an
 * action recorder receives, each of the form id, colon, name. The fixture empties the preset
 * folder before every test, and the list is read when the box is built, so tests write their files
 * first and only then call makeBox. The last tests draw single popup entries with the box's
 * look-and-feel over blue and check which pixels change.
 */
#include "editor/PresetBox.h"

#include "BinaryData.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A selector over a fresh processor's preset store, with a recorder of its messages. */
class PresetBoxTest : public ::testing::Test
{
protected:
    // Each test gets an empty folder, so the only entries after the 61 factory presets are the
    // files that test writes.
    void SetUp() override
    {
        presetFolder.deleteRecursively();
        presetFolder.createDirectory();
    }

    /** Builds the selector after the test has put its files in place. */
    PresetBox& makeBox()
    {
        // Assigning to box destroys any selector from an earlier call, and the recorder then
        // listens to the new one only.
        box = std::make_unique<PresetBox> (processor, presetManager);
        box->addActionListener (&recorder);
        return *box;
    }

    // Creates parent folders so that paths such as sub/Nested.preset can be written. The content
    // is a bare Parameters element, which is enough for the file to be listed. ASSERT_TRUE in a
    // void helper returns only from the helper.
    static void writeFile (const juce::String& relativePath)
    {
        const auto file = presetFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<Parameters/>"));
    }

    juce::StringArray entryTexts() const
    {
        juce::StringArray texts;

        for (int i = 0; i < box->comboBox.getNumItems(); ++i)
            texts.add (box->comboBox.getItemText (i));

        return texts;
    }

    Processor processor;
    // Built from the processor declared just above it, which member order constructs first.
    PresetManager presetManager { &processor };
    ActionRecorder recorder;
    // Stays empty until makeBox is called, and tests touch box only after that call.
    std::unique_ptr<PresetBox> box;
};

TEST_F (PresetBoxTest, ListsTheFactoryPresetsInDocumentOrderWithItemIdsFromOne)
{
    auto& comboBox = makeBox().comboBox;

    const auto document = juce::parseXML (
        juce::String::fromUTF8 (BinaryData::FactoryPresets_xml, BinaryData::FactoryPresets_xmlSize));
    ASSERT_NE (document, nullptr);
    // Checking the document's own count first tells a changed resource apart from a box that lists
    // too few or too many entries.
    ASSERT_EQ (document->getNumChildElements(), 61);
    ASSERT_EQ (comboBox.getNumItems(), 61);

    for (int i = 0; i < 61; ++i)
    {
        SCOPED_TRACE (i);
        // Item ids follow position (index i has id i + 1) and not the document's id attributes.
        EXPECT_EQ (comboBox.getItemId (i), i + 1);
        EXPECT_EQ (comboBox.getItemText (i), document->getChildElement (i)->getStringAttribute ("name"));
    }

    // The two elements whose "id" is "54" take the item ids 54 and 55; from "56" on they agree.
    EXPECT_EQ (comboBox.getItemText (53), "Goldenblue");
    EXPECT_EQ (comboBox.getItemText (54), "Sunburn");
    EXPECT_EQ (comboBox.getItemText (55), "Blue Zone");
    // Index 20, item id 21, holds a name with a non-ASCII character, which must come through as
    // UTF-8 from the embedded data.
    EXPECT_EQ (comboBox.getItemText (20), juce::String::fromUTF8 ("El Cl\xc3\xa1sico"));
}

TEST_F (PresetBoxTest, StartsOnTheCurrentPresetWithoutSendingAMessage)
{
    auto& comboBox = makeBox().comboBox;
    // The message loop runs before the checks, so a message posted during construction would
    // already have reached the recorder.
    runMessageLoop();

    // A fresh preset store starts on Hello World, the first factory entry, so the selection is id
    // 1.
    EXPECT_EQ (comboBox.getSelectedId(), 1);
    EXPECT_EQ (comboBox.getText(), "Hello World");
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (PresetBoxTest, ListsUserFilesAfterTheFactoryPresetsFromItemIdHundred)
{
    // Only three of these are listed: notes.txt and Mine.preset.bak have another extension, and
    // Nested.preset is in a subfolder. The hidden file is kept. Folder.preset below is a directory
    // and is left out too, giving 61 + 3 = 64 entries.
    for (const auto* path : { "Mine.preset", ".Hidden.preset", "Other.preset", "notes.txt", "Mine.preset.bak",
                              "sub/Nested.preset" })
        writeFile (path);

    presetFolder.getChildFile ("Folder.preset").createDirectory();

    auto& comboBox = makeBox().comboBox;
    ASSERT_EQ (comboBox.getNumItems(), 64);

    juce::StringArray userTexts;

    for (int i = 61; i < 64; ++i)
    {
        // User entries at indexes 61 to 63 take ids 100, 101 and 102 whatever order the files are
        // read in.
        EXPECT_EQ (comboBox.getItemId (i), 100 + i - 61);
        userTexts.add (comboBox.getItemText (i));
    }

    // The order of the user entries is not checked, so the texts are sorted first. sort (false)
    // compares case-sensitively, which puts the leading dot before the letters.
    userTexts.sort (false);
    EXPECT_EQ (userTexts, juce::StringArray ({ ".Hidden", "Mine", "Other" }));
}

TEST_F (PresetBoxTest, RefreshLeavesNothingSelectedAndSendsNothing)
{
    auto& presetBox = makeBox();
    writeFile ("Later.preset");

    // Refreshing rereads the folder and picks up Later.preset, which was written after the box was
    // built. It also clears the selection and the shown text without notifying.
    presetBox.refreshPresetList();
    runMessageLoop();

    EXPECT_EQ (presetBox.comboBox.getNumItems(), 62);
    EXPECT_EQ (presetBox.comboBox.getItemText (61), "Later");
    EXPECT_EQ (presetBox.comboBox.getSelectedId(), 0);
    EXPECT_TRUE (presetBox.comboBox.getText().isEmpty());
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (PresetBoxTest, NextAndPreviousMoveOneEntryAndWrapAround)
{
    writeFile ("Zed.preset");

    struct Case
    {
        int startIndex;
        bool next;
        int expectedIndex;
        const char* expectedMessage;
    };

    // Index 60 is the last factory entry and index 61 is the one user file, Zed. Stepping past
    // either end wraps to the other end, and each step sends one message. Next from index 60 gives
    // 100:Zed, and previous from 0 gives the same.
    const Case cases[] = {
        { 0, true, 1, "2:Vivid Vision" }, { 1, false, 0, "1:Hello World" }, { 60, true, 61, "100:Zed" },
        { 61, true, 0, "1:Hello World" }, { 0, false, 61, "100:Zed" },      { 61, false, 60, "61:Stickbug" },
    };

    auto& presetBox = makeBox();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startIndex) + (c.next ? " next" : " previous"));
        // The start is placed without notification and the recorder is cleared, so only the step's
        // own message is counted.
        presetBox.comboBox.setSelectedItemIndex (c.startIndex, juce::dontSendNotification);
        recorder.messages.clear();

        if (c.next)
            presetBox.selectNextPreset();
        else
            presetBox.selectPreviousPreset();

        runMessageLoop();
        EXPECT_EQ (presetBox.comboBox.getSelectedItemIndex(), c.expectedIndex);
        EXPECT_EQ (recorder.messages, juce::StringArray (c.expectedMessage));
    }
}

TEST_F (PresetBoxTest, WithNothingSelectedNextAndPreviousDoNothing)
{
    auto& presetBox = makeBox();
    // A text that matches no entry leaves no selected id, so the step functions have no position
    // to move from.
    presetBox.comboBox.setText ("A preset that is not listed", juce::dontSendNotification);
    ASSERT_EQ (presetBox.comboBox.getSelectedId(), 0);

    presetBox.selectNextPreset();
    presetBox.selectPreviousPreset();
    runMessageLoop();

    EXPECT_EQ (presetBox.comboBox.getSelectedId(), 0);
    EXPECT_EQ (presetBox.comboBox.getText(), "A preset that is not listed");
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (PresetBoxTest, SelectingTheSelectedEntryAgainSendsNothing)
{
    auto& presetBox = makeBox();
    // Id 7 (index 6) differs from the starting id 1, so selecting it counts as a change and sends
    // one message.
    presetBox.comboBox.setSelectedId (7, juce::sendNotification);
    runMessageLoop();
    ASSERT_EQ (recorder.messages, juce::StringArray ("7:Full Picture"));

    recorder.messages.clear();
    // Both calls name the entry already selected, once by id and once by index, so neither one is
    // a change.
    presetBox.comboBox.setSelectedId (7, juce::sendNotification);
    presetBox.comboBox.setSelectedItemIndex (6, juce::sendNotification);
    runMessageLoop();

    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (PresetBoxTest, PickingAUserFileSendsItsItemIdAndName)
{
    writeFile ("My Sound.preset");
    auto& presetBox = makeBox();

    // The only user file takes id 100, and the message carries its name without the .preset
    // extension.
    presetBox.comboBox.setSelectedId (100, juce::sendNotification);
    runMessageLoop();

    EXPECT_EQ (recorder.messages, juce::StringArray ("100:My Sound"));
}

TEST_F (PresetBoxTest, ATextThatTwoEntriesShareSelectsTheFactoryEntry)
{
    // Both user files share a name with a factory preset; with the 61 factory entries they make
    // 63.
    writeFile ("Hello World.preset");
    writeFile ("Magma.preset");
    auto& presetBox = makeBox();
    ASSERT_EQ (presetBox.comboBox.getNumItems(), 63);

    // setText selects the first entry whose text matches. That is the factory Magma at id 11
    // (index 10), not the user file at 100 or above.
    presetBox.comboBox.setText ("Magma", juce::dontSendNotification);
    EXPECT_EQ (presetBox.comboBox.getSelectedId(), 11);

    presetBox.comboBox.setText ("Hello World", juce::dontSendNotification);
    EXPECT_EQ (presetBox.comboBox.getSelectedId(), 1);
}
} // namespace

namespace
{
/** One entry of the opened list, drawn 100 x 20 over a background of pure blue. */
juce::Image drawEntry (bool ticked, bool highlighted, const juce::String& text)
{
    // The image starts transparent and is then filled blue, so any pixel that is not blue was
    // drawn by the look-and-feel.
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::blue);
    PresetBoxLookAndFeel look;
    // The arguments are isSeparator false, isActive true, the highlight and tick flags and
    // hasSubMenu false, then the text, no shortcut text, no icon and no text colour.
    look.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, highlighted, ticked, false, text, {}, nullptr,
                            nullptr);
    return image;
}

// Scans the half-open range of columns fromX to toX over the full height; an empty range gives
// true.
bool columnsUntouched (const juce::Image& image, int fromX, int toX)
{
    for (int x = fromX; x < toX; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != juce::Colours::blue)
                return false;

    return true;
}

TEST (PresetBoxLookAndFeel, TheCurrentPresetIsFilledAndTheHoveredOneOutlined)
{
    // The colour a ticked entry is filled with.
    const auto accent = juce::Colour (0xffbbff57);

    const auto ticked = drawEntry (true, false, {});
    EXPECT_EQ (ticked.getPixelAt (50, 10), accent);
    EXPECT_EQ (ticked.getPixelAt (0, 10), juce::Colours::blue); // inset by one pixel
    EXPECT_EQ (ticked.getPixelAt (99, 10), juce::Colours::blue);

    const auto hovered = drawEntry (false, true, {});
    EXPECT_EQ (hovered.getPixelAt (50, 10), juce::Colours::blue);
    // A highlighted entry leaves its centre blue but colours a pixel one row below its top edge,
    // which is its outline.
    EXPECT_NE (hovered.getPixelAt (50, 1), juce::Colours::blue);

    const auto plain = drawEntry (false, false, {});
    // An entry that is neither ticked nor highlighted and has no text draws nothing at all.
    EXPECT_TRUE (columnsUntouched (plain, 0, 100));
}

TEST (PresetBoxLookAndFeel, EntryTextStaysInsideItsColumn)
{
    // Text long enough to fill its column: it starts at 15 % of the width and ends by 85 %.
    const auto image = drawEntry (false, false, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");

    EXPECT_TRUE (columnsUntouched (image, 0, 15));
    // Some pixel in columns 15 to 19 changes, which shows the text starts right at the edge of its
    // column.
    EXPECT_FALSE (columnsUntouched (image, 15, 20));
    EXPECT_TRUE (columnsUntouched (image, 85, 100));
}
} // namespace
