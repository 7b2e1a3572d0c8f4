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
//
// The probe runs in a child process (Quillon's own executable in probe mode): loading an OpenGL
// driver to read its name would keep tens of MiB of it in the application for nothing.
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

// Set in the environment of a program started as the probe.
inline constexpr char probeVariable[] = "QUILLON_OPENGL_PROBE";
// The probe mode of a program's main(), when probeVariable is set: makes the application object,
// writes the renderer (nothing when OpenGL does not start) to standard output and ends the
// process at once.
[[noreturn]] void runProbe(int argc, char **argv);
// Runs `program` in probe mode on this process's display and reads its answer; none when it
// gives none (or takes longer than `limitMs`).
std::optional<QString> probeOpenGLRendererInChild(const QString &program, int limitMs = 20000);

// Decides with the process's environment and `program` as the probe (see above) and, for
// `software`, sets Qt Quick's graphics API; call before the first Qt Quick window exists.
Decision applyBeforeFirstWindow(const QString &probeProgram);

} // namespace QuillonRenderer
