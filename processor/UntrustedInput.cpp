#include "processor/UntrustedInput.h"

#include <cmath>
#include <cstring>
#include <set>

namespace UntrustedInput
{
namespace
{
// The type markers of juce::var's binary form (juce_Variant.cpp).
enum VarMarker
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

enum class TreeCheck
{
    refused,
    invalidTree,
    validTree
};

/** What is left of the tree and property bounds while one state is walked. */
struct Allowance
{
    int trees = maxStateTrees;
    int properties = maxStateProperties;
    int values = maxStateValues;
};

bool hasBytes (juce::MemoryInputStream& in, juce::int64 numBytes)
{
    return numBytes <= in.getNumBytesRemaining();
}

/** Reads a compressed int exactly as the framework does, but refuses one cut short by the end
    of the data (which the framework reads as 0) and the encoding of the negated minimum int,
    whose negation inside the framework would overflow. */
bool readCompressedInt (juce::MemoryInputStream& in, int& result)
{
    if (! hasBytes (in, 1))
        return false;

    const auto start = in.getPosition();
    const auto sizeByte = (juce::uint8) in.readByte();
    const int numBytes = sizeByte & 0x7f;

    // A size above four is read as 0 without reading further, so it needs nothing after it.
    if (sizeByte != 0 && numBytes <= 4)
    {
        char bytes[4] = {};

        if (in.read (bytes, numBytes) != numBytes)
            return false;

        if ((sizeByte & 0x80) != 0 && juce::ByteOrder::littleEndianInt (bytes) == 0x80000000u)
            return false;
    }

    in.setPosition (start);
    result = in.readCompressedInt();
    return true;
}

/** Reads a zero-terminated text exactly as the framework does, but refuses one that the end of
    the data cuts short (which the framework would take as whole). */
bool readTerminatedString (juce::MemoryInputStream& in, juce::String& result)
{
    const auto* start = static_cast<const char*> (in.getData()) + in.getPosition();

    if (std::memchr (start, 0, (size_t) in.getNumBytesRemaining()) == nullptr)
        return false;

    result = in.readString();
    return true;
}

/** Reads a fixed-size number, refusing one cut short by the end of the data. */
bool skipFixed (juce::MemoryInputStream& in, int numBytes)
{
    if (! hasBytes (in, numBytes))
        return false;

    in.skipNextBytes (numBytes);
    return true;
}

/** Walks one value the way juce::var::readFromStream reads it. */
bool checkVar (juce::MemoryInputStream& in, int depth, Allowance& allowance)
{
    if (depth > maxTreeDepth || --allowance.values < 0)
        return false;

    int numBytes = 0;

    if (! readCompressedInt (in, numBytes))
        return false;

    if (numBytes <= 0)
        return true;

    if (! hasBytes (in, 1))
        return false;

    switch (in.readByte())
    {
        // The numbers are read at their own width, whatever size the value states.
        case markerInt:
            return skipFixed (in, 4);

        case markerInt64:
        case markerDouble:
            return skipFixed (in, 8);

        case markerBoolTrue:
        case markerBoolFalse:
            return true;

        case markerArray:
        {
            int count = 0;

            // Every element takes at least one byte, so a count larger than the bytes left
            // cannot be whole; refusing it up front spares the walk.
            if (! readCompressedInt (in, count) || count > in.getNumBytesRemaining())
                return false;

            for (int i = count; --i >= 0;)
                if (! checkVar (in, depth + 1, allowance))
                    return false;

            return true;
        }

        case markerString:
        {
            // The framework decodes the stated bytes with no terminator behind them, so a
            // sequence cut short at the end would be read past the data.
            const auto length = numBytes - 1;
            const auto* text = static_cast<const char*> (in.getData()) + in.getPosition();

            if (! hasBytes (in, length) || ! juce::CharPointer_UTF8::isValidString (text, length))
                return false;

            in.skipNextBytes (length);
            return true;
        }

        default:
            // Binary values and unknown markers take the stated size (the framework allocates
            // a binary value's size before it reads).
            return skipFixed (in, numBytes - 1);
    }
}

/** Walks one tree the way juce::ValueTree::readFromStream reads it. */
TreeCheck checkTree (juce::MemoryInputStream& in, int depth, Allowance& allowance)
{
    juce::String type;

    if (! readTerminatedString (in, type))
        return TreeCheck::refused;

    if (type.isEmpty())
        return TreeCheck::invalidTree;

    if (depth > maxTreeDepth || --allowance.trees < 0)
        return TreeCheck::refused;

    int numProperties = 0;

    if (! readCompressedInt (in, numProperties))
        return TreeCheck::refused;

    // The framework returns such a tree without reading its properties or children.
    if (numProperties < 0)
        return TreeCheck::validTree;

    allowance.properties -= numProperties;

    if (allowance.properties < 0 || numProperties > in.getNumBytesRemaining())
        return TreeCheck::refused;

    // The framework's writer never repeats a name. A repeated one is compared with the value
    // it replaces, and comparing two empty binary values passes a null pointer to memcmp.
    // Ordered, because the framework's text hash is a fixed polynomial: names crafted to share
    // one hash value would make a hashed set compare every name with every other.
    std::set<juce::String> names;

    for (int i = 0; i < numProperties; ++i)
    {
        juce::String name;

        if (! readTerminatedString (in, name))
            return TreeCheck::refused;

        // A property without a name has no value behind it.
        if (name.isNotEmpty() && (! names.insert (name).second || ! checkVar (in, depth + 1, allowance)))
            return TreeCheck::refused;
    }

    int numChildren = 0;

    // The framework reserves room for the stated number of children before reading any.
    if (! readCompressedInt (in, numChildren) || numChildren > in.getNumBytesRemaining())
        return TreeCheck::refused;

    for (int i = 0; i < numChildren; ++i)
    {
        const auto child = checkTree (in, depth + 1, allowance);

        if (child == TreeCheck::refused)
            return TreeCheck::refused;

        // The framework stops at the first child whose type is empty; the data that follows
        // is not read.
        if (child == TreeCheck::invalidTree)
            break;
    }

    return TreeCheck::validTree;
}

/** The device name that a preset name begins with, or nothing. */
juce::String reservedDeviceName (const juce::String& name)
{
    // Windows maps these names to devices whatever extension follows them ("CON.txt" is the
    // console too, and so is the preset file "CON.preset") and ignores spaces before the
    // extension.
    static const juce::StringArray reserved { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                              "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                              "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd();
    return reserved.contains (stem, true) ? stem : juce::String();
}
} // namespace

juce::String presetNameOf (const juce::String& text)
{
    // Every byte is tested: the framework's own byte count decodes the text, and broken text
    // can decode to fewer bytes than it holds.
    const auto* bytes = text.toRawUTF8();

    if (juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return text.substring (0, maxPresetNameLength);

    // Written anew, one character at a time, every character encoded whole.
    juce::String kept;
    int length = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && length < maxPresetNameLength; ++length)
    {
        const auto c = p.getAndAdvance();
        kept << (c > 0x10ffff ? (juce::juce_wchar) 0xfffd : c);
    }

    return kept;
}

bool isSafePresetName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".." &&
           ! juce::File::isAbsolutePath (name) && ! name.startsWithChar ('~');
}

juce::String findPresetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Please type a name for the preset.";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\": presets are kept in one folder.";

    if (name.containsAnyOf (":*?\"<>|"))
        return "A preset name cannot contain any of these characters: : * ? \" < > |";

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A preset name cannot contain control characters.";

    if (const auto device = reservedDeviceName (name); device.isNotEmpty())
        return "Windows reserves the name \"" + device + "\" for a device, with or without an extension.";

    // 255 bytes is the longest file name that the common file systems take.
    if ((name + ".preset").getNumBytesAsUTF8() > 255)
        return "This preset name is too long.";

    // What is left of the opening test: "." and "..", and a leading "~".
    if (! isSafePresetName (name))
        return "\"" + name +
               "\" cannot be used as a preset name: it does not name a file in the preset folder.";

    return {};
}

bool isSafeXmlText (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // A processing instruction followed by text inside an element sends the reader round in
    // a loop for ever; only the declaration at the top is let through.
    const auto body = text.trimStart().startsWith ("<?xml")
                          ? text.trimStart().fromFirstOccurrenceOf ("?>", false, false)
                          : text;

    if (body.contains ("<?"))
        return false;

    int tags = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '<')
        {
            // Counting every '<' that may open an element overestimates the nesting depth,
            // which is what the reader's recursion follows.
            const auto next = *p;

            if (next != '/' && next != '?' && next != '!' && ++tags > maxPresetFileElements)
                return false;
        }
        else if (c == '&')
        {
            // The reader steps over the character that ends a numeric reference whatever it
            // is, the end of the text included; so every '&' must open a whole reference.
            auto end = p;
            int length = 0;

            while (length <= 32 && (juce::CharacterFunctions::isLetterOrDigit (*end) || *end == '#'))
            {
                ++end;
                ++length;
            }

            if (length == 0 || *end != ';')
                return false;
        }
    }

    return true;
}

bool isSafeTreeData (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return numBytes == 0;

    if (numBytes > maxStateBytes)
        return false;

    juce::MemoryInputStream in (data, numBytes, false);
    Allowance allowance;
    return checkTree (in, 1, allowance) != TreeCheck::refused;
}

juce::String textOf (const juce::var& value)
{
    if (value.isDouble() && std::isnan (static_cast<double> (value)))
        return "nan";

    return value.toString();
}

double numberOf (const juce::var& value)
{
    if (! value.isString())
        return static_cast<double> (value);

    const auto text = value.toString();
    juce::String bounded;
    bounded.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        bounded << c;

        if (c != 'e' && c != 'E')
            continue;

        if (*p == '-' || *p == '+')
            bounded << p.getAndAdvance();

        const auto start = p;
        int significantDigits = 0;

        for (; p.isDigit(); ++p)
            if (significantDigits > 0 || *p != '0')
                ++significantDigits;

        // Three nines are past every double's exponent range, in either direction.
        bounded << (significantDigits > 8 ? juce::String ("999") : juce::String (start, p));
    }

    return bounded.getDoubleValue();
}

int intValueOf (const juce::String& text)
{
    juce::uint32 magnitude = 0;
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude * 10 + (juce::uint32) (*p - '0');

    // Negated as unsigned, so that the one magnitude an int cannot negate wraps as it should.
    return (int) (negative ? 0u - magnitude : magnitude);
}

bool flagOf (const juce::var& value)
{
    if (! value.isString())
        return static_cast<bool> (value);

    const auto text = value.toString().trim();

    // The framework reads the leading integer with wrap-around and tests it against zero.
    return intValueOf (text) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}
} // namespace UntrustedInput
