#pragma once

#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/** Makes a folder read-only for the calling thread until destroyed.

    Clearing the write bits alone does not stop root, whom the tests may run as: root writes
    through permission bits by its capabilities. So the calling thread also gives up, from its
    effective set, the capabilities that override file permissions; capabilities belong to a
    thread, and they stay in the permitted set, so the destructor takes them back. Only this
    thread is affected: the code under test must write from it.
*/
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& folderToProtect)
        : folder (folderToProtect)
    {
        if (syscall (SYS_capget, &header, saved) == 0)
        {
            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            constexpr auto overrides =
                (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            reduced[0].effective &= ~overrides;
            capabilitiesChanged = syscall (SYS_capset, &header, reduced) == 0;
        }

        chmod (folder.getFullPathName().toRawUTF8(), 0555);
    }

    ~ScopedReadOnlyFolder()
    {
        if (capabilitiesChanged)
            syscall (SYS_capset, &header, saved);

        chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    /** True when a new file in the folder really cannot be created; a test that relies on the
        folder being read-only skips itself otherwise. */
    bool isEffective() const
    {
        const auto probe = folder.getChildFile (".probe");

        if (! probe.create())
            return true;

        probe.deleteFile();
        return false;
    }

private:
    juce::File folder;
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool capabilitiesChanged = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedReadOnlyFolder)
};
