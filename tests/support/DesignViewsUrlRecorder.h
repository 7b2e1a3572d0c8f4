#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the URLs that code under test asks the desktop to open, once
// installed with QDesktopServices::setUrlHandler(scheme, recorder, "open").
class DesignViewsUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};
