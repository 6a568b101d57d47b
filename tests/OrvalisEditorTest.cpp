#include "editor/OrvalisEditor.h"

#include "EditorTestSupport.h"
#include "editor/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
struct Limits
{
    int minWidth, minHeight, maxWidth, maxHeight;
    double aspectRatio;
};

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
constexpr double collapsedRatio = 1.3044281005859375;

OrvalisEditor& asEditor (OpenEditor& open)
{
    auto* editor = dynamic_cast<OrvalisEditor*> (open.editor.get());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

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

    EXPECT_EQ (editor.getWidth(), 849);
    EXPECT_EQ (editor.getHeight(), 542);
    EXPECT_EQ (editor.getContent(), nullptr);
    EXPECT_FALSE (editor.isResizable());

    runMessageLoop();

    auto& content = contentOf (editor);
    EXPECT_EQ (content.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (content.isVisible());
    EXPECT_TRUE (editor.isResizable());
    expectLimits (editor, { 424, 271, 1698, 1084, expandedRatio });
}

TEST (OrvalisEditor, ACollapsedEditorReopensCollapsedWithLimitsFromItsWidth)
{
    OrvalisProcessor processor;
    {
        OpenEditor open (processor);
        runMessageLoop();
        contentOf (asEditor (open)).collapseButton.triggerClick();
        runMessageLoop();
        EXPECT_EQ (open.editor->getWidth(), 707);
    }

    OpenEditor open (processor);
    auto& editor = asEditor (open);
    EXPECT_EQ (editor.getWidth(), 707);
    EXPECT_EQ (editor.getHeight(), 542);

    runMessageLoop();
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
    expectLimits (editor, { 424, 271, 1698, 1084, collapsedRatio });

    content.expandButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (editor.getWidth(), 849);
    expectLimits (editor, { 424, 271, 1698, 1084, expandedRatio });
}

TEST (OrvalisEditor, AnEditorDestroyedBeforeItsUpdateNeverBuildsContent)
{
    OrvalisProcessor processor;
    {
        OpenEditor open (processor);
    }
    runMessageLoop (200);

    // The view, the first thing the content builds, starts the analysis thread.
    EXPECT_FALSE (processor.processor.isThreadRunning());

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

    for (const auto& size : { juce::Point<int> (424, 271), juce::Point<int> (1698, 1084),
                              juce::Point<int> (1000, 638), juce::Point<int> (849, 542) })
    {
        SCOPED_TRACE (size.toString());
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

    const Case cases[] = {
        { { 0, 0, 3000, 2000 }, { 0, 0, 1698, 1084 } },
        { { 0, 0, 100, 50 }, { 0, 0, 424, 271 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        editor.setBoundsConstrained (c.asked);
        EXPECT_NEAR (editor.getWidth(), c.expected.getWidth(), 1);
        EXPECT_NEAR (editor.getHeight(), c.expected.getHeight(), 1);
        EXPECT_EQ (contentOf (editor).getBounds(), editor.getLocalBounds());
    }
}

TEST (OrvalisEditor, ShowsOnScreenAndDrawsUntilClosed)
{
    OrvalisProcessor processor;
    OpenEditor open (processor);
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);
    runMessageLoop (500);

    auto& content = contentOf (asEditor (open));
    EXPECT_TRUE (content.isShowing());
    EXPECT_TRUE (content.view.isShowing());

    // The render thread takes over the state that the start-up preset flagged.
    EXPECT_TRUE (waitUntil ([&processor] { return ! processor.processor.stateChanged.load(); }));
}
} // namespace
