#include "tests/fuzz/FuzzEnvironment.h"

#include <cstddef>
#include <cstdint>

/** Arbitrary bytes as a host's saved state. Beyond not crashing, hanging or leaking: whatever
    the bytes did, the state written afterwards must restore to itself exactly. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzProcessor();
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock first;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());

    juce::MemoryBlock second;
    processor.getStateInformation (second);

    if (first != second)
        __builtin_trap();

    return 0;
}
