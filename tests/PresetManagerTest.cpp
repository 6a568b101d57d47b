/*
 * Tests the preset manager against a processor whose folder lies under a temporary HOME. It covers
 * loading a factory or user preset from a message of the form id, colon, name, and saving the
 * processor state as an XML preset file. It also covers what both do with bad names, malformed
 * files, pipes, directories and links, and failures reported by the system. Ids below 100 name a
 * factory preset and ids from 100 on name a file in the preset folder. A message that loads
 * nothing must leave the whole settings snapshot as it was. The last tests call the name and
 * number checks of UntrustedInput directly.
 */
#include "processor/PresetManager.h"
#include "processor/Processor.h"
#include "processor/UntrustedInput.h"
#include "tests/ScopedReadOnlyFolder.h"
#include "tests/SettingsSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Every test starts with an empty preset folder under the temporary HOME and leaves none. */
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        // The test deletes the preset folder, and its parent in TearDown, so it refuses to run
        // unless HOME is a test folder.
        ASSERT_TRUE (home.getFileName().startsWith ("brightvane-test-")) << "not under a test HOME";
        ASSERT_TRUE (presetFolder.isAChildOf (home));

        // The folder is deleted before the manager is built, so it exists afterwards only if the
        // constructor creates it, which the first test checks.
        presetFolder.deleteRecursively();
        manager = std::make_unique<PresetManager> (&processor);
        // Applied after construction, these replace the Hello World values the constructor loads.
        // A snapshot taken before and after a load then shows any change the load makes.
        setUnusualSettings (processor, *manager);
    }

    void TearDown() override
    {
        // Deleting the parent also removes files written beside the preset folder, such as
        // Escape.preset.
        presetFolder.getParentDirectory().deleteRecursively();
    }

    SettingsSnapshot snapshot() const
    {
        return SettingsSnapshot::of (processor, *manager);
    }

    static void writeFile (const juce::File& file, const juce::String& text)
    {
        // The parent folder is made first. asUnicode and writeUnicodeHeaderBytes are both false,
        // so the text goes out as plain UTF-8 bytes without a byte order mark.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // Builds a minimal preset with a Parameters root, a name and a bucket value; the bucket shows
    // afterwards whether the file was read.
    static juce::String presetText (const juce::String& name, int bucket)
    {
        return "<Parameters name=\"" + name + "\" bucket=\"" + juce::String (bucket) + "\"/>";
    }

    // mutable lets snapshot(), which is const, use the processor as a non-const object.
    mutable Processor processor;
    std::unique_ptr<PresetManager> manager;
};

juce::String utf8 (const char* text)
{
    // CharPointer_UTF8 makes each multi-byte sequence in the literal one character of the string.
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST_F (PresetFolderTest, ConstructorCreatesTheFolderAndLoadsHelloWorld)
{
    EXPECT_TRUE (presetFolder.isDirectory());
    // The folder path ends in the company folder followed by the product folder.
    EXPECT_TRUE (presetFolder.getFullPathName().endsWith ("Farrowdale Audio/Orvalis"));

    Processor fresh;
    PresetManager freshManager (&fresh);
    EXPECT_EQ (freshManager.getPresetName(), "Hello World");
    // A manager's constructor loads Hello World by itself: bucket becomes 75 and the state is
    // marked changed.
    EXPECT_EQ (fresh.bucket.load(), 75);
    EXPECT_TRUE (fresh.stateChanged.load());
}

TEST_F (PresetFolderTest, MessagesLoadTheNamedPresetOrNothing)
{
    writeFile (presetFolder.getChildFile ("My Preset.preset"), presetText ("Stored Name", 11));
    // The file name holds a colon. Only the first colon of a message splits id from name, as the
    // 100:a:b case shows.
    writeFile (presetFolder.getChildFile ("a:b.preset"), presetText ("Colon File", 12));
    // Escape.preset lies beside the folder, not inside it, and no name in the messages below may
    // load it.
    writeFile (presetFolder.getParentDirectory().getChildFile ("Escape.preset"), presetText ("Escaped", 13));
    writeFile (presetFolder.getChildFile ("Sub").getChildFile ("Inner.preset"), presetText ("Inner", 14));
    // A directory named like a preset file, which must not load.
    ASSERT_TRUE (presetFolder.getChildFile ("Dir.preset").createDirectory());

    const auto outside = presetFolder.getParentDirectory().getChildFile ("Escape").getFullPathName();

    // Each message is paired with the preset name it should load, or with nullopt where every
    // setting must stay as it was. An id below 100 names a factory preset, matched
    // case-sensitively; an empty id counts as 0, and 4294967297 wraps to 1. From 100 on, the name
    // is a file name without extension, so 99 cannot reach My Preset and 100:Hello World finds no
    // file.
    const std::vector<std::pair<juce::String, std::optional<juce::String>>> cases {
        { "7:Hello World", "Hello World" },
        { "0:Hello World", "Hello World" },
        { ":Hello World", "Hello World" },
        { "-2147483648:Hello World", "Hello World" },
        { "4294967297:Hello World", "Hello World" },
        { utf8 ("21:El Cl\xc3\xa1sico"), utf8 ("El Cl\xc3\xa1sico") },
        { "1:hello world", std::nullopt },
        { "no colon", std::nullopt },
        { "1:", std::nullopt },
        { "99:My Preset", std::nullopt },
        { "100:My Preset", "Stored Name" },
        { "100:a:b", "Colon File" },
        { "250:My Preset", "Stored Name" },
        { "100:Missing", std::nullopt },
        { "100:Dir", std::nullopt },
        { "100:Hello World", std::nullopt },
        // Names that would leave the folder.
        { "100:../Escape", std::nullopt },
        { "100:Sub/Inner", std::nullopt },
        { "100:Sub\\Inner", std::nullopt },
        { "100:..", std::nullopt },
        { "100:.", std::nullopt },
        { "100:" + outside, std::nullopt },
        { "100:~", std::nullopt },
        { "100:~/Documents/Farrowdale Audio/Escape", std::nullopt },
    };

    for (const auto& [message, loadedName] : cases)
    {
        // Settings are reset each round, so a load in one case cannot hide the result of the next.
        setUnusualSettings (processor, *manager);
        const auto before = snapshot();
        manager->loadPreset (message);

        if (loadedName.has_value())
        {
            EXPECT_EQ (manager->getPresetName(), *loadedName) << message;
            // Every successful load marks the state changed.
            EXPECT_TRUE (processor.stateChanged.load()) << message;
        }
        else
        {
            // A load that finds nothing changes nothing, and that includes the preset name.
            EXPECT_EQ (snapshot(), before) << message;
        }
    }
}

TEST_F (PresetFolderTest, SavedFileIsTheTreeInXmlAndLoadsBackExactly)
{
    for (const bool rainbow : { true, false })
    {
        // Loading Hello World first gives known values, and the attribute texts checked below come
        // from them.
        manager->loadPreset ("1:Hello World");
        processor.rainbow.store (rainbow);
        processor.y.store (0.1f);
        const auto file = presetFolder.getChildFile ("Saved One.preset");

        ASSERT_TRUE (manager->savePreset (file));
        // Saving does not rename the current preset; only the file gets the new name.
        EXPECT_EQ (manager->getPresetName(), "Hello World");

        const auto text = file.loadFileAsString();
        // The text starts with the XML declaration and a blank line, then a Parameters root named
        // after the file rather than after the current preset.
        EXPECT_TRUE (text.startsWith (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters name=\"Saved One\""));
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";
        EXPECT_TRUE (text.contains ("bucket=\"75\""));
        EXPECT_TRUE (text.contains ("energy=\"-500\""));
        EXPECT_TRUE (text.contains ("history=\"500.0\""));
        // Float values appear with the digits of their double value, for example the 0.1f stored
        // in y as 0.1000000014901161.
        EXPECT_TRUE (text.contains ("convergence=\"0.09000000357627869\""));
        EXPECT_TRUE (text.contains ("y=\"0.1000000014901161\""));
        // Colours are written as eight hex digits, and booleans as 1 or 0.
        EXPECT_TRUE (text.contains ("color0=\"ff470252\""));
        EXPECT_TRUE (text.contains (rainbow ? "rainbow=\"1\"" : "rainbow=\"0\""));

        // The expected state is the current one renamed after the file and marked changed.
        auto expected = snapshot();
        expected.name = "Saved One";
        expected.stateChanged = true;

        // Loading another preset and clearing the flag in between means a matching snapshot can
        // only come from reading the saved file back.
        manager->loadPreset ("1:Farrowdale");
        processor.stateChanged.store (false);
        manager->loadPreset ("100:Saved One");
        EXPECT_EQ (snapshot(), expected);
    }
}

TEST_F (PresetFolderTest, FactoryPresetsWithValuesOutsideTheUsualOnes)
{
    manager->loadPreset ("23:Farrowdale");
    {
        // Colour fields are read while colourLock is held, and the scope releases it before
        // cameraPosition is read.
        const juce::ScopedLock scope (processor.colourLock);

        // Whole ARGB words are compared, so an alpha byte of zero in the preset must survive
        // loading.
        for (const auto& colour : processor.colours)
            EXPECT_EQ (colour.getARGB(), 0x00d1ec3fu);

        EXPECT_EQ (processor.background.getARGB(), 0x00212121u);
    }
    EXPECT_EQ (processor.cameraPosition.load(), -30.0f);

    manager->loadPreset ("24:Neon Nites");
    {
        const juce::ScopedLock scope (processor.colourLock);
        EXPECT_EQ (processor.background.getARGB(), 0u);
        EXPECT_EQ (processor.colours[0].getAlpha(), 0xff);
    }

    manager->loadPreset ("8:Amped");
    EXPECT_EQ (processor.cameraPosition.load(), -36.1f);
}

TEST_F (PresetFolderTest, FilesThatAreNoPresetChangeNothing)
{
    juce::String deep;

    // Twenty thousand unclosed elements, nested inside the root below.
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";

    // Each text is written as Bad.preset, and loading it must leave the snapshot unchanged. The
    // cases cover text that is not XML, the wrong root, entities that multiply, refer to
    // themselves or name another file, inputs the XML reader loops on or reads past, deep nesting,
    // and an oversized file.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "empty", "" },
        { "not XML", "bucket=75" },
        { "an element never closed", "<Parameters name=\"Open\" bucket=\"3\">" },
        { "an attribute without a value", "<Parameters name=\"Bare\" bucket/>" },
        { "another root", "<Presets name=\"Other\" bucket=\"3\"/>" },
        { "entities of its own",
          "<!DOCTYPE Parameters [<!ENTITY a \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY b "
          "\"&c;&c;&c;&c;&c;&c;&c;&c;\">"
          "<!ENTITY c \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">]><Parameters name=\"&a;\" bucket=\"3\"/>" },
        { "an entity that names itself",
          "<!DOCTYPE Parameters [<!ENTITY a \"&a;\">]><Parameters name=\"&a;\" bucket=\"3\"/>" },
        { "a document type that names another file",
          "<!DOCTYPE Parameters SYSTEM \"/etc/passwd\"><Parameters name=\"&x;\" bucket=\"3\"/>" },
        { "a processing instruction before text, which the reader loops on for ever",
          "<Parameters name=\"Loop\" bucket=\"3\"><?x?>text</Parameters>" },
        { "a reference cut off by the end of the text, which the reader steps over",
          "<Parameters name=\"Cut\" bucket=\"3\">&#x41" },
        { "nesting twenty thousand deep", "<Parameters name=\"Deep\" bucket=\"3\">" + deep },
        { "larger than any preset",
          "<Parameters name=\"Large\" bucket=\"3\" padding=\"" +
              juce::String::repeatedString ("x", (int) UntrustedInput::maxPresetFileBytes) + "\"/>" },
    };

    for (const auto& [what, text] : cases)
    {
        writeFile (presetFolder.getChildFile ("Bad.preset"), text);
        const auto before = snapshot();
        manager->loadPreset ("100:Bad");
        EXPECT_EQ (snapshot(), before) << what;
    }
}

TEST_F (PresetFolderTest, AnyWellFormedParametersDocumentLoads)
{
    // A Parameters root loads whatever its attribute order, extra attributes, declaration,
    // comments, children or text. energy, which neither file gives, reads as 0.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "attributes in another order, extra ones, whitespace",
          "<?xml version=\"1.0\"?>\n<!-- hand-made -->\n<Parameters  extra=\"1\" bucket=\"9\"\n "
          "name=\"Loose\"/>" },
        { "children and text inside",
          "<Parameters name=\"Loose\" bucket=\"9\"><child a=\"1\"/>text &amp; &#x41; &#65;</Parameters>" },
    };

    for (const auto& [what, text] : cases)
    {
        writeFile (presetFolder.getChildFile ("Loose.preset"), text);
        manager->loadPreset ("100:Loose");
        EXPECT_EQ (manager->getPresetName(), "Loose") << what;
        EXPECT_EQ (processor.bucket.load(), 9) << what;
        EXPECT_EQ (processor.energy.load(), 0) << what;
    }
}

TEST_F (PresetFolderTest, APipeInPlaceOfAFileIsNotWaitedFor)
{
    const auto pipe = presetFolder.getChildFile ("Pipe.preset");
    // Opening a named pipe with no writer for reading blocks, so the load must return within a
    // second without reading it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto before = snapshot();
    const auto start = std::chrono::steady_clock::now();
    manager->loadPreset ("100:Pipe");

    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PresetFolderTest, OnlyARegularFileIsEverOpened)
{
    // Opening a pipe or a device can have effects of its own; the system reports every open
    // of a file in the watched folder, so a load that merely opens one shows here.
    const auto watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    // IN_OPEN reports each open of a file inside the watched folder, together with the file's
    // name.
    ASSERT_GE (::inotify_add_watch (watch, presetFolder.getFullPathName().toRawUTF8(), IN_OPEN), 0);

    // Drains every queued event without blocking, since the watch is IN_NONBLOCK, and returns the
    // names joined with commas; each call also clears what it has seen.
    const auto openedNames = [watch]
    {
        juce::StringArray names;
        // The buffer is aligned for inotify_event so that the cast below reads a correctly aligned
        // header.
        alignas (inotify_event) char buffer[4096];

        for (ssize_t size; (size = ::read (watch, buffer, sizeof (buffer))) > 0;)
        {
            for (auto* p = buffer; p < buffer + size;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);
                names.add (event->len > 0 ? juce::String (event->name) : juce::String());
                // Each event is a fixed header followed by len bytes of name, so the next one
                // starts after both.
                p += sizeof (inotify_event) + event->len;
            }
        }

        return names.joinIntoString (", ");
    };

    ASSERT_EQ (mkfifo (presetFolder.getChildFile ("Pipe.preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (presetFolder.getChildFile ("Dir.preset").createDirectory());
    // createSymbolicLink is called on the target, so Link.preset points at the pipe.
    ASSERT_TRUE (presetFolder.getChildFile ("Pipe.preset")
                     .createSymbolicLink (presetFolder.getChildFile ("Link.preset"), false));
    writeFile (presetFolder.getChildFile ("Real.preset"), presetText ("Real", 17));
    // Writing Real.preset opened it, so the queue is drained before any load is watched.
    openedNames();

    // A pipe, a directory and a link to the pipe must each be turned down without being opened, so
    // no event appears.
    for (const auto* name : { "Pipe", "Dir", "Link" })
    {
        const auto before = snapshot();
        manager->loadPreset (juce::String ("100:") + name);
        EXPECT_EQ (snapshot(), before) << name;
        EXPECT_EQ (openedNames(), "") << name;
    }

    // The watch does see the opening of a preset that is read.
    manager->loadPreset ("100:Real");
    EXPECT_EQ (manager->getPresetName(), "Real");
    // The regular file is opened exactly once, which shows the watch does report opens.
    EXPECT_EQ (openedNames(), "Real.preset");

    ::close (watch);
}

TEST_F (PresetFolderTest, APipeSwappedInAfterTheFileWasFoundIsNotWaitedFor)
{
    // Another thread swaps a pipe and a preset file under the one name, so that some loads find
    // the file and then meet the pipe.
    const auto target = presetFolder.getChildFile ("Swap.preset");
    const auto pipe = presetFolder.getChildFile ("Swap.pipe");
    const auto file = presetFolder.getChildFile ("Swap.file");
    writeFile (file, presetText ("Swapped", 21));
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // stop ends the swapper, and loaderDone tells the main thread that the loader has finished.
    // wrongLoads counts buckets other than 0 (nothing read) and 21 (the file read).
    std::atomic<bool> stop { false }, loaderDone { false };
    std::atomic<int> wrongLoads { 0 };

    std::thread swapper (
        [&]
        {
            // Each round renames the pipe or the file to Swap.preset and back again, alternating
            // between them. So a load may find no file, the regular file or the pipe, and the name
            // can change between finding and opening.
            for (bool usePipe = true; ! stop.load(); usePipe = ! usePipe)
            {
                const auto& from = usePipe ? pipe : file;
                ::rename (from.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
                std::this_thread::yield();
                ::rename (target.getFullPathName().toRawUTF8(), from.getFullPathName().toRawUTF8());
            }
        });

    std::thread loader (
        [&]
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);

            while (std::chrono::steady_clock::now() < until)
            {
                // Zero marks a load that read nothing, since the pipe holds no preset to give
                // another value.
                processor.bucket.store (0);
                manager->loadPreset ("100:Swap");
                const auto bucket = processor.bucket.load();

                if (bucket != 0 && bucket != 21)
                    ++wrongLoads;
            }

            loaderDone.store (true);
        });

    // A load stuck on a pipe would never return by itself: past the deadline, opening the pipe
    // for writing and closing it again lets it go, and the test fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (! loaderDone.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Recorded before the loader is released, so a load that only the writer loop frees still
    // fails the test.
    const bool blocked = ! loaderDone.load();
    stop.store (true);
    // Once the swapper has joined, its last rename has put the pipe back at Swap.pipe, the path
    // the writer loop opens.
    swapper.join();

    while (! loaderDone.load())
    {
        // With O_NONBLOCK, opening for writing fails while no reader is waiting. The loop
        // therefore retries until a blocked load is there, and that open releases it.
        const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

        if (writer >= 0)
            ::close (writer);

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    loader.join();
    EXPECT_FALSE (blocked);
    EXPECT_EQ (wrongLoads.load(), 0);
}

TEST_F (PresetFolderTest, SaveRefusesFilesOutsideTheFolderAndNamesTheDialogRefuses)
{
    const auto parent = presetFolder.getParentDirectory();
    // Built from the path's text: getChildFile would read a leading "~" as a home folder.
    const auto inFolder = [] (const char* fileName)
    {
        return juce::File (presetFolder.getFullPathName() + "/" + fileName);
    };
    // These are files outside the folder or in a subfolder, plus names that findPresetNameProblem
    // refuses. The names . and .. are what remains of ..preset and ...preset once the extension is
    // taken off.
    const std::vector<std::pair<const char*, juce::File>> refused {
        { "parent folder", parent.getChildFile ("Escape.preset") },
        { "climbing out", presetFolder.getChildFile ("../Escape.preset") },
        { "a subfolder", presetFolder.getChildFile ("Sub").getChildFile ("Inner.preset") },
        { "elsewhere",
          juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Escape.preset") },
        { "the name .", presetFolder.getChildFile ("..preset") },
        { "the name ..", presetFolder.getChildFile ("...preset") },
        { "a backslash", presetFolder.getChildFile ("a\\b.preset") },
        { "a leading ~", inFolder ("~x.preset") },
        { "a colon", inFolder ("Take 2: with spaces.preset") },
        { "a device name with an extension", inFolder ("CON.txt.preset") },
    };

    ASSERT_TRUE (presetFolder.getChildFile ("Sub").createDirectory());

    for (const auto& [what, file] : refused)
    {
        const auto result = manager->savePreset (file);
        EXPECT_TRUE (result.failed()) << what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << what;
        // A refused save creates nothing at that path.
        EXPECT_FALSE (file.exists()) << what;
    }

    // The same name without its colon saves and loads back.
    const auto allowed = presetFolder.getChildFile ("Take 2 with spaces.preset");
    EXPECT_TRUE (manager->savePreset (allowed).wasOk());
    manager->loadPreset ("100:Take 2 with spaces");
    EXPECT_EQ (manager->getPresetName(), "Take 2 with spaces");
}

TEST_F (PresetFolderTest, SaveMakesAMissingFolderOrSaysWhyItCannot)
{
    // The folder is made at start-up; these are what the user may have done to it since.
    struct Case
    {
        const char* what;
        juce::File removed;
        bool fileInItsPlace;
    };

    const auto parent = presetFolder.getParentDirectory();

    for (const auto& c : { Case { "the preset folder removed", presetFolder, false },
                           Case { "its parent removed too", parent, false },
                           Case { "a file where the preset folder belongs", presetFolder, true },
                           Case { "a file where its parent belongs", parent, true } })
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an existing folder before removing it or its parent.
        ASSERT_TRUE (presetFolder.createDirectory());
        ASSERT_TRUE (c.removed.deleteRecursively());

        if (c.fileInItsPlace)
        {
            // A plain file in the folder's place, or its parent's, stops the folder from being
            // created.
            ASSERT_TRUE (c.removed.replaceWithText ("in the way"));
        }

        const auto file = presetFolder.getChildFile ("Again.preset");
        const auto result = manager->savePreset (file);

        if (c.fileInItsPlace)
        {
            EXPECT_TRUE (result.failed());
            // The error names the file and carries the system's text for EEXIST.
            EXPECT_TRUE (result.getErrorMessage().contains ("Again.preset")) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains ("File exists")) << result.getErrorMessage();
            // The save neither replaces nor removes the file in the way.
            EXPECT_EQ (c.removed.loadFileAsString(), "in the way");
            EXPECT_TRUE (c.removed.deleteFile());
        }
        else
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            manager->loadPreset ("100:Again");
            EXPECT_EQ (manager->getPresetName(), "Again");
        }
    }
}

TEST_F (PresetFolderTest, ASaveThatFailsSaysWhyAndLeavesNoFileAndTheOldFileAsItWas)
{
    const auto oldFile = presetFolder.getChildFile ("Old.preset");
    writeFile (oldFile, "old");

    // Each failure comes from the system and not from the permission bits alone, so that it
    // happens for root too. A file size limit fails writes as a full disk does: at once, or
    // part of the way through.
    struct Case
    {
        const char* what;
        bool readOnlyFolder;
        std::optional<rlim_t> fileSizeLimit;
        const char* reason;
    };

    // A limit of 0 makes the first write fail with the system's text for EFBIG. A limit of 100
    // bytes stops a write part-way, which the manager reports in terms of a full disk. The
    // read-only folder refuses creation. Each case saves a new file and also tries to replace Old.
    for (const auto& c : { Case { "nothing can be written", false, 0, "File too large" },
                           Case { "a write cut short", false, 100, "disk may be full" },
                           Case { "read-only folder", true, std::nullopt, "Permission denied" } })
    {
        SCOPED_TRACE (c.what);
        std::vector<juce::Result> results;

        {
            std::optional<ScopedReadOnlyFolder> readOnly;

            // emplace builds the guard only for the read-only case; isEffective is false when the
            // process can still write into the folder.
            if (c.readOnlyFolder && ! readOnly.emplace (presetFolder).isEffective())
                GTEST_SKIP() << "this process writes into a read-only folder: it holds a capability that "
                                "overrides permissions and cannot give it up";

            rlimit saved {};
            ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
            rlimit limited = saved;
            // Only the soft limit changes. A case without a limit keeps the current one, so only
            // the read-only folder makes it fail.
            limited.rlim_cur = c.fileSizeLimit.value_or (saved.rlim_cur);
            // Past the limit the system also sends a signal that would end the process.
            const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
            ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

            for (const auto* name : { "New", "Old" })
                results.push_back (
                    manager->savePreset (presetFolder.getChildFile (juce::String (name) + ".preset")));

            setrlimit (RLIMIT_FSIZE, &saved);
            std::signal (SIGXFSZ, oldHandler);
        }

        for (const auto& result : results)
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        }

        // Only the file that was there before, untouched: no new file, empty or part-written,
        // and no half-written copy beside the old one.
        const auto files = presetFolder.findChildFiles (juce::File::findFilesAndDirectories, false);
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0], oldFile);
        EXPECT_EQ (oldFile.loadFileAsString(), "old");
    }
}

TEST_F (PresetFolderTest, LoadWaitsWhileAnotherThreadHoldsTheLock)
{
    juce::WaitableEvent locked;
    std::atomic<bool> released { false };

    std::thread holder (
        [&]
        {
            // The holder takes manager->lock and keeps it for 200 ms after signalling.
            const juce::ScopedLock scope (manager->lock);
            locked.signal();
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            released = true;
        });

    locked.wait();
    // loadPreset has to wait for the lock, so released is already true when it returns.
    manager->loadPreset ("1:Hello World");
    EXPECT_TRUE (released.load());
    EXPECT_EQ (manager->getPresetName(), "Hello World");
    holder.join();
}

TEST (PresetNames, OnlyNamesOfFilesDirectlyInTheFolderAreSafe)
{
    // Dots, colons, a leading dot and an ampersand all pass as long as the name has no separator,
    // no leading ~ and is not . or ..
    for (const auto* name :
         { "My Preset", "a:b", "Take 2: with spaces", "...x", "x..", ".hidden", "El Cl&#225;sico" })
        EXPECT_TRUE (UntrustedInput::isSafePresetName (name)) << name;

    for (const auto* name :
         { "", ".", "..", "a/b", "a\\b", "../x", "/etc/passwd", "~", "~root", "\\\\server\\x" })
        EXPECT_FALSE (UntrustedInput::isSafePresetName (name)) << name;
}

TEST (PresetMessages, ItemIdsReadAsTheFrameworkReadsThemWithoutOverflow)
{
    // intValueOf skips leading spaces, reads digits up to the first other character, gives 0 when
    // there are no digits and wraps modulo 2^32. So 2147483648 becomes INT_MIN, 4294967396 is 2^32
    // + 100 and reads as 100, and -4294967295 reads as 1.
    const std::vector<std::pair<const char*, int>> cases {
        { "", 0 },
        { "abc", 0 },
        { "  42x", 42 },
        { "-7", -7 },
        { "100", 100 },
        { "2147483647", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", std::numeric_limits<int>::min() },
        { "4294967396", 100 },
        { "-4294967295", 1 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (UntrustedInput::intValueOf (text), expected) << text;
}

TEST (PresetNames, NewPresetsTakeNamesThatEverySystemKeepsInTheFolder)
{
    // A device name counts only as the whole name or before a dot, so CONSOLE, com10, CONSOLE.txt
    // and x.CON pass. 248 characters plus .preset make 255 bytes, which is the most allowed.
    const juce::StringArray accepted { "Hello World", "My Preset",
                                       ".hidden",     "a..b",
                                       "...",         utf8 ("El Cl\xc3\xa1sico"),
                                       "  padded  ",  "CONSOLE",
                                       "com10",       "CONSOLE.txt",
                                       "x.CON",       "Preset #1 (v2) & more!",
                                       "x~",          juce::String::repeatedString ("a", 248) };

    // Refused are empty or blank names, . and .., separators of either kind, drive letters and
    // colons, the characters ? * " < > |, control characters, a leading ~ and device names. The
    // last name is 125 two-byte characters, which is 250 bytes and 257 with .preset.
    const juce::StringArray refused {
        "", "   ", ".", "..", "../escape", "sub/name", "/tmp/absolute", "back\\slash", "..\\escape",
        "C:\\presets\\x", "C:name", "a:b", "what?", "star*", "quote\"", "a<b", "a>b", "pipe|", "tab\there",
        "line\nbreak", "~", "~root", "~/x", "CON", "nul", "Com1", "LPT9",
        // Windows maps a device name to the device whatever extension follows it.
        "CON.txt", "nul.x", "Com1.tar.gz", "aux .x", "LPT1.",
        // 249 characters and ".preset" make 256 bytes, one more than file systems take.
        juce::String::repeatedString ("a", 249),
        // Two bytes per character in UTF-8.
        juce::String::repeatedString (utf8 ("\xc3\xa1"), 125)
    };

    for (const auto& name : accepted)
    {
        // An empty string means no problem was found.
        EXPECT_EQ (UntrustedInput::findPresetNameProblem (name), juce::String()) << name;
        // What the plug-in saves, it can open again.
        EXPECT_TRUE (UntrustedInput::isSafePresetName (name)) << name;
    }

    for (const auto& name : refused)
        EXPECT_TRUE (UntrustedInput::findPresetNameProblem (name).isNotEmpty()) << name;
}
