/*
 * Drives the editor's save-preset flow end to end. The fixture builds a MainComponent on its own
 * processor and scripts each modal window through a DialogDriver, whose steps answer the windows
 * in the order they open. Each test then checks the preset folder, the files under HOME, the combo
 * box and the action messages the preset box sent. SetUp empties presetFolder before each test, so
 * the list starts with 61 entries, and save() must create the driver before it opens the dialog,
 * since the windows are answered while the message loop runs.
 */
#include "editor/MainComponent.h"

#include "EditorTestSupport.h"
#include "ScopedReadOnlyFolder.h"

#include <gtest/gtest.h>

namespace
{
/** The save flow of a main component, with the dialogs answered by a DialogDriver. */
class SavePresetFlowTest : public ::testing::Test
{
protected:
    // Deleting and recreating the folder removes presets left by earlier tests, so one successful
    // save always takes the list from 61 to 62 entries.
    void SetUp() override
    {
        presetFolder.deleteRecursively();
        presetFolder.createDirectory();
        // The editor is built only after the folder is fresh, so its list holds no user presets.
        openEditor();
    }

    void openEditor()
    {
        // Tests that destroy the editor call this again to get a new one on the same processor.
        component = std::make_unique<MainComponent> (processor);
        // The recorder keeps each action message the preset box sends; a load sends one, so an
        // empty list means nothing was loaded.
        component->presetBox.addActionListener (&recorder);
        // Anything the constructor posted to the message queue runs before the test acts.
        runMessageLoop();
    }

    void save (std::vector<DialogDriver::Step> steps)
    {
        // A new driver per save also clears the titles, texts and offeredNames recorded by the
        // previous flow, so indexes like texts[1] refer to this flow only.
        driver = std::make_unique<DialogDriver> (std::move (steps));
        component->showSavePresetDialog();
        runMessageLoop();
        // This fails when the flow ended before every scripted step was used, for example when an
        // expected alert never opened.
        EXPECT_TRUE (driver->allStepsTaken());
    }

    /** Every file under the temporary HOME, the preset folder's files included. */
    static juce::StringArray filesUnderHome()
    {
        juce::StringArray names;

        // The search is recursive over the temporary HOME. Files whose parent folder is named "NB
        // logs" are skipped, so their appearance between two calls does not count as a change.
        for (const auto& file : juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .findChildFiles (juce::File::findFiles, true))
            if (! file.getParentDirectory().getFileName().equalsIgnoreCase ("NB logs"))
                names.add (file.getFullPathName());

        // Sorting makes two listings comparable whatever order the directory scan returns.
        names.sort (false);
        return names;
    }

    juce::ComboBox& comboBox()
    {
        return component->presetBox.comboBox;
    }

    OrvalisProcessor processor;
    std::unique_ptr<MainComponent> component;
    ActionRecorder recorder;
    std::unique_ptr<DialogDriver> driver;
};

TEST_F (SavePresetFlowTest, SavingWritesTheFileRebuildsTheListAndSelectsTheNewEntry)
{
    // The step types the name into the dialog's field and then presses Save.
    save ({ DialogDriver::fillAndPress ("My Preset", "Save") });

    const auto file = presetFolder.getChildFile ("My Preset.preset");
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Parameters"));
    EXPECT_EQ (xml->getStringAttribute ("name"), "My Preset");

    // The new user entry is appended after the 61 entries and gets id 100, and it becomes the
    // selection.
    EXPECT_EQ (comboBox().getNumItems(), 62);
    EXPECT_EQ (comboBox().getSelectedId(), 100);
    EXPECT_EQ (comboBox().getText(), "My Preset");

    // Saving loads nothing and leaves the current preset's name alone.
    EXPECT_TRUE (recorder.messages.isEmpty());
    // A new processor's preset name is "Hello World"; saving under another name must not rename
    // the current preset.
    EXPECT_EQ (processor.presetManager.getPresetName(), "Hello World");

    // Next and previous go on from the new entry.
    component->prevPresetButton.triggerClick();
    runMessageLoop();
    // Messages have the form id:name, so the entry before id 100 is the last of the first 61,
    // whose id is 61.
    EXPECT_EQ (recorder.messages, juce::StringArray ("61:Stickbug"));
}

// The dialog is prefilled with the combo text cut before its last '*': "a*b*c" offers "a*b". Text
// without a star is offered whole, and empty text stays empty.
TEST_F (SavePresetFlowTest, TheDialogOffersTheShownTextUpToItsLastStar)
{
    struct Case
    {
        const char* shown;
        const char* offered;
    };

    for (const auto& c : { Case { "Hello World", "Hello World" }, Case { "Edited*", "Edited" },
                           Case { "a*b*c", "a*b" }, Case { "", "" } })
    {
        SCOPED_TRACE (c.shown);
        // Without a notification the shown text changes but no load is triggered, so the only
        // effect is on what the dialog offers.
        comboBox().setText (c.shown, juce::dontSendNotification);
        // Cancel ends the flow at the first window, so exactly one offered name is recorded.
        save ({ DialogDriver::press ("Cancel") });
        ASSERT_EQ (driver->offeredNames.size(), 1);
        EXPECT_EQ (driver->offeredNames[0], c.offered);
    }
}

TEST_F (SavePresetFlowTest, SavingTheShownFactoryNameKeepsTheFactoryEntrySelected)
{
    // Pressing Save without typing keeps the offered name, here the selected factory preset's
    // "Hello World".
    save ({ DialogDriver::press ("Save") });

    EXPECT_TRUE (presetFolder.getChildFile ("Hello World.preset").existsAsFile());
    EXPECT_EQ (comboBox().getNumItems(), 62);
    // The user file of the same name is added at the end of the list, yet the factory entry with
    // id 1 stays selected.
    EXPECT_EQ (comboBox().getItemText (61), "Hello World");
    EXPECT_EQ (comboBox().getSelectedId(), 1);
}

TEST_F (SavePresetFlowTest, CancelChangesNothing)
{
    // Id 5 is chosen silently so that a Cancel that reset the selection would show.
    comboBox().setSelectedId (5, juce::dontSendNotification);
    const auto before = filesUnderHome();

    save ({ DialogDriver::fillAndPress ("Not Saved", "Cancel") });

    EXPECT_EQ (filesUnderHome(), before);
    EXPECT_EQ (comboBox().getNumItems(), 61);
    EXPECT_EQ (comboBox().getSelectedId(), 5);
    EXPECT_EQ (comboBox().getText(), "The Vibe");
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SavePresetFlowTest, AnExistingFileIsReplacedWithoutAQuestion)
{
    // The first save creates the file, which is then overwritten with text that is not a preset,
    // so the second save must visibly rewrite it.
    save ({ DialogDriver::fillAndPress ("Twice", "Save") });
    const auto file = presetFolder.getChildFile ("Twice.preset");
    ASSERT_TRUE (file.replaceWithText ("stale"));

    save ({ DialogDriver::fillAndPress ("Twice", "Save") });

    // Only the save dialog appears: no confirmation is asked before replacing.
    EXPECT_EQ (driver->titles, juce::StringArray ("Save Preset"));
    EXPECT_TRUE (file.loadFileAsString().contains ("<Parameters"));
    // The count stays at 62, since replacing a file must not add a second entry.
    EXPECT_EQ (comboBox().getNumItems(), 62);
    EXPECT_EQ (comboBox().getText(), "Twice");
}

TEST_F (SavePresetFlowTest, AnUnsafeNameIsRefusedAndNothingIsWritten)
{
    // The names cover empty and blank text, dot names, relative and absolute paths, a backslash, a
    // drive prefix, a wildcard character, reserved device names with and without an extension, and
    // names starting with a tilde. Every one must be refused.
    for (const auto* name :
         { "", "   ", ".", "..", "../Escaped", "../../Escaped", "sub/Nested", "/tmp/Absolute", "back\\slash",
           "C:evil", "what?", "CON", "CON.txt", "nul.x", "~", "~Tilde" })
    {
        SCOPED_TRACE (name);
        const auto before = filesUnderHome();

        // Three steps: Save with the bad name, OK on the alert, then Cancel on the reopened
        // dialog.
        save ({ DialogDriver::fillAndPress (name, "Save"), DialogDriver::press ("OK"),
                DialogDriver::press ("Cancel") });

        EXPECT_EQ (driver->titles, juce::StringArray ({ "Save Preset", "Preset Not Saved", "Save Preset" }));
        // The alert's text must carry more than the bare heading, so that a reason is shown.
        EXPECT_TRUE (driver->texts[1].length() > juce::String ("Preset Not Saved. ").length());
        // The refused name is offered again for correction.
        EXPECT_EQ (driver->offeredNames[2], name);

        EXPECT_EQ (filesUnderHome(), before);
        // An absolute path outside HOME is not seen by filesUnderHome, so it is checked on its
        // own.
        EXPECT_FALSE (juce::File ("/tmp/Absolute.preset").exists());
        EXPECT_EQ (comboBox().getNumItems(), 61);
        EXPECT_EQ (comboBox().getText(), "Hello World");
    }
}

TEST_F (SavePresetFlowTest, AFailedWriteIsShownWithItsReasonAndLeavesNoFile)
{
    const auto before = filesUnderHome();

    {
        // The folder is read-only only inside this block, and the save runs here on the same
        // thread.
        const ScopedReadOnlyFolder readOnly (presetFolder);

        // When a probe file can still be created, nothing this test checks would hold.
        if (! readOnly.isEffective())
            GTEST_SKIP() << "this process writes into a read-only folder: it holds a capability that "
                            "overrides permissions and cannot give it up";

        save ({ DialogDriver::fillAndPress ("Blocked", "Save"), DialogDriver::press ("OK"),
                DialogDriver::press ("Cancel") });
    }

    EXPECT_EQ (driver->titles, juce::StringArray ({ "Save Preset", "Preset Not Saved", "Save Preset" }));
    // The alert passes on the system's error text for the failed write.
    EXPECT_TRUE (driver->texts[1].contains ("Permission denied")) << driver->texts[1];
    EXPECT_EQ (driver->offeredNames[2], "Blocked");

    EXPECT_EQ (filesUnderHome(), before);
    EXPECT_EQ (comboBox().getNumItems(), 61);
    EXPECT_EQ (comboBox().getText(), "Hello World");
}

TEST_F (SavePresetFlowTest, APresetFolderRemovedWhileRunningIsMadeAgainOrTheReasonShown)
{
    save ({ DialogDriver::fillAndPress ("First", "Save") });
    // The folder vanishes after the first save, as if removed while the editor runs.
    ASSERT_TRUE (presetFolder.deleteRecursively());

    save ({ DialogDriver::fillAndPress ("Second", "Save") });

    // A single window shows that the folder was made again without an alert.
    EXPECT_EQ (driver->titles, juce::StringArray ("Save Preset"));
    EXPECT_TRUE (presetFolder.getChildFile ("Second.preset").existsAsFile());
    EXPECT_EQ (comboBox().getText(), "Second");

    // A file where the folder belongs cannot be moved aside for the user.
    ASSERT_TRUE (presetFolder.deleteRecursively());
    // A plain file now stands at the folder's path, so making the folder fails.
    ASSERT_TRUE (presetFolder.replaceWithText ("in the way"));

    save ({ DialogDriver::fillAndPress ("Third", "Save"), DialogDriver::press ("OK"),
            DialogDriver::press ("Cancel") });

    EXPECT_EQ (driver->titles, juce::StringArray ({ "Save Preset", "Preset Not Saved", "Save Preset" }));
    // The system's reason for not creating a folder where a file stands is shown.
    EXPECT_TRUE (driver->texts[1].contains ("File exists")) << driver->texts[1];
    EXPECT_EQ (driver->offeredNames[2], "Third");
    // The file in the way is left untouched and then removed.
    EXPECT_EQ (presetFolder.loadFileAsString(), "in the way");
    EXPECT_TRUE (presetFolder.deleteFile());
}

TEST_F (SavePresetFlowTest, AnEditorClosedDuringTheFlowEndsItQuietly)
{
    struct Case
    {
        const char* what;
        std::vector<DialogDriver::Step> stepsBeforeClosing;
        const char* buttonAfterClosing;
        juce::StringArray titles;
    };

    // Each case closes the editor while a window is open: the save dialog answered with Save or
    // Cancel, or the alert for a refused name answered with OK.
    const std::vector<Case> cases {
        { "dialog, then Save", {}, "Save", { "Save Preset" } },
        { "dialog, then Cancel", {}, "Cancel", { "Save Preset" } },
        { "alert",
          { DialogDriver::fillAndPress ("~Refused", "Save") },
          "OK",
          { "Save Preset", "Preset Not Saved" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // An earlier case destroyed the editor, so a new one is opened.
        if (component == nullptr)
            openEditor();

        // The name in the field would be saved if the flow went on.
        comboBox().setText ("Would Be Saved", juce::dontSendNotification);
        const auto before = filesUnderHome();

        auto steps = c.stepsBeforeClosing;
        // The last step destroys the editor and only then presses the button on the window that is
        // still open.
        steps.push_back (
            [this, button = juce::String (c.buttonAfterClosing)] (juce::AlertWindow& window)
            {
                component.reset();
                window.triggerButtonClick (button);
            });
        driver = std::make_unique<DialogDriver> (std::move (steps));

        // Through the button, as a user starts it: the click handler is destroyed with the
        // editor while it runs.
        component->savePresetButton.triggerClick();
        // The loop runs until the closing step has destroyed the editor.
        ASSERT_TRUE (waitUntil ([this] { return component == nullptr; }));
        // Whatever the click queued then runs with no editor present.
        runMessageLoop();

        EXPECT_TRUE (driver->allStepsTaken());
        EXPECT_EQ (driver->titles, c.titles);
        // No modal window is left behind once the flow has ended.
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_EQ (filesUnderHome(), before);
    }
}

TEST_F (SavePresetFlowTest, ARefusedNameCanBeCorrected)
{
    save ({ DialogDriver::fillAndPress ("../Outside", "Save"), DialogDriver::press ("OK"),
            DialogDriver::fillAndPress ("Inside", "Save") });

    // "../Outside" would have landed next to the preset folder; only the corrected name is
    // written.
    EXPECT_FALSE (presetFolder.getParentDirectory().getChildFile ("Outside.preset").exists());
    EXPECT_TRUE (presetFolder.getChildFile ("Inside.preset").existsAsFile());
    EXPECT_EQ (comboBox().getText(), "Inside");
}
} // namespace
