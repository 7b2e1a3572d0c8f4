/*
 * Keeps the sign-in block's local state, forwards sign-in actions to the credits store, and
 * republishes a TaviCreditsAuthView. It does so when one of the four connected store signals
 * fires, or when the local state, language or accent colour changes. Each of these changes goes
 * through render(), which rebuilds the whole view from the store's current values and emits
 * viewChanged only when the result differs. The store is held through a QPointer, so each action
 * does nothing once the store is gone.
 */
#include "TaviKit/Design/Credits/TaviCreditsAuthPresenter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

TaviCreditsAuthPresenter::TaviCreditsAuthPresenter(TaviCreditsAccountStoreInterface &store, TaviLanguage language,
                                                   QColor accentColor, QObject *parent)
    : QObject(parent), m_store(&store), m_language(language), m_accentColor(accentColor)
{
    using Store = TaviCreditsAccountStoreInterface;
    // These four signals match the four store values render() reads: signed in, signing in, the
    // pending device sign-in and the pending connect URL.
    for (auto changed : {&Store::isSignedInChanged, &Store::isSigningInChanged, &Store::pendingDeviceSignInChanged,
                         &Store::pendingConnectURLChanged})
        connect(&store, changed, this, &TaviCreditsAuthPresenter::render);
    // Renders once here so view() is already filled before any signal arrives.
    render();
}

void TaviCreditsAuthPresenter::setLanguage(TaviLanguage language)
{
    m_language = language;
    render();
}

void TaviCreditsAuthPresenter::setAccentColor(const QColor &color)
{
    m_accentColor = color;
    render();
}

void TaviCreditsAuthPresenter::reset()
{
    m_state = {};
    render();
}

void TaviCreditsAuthPresenter::toggleReconnectOptions()
{
    m_state.showReconnectOptions = !m_state.showReconnectOptions;
    render();
}

void TaviCreditsAuthPresenter::toggleOtherOptions()
{
    m_state.showOtherOptions = !m_state.showOtherOptions;
    render();
}

void TaviCreditsAuthPresenter::toggleManualToken()
{
    m_state.showManualToken = !m_state.showManualToken;
    render();
}

void TaviCreditsAuthPresenter::setManualTokenInput(const QString &text)
{
    m_state.manualTokenInput = text;
    render();
}

void TaviCreditsAuthPresenter::startBrowserSignIn()
{
    // Starting is refused while another sign-in runs, matching the buttons the view disables at
    // that time.
    if (m_store && !m_store->isSigningIn())
        m_store->startOneClickSignIn();
}

void TaviCreditsAuthPresenter::startDeviceSignIn()
{
    if (m_store && !m_store->isSigningIn())
        m_store->startDeviceSignIn();
}

void TaviCreditsAuthPresenter::cancelSignIn()
{
    if (m_store)
        m_store->cancelPendingSignIn();
}

void TaviCreditsAuthPresenter::openConnectPage()
{
    // While a device sign-in is pending, the connect page is not opened; otherwise the URL opens
    // only when browserPage accepts it.
    if (!m_store || m_store->pendingDeviceSignIn())
        return;
    if (const std::optional<QUrl> page = TaviCreditsAuthView::browserPage(m_store->pendingConnectURL()))
        QDesktopServices::openUrl(*page);
}

void TaviCreditsAuthPresenter::copyDeviceCode()
{
    if (!m_store || !m_store->pendingDeviceSignIn())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_store->pendingDeviceSignIn()->userCode);
    // copiedCode stays true until reset(), so the button keeps reading "Copied" after the first
    // copy.
    m_state.copiedCode = true;
    render();
}

void TaviCreditsAuthPresenter::openVerificationPage()
{
    if (!m_store || !m_store->pendingDeviceSignIn())
        return;
    if (const std::optional<QUrl> page = TaviCreditsAuthView::verificationPage(*m_store->pendingDeviceSignIn()))
        QDesktopServices::openUrl(*page);
}

void TaviCreditsAuthPresenter::saveManualToken()
{
    // A blank or whitespace-only entry is ignored, but a non-blank one is passed on untrimmed.
    if (m_store && !m_state.manualTokenInput.trimmed().isEmpty())
        runSave(m_state.manualTokenInput);
}

QCoro::Task<> TaviCreditsAuthPresenter::runSave(QString token)
{
    // The QPointer lets the coroutine notice that the presenter was destroyed while it awaited the
    // store; in that case it returns without touching any member.
    QPointer<TaviCreditsAuthPresenter> self(this);
    const bool connected = co_await m_store->saveManualToken(token);
    if (!self || !connected)
        co_return;
    // After a successful save every disclosure closes, so a signed-in block shows only its switch
    // row.
    m_state.manualTokenInput.clear();
    m_state.showManualToken = false;
    m_state.showOtherOptions = false;
    m_state.showReconnectOptions = false;
    render();
}

void TaviCreditsAuthPresenter::render()
{
    TaviCreditsAuthView view = TaviCreditsAuthView::present(
        {.state = m_state,
         .isSignedIn = m_store && m_store->isSignedIn(),
         .isSigningIn = m_store && m_store->isSigningIn(),
         .pendingDeviceSignIn = m_store ? m_store->pendingDeviceSignIn() : std::nullopt,
         .pendingConnectURL = m_store ? m_store->pendingConnectURL() : std::nullopt,
         .accentColor = m_accentColor},
        m_language);
    // Comparing with the previous view keeps repeated store signals from emitting viewChanged when
    // nothing visible changed.
    if (view == m_view)
        return;
    m_view = std::move(view);
    Q_EMIT viewChanged();
}
