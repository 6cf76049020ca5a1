// Frame rates of Mesa's software rasteriser on the benchmark meshes, for comparison with quorvane_bench.
//
// The same meshes (built and rebuilt by the program's own code), the same 1520x980 view, the same
// orthographic view matrix (zoomScale times the rotation of the frame, turning about y one step a
// frame) and the same maps, drawn by OpenGL ES 3 through EGL without a window into a framebuffer
// object: flat (the colour of the provoking vertex's normal in the ShadingMap), Gouraud (the
// ShadingMap colour per vertex), texture mapped (the Texture, nearest texel) and per-pixel Phong
// with the three PixelLights. A frame is a clear of colour and depth, one indexed draw and a
// glFinish. Run with LIBGL_ALWAYS_SOFTWARE=1 and LP_NUM_THREADS=2 (make bench-llvmpipe).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

// As quorvane_bench: at least this long (or QUORVANE_BENCH_SECONDS) and 30 frames.
const double FRAME_SECONDS = std::getenv("QUORVANE_BENCH_SECONDS") ? std::atof(std::getenv("QUORVANE_BENCH_SECONDS")) : 2.0;
constexpr int MIN_FRAMES = 30;

enum Style { STYLE_FLAT, STYLE_GOURAUD, STYLE_TEXTURE, STYLE_PHONG };
struct StyleInfo {
    int mode;  // the RenderMode it stands beside
    const char* name;
};
const StyleInfo STYLES[] = {
    {MODE_FLAT, "flat"}, {MODE_GOURAUD, "Gouraud"}, {MODE_TEXTURE, "texture"}, {MODE_PHONG, "Phong, 3 lights"}};

// Screen position as RenderFrame forms it: viewMatrix * p + centre, in pixels, y down; the depth
// (smaller nearer) is mapped into the clip range by a fixed scale.
const char* VERTEX_SHADER = R"(
precision highp float;
precision highp int;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texel;
uniform mat3 viewMatrix;
uniform mat3 rotation;
uniform vec2 view;
uniform highp usampler2D shadingMap;
flat out vec3 flatColour;
out vec3 colour;
out vec2 uv;
out vec3 n;
// The ShadingMap texel at row MapCoord(y), column MapCoord(x), or transposed as the flat mode reads it.
vec3 Shade(vec3 m, bool transposed)
{
    ivec2 c = ivec2(round(m.xy * 255.0 + 255.0));
    uint t = texelFetch(shadingMap, transposed ? c.yx : c.xy, 0).r;
    return vec3(float((t >> 16) & 255u), float((t >> 8) & 255u), float(t & 255u)) / 255.0;
}
void main()
{
    vec3 p = viewMatrix * position;
    vec2 screen = p.xy + 0.5 * view;
    gl_Position = vec4(screen.x / view.x * 2.0 - 1.0, 1.0 - screen.y / view.y * 2.0, p.z / 4096.0, 1.0);
    vec3 rotated = rotation * normal;
    n = rotated;
    uv = (texel + 0.5) / 512.0;
#if STYLE == 0
    flatColour = Shade(rotated, true);
#elif STYLE == 1
    colour = Shade(rotated, false);
#endif
}
)";

const char* FRAGMENT_SHADER = R"(
precision highp float;
precision highp int;
uniform sampler2D texture0;
uniform vec4 lightDirection[3];
uniform vec4 lightDiffuse[3];
uniform vec4 lightAmbient[3];
uniform vec4 lightSpecular[3];
uniform vec3 base;
flat in vec3 flatColour;
in vec3 colour;
in vec2 uv;
in vec3 n;
out vec4 pixel;
void main()
{
#if STYLE == 0
    pixel = vec4(flatColour, 1.0);
#elif STYLE == 1
    pixel = vec4(colour, 1.0);
#elif STYLE == 2
    pixel = texture(texture0, uv);
#else
    vec3 m = normalize(n);
        vec3 acc = vec3(0.0);
        for (int i = 0; i < 3; ++i) {
            float d = dot(m, lightDirection[i].xyz);
            float d2 = d * d;
            float d4 = d2 * d2;
            float d8 = d4 * d4;
            vec3 lit = d * lightDiffuse[i].xyz + lightAmbient[i].xyz + d8 * lightSpecular[i].xyz;
            acc = max(acc, min(lit * base, vec3(65535.0)));
        }
    pixel = vec4(acc.zyx / 65280.0, 1.0);
#endif
}
)";

bool Fail(const char* what)
{
    std::fprintf(stderr, "llvmpipe bench: %s\n", what);
    return false;
}

// A shader of one style: the source after the version line and the style's number.
GLuint Compile(GLenum kind, const char* source, int style)
{
    const std::string head = "#version 300 es\n#define STYLE " + std::to_string(style) + "\n";
    const char* parts[2] = {head.c_str(), source};
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "llvmpipe bench: shader: %s\n", log);
        return 0;
    }
    return shader;
}

struct Gl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint programs[4] = {}, framebuffer = 0, shadingMap = 0, texture = 0;
    GLuint buffers[4] = {};  // positions, normals, texels, indices
    GLsizei indexCount = 0;
    int width = 0, height = 0;
};

bool BuildProgram(Gl& gl, int style)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, style);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, style);
    if (vs == 0 || fs == 0) return false;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "llvmpipe bench: link: %s\n", log);
        return false;
    }
    gl.programs[style] = program;
    return true;
}

void SetUniforms(GLuint program, int width, int height);

bool StartGl(Gl& gl, int width, int height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return Fail("no eglGetPlatformDisplayEXT");
    gl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (gl.display == EGL_NO_DISPLAY || !eglInitialize(gl.display, nullptr, nullptr))
        return Fail("no surfaceless EGL display");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(gl.display, configAttributes, &config, 1, &configs) || configs < 1)
        return Fail("no EGL configuration for OpenGL ES 3");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    gl.context = eglCreateContext(gl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (gl.context == EGL_NO_CONTEXT || !eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context))
        return Fail("no OpenGL ES 3 context without a surface");
    std::printf("renderer %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    gl.width = width;
    gl.height = height;
    GLuint renderbuffers[2];
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glGenFramebuffers(1, &gl.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return Fail("incomplete framebuffer");
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1.0f);

    for (int style = STYLE_FLAT; style <= STYLE_PHONG; ++style)
        if (!BuildProgram(gl, style)) return false;

    // The maps: the ShadingMap as integer texels for the vertex shader, the Texture as RGBA bytes.
    glGenTextures(1, &gl.shadingMap);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl.shadingMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, LIGHT_MAP_SIDE, LIGHT_MAP_SIDE, 0, GL_RED_INTEGER, GL_UNSIGNED_INT,
                 ShadingMap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::vector<uint8_t> rgba(size_t(TEXTURE_TEXEL_COUNT) * 4);
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
        rgba[4 * i] = uint8_t(Texture[i] >> 16);
        rgba[4 * i + 1] = uint8_t(Texture[i] >> 8);
        rgba[4 * i + 2] = uint8_t(Texture[i]);
        rgba[4 * i + 3] = 255;
    }
    glGenTextures(1, &gl.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gl.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXTURE_SIDE, TEXTURE_SIDE, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLuint program : gl.programs) SetUniforms(program, width, height);
    glGenBuffers(4, gl.buffers);
    return glGetError() == GL_NO_ERROR || Fail("an OpenGL call failed while setting up");
}

// The maps' units, the view size and the three PixelLights with the Phong mode's base colour.
void SetUniforms(GLuint program, int width, int height)
{
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "shadingMap"), 0);
    glUniform1i(glGetUniformLocation(program, "texture0"), 1);
    glUniform2f(glGetUniformLocation(program, "view"), float(width), float(height));

    const PixelLight* lights = sceneLights.pixelLights;
    float direction[12], diffuse[12], ambient[12], specular[12];
    for (int i = 0; i < LIGHT_COUNT; ++i)
        for (int k = 0; k < 4; ++k) {
            direction[4 * i + k] = lights[i].direction[k];
            diffuse[4 * i + k] = lights[i].diffuse[k];
            ambient[4 * i + k] = lights[i].ambient[k];
            specular[4 * i + k] = lights[i].specular[k];
        }
    glUniform4fv(glGetUniformLocation(program, "lightDirection"), 3, direction);
    glUniform4fv(glGetUniformLocation(program, "lightDiffuse"), 3, diffuse);
    glUniform4fv(glGetUniformLocation(program, "lightAmbient"), 3, ambient);
    glUniform4fv(glGetUniformLocation(program, "lightSpecular"), 3, specular);
    glUniform3f(glGetUniformLocation(program, "base"), float(PHONG_BASE_COLOUR & 0xFF),
                float((PHONG_BASE_COLOUR >> 8) & 0xFF), float((PHONG_BASE_COLOUR >> 16) & 0xFF));
}

// The scene mesh as vertex buffers: positions, vertex normals, texture coordinates and faces.
void UploadMesh(Gl& gl)
{
    const SceneMesh& mesh = sceneMesh;
    std::vector<float> texels(size_t(mesh.vertexCount) * 2);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        texels[2 * i] = mesh.texCoords[i].u;
        texels[2 * i + 1] = mesh.texCoords[i].v;
    }
    const void* data[3] = {mesh.vertices, mesh.vertexNormals, texels.data()};
    const GLint sizes[3] = {3, 3, 2};
    const size_t bytes[3] = {sizeof(Vec3f), sizeof(Vec3f), 2 * sizeof(float)};
    for (GLuint k = 0; k < 3; ++k) {
        glBindBuffer(GL_ARRAY_BUFFER, gl.buffers[k]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes[k] * mesh.vertexCount), data[k], GL_STATIC_DRAW);
        glVertexAttribPointer(k, sizes[k], GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(k);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(Face) * mesh.faceCount), mesh.faces, GL_STATIC_DRAW);
    gl.indexCount = GLsizei(3 * mesh.faceCount);
}

// One frame: the view matrix of this frame's angle, the clears, the draw, and the wait for it.
void DrawFrame(const Gl& gl, GLuint program)
{
    ViewTransform& view = viewTransform;
    BuildRotationMatrix(view.angleX, view.angleY, view.angleZ, view.rotationMatrix);
    float matrix[9];
    for (int i = 0; i < 9; ++i) matrix[i] = view.zoomScale * view.rotationMatrix[i];
    // Row-major in the program, column-major in the shader.
    glUniformMatrix3fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_TRUE, matrix);
    glUniformMatrix3fv(glGetUniformLocation(program, "rotation"), 1, GL_TRUE, view.rotationMatrix);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, gl.indexCount, GL_UNSIGNED_INT, nullptr);
    glFinish();
}

// How many pixels the last frame drew: a check that the mesh lies in view as in the program.
uint32_t DrawnPixels(const Gl& gl)
{
    std::vector<uint8_t> pixels(size_t(gl.width) * gl.height * 4);
    glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint32_t drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) drawn += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return drawn;
}

double FrameMs(const Gl& gl, Style style)
{
    const GLuint program = gl.programs[style];
    glUseProgram(program);
    viewTransform.angleY = 0;
    for (int i = 0; i < 3; ++i) DrawFrame(gl, program);
    int frames = 0;
    const double start = PlatformSeconds();
    double elapsed = 0;
    while (frames < MIN_FRAMES || elapsed < FRAME_SECONDS) {
        viewTransform.angleY = uint8_t(viewTransform.angleY + 1);
        DrawFrame(gl, program);
        ++frames;
        elapsed = PlatformSeconds() - start;
    }
    return 1000.0 * elapsed / frames;
}

struct BenchMeshChoice {
    const char* name;
    bool teapot;
};

}  // namespace

// With an argument, only the meshes whose name contains it ("teapot", "sphere").
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    if (!StartBenchScreen()) {
        std::fprintf(stderr, "llvmpipe bench: the headless screen could not be set up\n");
        return 1;
    }
    BuildBenchMaps();
    Gl gl;
    if (!StartGl(gl, screenLayout.viewWidth, screenLayout.viewHeight)) return 1;
    std::printf("view %dx%d, LP_NUM_THREADS=%s\n", gl.width, gl.height,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
    const BenchMeshChoice meshes[] = {{"teapot", true}, {"sphere 10^6 faces", false}};
    for (const BenchMeshChoice& m : meshes) {
        if (!only.empty() && std::string(m.name).find(only) == std::string::npos) continue;
        const bool built = m.teapot ? BuildBenchTeapot() : BuildSphereGrid(sceneMesh, 501, 1000);
        if (!built) {
            std::printf("llvmpipe %s could not be built\n", m.name);
            continue;
        }
        RebuildMesh(true);
        UploadMesh(gl);
        for (Style style : {STYLE_FLAT, STYLE_GOURAUD, STYLE_TEXTURE, STYLE_PHONG}) {
            const double ms = FrameMs(gl, style);
            std::printf(
                "llvmpipe mode %2d %-16s %-18s (%7u vertices, %7u faces): %9.1f frames/s (%8.3f ms per "
                "frame, %u pixels drawn)\n",
                STYLES[style].mode, STYLES[style].name, m.name, sceneMesh.vertexCount, sceneMesh.faceCount, 1000.0 / ms,
                ms, DrawnPixels(gl));
        }
    }
    StopBenchScreen();
    return 0;
}
