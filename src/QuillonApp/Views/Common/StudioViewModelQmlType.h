#pragma once

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The Studio view model as a QML type of the QuillonViews module, so that every view declares
// `required property TorStudioViewModel viewModel`. Only the application makes one.
struct TorStudioViewModelQmlType
{
    Q_GADGET
    QML_FOREIGN(TorStudioViewModel)
    QML_NAMED_ELEMENT(TorStudioViewModel)
    QML_UNCREATABLE("The application makes the Studio view model.")
};
