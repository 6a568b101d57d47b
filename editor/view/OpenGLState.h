#pragma once

#include <juce_opengl/juce_opengl.h>

/** What the current context accepts of the state the view sets: legacy point smoothing
    and the range of line widths. Queried once per native context, on the render thread. */
struct OpenGLCapabilities
{
    bool coreProfile = false;
    bool pointSmoothing = false; // GL_POINT_SMOOTH exists only outside the core profile
    float minLineWidth = 1.0f;
    float maxLineWidth = 1.0f;

    /** Reads the capabilities of the context that is current on the calling thread. */
    static OpenGLCapabilities ofCurrentContext();
};

/** Enables blending (source alpha over one minus source alpha), line smoothing,
    multisampling and, where the context has it, point smoothing. Depth testing is left as
    it was. Render thread. */
void enableBlendingAndSmoothing (const OpenGLCapabilities& capabilities);

/** glLineWidth; the caller keeps the width inside the context's range. Render thread. */
void setLineWidth (float width);

/** glPointSize. Render thread. */
void setPointSize (float size);
