#pragma once

#include <QString>
#include <QTemporaryDir>

// Makes `path` the process's working folder for its life and gives the previous one back.
class CurrentFolder {
public:
    explicit CurrentFolder(QString const& path);
    ~CurrentFolder();
    CurrentFolder(CurrentFolder const&) = delete;
    CurrentFolder& operator=(CurrentFolder const&) = delete;

    // False when the folder could not be entered (the working folder is then unchanged).
    bool isEntered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};

// A fresh temporary folder that is the working folder for the fixture's life.
class WorkingFolder {
public:
    WorkingFolder();
    WorkingFolder(WorkingFolder const&) = delete;
    WorkingFolder& operator=(WorkingFolder const&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(QString const& name) const { return m_dir.filePath(name); }

private:
    // Declared first: the folder must still exist when the guard leaves it.
    QTemporaryDir m_dir;
    CurrentFolder m_current;
};
