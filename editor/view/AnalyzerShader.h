#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** The view's shader program: places each vertex at (x, y, zPos) seen through the camera
    and the perspective matrices, and gives every fragment its vertex colour with the
    slice's opacity.

    Built, used and destroyed on the render thread with its own native context current:
    the program name is valid only on the context it was built on.
*/
class AnalyzerShader final : public juce::OpenGLShaderProgram
{
public:
    /** Builds the program from the embedded shader texts. */
    explicit AnalyzerShader (juce::OpenGLContext& openGLContext);

    /** Builds the program from the given texts. A compile or link failure writes the GL
        log and a line end to standard output and the construction goes on, so the handles
        always exist (those the program lacks get GL's invalid location). */
    AnalyzerShader (juce::OpenGLContext& openGLContext, const juce::String& vertexText,
                    const juce::String& fragmentText);

    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> vertexIn;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> colourIn;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> zPos;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> alpha;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> model;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> projection;

    /** The name of the fragment output that reaches the colour buffer. */
    static constexpr const char* fragmentOutput = "fragColour";

private:
    void reportFailure();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerShader)
};
