#version 120
// Eye-space position and normal for lighting per pixel; the lights arrive in eye space.
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 texCoord;

void main()
{
    eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    texCoord = gl_MultiTexCoord0.xy;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    gl_Position = ftransform();
}
