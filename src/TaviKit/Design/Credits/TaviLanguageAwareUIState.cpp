/*
 * Gives the credits presenters a language that is either a fixed override or the current interface
 * language. It calls languageChanged() whenever either may have changed. The global notifier
 * drives the revision counter through a queued call, while setting a different override calls
 * languageChanged() directly, with no revision step.
 */
#include "TaviKit/Design/Credits/TaviLanguageAwareUIState.h"

#include <QPointer>

TaviLanguageAwareUIState::TaviLanguageAwareUIState(QObject *parent) : QObject(parent)
{
    // The notification comes on the thread that changed the language; the step is taken on this
    // object's thread, one turn later, and only while the object lives.
    connect(TaviLanguageNotifier::instance(), &TaviLanguageNotifier::languageDidChange, this, [this] {
        // Taken in the handler, so the queued lambda can see whether this object was destroyed
        // before it ran.
        QPointer<TaviLanguageAwareUIState> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->bumpRevision();
            },
            Qt::QueuedConnection);
    });
}

TaviLanguageAwareUIState::~TaviLanguageAwareUIState() = default;

void TaviLanguageAwareUIState::setLanguageOverride(std::optional<TaviLanguage> language)
{
    // An equal override, including nullopt replaced by nullopt, emits nothing.
    if (language == m_languageOverride)
        return;
    m_languageOverride = language;
    Q_EMIT languageOverrideChanged();
    languageChanged();
}

QString TaviLanguageAwareUIState::languageOverrideCode() const
{
    return m_languageOverride ? m_languageOverride->rawValue() : QString();
}

void TaviLanguageAwareUIState::setLanguageOverrideCode(const QString &code)
{
    // fromRaw gives nullopt for an unknown code, which clears the override.
    setLanguageOverride(TaviLanguage::fromRaw(code));
}

TaviLanguage TaviLanguageAwareUIState::resolvedLanguage() const
{
    // current() is read on each call, so without an override every render follows the latest
    // interface language.
    return m_languageOverride.value_or(TaviLanguage::current());
}

void TaviLanguageAwareUIState::bumpRevision()
{
    // The counter only grows, and each step re-evaluates the QML bindings that read
    // languageRevision.
    ++m_languageRevision;
    Q_EMIT languageRevisionChanged();
    languageChanged();
}
