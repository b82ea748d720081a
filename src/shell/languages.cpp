/*
 * Manages the interface language. German is built in, and further languages come from
 * zolt_<code>.qm files in the companion folders, recognised only for the codes in kKnown. switchTo
 * removes the installed program translator, falls back to German and then installs the requested
 * file if it loads; installQtTexts then adds Qt's own translations for the resulting language.
 * Both translators live in function-local unique_ptrs and are removed from the application before
 * they are destroyed. choose shows a list dialog and switches to the picked language.
 */
#include "shell/languages.h"

#include "platform/program_folder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

namespace {
struct Known {
    const char* code;
    int localeId;
    const char* name;
};
// Pairs a file code with its locale id and the name shown in the list.
constexpr Known kKnown[] = {
    {"de", 7, "Deutsch"},   {"en", 9, "English"},  {"fr", 12, "Français"},
    {"it", 16, "Italiano"}, {"es", 10, "Español"}, {"nl", 19, "Nederlands"},
};
} // namespace

std::unique_ptr<QTranslator>& Languages::translator() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

std::unique_ptr<QTranslator>& Languages::qtTranslator() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

void Languages::installQtTexts(int localeId) {
    // The old translator is removed from the application before it is destroyed. An id not in
    // kKnown, or a missing qtbase file, leaves none installed.
    if (qtTranslator()) {
        QCoreApplication::removeTranslator(qtTranslator().get());
        qtTranslator().reset();
    }
    for (const Known& k : kKnown) {
        if (k.localeId != localeId) continue;
        auto t = std::make_unique<QTranslator>();
        // Without Qt's translations installed, Qt's texts stay English.
        if (!t->load(QStringLiteral("qtbase_") + QLatin1String(k.code),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return;
        QCoreApplication::installTranslator(t.get());
        qtTranslator() = std::move(t);
        return;
    }
}

int& Languages::currentId() {
    static int id = kGerman;
    return id;
}

QList<Languages::Language> Languages::available() {
    QList<Language> out{{kGerman, QStringLiteral("Deutsch"), QString()}};
    // A language found in an earlier folder hides the same one in a later folder.
    for (const QString& path : CompanionFolders()) {
        const QDir folder(path);
        const QStringList files =
            folder.entryList({QStringLiteral("zolt_*.qm")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // Strips the "zolt_" prefix and the ".qm" suffix: "zolt_fr.qm" has 10 characters, so
            // mid(5, 2) gives "fr".
            const QString code = file.mid(5, file.size() - 8);
            for (const Known& k : kKnown) {
                // Unknown codes and a German file are skipped, since German is always present
                // without a file.
                if (code != QLatin1String(k.code) || k.localeId == kGerman) continue;
                const bool known = std::any_of(out.begin(), out.end(), [&](const Language& l) {
                    return l.localeId == k.localeId;
                });
                if (!known)
                    out.append({k.localeId, QString::fromUtf8(k.name), folder.filePath(file)});
            }
        }
    }
    return out;
}

int Languages::alternativeCount() {
    // German is always in the list, so this counts the other languages; 0 means only German.
    return static_cast<int>(available().size()) - 1;
}

bool Languages::switchTo(int localeId) {
    if (translator()) {
        QCoreApplication::removeTranslator(translator().get());
        translator().reset();
    }
    // Starts from German, so an id that no available file provides, or whose file fails to load,
    // leaves German active and returns false.
    currentId() = kGerman;
    bool switched = localeId == kGerman;
    if (localeId != kGerman && localeId != 0) {
        for (const Language& l : available()) {
            if (l.localeId != localeId) continue;
            auto t = std::make_unique<QTranslator>();
            if (!t->load(l.qmFile)) break;
            QCoreApplication::installTranslator(t.get());
            translator() = std::move(t);
            currentId() = localeId;
            switched = true;
            break;
        }
    }
    // Qt's texts follow the language actually active, not the one asked for.
    installQtTexts(currentId());
    return switched;
}

int Languages::current() {
    return currentId();
}

std::optional<int> Languages::choose(QWidget* parent) {
    // At the first start nothing is installed yet: the dialog's own buttons speak the
    // language it is shown in.
    if (!qtTranslator()) installQtTexts(current());
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("LanguageForm"));
    dialog.setWindowTitle(tr("Sprache"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Bitte wählen Sie die Sprache der Benutzeroberfläche:")));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstLanguages"));
    for (const Language& l : available()) {
        auto* item = new QListWidgetItem(l.name, list);
        item->setData(Qt::UserRole, l.localeId);
        if (l.localeId == current()) list->setCurrentItem(item);
    }
    // When the current language is not in the list, the first row is preselected.
    if (!list->currentItem() && list->count() > 0) list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Cancel, or no selected row, returns nothing and leaves the language unchanged. An accepted
    // choice is returned even if switchTo could not load it.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
    const int id = list->currentItem()->data(Qt::UserRole).toInt();
    switchTo(id);
    return id;
}
