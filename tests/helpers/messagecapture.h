#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects what Qt's debug stream receives while it lives.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(MessageCapture const&) = delete;
    MessageCapture& operator=(MessageCapture const&) = delete;

    QStringList debugLines() const;

private:
    QtMessageHandler m_previous;
};
