#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstdint>

/** Four GL array buffers that share one vertex count, and optionally an element buffer.

    A default-constructed set holds no buffers. It holds buffers from create() to
    release(). Every operation needs the owning context to be current on the calling
    thread (the view's render thread); the operations that take a buffer index leave that
    buffer bound to GL_ARRAY_BUFFER.
*/
struct VertexBufferSet
{
    /** Generates the four attribute buffers, and the element buffer when asked for. */
    void create (GLuint numVertices, bool withIndexBuffer);

    /** Deletes whatever the set holds; afterwards it holds nothing, so a second call deletes
        nothing. */
    void release();

    /** (Re)sizes attribute buffer i; data may be null. Meant for sizing, not for updates. */
    void allocateAttribute (int i, const void* data, std::int64_t sizeInBytes, GLenum usage);

    /** Replaces a byte range of attribute buffer i in place, without reallocating it. */
    void uploadAttribute (int i, const float* data, std::int64_t sizeInBytes, int byteOffset);

    /** Points the vertex attribute at `location` to attribute buffer i and enables it. */
    void bindAttribute (GLuint location, int i, int componentsPerVertex, GLenum componentType);

    /** Draws count vertices from firstVertex (a count of 0 means vertexCount); with an
        element buffer, draws the indexed elements instead and firstVertex is not used. */
    void draw (GLenum mode, int firstVertex, int count);

    /** True between create() and release(). */
    bool holdsBuffers() const noexcept;

    bool hasIndexBuffer = false;
    GLuint indexBuffer = 0;
    GLuint vertexCount = 0;
    GLuint attributeBuffers[4] = { 0, 0, 0, 0 };

private:
    void bind (int i);
};
