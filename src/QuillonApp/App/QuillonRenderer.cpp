/*
 * Decides, before the first Qt Quick window exists, whether Qt Quick switches to its software
 * scene graph, and supplies the probe that decision may need. applyBeforeFirstWindow reads the
 * environment and hands decide a probe that relaunches the given program with probeVariable set.
 * It calls QQuickWindow::setGraphicsApi only on a software verdict. In the child, runProbe makes a
 * QGuiApplication, reads GL_RENDERER, prints it and ends with _exit; the parent takes the trimmed
 * standard output as the answer.
 */
#include "QuillonApp/App/QuillonRenderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QProcess>
#include <QSGRendererInterface>

#include <cstdio>

#include <unistd.h>

namespace QuillonRenderer {

// Unset variables read as empty strings, which decide treats the same as set but blank.
Environment Environment::current()
{
    return Environment{
        .quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND"),
        .rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND"),
        .libglAlwaysSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE"),
    };
}

bool isSoftwareRenderer(const QString &renderer)
{
    // Case-insensitive substring match: a renderer string such as "llvmpipe (LLVM …)" contains
    // "llvmpipe" and counts as software.
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Decision decide(const Environment &environment, const RendererProbe &probe)
{
    // Order matters: an explicit backend returns userChoice before LIBGL_ALWAYS_SOFTWARE is read,
    // so QT_QUICK_BACKEND=opengl together with LIBGL_ALWAYS_SOFTWARE=1 changes nothing.
    if (!environment.quickBackend.trimmed().isEmpty())
        return {Choice::userChoice, QStringLiteral("QT_QUICK_BACKEND=") + environment.quickBackend};
    if (!environment.rhiBackend.trimmed().isEmpty())
        return {Choice::userChoice, QStringLiteral("QSG_RHI_BACKEND=") + environment.rhiBackend};
    const QString forced = environment.libglAlwaysSoftware.trimmed();
    // Any non-blank value other than "0" or "false" (in any case) forces software without a probe:
    // "1" or "yes" does, "FALSE" does not.
    if (!forced.isEmpty() && forced != QLatin1String("0") && forced.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return {Choice::software, QStringLiteral("LIBGL_ALWAYS_SOFTWARE=") + environment.libglAlwaysSoftware};
    // An empty probe callback counts the same as a failed probe, so it too yields software.
    const std::optional<QString> renderer = probe ? probe() : std::nullopt;
    if (!renderer)
        return {Choice::software, QStringLiteral("OpenGL did not start")};
    const QString reason = QStringLiteral("OpenGL renderer: ") + *renderer;
    return {isSoftwareRenderer(*renderer) ? Choice::software : Choice::hardware, reason};
}

std::optional<QString> probeOpenGLRenderer()
{
    // Default format; if the context cannot be created or made current, there is no usable OpenGL
    // and the result is none.
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    // The driver owns the returned string, so it is copied into a QString before doneCurrent.
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    if (renderer.isEmpty())
        return std::nullopt;
    return renderer;
}

void runProbe(int argc, char **argv)
{
    std::optional<QString> renderer;
    {
        // The application object lives only for the probe and is destroyed when the scope ends,
        // before the answer is written.
        QGuiApplication app(argc, argv);
        renderer = probeOpenGLRenderer();
    }
    // Nothing is written when the probe fails; the parent reads empty output as none.
    if (renderer)
        std::fputs(renderer->toUtf8().constData(), stdout);
    // _exit does not flush stdio buffers, so the answer must be flushed here or it is lost.
    std::fflush(stdout);
    // Nothing of the driver's is taken down: the process ends here.
    ::_exit(0);
}

std::optional<QString> probeOpenGLRendererInChild(const QString &program, int limitMs)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets this process's environment plus the marker, so it reaches the same display
    // and driver settings.
    environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    // Driver messages on standard error are discarded; only standard output carries the answer.
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(program, {});
    // Past the limit (20 s by default), the child is killed and waited for, so no process is left
    // behind, and the answer is none.
    if (!probe.waitForFinished(limitMs)) {
        probe.kill();
        probe.waitForFinished();
        return std::nullopt;
    }
    const QString renderer = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    // A crash or empty output counts as OpenGL not starting, which decide turns into software.
    if (probe.exitStatus() != QProcess::NormalExit || renderer.isEmpty())
        return std::nullopt;
    return renderer;
}

Decision applyBeforeFirstWindow(const QString &probeProgram)
{
    const Decision decision =
        decide(Environment::current(), [&probeProgram] { return probeOpenGLRendererInChild(probeProgram); });
    // userChoice and hardware leave Qt's graphics API untouched.
    if (decision.choice == Choice::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return decision;
}

} // namespace QuillonRenderer
