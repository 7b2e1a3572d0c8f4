// The Homebrew installer and the clipboard.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include "QuillonApp/ViewModels/StudioTextLines.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The installer pane keeps this many output lines.
constexpr qsizetype kInstallerLineLimit = 120;

} // namespace

// MARK: - Homebrew installer

void TorStudioViewModel::installTorViaHomebrew()
{
    // A second tap while an install runs, or any tap after shutdown, starts nothing.
    if (m_isInstallingTor || m_isShutDown)
        return;
    setIsInstallingTor(true);
    setInstallerLogLines({QStringLiteral("$ brew install tor")});
    // The cancellation is shared with the runner and also kept in m_installCancellation, so
    // cancelTorInstall can stop the process this run started.
    const std::shared_ptr<TaviProcessCancellation> cancellation = TaviProcessCancellation::create();
    m_installCancellation = cancellation;
    // The install number lets appendInstallerOutput and the end of runHomebrewInstall tell this
    // run's output from a newer run's.
    const quint64 install = m_installs.start();
    runHomebrewInstall(detachedTask(), cancellation, install);
}

QCoro::Task<> TorStudioViewModel::runHomebrewInstall(StudioTask task, std::shared_ptr<TaviProcessCancellation> cancellation,
                                                     quint64 install)
{
    // Called on the runner's threads: the lines go to the main thread, to this view model if it is
    // still there.
    const QPointer<TorStudioViewModel> viewModel(this);
    // Each output chunk is split into non-blank lines, and a chunk with none is dropped. The lines
    // are queued to the main thread through the application object, and the QPointer turns them
    // into no-ops if the view model has been destroyed.
    const std::function<void(const QString &)> onOutput = [viewModel, install](const QString &chunk) {
        const QStringList lines = StudioTextLines::nonBlankLines(chunk, false);
        if (lines.isEmpty())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [viewModel, install, lines] {
                if (viewModel)
                    viewModel->appendInstallerOutput(install, lines);
            },
            Qt::QueuedConnection);
    };

    QCoro::Task<QString> installation = m_daemonSupervisor.installTorViaHomebrew(cancellation, onOutput);
    const StudioOutcome<QString> outcome = co_await studioOutcomeOf(std::move(installation));
    const std::exception_ptr &failure = outcome.failure;
    // A newer installation (after a cancel) owns the pane and the flags.
    if (task.stale() || !m_installs.isLatest(install))
        co_return;
    // Only the latest install gets here, so only it clears the installing flag and the stored
    // cancellation.
    setIsInstallingTor(false);
    m_installCancellation.reset();
    if (failure) {
        const QString message = errorDescription(failure);
        // The error goes in twice: as the last line of the pane, where it stays, and as an error
        // toast.
        setInstallerLogLines(m_installerLogLines + QStringList{QStringLiteral("ERROR: ") + message});
        showToast(message, true);
        co_return;
    }
    // Without a failure the outcome carries the installed path.
    const QString path = *outcome.value;
    setTorBinaryPath(path);
    // A connection made meanwhile (with a tor found elsewhere) goes on.
    if (!isActive())
        setConnectionState(TorConnectionState::makeStopped());
    // The toast is shown even when the connection state was left alone above.
    showToast(QStringLiteral("Tor installed at ") + path + QStringLiteral(". Ready to connect!"),
              QStringLiteral("Tor ") + path + QStringLiteral(" konumuna kuruldu. Bağlanmaya hazır!"), false);
}

void TorStudioViewModel::appendInstallerOutput(quint64 install, const QStringList &lines)
{
    if (!m_installs.isLatest(install))
        return;
    // Only the newest 120 lines are kept. For example, 118 lines plus 5 new ones make 123, so the
    // first 3 are erased.
    QStringList pane = m_installerLogLines + lines;
    if (pane.size() > kInstallerLineLimit)
        pane.erase(pane.begin(), pane.begin() + (pane.size() - kInstallerLineLimit));
    setInstallerLogLines(pane);
}

// The flag is cleared at once, without waiting for the process to end. The cancelled run still
// finishes in runHomebrewInstall, and unless a newer install has started by then, it writes its
// outcome to the pane and the toast.
void TorStudioViewModel::cancelTorInstall()
{
    if (m_installCancellation)
        m_installCancellation->cancel();
    m_installCancellation.reset();
    setIsInstallingTor(false);
}

// MARK: - Clipboard

void TorStudioViewModel::copyToClipboard(const QString &text, const QString &labelEN, const QString &labelTR)
{
    // With no clipboard object nothing is copied, yet the toast still says it was.
    if (m_clipboard)
        m_clipboard->setText(text);
    showToast(QStringLiteral("Copied ") + labelEN + QStringLiteral(" to clipboard."),
              labelTR + QStringLiteral(" panoya kopyalandı."), false);
}
