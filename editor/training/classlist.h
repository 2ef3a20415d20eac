#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// A class list saved by a spreadsheet as CSV, read for a group: its encoding (UTF-8, with or
// without a byte-order mark, or windows-1251) and separator (";" or ",") told from the bytes, the
// first row taken as the header. Each further row gives one learner's name as the client stores
// it: "Фамилия Имя" from the columns "Фамилия" and "Имя", otherwise the text of a column "ФИО"
// (or "Ученик", "Имя пользователя"), otherwise of the first column.
struct ClassList {
    // One learner's row and whether the name can be taken.
    struct Entry {
        // The row in the file, counted from 1 (the header is row 1).
        int row = 0;
        QString name;
        // Why the name cannot be taken; empty when it can.
        QString problem;
    };

    // The largest file taken: a class list is a few kilobytes.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    static ClassList read(QString const& path);
    static ClassList fromBytes(QByteArray const& bytes);

    // The names that can be taken, in file order.
    QStringList acceptedNames() const;
    int rejectedCount() const;

    // Why nothing could be read (the file is missing, too large, or holds no names); empty when read.
    QString error;
    QString encodingName;
    QChar separator;
    QStringList header;
    QList<Entry> entries;
};
