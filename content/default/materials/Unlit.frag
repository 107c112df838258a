#version 120
uniform sampler2D diffuse;
varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(diffuse, texCoord) * gl_Color;
}
