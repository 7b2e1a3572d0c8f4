#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary tree for the lifetime of
// the object, so a test never reads or writes the user's own files.
class QuillonTestEnvironment
{
public:
    QuillonTestEnvironment();
    ~QuillonTestEnvironment();

    QuillonTestEnvironment(const QuillonTestEnvironment &) = delete;
    QuillonTestEnvironment &operator=(const QuillonTestEnvironment &) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const;
    QString dataHome() const;   // XDG_DATA_HOME
    QString configHome() const; // XDG_CONFIG_HOME

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[4];
    bool m_had[4] = {};
};
