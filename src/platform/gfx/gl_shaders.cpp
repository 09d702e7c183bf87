// gl_shaders.cpp -- the GLSL of the OpenGL device and its compilation.
#include "platform/gfx/gl_shaders.h"

namespace gfx::glsl {

// GLSL sources for a fixed-function style pipeline and a final present pass, with the code that
// compiles and links them. This block of uniforms is put in front of both stages when a caller
// asks for it, so the vertex and fragment shaders see identical std140 declarations. The vertex
// shader turns positions, lights and materials into colours, coordinates and a depth; the fragment
// shader runs those through two texture stages, the alpha test and fog. Link drives the build,
// calling Compile once per stage and handing back a program, or 0 with a message.
const char kBlock[] = R"(
struct LightData {
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
    vec4 position;   // xyz, w = type (1 point, 2 spot, 3 directional)
    vec4 direction;  // xyz unit, w = range
    vec4 atten;      // constant, linear, quadratic, falloff
    vec4 spot;       // cos(theta / 2), cos(phi / 2)
};
// What the vertices need, and apart from it what the pixels need: a draw
// that changes only its transform leaves the pixel stage's inputs as they
// were, which a software rasteriser then need not take up again.
layout(std140) uniform FixedFunction {
    mat4 u_world;
    mat4 u_wvp;
    mat4 u_normal;
    vec4 u_eye;
    vec4 u_mat_diffuse;
    vec4 u_mat_ambient;
    vec4 u_mat_specular;
    vec4 u_mat_emissive;
    vec4 u_ambient;
    vec4 u_target;       // viewport x, y, width, height in pixels
    vec4 u_misc;         // material power
    ivec4 u_flags;       // lighting, specular, normalise normals, light count
    ivec4 u_sources;     // diffuse, ambient, specular, emissive: 0 material, 1 colour 1, 2 colour 2
    ivec4 u_tex_sets;    // the coordinate set of each stage
    LightData u_lights[16];
};
layout(std140) uniform PixelStages {
    vec4 u_fog_color;
    vec4 u_fog;          // start, end, density, mode
    vec4 u_tfactor;
    vec4 u_alpha_ref;    // alpha reference
    ivec4 u_alpha;       // alpha test on, comparison
    ivec4 u_stage_color[2];  // op, arg 1, arg 2
    ivec4 u_stage_alpha[2];  // op, arg 1, arg 2
    ivec4 u_pixel_flags;     // specular
};
)";

// Three paths leave main. Screen vertices map pixels to clip space and are multiplied by w, so the
// later divide restores them: on a 640 wide target at 0, x = 0 gives 0.5 / 640 * 2 - 1, the centre
// of the first pixel. Transformed vertices get the same half pixel shift as clip.w / width, since
// a pixel spans 2 / width, and their depth goes from 0..w to -w..w. Without lighting the vertex
// colours pass straight through. With it, Source falls back to the material when the vertex lacks
// the colour, and output alpha comes from the diffuse source alone.
const char kVertexShader[] = R"(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec4 a_specular;
layout(location = 4) in vec2 a_tex0;
layout(location = 5) in vec2 a_tex1;
layout(location = 6) in vec2 a_tex2;
layout(location = 7) in vec2 a_tex3;
uniform ivec4 u_layout;  // has diffuse, has specular, screen vertices
out vec4 v_diffuse;
out vec4 v_specular;
out vec2 v_uv0;
out vec2 v_uv1;
flat out float v_layer;
out float v_depth;

vec2 TexSet(int i) {
    if (i == 0) return a_tex0;
    if (i == 1) return a_tex1;
    if (i == 2) return a_tex2;
    return a_tex3;
}

vec4 Source(int src, vec4 material) {
    if (src == 1 && u_layout.x != 0) return a_diffuse;
    if (src == 2 && u_layout.y != 0) return a_specular;
    return material;
}

void main() {
    v_uv0 = TexSet(u_tex_sets.x);
    v_uv1 = TexSet(u_tex_sets.y);
    v_layer = TexSet(u_tex_sets.x + 1).x;  // stage 0's layer when it holds an array
    vec4 diffuse_in = u_layout.x != 0 ? a_diffuse : vec4(1.0);
    vec4 specular_in = u_layout.y != 0 ? a_specular : vec4(0.0);
    if (u_layout.z != 0) {
        // Screen vertices: pixels of the render target, pixel centres on
        // whole coordinates.
        float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
        vec2 ndc = vec2((a_position.x + 0.5 - u_target.x) / u_target.z * 2.0 - 1.0,
                        1.0 - (a_position.y + 0.5 - u_target.y) / u_target.w * 2.0);
        gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);
        v_depth = w;
        v_diffuse = diffuse_in;
        v_specular = specular_in;
        return;
    }
    vec4 clip = u_wvp * vec4(a_position.xyz, 1.0);
    v_depth = clip.w;
    clip.x += clip.w / u_target.z;
    clip.y -= clip.w / u_target.w;
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    if (u_flags.x == 0) {
        v_diffuse = diffuse_in;
        v_specular = specular_in;
        return;
    }
    vec3 p = (u_world * vec4(a_position.xyz, 1.0)).xyz;
    vec3 n = mat3(u_normal) * a_normal;
    if (u_flags.z != 0 && dot(n, n) > 0.0) n = normalize(n);
    vec4 mdiff = Source(u_sources.x, u_mat_diffuse);
    vec4 mamb = Source(u_sources.y, u_mat_ambient);
    vec4 mspec = Source(u_sources.z, u_mat_specular);
    vec4 memis = Source(u_sources.w, u_mat_emissive);
    vec3 amb = u_ambient.rgb;
    vec3 dif = vec3(0.0);
    vec3 spe = vec3(0.0);
    vec3 to_eye = normalize(u_eye.xyz - p);
    for (int i = 0; i < u_flags.w; ++i) {
        LightData l = u_lights[i];
        vec3 L;
        float att = 1.0;
        int type = int(l.position.w);
        if (type == 3) {
            L = -l.direction.xyz;
        } else {
            vec3 d = l.position.xyz - p;
            float dist = length(d);
            if (dist > l.direction.w) continue;
            L = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
            float den = l.atten.x + l.atten.y * dist + l.atten.z * dist * dist;
            att = den > 0.0 ? 1.0 / den : 1.0;
            if (type == 2) {
                float rho = dot(l.direction.xyz, -L);
                if (rho <= l.spot.y) {
                    att = 0.0;
                } else if (rho <= l.spot.x) {
                    float t = (rho - l.spot.y) / max(l.spot.x - l.spot.y, 1e-6);
                    att *= l.atten.w == 1.0 ? t : pow(t, l.atten.w);
                }
            }
        }
        amb += l.ambient.rgb * att;
        float ndl = dot(n, L);
        if (ndl > 0.0) {
            dif += l.diffuse.rgb * ndl * att;
            if (u_flags.y != 0) {
                float ndh = max(dot(n, normalize(to_eye + L)), 0.0);
                if (ndh > 0.0) spe += l.specular.rgb * pow(ndh, u_misc.x) * att;
            }
        }
    }
    vec3 rgb = memis.rgb + mamb.rgb * amb + mdiff.rgb * dif;
    v_diffuse = clamp(vec4(rgb, mdiff.a), 0.0, 1.0);
    v_specular = u_flags.y != 0 ? clamp(vec4(mspec.rgb * spe, 0.0), 0.0, 1.0) : vec4(0.0);
}
)";

// The f_ names are not declared here; the prelude given to Link must define them, either from the
// block or as constants. In Arg the low four bits choose the source, 0x10 inverts and then 0x20
// spreads alpha, so both together give 1 - alpha. Colour op 1 ends the stages, while alpha op 1
// only keeps the current alpha. The alpha test compares on a 0 to 255 scale: 0.5 becomes 128, so
// u_alpha_ref must use that scale. Fog comes last and leaves alpha alone; linear fog from 10 to 50
// at depth 20 keeps (50 - 20) / 40 = 0.75 of the colour.
const char kFragmentShader[] = R"(
#ifdef TEX0_ARRAY
uniform sampler2DArray u_tex0;
#else
uniform sampler2D u_tex0;
#endif
uniform sampler2D u_tex1;
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_uv0;
in vec2 v_uv1;
flat in float v_layer;
in float v_depth;
out vec4 o_color;

vec4 Arg(int a, vec4 cur, vec4 tex) {
    int src = a & 15;
    vec4 v = src == 0 ? v_diffuse : src == 1 ? cur : src == 2 ? tex : src == 3 ? u_tfactor : v_specular;
    if ((a & 0x10) != 0) v = vec4(1.0) - v;
    if ((a & 0x20) != 0) v = vec4(v.a);
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 cur, vec4 tex) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return a1 * a2 * 2.0;
    if (op == 6) return a1 * a2 * 4.0;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return (a1 + a2 - 0.5) * 2.0;
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, v_diffuse.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, u_tfactor.a);
    if (op == 15) return mix(a2, a1, cur.a);
    return cur;
}

bool Compare(int func, float a, float ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main() {
    vec4 cur = v_diffuse;
#ifdef TEX0_ARRAY
    vec4 t0 = texture(u_tex0, vec3(v_uv0, v_layer));
#else
    vec4 t0 = texture(u_tex0, v_uv0);
#endif
    vec4 t1 = texture(u_tex1, v_uv1);
    for (int s = 0; s < 2; ++s) {
        ivec4 c = f_stage_color[s];
        ivec4 a = f_stage_alpha[s];
        if (c.x == 1) break;
        vec4 tex = s == 0 ? t0 : t1;
        vec3 rgb = Op(c.x, Arg(c.y, cur, tex), Arg(c.z, cur, tex), cur, tex).rgb;
        float alpha = a.x == 1 ? cur.a : Op(a.x, Arg(a.y, cur, tex), Arg(a.z, cur, tex), cur, tex).a;
        cur = clamp(vec4(rgb, alpha), 0.0, 1.0);
    }
    if (f_specular != 0) cur.rgb = min(cur.rgb + v_specular.rgb, vec3(1.0));
    if (f_alpha.x != 0 && !Compare(f_alpha.y, floor(cur.a * 255.0 + 0.5), u_alpha_ref.x)) discard;
    int fog_mode = f_fog_mode;
    if (fog_mode != 0) {
        float d = v_depth;
        float f = 1.0;
        if (fog_mode == 3) {
            float span = u_fog.y - u_fog.x;
            f = span != 0.0 ? (u_fog.y - d) / span : (d < u_fog.y ? 1.0 : 0.0);
        } else if (fog_mode == 1) {
            f = exp(-u_fog.z * d);
        } else {
            f = exp(-(u_fog.z * d) * (u_fog.z * d));
        }
        cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(f, 0.0, 1.0));
    }
    o_color = cur;
}
)";

// Needs no vertex attributes: drawn as one triangle of three vertices, gl_VertexID 0, 1 and 2 give
// p = (0,0), (2,0) and (0,2), so the corners land at (-1,-1), (3,-1) and (-1,3). The triangle
// covers the whole viewport, and v_uv runs from 0 to 1 across the visible part.
const char kPresentVertex[] = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is rounded to a whole step from 0 to 255 and looked up at the centre of that ramp
// entry, so neighbouring entries don't blend even with linear filtering. A channel at step 128
// samples at 128.5 / 256. Red, green and blue read their own channel of the ramp, and alpha is
// always written as 1.
const char kPresentFragment[] = R"(
uniform sampler2D u_picture;
uniform sampler2D u_ramp;  // 256 x 1, one 16-bit entry per channel
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec4 c = texture(u_picture, v_uv);
    vec3 i = floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
    vec3 u = (i + 0.5) / 256.0;
    o_color = vec4(texture(u_ramp, vec2(u.r, 0.5)).r, texture(u_ramp, vec2(u.g, 0.5)).g,
                   texture(u_ramp, vec2(u.b, 0.5)).b, 1.0);
}
)";

// The general program reads the per-pixel choices from the uniform block.
const char kFragmentFromBlock[] = R"(
#define f_stage_color u_stage_color
#define f_stage_alpha u_stage_alpha
#define f_alpha u_alpha
#define f_specular u_pixel_flags.x
#define f_fog_mode int(u_fog.w)
)";

namespace {

// Returns a shader the caller must delete, or 0 once the failed one has been deleted here. The
// error string may be null and is written only on failure, so an earlier message survives a
// success.
GLuint Compile(GLenum type, const char* body, bool with_block, const std::string& prelude, std::string* error) {
    // GLSL wants the version directive ahead of everything but comments and white space, so the
    // block, prelude and body can only be appended after it and must not carry one of their own.
    std::string src = "#version 330 core\n";
    if (with_block) src += kBlock;
    // The prelude has to precede the body, whose #ifdef tests and f_ names are resolved by the
    // macros defined up to that point.
    src += prelude;
    src += body;
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    // The null length array means the source is read up to its terminator. GL copies the text
    // during this call, so src need not outlive it.
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

// Builds both stages and joins them; the caller owns the returned program, and 0 means a stage or
// the link failed. Only the fragment stage takes the prelude, so a define passed here never
// reaches the vertex shader. Both stages get the uniform block or neither does.
GLuint Link(const char* vs, const char* fs, bool with_block, std::string* error, const std::string& fs_prelude) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, with_block, {}, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, with_block, fs_prelude, error);
    if (!f) {
        // The vertex shader is not attached to a program yet, so nothing else would release it on
        // this path.
        glDeleteShader(v);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    // A fragment output binding takes effect only at the next link, so this must stay ahead of
    // glLinkProgram. The name has to match the output declared in the fragment source.
    glBindFragDataLocation(prog, 0, "o_color");
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion here and go away with the program, so deleting
    // them before the link status is checked is fine and covers both outcomes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    // Stages that compile alone can still fail together, for instance when an input of the
    // fragment shader has no matching vertex output, so the link needs its own check and log.
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        if (error) *error = std::string("program: ") + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

}  // namespace gfx::glsl
