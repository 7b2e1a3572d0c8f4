#pragma once

#include <QString>

#include <functional>
#include <optional>

// How Quillon's Qt Quick views are drawn. On a display whose OpenGL is software (Mesa's
// llvmpipe, softpipe or swrast), or where OpenGL cannot start, an OpenGL scene graph costs
// far more CPU and memory than Qt Quick's own software renderer, which draws the same views:
// Quillon takes the software scene graph there. A backend the user chose in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) always wins, and Mesa's LIBGL_ALWAYS_SOFTWARE needs no
// probe to say that OpenGL is software.
namespace QuillonRenderer {

struct Environment
{
    QString quickBackend;        // $QT_QUICK_BACKEND
    QString rhiBackend;          // $QSG_RHI_BACKEND
    QString libglAlwaysSoftware; // $LIBGL_ALWAYS_SOFTWARE

    static Environment current();
};

enum class Choice {
    userChoice, // the environment names a backend: nothing is changed
    software,   // Qt Quick's software scene graph
    hardware,   // the platform's default (OpenGL on a real GPU)
};

struct Decision
{
    Choice choice = Choice::hardware;
    // Why, for the log: "QT_QUICK_BACKEND=software", "OpenGL renderer: llvmpipe (...)",
    // "OpenGL did not start", ...
    QString reason;
};

// The OpenGL renderer string (GL_RENDERER) of a context made for the purpose; none when no
// context can be made or made current.
using RendererProbe = std::function<std::optional<QString>()>;

// A renderer string that names a software rasteriser.
bool isSoftwareRenderer(const QString &renderer);
// Pure: the environment first; `probe` is called only when the environment leaves it open.
Decision decide(const Environment &environment, const RendererProbe &probe);

// Makes an OpenGL context on an offscreen surface and reads its renderer. Needs the
// application object.
std::optional<QString> probeOpenGLRenderer();

// Decides with the process's environment and the real probe and, for `software`, sets Qt
// Quick's graphics API; call before the first Qt Quick window exists.
Decision applyBeforeFirstWindow();

} // namespace QuillonRenderer
