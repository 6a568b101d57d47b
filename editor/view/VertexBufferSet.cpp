/*
 * Manages one group of GL buffers from start to end. create() generates four attribute buffers
 * and, if asked, an element buffer. The allocate and upload calls size and fill a buffer through
 * the GL_ARRAY_BUFFER binding, bindAttribute() connects a buffer to a shader input, and draw()
 * issues the draw call. release() deletes the buffers and zeroes every name, so holdsBuffers()
 * reports false again.
 */
#include "editor/view/VertexBufferSet.h"

using namespace juce::gl;

void VertexBufferSet::create (GLuint numVertices, bool withIndexBuffer)
{
    glGenBuffers (4, attributeBuffers);

    if (withIndexBuffer)
        glGenBuffers (1, &indexBuffer);

    vertexCount = numVertices;
    hasIndexBuffer = withIndexBuffer;
}

void VertexBufferSet::release()
{
    if (hasIndexBuffer)
        glDeleteBuffers (1, &indexBuffer);

    // An empty set makes no GL call, so releasing it is safe where no context is current.
    if (holdsBuffers())
        glDeleteBuffers (4, attributeBuffers);

    // holdsBuffers() tests these zeroed names, so a later release() makes no delete call.
    for (auto& name : attributeBuffers)
        name = 0;

    indexBuffer = 0;
    hasIndexBuffer = false;
}

void VertexBufferSet::allocateAttribute (int i, const void* data, std::int64_t sizeInBytes, GLenum usage)
{
    bind (i);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeInBytes, data, usage);
}

void VertexBufferSet::uploadAttribute (int i, const float* data, std::int64_t sizeInBytes, int byteOffset)
{
    bind (i);
    glBufferSubData (GL_ARRAY_BUFFER, (GLintptr) byteOffset, (GLsizeiptr) sizeInBytes, data);
}

void VertexBufferSet::bindAttribute (GLuint location, int i, int componentsPerVertex, GLenum componentType)
{
    bind (i);
    // A stride of 0 reads the components tightly packed. The null pointer means offset 0 in the
    // buffer that bind() just bound. Values are not normalised.
    glVertexAttribPointer (location, componentsPerVertex, componentType, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray (location);
}

void VertexBufferSet::draw (GLenum mode, int firstVertex, int count)
{
    // A count of 0 falls back to vertexCount. With an element buffer, n is the number of
    // unsigned-int indices read from the start of that buffer.
    const auto n = count == 0 ? (GLsizei) vertexCount : (GLsizei) count;

    if (hasIndexBuffer)
    {
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements (mode, n, GL_UNSIGNED_INT, nullptr);
    }
    else
    {
        glDrawArrays (mode, firstVertex, n);
    }
}

bool VertexBufferSet::holdsBuffers() const noexcept
{
    for (auto name : attributeBuffers)
        if (name != 0)
            return true;

    return hasIndexBuffer;
}

void VertexBufferSet::bind (int i)
{
    glBindBuffer (GL_ARRAY_BUFFER, attributeBuffers[i]);
}
