#version 120
// Diffuse light from the scene's lights over the renderer's ambient colour. The shader
// takes four area lights and then two spot lights; lights the scene lacks come black.
const int LIGHT_COUNT = 6;
uniform sampler2D diffuse;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 texCoord;

vec3 diffuseFrom(int i, vec3 normal)
{
    vec3 toLight = gl_LightSource[i].position.xyz - eyePosition;
    float reach = length(toLight);
    toLight /= max(reach, 1e-5);
    float falloff = gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * reach
        + gl_LightSource[i].quadraticAttenuation * reach * reach;
    float strength = 1.0 / max(falloff, 1e-4);
    // A cutoff of 180 degrees marks a light without a cone; a cone's rim fades out.
    if (gl_LightSource[i].spotCutoff <= 90.0) {
        float cosine = dot(-toLight, normalize(gl_LightSource[i].spotDirection));
        float rim = gl_LightSource[i].spotCosCutoff;
        strength *= smoothstep(rim, mix(rim, 1.0, 0.2), cosine);
    }
    return gl_LightSource[i].diffuse.rgb * max(dot(normal, toLight), 0.0) * strength;
}

void main()
{
    vec3 normal = normalize(gl_FrontFacing ? eyeNormal : -eyeNormal);
    // Every light the module sets carries the renderer's ambient colour; the first is set
    // whenever the scene has a light.
    vec3 light = gl_LightSource[0].ambient.rgb;
    for (int i = 0; i < LIGHT_COUNT; ++i)
        light += diffuseFrom(i, normal);
    gl_FragColor = texture2D(diffuse, texCoord) * gl_Color * vec4(min(light, 1.0), 1.0);
}
