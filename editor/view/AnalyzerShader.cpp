#include "editor/view/AnalyzerShader.h"

#include <BinaryData.h>

#include <iostream>

namespace
{
juce::String resourceText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}
} // namespace

AnalyzerShader::AnalyzerShader (juce::OpenGLContext& openGLContext)
    : AnalyzerShader (openGLContext, resourceText (BinaryData::Shader_vert, BinaryData::Shader_vertSize),
                      resourceText (BinaryData::Shader_frag, BinaryData::Shader_fragSize))
{
}

AnalyzerShader::AnalyzerShader (juce::OpenGLContext& openGLContext, const juce::String& vertexText,
                                const juce::String& fragmentText)
    : juce::OpenGLShaderProgram (openGLContext)
{
    if (! addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexText)))
        reportFailure();

    if (! addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentText)))
        reportFailure();

    // The framework's translation declares an output of its own that the text never writes;
    // without a binding, which of the two reaches the colour buffer would be the driver's
    // choice.
    // A legacy context (the framework's fallback when 3.2 cannot be had) may lack the call;
    // there the text's output is the only one anyway.
    if (juce::gl::glBindFragDataLocation != nullptr)
        juce::gl::glBindFragDataLocation (getProgramID(), 0, fragmentOutput);

    if (! link())
        reportFailure();

    vertexIn = std::make_unique<Attribute> (*this, "vertexIn");
    colourIn = std::make_unique<Attribute> (*this, "colourIn");
    zPos = std::make_unique<Uniform> (*this, "zPos");
    alpha = std::make_unique<Uniform> (*this, "alpha");
    model = std::make_unique<Uniform> (*this, "model");
    projection = std::make_unique<Uniform> (*this, "projection");
}

void AnalyzerShader::reportFailure()
{
    std::cout << getLastError() << std::endl;
}
