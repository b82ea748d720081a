#pragma once

#include <QString>
#include <QTime>

// Keeps only digits and "," and converts what is left in the user's number format;
// empty or unconvertible text gives 0.
double ParseNumber(const QString& text);

// A time as the user's locale writes its long form, without the time zone Qt appends:
// hours, minutes and seconds ("14:32:05" in German).
QString LongTimeText(const QTime& time);
