/*
 * Command-line tool that draws every picture the plug-in's editor uses and writes each one into a
 * resources folder. If a folder is given with --previews, it also writes previews there. It checks
 * its arguments and the typeface before drawing anything. It then draws all pictures into one
 * PictureSet, writes them one by one and stops at the first failure. Exit codes are 2 for bad
 * usage, 1 for any failure and 0 for success.
 */
#include "BackgroundPicture.h"
#include "ControlPictures.h"
#include "HelpPicture.h"
#include "Palette.h"
#include "Previews.h"

#include <iostream>

namespace
{
// Prints the file's name and pixel size on success. On any failure it reports the path and returns
// false.
bool writeImage (const juce::Image& image, juce::ImageFileFormat& format, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so start from nothing.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! format.writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFileName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
    return true;
}

// Prints the expected arguments and returns 2, which main passes on as its exit code.
int usage()
{
    std::cerr << "usage: BrightvanePictures <resources folder> [--previews <folder>]\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // The first argument must be the resources folder; an option in its place counts as a usage
    // error.
    if (args.isEmpty() || args[0].startsWith ("-"))
        return usage();

    // A relative path is resolved against the working directory.
    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    juce::File previews;
    if (const auto flag = args.indexOf ("--previews"); flag >= 0)
    {
        // StringArray returns an empty string for an index past the end, so a --previews flag
        // given last is caught here.
        if (args[flag + 1].isEmpty())
            return usage();
        previews = juce::File::getCurrentWorkingDirectory().getChildFile (args[flag + 1]);
    }

    // Without the typeface JUCE would quietly substitute another and the captions would shift.
    if (! pictures::typefaceIsInstalled())
    {
        std::cerr << "the typeface \"" << pictures::typefaceName
                  << "\" is missing (Debian: fonts-dejavu-core)\n";
        return 1;
    }

    // createDirectory also succeeds when the folder already exists.
    if (! resources.createDirectory().wasOk())
    {
        std::cerr << "cannot create " << resources.getFullPathName() << "\n";
        return 1;
    }

    pictures::PictureSet set;
    set.background = pictures::drawBackgroundPicture();
    set.help = pictures::drawHelpPicture();
    set.thumb = pictures::drawSliderThumbPicture();
    set.expandArrow = pictures::drawArrowPicture (true);
    set.collapseArrow = pictures::drawArrowPicture (false);
    set.prev = pictures::drawStepPicture (false);
    set.next = pictures::drawStepPicture (true);
    set.save = pictures::drawSavePicture();

    // JPEG is used only for the background and save pictures, which are opaque RGB; the pictures
    // with transparency go to PNG.
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.93f);

    // The && chain stops at the first file that fails, so later files are not written.
    const bool ok = writeImage (set.background, jpeg, resources.getChildFile ("Full_Plugin_Cropped_2.jpg")) &&
                    writeImage (set.help, png, resources.getChildFile ("ORV_Help_Menu.png")) &&
                    writeImage (set.thumb, png, resources.getChildFile ("Sidebar_Slider.png")) &&
                    writeImage (set.expandArrow, png, resources.getChildFile ("Maximize_arrow.png")) &&
                    writeImage (set.collapseArrow, png, resources.getChildFile ("Minimize_arrow.png")) &&
                    writeImage (set.prev, png, resources.getChildFile ("prev.png")) &&
                    writeImage (set.next, png, resources.getChildFile ("next.png")) &&
                    writeImage (set.save, jpeg, resources.getChildFile ("SavePreset.jpeg"));
    if (! ok)
        return 1;

    // A default-constructed File means no previews folder was given, so previews are written only
    // on request.
    if (previews != juce::File() && ! pictures::writePreviews (set, previews))
    {
        std::cerr << "could not write the previews into " << previews.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
