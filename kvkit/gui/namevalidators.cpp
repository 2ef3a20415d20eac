/*
 * Builds a new validator on each call from a shared pattern; first names follow the surname
 * pattern.
 */
#include "namevalidators.h"

#include "validators.h"

#include <QRegExpValidator>

QRegExpValidator* surnameValidator()
{
    return new QRegExpValidator(surnamePattern());
}

QRegExpValidator* firstNameValidator()
{
    return surnameValidator();
}

QRegExpValidator* userNameValidator()
{
    return new QRegExpValidator(userNamePattern());
}
