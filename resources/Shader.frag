in vec3 colourOut;
out vec4 fragColour;

uniform float alpha;

void main (void)
{
    fragColour = vec4(colourOut, alpha);
}