#include "editor/view/OpenGLState.h"

using namespace juce::gl;

OpenGLCapabilities OpenGLCapabilities::ofCurrentContext()
{
    OpenGLCapabilities caps;

    // Earlier errors must not be mistaken for the answer to the profile query below.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    GLint profile = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &profile);
    const bool knowsProfiles = glGetError() != GL_INVALID_ENUM;
    caps.coreProfile = knowsProfiles && (profile & (GLint) GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    caps.pointSmoothing = ! caps.coreProfile;

    GLint flags = 0;
    glGetIntegerv (GL_CONTEXT_FLAGS, &flags);
    const bool knowsFlags = glGetError() != GL_INVALID_ENUM;
    const bool forwardCompatible =
        knowsFlags && (flags & (GLint) GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;

    // Smooth lines are on, so their range is the one that applies.
    GLfloat range[2] = { 1.0f, 1.0f };
    glGetFloatv (GL_SMOOTH_LINE_WIDTH_RANGE, range);

    if (glGetError() == GL_NO_ERROR && range[0] > 0.0f && range[1] >= range[0])
    {
        caps.minLineWidth = range[0];
        caps.maxLineWidth = range[1];
    }

    // A forward-compatible context refuses every width above 1.
    if (forwardCompatible)
        caps.maxLineWidth = juce::jmin (caps.maxLineWidth, 1.0f);

    return caps;
}

void enableBlendingAndSmoothing (const OpenGLCapabilities& capabilities)
{
    glEnable (GL_BLEND);
    glEnable (GL_LINE_SMOOTH);

    if (capabilities.pointSmoothing)
        glEnable (GL_POINT_SMOOTH);

    glEnable (GL_MULTISAMPLE);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void setLineWidth (float width)
{
    glLineWidth (width);
}

void setPointSize (float size)
{
    glPointSize (size);
}
