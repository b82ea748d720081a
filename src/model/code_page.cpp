/*
 * Finds what a measurement's texts would lose when a file keeps them in Windows-1252, and asks
 * before saving. The CodePageLoss constructor checks the texts covered by the chosen StoredTexts,
 * collecting each missing character once and each place where one occurs, then looks for two
 * different channel names that encode to the same bytes. ConfirmCodePage refuses the save on such
 * a clash and otherwise asks only when some character would be lost.
 */
#include "model/code_page.h"

#include "model/messung_info.h"
#include "platform/win1252.h"

CodePageLoss::CodePageLoss(const TMessungInfo& m, StoredTexts stored) {
    const auto look = [this](const QString& text, const QString& place) {
        const QStringList lacking = Win1252Lacks(text);
        // A text that encodes fully names no place.
        if (lacking.isEmpty()) return;
        where_ << place;
        for (const QString& character : lacking)
            if (!characters_.contains(character)) characters_ << character;
    };
    // Every kind stores the channel names; the three fields are skipped only for the worksheet,
    // and marker texts are checked only for All.
    if (stored != StoredTexts::ChannelNames) {
        look(m.Title, tr("Messungsname"));
        look(m.User, tr("Gemessen durch"));
        look(m.Description, tr("Messungsbeschreibung"));
    }
    for (int c = 0; c < m.ChannelCount(); ++c)
        look(m.GetChannel(c)->Name, tr("Kanal %1").arg(c + 1));
    if (stored == StoredTexts::All)
        for (int i = 0; i < m.MarkerCount(); ++i)
            look(m.GetMarker(i)->Text, tr("Marker %1").arg(i + 1));

    // Runs only when a character is lost: without loss every name encodes as itself, so different
    // names stay different. The first clash found ends both loops.
    for (int a = 0; a < m.ChannelCount() && !clash_ && !characters_.isEmpty(); ++a)
        for (int b = a + 1; b < m.ChannelCount(); ++b) {
            const QString& first = m.GetChannel(a)->Name;
            const QString& second = m.GetChannel(b)->Name;
            // Names already equal are not a clash caused by the encoding.
            if (first != second && toWin1252(first) == toWin1252(second)) {
                clash_.emplace(first, second);
                break;
            }
        }
}

QString CodePageLoss::Text() const {
    QStringList shown;
    for (const QString& character : characters_)
        shown << QStringLiteral("„%1“").arg(character);
    return tr("Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind darin "
              "nicht enthalten und werden zu „?“: %1 (in: %2).")
        .arg(shown.join(QStringLiteral(", ")), where_.join(QStringLiteral(", ")));
}

QString CodePageLoss::ClashText() const {
    if (!clash_) return {};
    return tr("Die Kanalnamen „%1“ und „%2“ würden in der Datei beide zu „%3“.")
        .arg(clash_->first, clash_->second, fromWin1252(toWin1252(clash_->first)));
}

bool ConfirmCodePage(const TMessungInfo& m, StoredTexts stored, Dialogs::Owner owner) {
    const CodePageLoss loss(m, stored);
    if (loss.Clash()) {
        dialogs().error(loss.ClashText() + QLatin1Char('\n') +
                            CodePageLoss::tr("Bitte benennen Sie einen der beiden Kanäle um; "
                                             "es wurde nichts gespeichert."),
                        owner);
        return false;
    }
    // No clash and no loss: the file is written without a question.
    if (loss.Characters().isEmpty()) return true;
    // Cancel is the default answer; only Ok lets the file be written.
    return dialogs().message(CodePageLoss::tr("Bestätigen"),
                             loss.Text() + QLatin1Char('\n') +
                                 CodePageLoss::tr("Trotzdem speichern?"),
                             Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel,
                             Dialogs::Answer::Cancel, owner) == Dialogs::Answer::Ok;
}
