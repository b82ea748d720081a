#pragma once

#include <QByteArray>
#include <QString>

// The password encoding behind every password check; passwords are only ever compared
// in this form. Works on the Windows-1252 bytes of the text.
QByteArray EncodePassword(const QString& text);
