/*
 * Backs the language picker list. Row 0 is the system entry and row 1 is a divider. From
 * firstLanguageRow on there is one row per language, taken once from TaviLanguage::sortedCases().
 * m_language is the owner's language: it drives the checked row and the language of the model's
 * own texts. m_followingSystem mirrors whether the stored preference is "system". Choosing a row
 * stores through TaviLanguage and updates the flag, then reports a concrete language through the
 * callback and languageSelected. Because the row set never changes after construction, updates are
 * announced only through dataChanged and the property signals.
 */
#include "TaviKit/Design/Language/TaviLanguagePickerModel.h"

#include "TaviKit/Localization/TaviText.h"

namespace {

bool storedPreferenceFollowsSystem()
{
    // The comparison is case-insensitive, so a stored code in any letter case counts as following
    // the system.
    return TaviLanguage::storedPreferenceCode().compare(TaviLanguage::systemPreferenceCode, Qt::CaseInsensitive) == 0;
}

} // namespace

TaviLanguagePickerModel::TaviLanguagePickerModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_languages(TaviLanguage::sortedCases())
    , m_language(TaviLanguage::current())
    , m_followingSystem(storedPreferenceFollowsSystem())
{
}

int TaviLanguagePickerModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows. For example, 5 languages give 2 + 5 = 7 rows.
    return parent.isValid() ? 0 : firstLanguageRow + int(m_languages.size());
}

std::optional<TaviLanguage> TaviLanguagePickerModel::languageAt(int row) const
{
    // Rows 0 and 1, and anything outside the list, give nullopt. data maps this to the system or
    // divider kind.
    if (row < firstLanguageRow || row >= rowCount())
        return std::nullopt;
    return m_languages.at(row - firstLanguageRow);
}

QVariant TaviLanguagePickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const std::optional<TaviLanguage> language = languageAt(row);
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        if (row == systemRow)
            return systemEntryLabel();
        return language ? rowLabel(*language) : QString();
    case KindRole:
        // Every row other than row 0 that has no language reports itself as the divider.
        return row == systemRow ? SystemEntry : language ? LanguageEntry : Divider;
    case CodeRole:
        return language ? language->rawValue() : QString();
    case CheckedRole:
        if (row == systemRow)
            return m_followingSystem;
        // While the system is followed, only the system row is checked, even if m_language matches
        // a language row.
        return language && !m_followingSystem && *language == m_language;
    default:
        return {};
    }
}

QHash<int, QByteArray> TaviLanguagePickerModel::roleNames() const
{
    return {{LabelRole, "label"}, {KindRole, "kind"}, {CodeRole, "code"}, {CheckedRole, "isChecked"}};
}

void TaviLanguagePickerModel::setLanguage(TaviLanguage language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
    Q_EMIT textsChanged();
    Q_EMIT currentIndexChanged();
    // Every row is refreshed because the checked state and the system row's label both depend on
    // m_language.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void TaviLanguagePickerModel::setLanguageCode(const QString &code)
{
    // Unknown codes are ignored, which leaves the language unchanged and emits no signals.
    if (const auto language = TaviLanguage::fromRaw(code))
        setLanguage(*language);
}

QString TaviLanguagePickerModel::title() const
{
    return m_title.isEmpty() ? tooltip() : m_title;
}

void TaviLanguagePickerModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT textsChanged();
}

void TaviLanguagePickerModel::setShowTitle(bool show)
{
    if (m_showTitle == show)
        return;
    m_showTitle = show;
    Q_EMIT showTitleChanged();
}

int TaviLanguagePickerModel::currentIndex() const
{
    if (m_followingSystem)
        return systemRow;
    // For example, the third language in the list is at row 2 + 2 = 4.
    return firstLanguageRow + int(m_languages.indexOf(m_language));
}

QString TaviLanguagePickerModel::systemEntryLabel(TaviLanguage language)
{
    return taviText(QStringLiteral("System Language"), QStringLiteral("Sistem Dili"), language)
        + QStringLiteral(" (") + TaviLanguage::systemResolved().nativeName() + QStringLiteral(")");
}

QString TaviLanguagePickerModel::rowLabel(TaviLanguage language)
{
    const QString label = language.displayName();
    const QString native = language.nativeName();
    if (!native.isRightToLeft())
        return label;
    // The display name begins with the native name.
    return QChar(0x2068) + native + QChar(0x2069) + label.mid(native.size());
}

QString TaviLanguagePickerModel::tooltip() const
{
    return taviText(QStringLiteral("Language"), QStringLiteral("Dil"), m_language);
}

void TaviLanguagePickerModel::chooseRow(int row)
{
    if (row == systemRow)
        chooseSystem();
    else if (const auto language = languageAt(row))
        chooseLanguage(*language);
}

void TaviLanguagePickerModel::chooseSystem()
{
    // The flag is set first, so isFollowingSystem is already true while the owner's callback runs.
    setFollowingSystem(true);
    // The owner's callback runs while the stored preference is guarded, so an
    // owner that sets the reported language as current leaves "system" stored.
    TaviLanguage::applyFollowSystem([this] { report(TaviLanguage::systemResolved()); });
}

void TaviLanguagePickerModel::chooseLanguage(const QString &code)
{
    if (const auto language = TaviLanguage::fromRaw(code))
        chooseLanguage(*language);
}

void TaviLanguagePickerModel::chooseLanguage(TaviLanguage language)
{
    // The choice is stored first, then the flag is cleared, then it is reported, so the owner
    // always sees the choice already stored.
    TaviLanguage::setCurrent(language);
    setFollowingSystem(false);
    report(language);
}

void TaviLanguagePickerModel::syncFromDefaults()
{
    setFollowingSystem(storedPreferenceFollowsSystem());
    // The system language may have changed while the control was hidden.
    Q_EMIT textsChanged();
    // Only the system row's label roles are refreshed, since only that text names the current
    // system language.
    Q_EMIT dataChanged(index(systemRow), index(systemRow), {LabelRole, Qt::DisplayRole});
}

void TaviLanguagePickerModel::setFollowingSystem(bool following)
{
    // Returning early on an unchanged value avoids repeated property signals and a full
    // CheckedRole refresh.
    if (m_followingSystem == following)
        return;
    m_followingSystem = following;
    Q_EMIT followingSystemChanged();
    Q_EMIT currentIndexChanged();
    refreshChecks();
}

void TaviLanguagePickerModel::refreshChecks()
{
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {CheckedRole});
}

void TaviLanguagePickerModel::report(TaviLanguage language)
{
    // The C++ callback runs first, then the QML signal. Both receive the same language.
    if (m_onSelect)
        m_onSelect(language);
    Q_EMIT languageSelected(language.rawValue());
}
