#include "tests/SettingsSnapshot.h"
#include "tests/fuzz/FuzzEnvironment.h"

#include <cstddef>
#include <cstdint>

/** Arbitrary bytes as a user preset file loaded through a preset message. Beyond not crashing,
    hanging or leaking: whatever was loaded, saving it as a preset and loading that file back
    must give the same settings. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzProcessor();
    auto& manager = processor.presetManager;

    static const auto input = presetFolder.getChildFile ("Fuzz Input.preset");
    static const auto copy = presetFolder.getChildFile ("Fuzz Copy.preset");

    if (! input.replaceWithData (data, size))
        __builtin_trap();

    manager.loadPreset ("100:Fuzz Input");
    auto loaded = SettingsSnapshot::of (processor.processor, manager);

    if (! manager.savePreset (copy))
        __builtin_trap();

    manager.loadPreset ("100:Fuzz Copy");
    auto reloaded = SettingsSnapshot::of (processor.processor, manager);

    // Only the name changes: the copy is named after its file.
    reloaded.name = loaded.name;
    reloaded.stateChanged = loaded.stateChanged;

    if (reloaded != loaded)
        __builtin_trap();

    return 0;
}
