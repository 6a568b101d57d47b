/*
 * Renders the help page into a transparent picture. drawHelpPicture scales the help screen's units
 * onto the picture's pixels, and each helper then draws in those units. Both text columns are laid
 * out by a ColumnWriter, which keeps a running y: headings and paragraphs stack down the column in
 * the order they are called. It warns on standard error when a paragraph ends past the column's
 * bottom, but does not stop or clip the text.
 */
#include "HelpPicture.h"

#include "Palette.h"

#include <iostream>

namespace pictures
{
namespace
{
constexpr int pictureWidth = 1240;
constexpr int pictureHeight = 920;

// Body and heading sizes in help-screen units; headings advance by their size plus 6.
constexpr float bodySize = 10.4f;
constexpr float headingSize = 8.0f;
// Both columns span y = 70 to 388, a height of 318.
constexpr float columnTop = 70.0f;
constexpr float columnBottom = 388.0f;

// Turns UTF-8 bytes into a juce::String, so literals can carry characters beyond ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** Lays out headings and paragraphs down one column and reports when the text runs past its end. */
class ColumnWriter
{
public:
    // Starts the running y at the top of the column.
    ColumnWriter (juce::Graphics& g, juce::Rectangle<float> area)
        : graphics (g)
        , column (area)
        , y (area.getY())
    {
    }

    // Adds a 6-unit gap before every heading except one at the column's top, then moves y down by
    // headingSize + 6 = 14.
    void heading (const juce::String& text)
    {
        if (y > column.getY())
            y += 6.0f;

        graphics.setColour (colours::accent);
        graphics.setFont (captionFont (headingSize));
        graphics.drawText (text,
                           juce::Rectangle<float> (column.getX(), y, column.getWidth(), headingSize + 2.0f),
                           juce::Justification::centredLeft, false);
        y += headingSize + 6.0f;
    }

    /** A paragraph, optionally led by a few words in bold. */
    void paragraph (const juce::String& lead, const juce::String& text)
    {
        // Wraps by word to the column's width, so the layout's height tells how far to move y.
        juce::AttributedString s;
        s.setWordWrap (juce::AttributedString::byWord);
        s.setLineSpacing (2.2f);
        // The lead is bold, in the bright colour, and followed by a space; the rest uses the plain
        // font and the text colour.
        if (lead.isNotEmpty())
            s.append (lead + " ", boldFont (bodySize), colours::bright);
        s.append (text, plainFont (bodySize), colours::text);

        juce::TextLayout layout;
        layout.createLayout (s, column.getWidth());
        layout.draw (graphics,
                     juce::Rectangle<float> (column.getX(), y, column.getWidth(), layout.getHeight()));
        // Leaves a 5-unit gap before the next block.
        y += layout.getHeight() + 5.0f;

        // Reports only after the paragraph is drawn. The text still appears beyond the column, so
        // the number tells how much must be cut.
        if (y > column.getBottom())
            std::cerr << "help text runs " << (y - column.getBottom()) << " units past its column\n";
    }

    // The y at which the next heading or paragraph would begin.
    float bottom() const
    {
        return y;
    }

private:
    juce::Graphics& graphics;
    juce::Rectangle<float> column;
    float y;
};

void drawPage (juce::Graphics& g)
{
    // The fill reaches 2 units past the page on each side, so the scaled edges leave no uncovered
    // pixels. The border sits 6 units inside.
    const juce::Rectangle<float> page (0.0f, 0.0f, helpLayout::width, helpLayout::height);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff171a20), 0.0f, 0.0f, juce::Colour (0xff0f1115),
                                             0.0f, page.getHeight(), false));
    g.fillRect (page.expanded (2.0f));
    g.setColour (colours::panelEdge);
    g.drawRect (page.reduced (6.0f), 0.7f);
}

void drawHeader (juce::Graphics& g)
{
    g.setColour (colours::bright);
    g.setFont (boldFont (17.0f));
    g.drawText ("Brightvane", juce::Rectangle<float> (28.0f, 22.0f, 200.0f, 24.0f),
                juce::Justification::centredLeft, false);
    // Measured with the same font, so the subtitle starts 12 units after the name's end.
    const auto nameWidth = boldFont (17.0f).getStringWidthFloat ("Brightvane");

    g.setColour (colours::caption);
    g.setFont (captionFont (7.5f));
    g.drawText ("HOW TO READ AND USE IT",
                juce::Rectangle<float> (28.0f + nameWidth + 12.0f, 25.0f, 240.0f, 20.0f),
                juce::Justification::centredLeft, false);

    g.setColour (colours::rule.brighter (0.1f));
    // The 0.6-unit rule spans the page with 28-unit margins on both sides.
    g.fillRect (juce::Rectangle<float> (28.0f, 56.0f, helpLayout::width - 56.0f, 0.6f));
}

// Draws a 19-unit ring with a 7-unit cross, both centred on the close area, and a CLOSE caption to
// its left. The caption is right-aligned to end 6 units before the area.
void drawCloseMark (juce::Graphics& g)
{
    const auto area = helpLayout::closeArea;
    const auto circle = juce::Rectangle<float> (19.0f, 19.0f).withCentre (area.getCentre());
    g.setColour (colours::accent.withAlpha (0.12f));
    g.fillEllipse (circle);
    g.setColour (colours::accent);
    g.drawEllipse (circle, 1.1f);

    const auto cross = juce::Rectangle<float> (7.0f, 7.0f).withCentre (area.getCentre());
    juce::Path p;
    p.startNewSubPath (cross.getTopLeft());
    p.lineTo (cross.getBottomRight());
    p.startNewSubPath (cross.getTopRight());
    p.lineTo (cross.getBottomLeft());
    // Drawn as two separate subpaths so the strokes do not join; the accent colour is still set.
    g.strokePath (p,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (colours::caption);
    g.setFont (captionFont (6.8f));
    g.drawText ("CLOSE", juce::Rectangle<float> (area.getX() - 80.0f, area.getY(), 74.0f, area.getHeight()),
                juce::Justification::centredRight, false);
}

void drawLeftColumn (juce::Graphics& g)
{
    // Left column: x = 28, 262 units wide. The right column starts at 318, leaving a 28-unit gap.
    ColumnWriter w (g, { 28.0f, columnTop, 262.0f, columnBottom - columnTop });
    w.heading ("WHAT THE PICTURE SHOWS");
    w.paragraph ({},
                 utf8 ("Brightvane splits the stereo signal into bands from 20\xc2\xa0Hz to 20\xc2\xa0kHz "
                       "and draws every "
                       "moment as two lines through those bands: one for the left channel and one for the "
                       "right. The line colours run from the lowest band to the highest."));
    w.paragraph (utf8 ("Height \xe2\x80\x93"),
                 utf8 ("each channel's level in that band, measured from the floor of the "
                       "view. A band at or below the floor lies on the bottom edge; full "
                       "scale reaches the top."));
    w.paragraph (
        utf8 ("Distance from the centre \xe2\x80\x93"),
        utf8 ("how little the two channels agree in that band. Mono content stays in the middle, wide "
              "content moves outwards, and content in opposite phase reaches the edges."));
    w.paragraph (utf8 ("Depth \xe2\x80\x93"),
                 utf8 ("time. The newest moment is at the front; earlier ones recede "
                       "into the distance and fade."));
    w.heading ("WHILE THE HOST PLAYS");
    w.paragraph ({},
                 utf8 ("The spread shows only while the host is playing. When playback stops, and in the "
                       "standalone application, both lines meet in the centre and show the levels alone."));
}

void drawRightColumn (juce::Graphics& g)
{
    ColumnWriter w (g, { 318.0f, columnTop, 262.0f, columnBottom - columnTop });
    w.heading ("PRESETS");
    w.paragraph (
        {}, utf8 ("Choose a look from the selector at the top of the column, or step through the list "
                  "with the \xe2\x97\x80 and \xe2\x96\xb6 buttons; the list wraps around. The disk button "
                  "saves the current look as a preset of your own, kept in your Documents folder under "
                  "Farrowdale Audio."));
    w.heading ("COLOURS");
    w.paragraph (
        {}, utf8 ("The six Line colours buttons set the gradient from the lowest band to the highest; "
                  "the Background button sets the colour behind the lines. Click a button to open the "
                  "colour picker \xe2\x80\x93 the button outlined in yellow is the one you are changing. "
                  "Escape or the picker's close button puts it away. Choosing a line colour turns the "
                  "rainbow colouring off."));
    w.heading ("CAMERA");
    w.paragraph ({}, utf8 ("The Camera pitch slider tilts the camera from level (0\xc2\xb0) down to "
                           "\xe2\x88\x92"
                           "30\xc2\xb0. Turn the mouse wheel over the picture to move the camera "
                           "forward or back along the direction it looks."));
    w.paragraph ({},
                 utf8 ("The arrow at the right edge of the picture hides this column and brings it back."));
}

// The rule at y = 392 lies just below the columns' bottom at 388.
void drawSupportLink (juce::Graphics& g)
{
    g.setColour (colours::rule.brighter (0.1f));
    g.fillRect (juce::Rectangle<float> (28.0f, 392.0f, helpLayout::width - 56.0f, 0.6f));

    // The whole link, underline and descenders included, stays clear of the version label:
    // whatever of it lay under the label would be visible but not clickable.
    const auto row = helpLayout::linkAreaAboveLabel;

    g.setColour (colours::caption);
    g.setFont (captionFont (6.8f));
    // This box ends 8 units before the link row, and right alignment places the caption against
    // the link.
    g.drawText ("HELP AND UPDATES",
                juce::Rectangle<float> (28.0f, row.getY(), row.getX() - 36.0f, row.getHeight()),
                juce::Justification::centredRight, false);

    auto font = plainFont (10.5f);
    font.setUnderline (true);
    g.setColour (colours::accent);
    g.setFont (font);
    // Centred in the row that helpLayout provides.
    g.drawText ("farrowdale-audio.example/support", row, juce::Justification::centred, false);
}
} // namespace

// Returns a transparent ARGB picture. The scale maps the help screen's width and height onto 1240
// x 920 pixels, and the helpers then draw in that order.
juce::Image drawHelpPicture()
{
    juce::Image picture (juce::Image::ARGB, pictureWidth, pictureHeight, true);
    juce::Graphics g (picture);
    // Drawn in the help screen's own units, so the stretch at run time undoes this scale exactly.
    g.addTransform (juce::AffineTransform::scale ((float) pictureWidth / helpLayout::width,
                                                  (float) pictureHeight / helpLayout::height));

    drawPage (g);
    drawHeader (g);
    drawCloseMark (g);
    drawLeftColumn (g);
    drawRightColumn (g);
    drawSupportLink (g);
    return picture;
}
} // namespace pictures
