#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

// The records of a JSON array, each read by Record::fromJson from its object; an element that is
// no object reads as an empty object does.
template <typename Record> QList<Record> recordsFromJson(QJsonValue const& value)
{
    QList<Record> records;
    for (QJsonValue const& element : value.toArray())
        records.append(Record::fromJson(element.toObject()));
    return records;
}

template <typename Record> QJsonArray recordsToJson(QList<Record> const& records)
{
    QJsonArray array;
    for (Record const& record : records)
        array.append(record.toJson());
    return array;
}
