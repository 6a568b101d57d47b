/*
 * Drives OrvalisEditor through OpenEditor and the message loop. A new editor has its design size
 * but no content until the loop runs; then MainComponent fills it and the constrainer's limits and
 * ratio are set. Collapsing and expanding through the content's buttons change the width and the
 * ratio, and an editor reopened for the same processor keeps the collapsed width. A second group
 * serializes Look values with a standalone Processor and PresetManager and restores them from
 * other threads while an editor is open. It then checks the controls, the saved state and, on the
 * render thread, the colours actually drawn.
 */
#include "editor/OrvalisEditor.h"

#include "EditorTestSupport.h"
#include "editor/MainComponent.h"
#include "editor/view/ViewMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <thread>

namespace
{
// The constrainer values a case expects: four pixel limits and the fixed width-to-height ratio.
struct Limits
{
    int minWidth, minHeight, maxWidth, maxHeight;
    double aspectRatio;
};

// Compares each limit of the editor's constrainer with the expected one, and compares the ratio
// with exact equality rather than a tolerance.
void expectLimits (OrvalisEditor& editor, const Limits& expected)
{
    // A new editor's own default constrainer has none of these values.
    ASSERT_NE (editor.getConstrainer(), nullptr);
    const auto& constrainer = *editor.getConstrainer();
    EXPECT_EQ (constrainer.getMinimumWidth(), expected.minWidth);
    EXPECT_EQ (constrainer.getMinimumHeight(), expected.minHeight);
    EXPECT_EQ (constrainer.getMaximumWidth(), expected.maxWidth);
    EXPECT_EQ (constrainer.getMaximumHeight(), expected.maxHeight);
    EXPECT_EQ (constrainer.getFixedAspectRatio(), expected.aspectRatio);
}

// The ratios as the editor forms them: a single-precision quotient, widened.
constexpr double expandedRatio = 1.5664206743240356;
// Worked from the sizes used below: 849 / 542 and 707 / 542 computed in float, then widened. The
// double quotients, 1.56642066420... and 1.30442804428..., differ in the trailing digits and would
// fail the exact comparison in expectLimits.
constexpr double collapsedRatio = 1.3044281005859375;

// Uses EXPECT_NE rather than ASSERT_NE because gtest's fatal assertions can only be used in
// functions returning void, and this one returns a reference.
OrvalisEditor& asEditor (OpenEditor& open)
{
    auto* editor = dynamic_cast<OrvalisEditor*> (open.editor.get());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

// The content is null until the loop has run after opening, so callers run the loop before calling
// this.
MainComponent& contentOf (OrvalisEditor& editor)
{
    auto* content = dynamic_cast<MainComponent*> (editor.getContent());
    EXPECT_NE (content, nullptr);
    return *content;
}

TEST (OrvalisEditor, ANewProcessorOpensAtDesignSizeAndBuildsItsContentLater)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    auto& editor = asEditor (open);

    // 849 by 542 is the size every limit and scale below is derived from.
    EXPECT_EQ (editor.getWidth(), 849);
    EXPECT_EQ (editor.getHeight(), 542);
    // Content comes from a later update, so straight after construction there is none and the
    // editor is not yet resizable.
    EXPECT_EQ (editor.getContent(), nullptr);
    EXPECT_FALSE (editor.isResizable());

    runMessageLoop();

    auto& content = contentOf (editor);
    EXPECT_EQ (content.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (content.isVisible());
    EXPECT_TRUE (editor.isResizable());
    // The limits are half and double the design size, with halves rounded down: 849 / 2 gives 424,
    // 542 / 2 gives 271, and 849 * 2 and 542 * 2 give 1698 and 1084.
    expectLimits (editor, { 424, 271, 1698, 1084, expandedRatio });
}

TEST (OrvalisEditor, ACollapsedEditorReopensCollapsedWithLimitsFromItsWidth)
{
    OrvalisProcessor processor;
    {
        OpenEditor open (processor);
        runMessageLoop();
        // The click goes through the content's own collapse button, and the loop then runs so the
        // editor can take its new width.
        contentOf (asEditor (open)).collapseButton.triggerClick();
        runMessageLoop();
        EXPECT_EQ (open.editor->getWidth(), 707);
    }

    // A fresh editor on the same processor opens at the collapsed width before it has any content,
    // so the collapsed state outlives the first editor.
    OpenEditor open (processor);
    auto& editor = asEditor (open);
    EXPECT_EQ (editor.getWidth(), 707);
    EXPECT_EQ (editor.getHeight(), 542);

    runMessageLoop();
    // For a reopened collapsed editor, the limits come from its width: 707 / 2 gives 353 and 707 *
    // 2 gives 1414, while the height limits stay 271 and 1084.
    expectLimits (editor, { 353, 271, 1414, 1084, collapsedRatio });
    EXPECT_EQ (contentOf (editor).getBounds(), editor.getLocalBounds());
}

TEST (OrvalisEditor, CollapsingKeepsTheLimitsAndChangesTheRatio)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    auto& editor = asEditor (open);
    runMessageLoop();
    auto& content = contentOf (editor);

    content.collapseButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (editor.getWidth(), 707);
    EXPECT_EQ (editor.getHeight(), 542);
    EXPECT_EQ (content.getBounds(), editor.getLocalBounds());
    // Collapsing an open editor keeps the limits it opened with, 424 to 1698, and swaps only the
    // ratio, unlike the reopened case above.
    expectLimits (editor, { 424, 271, 1698, 1084, collapsedRatio });

    // Expanding restores both the 849 width and the expanded ratio.
    content.expandButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (editor.getWidth(), 849);
    expectLimits (editor, { 424, 271, 1698, 1084, expandedRatio });
}

TEST (OrvalisEditor, AnEditorDestroyedBeforeItsUpdateNeverBuildsContent)
{
    OrvalisProcessor processor;
    {
        // The editor is destroyed inside this scope before the loop ever runs, so its pending
        // update finds no editor to build content for.
        OpenEditor open (processor);
    }
    // The loop then runs longer than usual to let any such update fire.
    runMessageLoop (200);

    // The view, the first thing the content builds, starts the analysis thread.
    EXPECT_FALSE (processor.processor.isThreadRunning());

    // A second editor on the same processor does build its content, which shows the thread check
    // above can turn true.
    OpenEditor open (processor);
    runMessageLoop();
    EXPECT_TRUE (processor.processor.isThreadRunning());
}

TEST (OrvalisEditor, TheContentCoversTheEditorAfterEveryResize)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    auto& editor = asEditor (open);
    runMessageLoop();
    auto& content = contentOf (editor);

    // Both limits, one size in between near the expanded ratio, and the design size again.
    for (const auto& size : { juce::Point<int> (424, 271), juce::Point<int> (1698, 1084),
                              juce::Point<int> (1000, 638), juce::Point<int> (849, 542) })
    {
        SCOPED_TRACE (size.toString());
        // Each size lies within the limits, so the width is taken as asked and the content must
        // follow it. The scale is the height over 542; for example, 1084 gives 2 and 271 gives
        // 0.5.
        editor.setSize (size.x, size.y);
        EXPECT_EQ (content.getBounds(), editor.getLocalBounds());
        EXPECT_EQ (editor.getWidth(), size.x);
        EXPECT_FLOAT_EQ (content.getScale(), (float) size.y / 542.0f);
    }
}

TEST (OrvalisEditor, ResizingObeysTheLimitsAndTheRatio)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    auto& editor = asEditor (open);
    runMessageLoop();

    struct Case
    {
        juce::Rectangle<int> asked, expected;
    };

    // Both requests fall outside the limits: 3000 by 2000 is brought down to the maximum, 1698 by
    // 1084, and 100 by 50 is brought up to the minimum, 424 by 271.
    const Case cases[] = {
        { { 0, 0, 3000, 2000 }, { 0, 0, 1698, 1084 } },
        { { 0, 0, 100, 50 }, { 0, 0, 424, 271 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        editor.setBoundsConstrained (c.asked);
        // A one-pixel tolerance allows for rounding when the constrainer keeps the ratio.
        EXPECT_NEAR (editor.getWidth(), c.expected.getWidth(), 1);
        EXPECT_NEAR (editor.getHeight(), c.expected.getHeight(), 1);
        EXPECT_EQ (contentOf (editor).getBounds(), editor.getLocalBounds());
    }
}

TEST (OrvalisEditor, ShowsOnScreenAndDrawsUntilClosed)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    // Placing the editor on the desktop gives it a window, so the content and the view can be
    // showing.
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);
    runMessageLoop (500);

    auto& content = contentOf (asEditor (open));
    EXPECT_TRUE (content.isShowing());
    EXPECT_TRUE (content.view.isShowing());

    // The render thread takes over the state that the start-up preset flagged.
    EXPECT_TRUE (waitUntil ([&processor] { return ! processor.processor.stateChanged.load(); }));
}

//==============================================================================
// A host restores states while the editor is open.

/** The settings of a state: inside the ranges of the editor's controls unless a test says
    otherwise, with camera values of at most six significant digits, which the editor keeps
    as they are, and opaque colours, which the colour picker keeps as they are. */
struct Look
{
    juce::String name;
    // Also serves as the band count, and so as the number of points per drawn frame in the colour
    // checks.
    int bucket = 20;
    int energy = -90;
    float history = 300.0f;
    float convergence = 0.0123f;
    float interval = 0.04f;
    std::array<juce::uint32, 6> colours { 0xff00ff00, 0xff2040e0, 0xffe02040,
                                          0xff40e020, 0xfff0f0a0, 0xff8000ff };
    // The background is shown by the seventh colour button in the restore check.
    juce::uint32 background = 0xff101820;
    bool rainbow = false;
    float cameraPosition = -12.5f;
    float x = 0.25f;
    float y = 1.5f;
    float z = 2.75f;
};

/** The state that the plug-in writes for a look. */
juce::MemoryBlock stateOf (const Look& look)
{
    // A standalone Processor with its own PresetManager, so a state can be written with no editor
    // or host involved.
    Processor p;
    PresetManager manager (&p);
    p.bucket = look.bucket;
    p.filterBank.numBands = look.bucket;
    p.energy = look.energy;
    p.history = look.history;
    p.convergence = look.convergence;
    p.interval = look.interval;
    {
        // Colours and background are changed while colourLock is held.
        const juce::ScopedLock scope (p.colourLock);

        for (size_t i = 0; i < look.colours.size(); ++i)
            p.colours[i] = juce::Colour (look.colours[i]);

        p.background = juce::Colour (look.background);
    }
    p.rainbow = look.rainbow;
    p.cameraPosition = look.cameraPosition;
    p.x = look.x;
    p.y = look.y;
    p.z = look.z;

    // The tree is written in ValueTree's binary stream form, which juce::ValueTree::readFromData
    // parses back in expectSavedState.
    juce::ValueTree tree (PresetManager::treeType);
    manager.writeState (tree, look.name);
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** Restores a state from a thread of its own, as a host may. */
void restoreFromAnotherThread (OrvalisProcessor& processor, const juce::MemoryBlock& state)
{
    // The lambda captures by reference; joining before returning keeps processor and state alive
    // throughout and means the restore call has finished. The editor's own reaction is waited for
    // separately.
    std::thread host ([&processor, &state]
                      { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
}

/** The state the processor writes now against the expected one: property by property, for a
    failure that names the setting, then byte for byte. */
void expectSavedState (OrvalisProcessor& processor, const juce::MemoryBlock& expected)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto savedTree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    const auto expectedTree = juce::ValueTree::readFromData (expected.getData(), expected.getSize());

    // Only the expected tree's properties are walked here, so an extra saved property is caught by
    // the byte comparison at the end.
    for (int i = 0; i < expectedTree.getNumProperties(); ++i)
    {
        const auto key = expectedTree.getPropertyName (i);
        // equalsWithSameType also fails when the text matches but the var type differs, such as an
        // int saved where a double was expected.
        EXPECT_TRUE (savedTree[key].equalsWithSameType (expectedTree[key]))
            << key.toString() << ": saved " << savedTree[key].toString() << ", expected "
            << expectedTree[key].toString();
    }

    // The byte comparison also catches differences in property order, tree type or children.
    EXPECT_TRUE (saved == expected);
}

/** Runs the message loop until the view has drawn `count` more frames. Every frame copies the
    camera position into the eye, so a mark left in the eye is gone once a frame has passed. */
bool waitForFramesDrawn (Processor& p, int count = 3)
{
    // A sentinel for eyeX: once the value read back differs from it, a frame has run since the
    // store.
    constexpr float mark = -98765.0f;

    // Each round needs a fresh frame after its own store, so count rounds mean at least count
    // frames.
    for (int i = 0; i < count; ++i)
    {
        p.eyeX.store (mark);

        // A failed wait makes the whole call false, which callers treat as a failed assertion or
        // as nothing drawn.
        if (! waitUntil ([&p] { return p.eyeX.load() != mark; }))
            return false;
    }

    return true;
}

/** The colour of the first band's left point in the newest slice of the view's history, read
    back from the ring on the render thread; nothing while the newest frame does not hold
    `bands` points. */
std::optional<juce::Colour> newestColourOfFirstBand (Nimbrel& view, int bands)
{
    struct Result
    {
        std::atomic<bool> done { false };
        std::optional<juce::Colour> colour;
    };

    // Shared and captured by value, so the result stays alive if the wait below gives up before
    // the GL thread runs the job.
    auto result = std::make_shared<Result>();
    // The final false asks JUCE not to block until the job has run, so completion is signalled
    // through done instead.
    view.openGLContext.executeOnGLThread (
        [&view, bands, result] (juce::OpenGLContext&)
        {
            using namespace juce::gl;

            // Reads only when the front frame has exactly `bands` points and buffers exist;
            // otherwise colour stays empty and only done is set.
            if ((int) view.processor->pointsFront.size() == bands && view.leftVertexBuffers.holdsBuffers())
            {
                float rgb[3] = { 0.0f, 0.0f, 0.0f };
                // The newest slice sits one before historyWriteSlot. Each slice holds `bands`
                // points of three floats, so with slot 2 and 20 bands the first band's colour
                // starts at 2 * 20 * 12 = 480 bytes.
                const auto slot = (size_t) (view.historyWriteSlot - 1);
                glBindBuffer (GL_ARRAY_BUFFER, view.leftVertexBuffers.attributeBuffers[1]);
                glGetBufferSubData (GL_ARRAY_BUFFER, (GLintptr) (slot * (size_t) bands * sizeof (rgb)),
                                    (GLsizeiptr) sizeof (rgb), rgb);
                glBindBuffer (GL_ARRAY_BUFFER, 0);
                // Alpha is fixed at one, so firstBandColourOf makes its expectation opaque as
                // well.
                result->colour = juce::Colour::fromFloatRGBA (rgb[0], rgb[1], rgb[2], 1.0f);
            }

            result->done = true;
        },
        false);

    // If the GL thread does not run the job in time, no colour is returned.
    if (! waitUntil ([result] { return result->done.load(); }))
        return {};

    return result->colour;
}

/** The text of the colour drawn for the first band once frames of `bands` points have been
    drawn for a while. */
juce::String colourDrawnForFirstBand (MainComponent& content, int bands)
{
    auto& processor = *content.view.processor;

    // First waits until a frame of the right size can be read, then lets more frames draw so the
    // colour reflects the latest settings, then reads again.
    if (! waitUntil ([&] { return newestColourOfFirstBand (content.view, bands).has_value(); }) ||
        ! waitForFramesDrawn (processor))
        return "nothing drawn";

    const auto colour = newestColourOfFirstBand (content.view, bands);
    return colour.has_value() ? colour->toString() : "nothing drawn";
}

/** The text of the colour a look gives the first band of `bands`. */
juce::String firstBandColourOf (const Look& look, int bands)
{
    std::array<juce::Colour, 6> colours;

    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = juce::Colour (look.colours[i]);

    // The expectation comes from the same ViewMath functions for band 0; rainbow takes precedence
    // over the six colours.
    const auto colour =
        look.rainbow ? ViewMath::rainbowColour (0, bands) : ViewMath::gradientColour (0, bands, colours);
    // Forced opaque to match the read-back, whose alpha is always one.
    return colour.withAlpha ((juce::uint8) 0xff).toString();
}

void showOnScreen (OpenEditor& open)
{
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);
}

// Polls because the name appears only after the editor has caught up. A null content, before it is
// built, just keeps the wait going.
bool showsPresetName (OpenEditor& open, const juce::String& name)
{
    return waitUntil (
        [&open, name]
        {
            auto* content = dynamic_cast<MainComponent*> (asEditor (open).getContent());
            return content != nullptr && content->presetBox.comboBox.getText() == name;
        });
}

TEST (OrvalisEditorOnScreen, TheSavedStateHoldsWhatWasSetAndWhatWasRestored)
{
    // Drawing needs a real window, so the case is skipped without an X display.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    Look set;
    set.name = "Set Before Opening";

    Look restored;
    restored.name = "Restored While Open";
    restored.bucket = 64;
    restored.energy = -150;
    restored.history = 120.0f;
    restored.convergence = 0.15f;
    restored.interval = 0.2f;
    restored.colours = { 0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0, 0xffd0e0f0, 0xff0f1e2d };
    restored.background = 0xff332211;
    restored.rainbow = true;
    restored.cameraPosition = -20.0f;
    restored.x = -0.5f;
    restored.y = 0.75f;
    restored.z = 3.0f;

    // One state with the defaults and one with every setting changed, both serialized before any
    // editor exists.
    const auto before = stateOf (set);
    const auto after = stateOf (restored);

    // Runs with the processor's playing flag off and then on, so the checks hold either way.
    for (const bool playing : { false, true })
    {
        SCOPED_TRACE (playing ? "host playing" : "host stopped");
        OrvalisProcessor processor;
        processor.setStateInformation (before.getData(), (int) before.getSize());
        processor.processor.isPlaying = playing;

        OpenEditor open (processor);
        showOnScreen (open);
        // Frames are drawn before the first check, so opening and drawing must leave the restored
        // state untouched.
        ASSERT_TRUE (waitForFramesDrawn (processor.processor));
        expectSavedState (processor, before);

        // After the restore, the editor must show the new name and draw again before the saved
        // state is compared with the restored one.
        restoreFromAnotherThread (processor, after);
        ASSERT_TRUE (showsPresetName (open, restored.name));
        ASSERT_TRUE (waitForFramesDrawn (processor.processor));
        expectSavedState (processor, after);
    }
}

TEST (OrvalisEditorOnScreen, ARestoredColourSchemeIsDrawnAndAPickedColourEndsItsRainbow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    struct Case
    {
        bool openedWithRainbow, restoredRainbow;
    };

    // One case goes from gradient to rainbow and the other back, so each restore changes how the
    // bands are coloured.
    for (const auto& c : { Case { false, true }, Case { true, false } })
    {
        SCOPED_TRACE (c.restoredRainbow ? "rainbow restored" : "gradient restored");
        Look opened;
        opened.name = "Opened";
        opened.rainbow = c.openedWithRainbow;
        // restored is a copy of opened, so only the name and the rainbow flag differ.
        Look restored = opened;
        restored.name = "Restored";
        restored.rainbow = c.restoredRainbow;

        OrvalisProcessor processor;
        const auto openedState = stateOf (opened);
        processor.setStateInformation (openedState.getData(), (int) openedState.getSize());

        OpenEditor open (processor);
        showOnScreen (open);
        ASSERT_TRUE (showsPresetName (open, opened.name));
        auto& content = contentOf (asEditor (open));
        // Band 0's drawn colour is compared as text with the colour ViewMath gives for the look.
        EXPECT_EQ (colourDrawnForFirstBand (content, opened.bucket),
                   firstBandColourOf (opened, opened.bucket));

        restoreFromAnotherThread (processor, stateOf (restored));
        ASSERT_TRUE (showsPresetName (open, restored.name));
        EXPECT_EQ (colourDrawnForFirstBand (content, restored.bucket),
                   firstBandColourOf (restored, restored.bucket));

        // The picking check needs a rainbow to end, so only the case that restored one goes on.
        if (! restored.rainbow)
            continue;

        // Picking a gradient colour is meant to end the rainbow, in the view and in the state.
        auto& button = content.colourButtons[0];
        // A press on the first colour button opens the picker for that colour, which is why the
        // pick below lands in color0.
        button.mouseDown (mouseEventAt (button, { 5, 5 }));
        runMessageLoop();
        const juce::Colour picked (0xff, 0x80, 0x10);
        // sendNotification makes the picker's listeners run as they would for a user pick.
        content.view.colourPicker.setCurrentColour (picked, juce::sendNotification);
        runMessageLoop();

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto savedTree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        // The saved state must have rainbow off and the first colour stored as the picked colour's
        // text.
        EXPECT_FALSE ((bool) savedTree["rainbow"]);
        EXPECT_EQ (savedTree["color0"].toString(), picked.toString());

        // The expected drawing is the restored look with rainbow off and colour 0 replaced by the
        // pick.
        Look afterPicking = restored;
        afterPicking.rainbow = false;
        afterPicking.colours[0] = picked.getARGB();
        EXPECT_EQ (colourDrawnForFirstBand (content, restored.bucket),
                   firstBandColourOf (afterPicking, restored.bucket));
    }
}

TEST (OrvalisEditor, ARestoreWhileOpenIsShownByEveryControlAndStoredBackByNone)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    runMessageLoop();
    auto& content = contentOf (asEditor (open));
    auto& view = content.view;

    // Records action messages from the preset box, so the check can show that restores send none.
    ActionRecorder presetMessages;
    content.presetBox.addActionListener (&presetMessages);

    // Opening the picker from the third button before the restore lets the check show that a
    // restore closes the picker and resets its colour.
    auto& selectedButton = content.colourButtons[2];
    selectedButton.mouseDown (mouseEventAt (selectedButton, { 5, 5 }));
    runMessageLoop();
    ASSERT_TRUE (view.colourPicker.isVisible());

    // Values beyond the controls' ranges: the controls show them clamped, the settings keep them.
    Look restored;
    restored.name = "Shown As Restored";
    restored.bucket = 150;
    restored.energy = -600;
    restored.history = 2000.0f;
    restored.convergence = 0.5f;
    restored.interval = 0.0625f;
    restored.rainbow = true;
    restored.cameraPosition = -17.25f;
    restored.x = -0.125f;
    restored.y = 2.5f;
    restored.z = 0.875f;
    const auto state = stateOf (restored);

    restoreFromAnotherThread (processor, state);
    ASSERT_TRUE (showsPresetName (open, restored.name));
    runMessageLoop();

    // The sliders show clamped values: bucket 150 as 100, energy -600 as -500, history 2000 as
    // 1000 and convergence 0.5 as 0.2. The interval of 0.0625 lies within its range and is shown
    // as is.
    EXPECT_EQ (view.bucketSlider.getValue(), 100.0);
    EXPECT_EQ (view.energySlider.getValue(), -500.0);
    EXPECT_EQ (view.historySlider.getValue(), 1000.0);
    EXPECT_EQ (view.convergenceSlider.getValue(), 0.2);
    EXPECT_EQ (view.intervalSlider.getValue(), 0.0625);
    EXPECT_TRUE (view.rainbowToggle.getToggleState());
    // The camera fields show the restored values as text, and the height slider mirrors the camera
    // position.
    EXPECT_EQ (view.cameraPositionField.getText(), "-17.25");
    EXPECT_EQ (view.cameraXField.getText(), "-0.125");
    EXPECT_EQ (view.cameraYField.getText(), "2.5");
    EXPECT_EQ (view.cameraZField.getText(), "0.875");
    EXPECT_EQ (content.heightSlider.getValue(), -17.25);

    // The colours are the Look defaults, since restored changed none; the seventh button shows the
    // background.
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (view.colourFields[i].getText(), juce::Colour (restored.colours[i]).toString()) << i;
        EXPECT_EQ (content.colourButtons[i].colour, juce::Colour (restored.colours[i])) << i;
    }

    EXPECT_EQ (content.colourButtons[6].colour, juce::Colour (restored.background));
    EXPECT_FALSE (view.colourPicker.isVisible());
    EXPECT_FALSE (view.closeColourPickerButton.isVisible());
    EXPECT_EQ (view.colourPicker.getCurrentColour(), juce::Colour (restored.colours[2]))
        << "the picker starts from the selected button's new colour";
    // No preset list entry has the restored name, so no entry is selected and the id is 0.
    EXPECT_EQ (content.presetBox.comboBox.getSelectedId(), 0);
    // The saved state still holds the unclamped values, such as bucket 150.
    expectSavedState (processor, state);

    // A name that a factory preset has selects that entry, and the preset is not loaded.
    Look named = restored;
    named.name = "Amped";
    restoreFromAnotherThread (processor, stateOf (named));
    ASSERT_TRUE (showsPresetName (open, named.name));
    runMessageLoop();
    EXPECT_NE (content.presetBox.comboBox.getSelectedId(), 0);
    expectSavedState (processor, stateOf (named));
    // The preset box sent no action message during either restore.
    EXPECT_TRUE (presetMessages.messages.isEmpty()) << presetMessages.messages.joinIntoString (", ");

    // A refused state changes nothing, so nothing is refreshed: the picker stays open.
    view.colourPicker.setVisible (true);

    // An empty block and eleven bytes of text; neither is a state the processor takes.
    for (const auto& refused : { juce::MemoryBlock(), juce::MemoryBlock ("not a state", 11) })
        restoreFromAnotherThread (processor, refused);

    // Gives any refresh time to run; the picker still being visible shows that none did.
    runMessageLoop (300);
    EXPECT_TRUE (view.colourPicker.isVisible());
    expectSavedState (processor, stateOf (named));
    // Removed here because presetMessages is destroyed before the content, and the box must not
    // keep a pointer to it.
    content.presetBox.removeActionListener (&presetMessages);
}

/** Restores two states in turn from a thread of its own until it is destroyed. */
struct RestoringHost
{
    // Takes the states by value, so they stay valid for as long as the host thread runs.
    RestoringHost (OrvalisProcessor& processor, std::array<juce::MemoryBlock, 2> statesToRestore)
        : states (std::move (statesToRestore))
        , thread (
              [this, &processor]
              {
                  // Alternates between the two states, even i then odd i, with a one-millisecond
                  // pause between restores.
                  for (size_t i = 0; ! stop.load(); ++i)
                  {
                      const auto& state = states[i % states.size()];
                      processor.setStateInformation (state.getData(), (int) state.getSize());
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                  }
              })
    {
    }

    // Sets stop before joining, so the loop ends after its current restore; the thread member is
    // then destroyed already joined.
    ~RestoringHost()
    {
        stop = true;
        thread.join();
    }

    // Declared before thread, as stop is too, so both are constructed before the thread starts
    // reading them.
    const std::array<juce::MemoryBlock, 2> states;
    std::atomic<bool> stop { false };
    std::thread thread;
};

TEST (OrvalisEditor, OpeningAndClosingWhileAnotherThreadRestoresIsSafe)
{
    Look first;
    first.name = "First";
    Look second = first;
    second.name = "Second";
    second.bucket = 30;
    second.rainbow = true;
    second.colours[0] = 0xff0000ff;

    OrvalisProcessor processor;
    // Restoring starts at once and goes on while editors open and close on this thread.
    RestoringHost host (processor, { stateOf (first), stateOf (second) });

    // Rounds 0 and 3 close their editor before content is built; the other four wait for both
    // names.
    for (int round = 0; round < 6; ++round)
    {
        // Each round's editor is destroyed at the end of its iteration while restores continue.
        OpenEditor open (processor);

        // Every third editor closes before its content is built.
        if (round % 3 == 0)
            continue;

        // The open editor follows the restores: it shows each name in turn.
        for (const auto& name : { first.name, second.name })
            ASSERT_TRUE (showsPresetName (open, name)) << name;
    }
}
} // namespace
