#pragma once

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class TMessungInfo;

// Which texts of a measurement a file keeps in Windows-1252.
enum class StoredTexts {
    All,          // .zolt and .mref: the fields, channel names and marker texts
    NoMarkers,    // the text export: the fields and channel names
    ChannelNames, // the .xls worksheet
};

// What a measurement's texts lose in a file that keeps them in Windows-1252, where every
// character outside the code page becomes "?".
class CodePageLoss {
    Q_DECLARE_TR_FUNCTIONS(CodePageLoss)

public:
    CodePageLoss(const TMessungInfo& m, StoredTexts stored);

    // The characters that become "?", each once.
    const QStringList& Characters() const { return characters_; }
    // The first two different channel names that become the same name.
    const std::optional<std::pair<QString, QString>>& Clash() const { return clash_; }

    // Which characters are replaced, and where.
    QString Text() const;
    // Which two channel names would become one.
    QString ClashText() const;

private:
    QStringList characters_;
    QStringList where_;
    std::optional<std::pair<QString, QString>> clash_;
};

// Before the program saves: two channel names that would become one are refused with a
// message; characters that would become "?" are named, and the user goes on or cancels.
// True when the file may be written.
bool ConfirmCodePage(const TMessungInfo& m, StoredTexts stored,
                     Dialogs::Owner owner = Dialogs::Owner::ActiveWindow);
