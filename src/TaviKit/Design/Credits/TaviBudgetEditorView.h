#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorUIState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The budget editor as shown: a header that opens and closes it and, while open, the daily and
// monthly cap fields, a message line and the Save and Clear buttons.
struct TaviBudgetEditorView
{
    Q_GADGET
    QML_VALUE_TYPE(budgetEditorView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QString chevron MEMBER chevron)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(QString dailyLabel MEMBER dailyLabel)
    Q_PROPERTY(QString monthlyLabel MEMBER monthlyLabel)
    Q_PROPERTY(QString placeholder MEMBER placeholder)
    Q_PROPERTY(QString dailyText MEMBER dailyText)
    Q_PROPERTY(QString monthlyText MEMBER monthlyText)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QColor messageColor MEMBER messageColor)
    Q_PROPERTY(QString saveText MEMBER saveText)
    Q_PROPERTY(bool saveEnabled MEMBER saveEnabled)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(bool showClear MEMBER showClear)
    Q_PROPERTY(QString clearText MEMBER clearText)
    Q_PROPERTY(bool clearEnabled MEMBER clearEnabled)

public:
    QString title{};
    QString hint{};    // "Edit" closed, "Hide" open
    QString chevron{}; // symbol name
    bool expanded = false;
    QString dailyLabel{};
    QString monthlyLabel{};
    QString placeholder{};
    QString dailyText{};
    QString monthlyText{};
    QString message{}; // "" for none
    QColor messageColor{};
    QString saveText{};
    bool saveEnabled = true;
    bool saving = false; // the spinner beside the Save text
    bool showClear = false;
    QString clearText{};
    bool clearEnabled = true;

    bool operator==(const TaviBudgetEditorView &) const = default;

    struct Input {
        TaviBudgetEditorUIState state{};
        std::optional<TaviAppBudgetStatus> budget{};
        bool isSavingBudget = false;
    };
    static TaviBudgetEditorView present(const Input &input, TaviLanguage language);
};
