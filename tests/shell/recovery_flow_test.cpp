// A measurement that a crash cut short comes back at the next start, and its journal stays
// until the recovered measurement is saved or given up.
#include "shell/main_form.h"

#include "devices/acquisition.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QFile>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
class RecoveryFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_SIM_CHANNELS", "0x13");
        qputenv("ZOLT3_SIM_RECORDS", "25");
        // A fresh simulated logger: the library keeps its device while this stays the same.
        static int generation = 0;
        qputenv("ZOLT3_USB_ID", "recovery-" + QByteArray::number(++generation));
        TUSBZolt::SetDelays({0, 0, 0});
    }
    void TearDown() override {
        TUSBZolt::SetDelays({});
        for (const char* v :
             {"ZOLT3_TRANSPORT", "ZOLT3_SIM_CHANNELS", "ZOLT3_SIM_RECORDS", "ZOLT3_USB_ID"})
            qunsetenv(v);
    }
    std::unique_ptr<TMainForm> startProgram() {
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        auto form = std::make_unique<TMainForm>(o);
        form->Start({});
        return form;
    }
    // A program that reads the logger's memory and is then gone without a word (as after
    // a kill): its journal is left behind. Returns the rows it had.
    std::vector<quint32> crashAfterReadout(QString* journal) {
        auto form = startProgram();
        form->settings().SetZoltType(1);
        form->settings().SetZoltMode(1);
        form->action("actMeasurementStart")->trigger();
        TMessungFrame* page = form->ActiveMeasurementPage();
        EXPECT_EQ(page->Measurement().RowCount(), 25);
        // Named and marked before the crash: the journal keeps that too.
        page->Measurement().AddMarker(2000, QStringLiteral("Tür zu"));
        dialogs.text(QStringLiteral("Werkstück"));
        page->RenameColumn(2);
        *journal =
            page->acquisition().Journal() ? page->acquisition().Journal()->Path() : QString();
        return page->Measurement().RowTable();
    }
    static QString offerText() { return QStringLiteral("Wiederherstellen?"); }

    TemporaryProgramFolder folder;
    TemporaryRecoveryFolder recovery;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
};
} // namespace

TEST_F(RecoveryFlowTest, AcceptedRecoveryIsAPageOfItsOwnUntilSaved) {
    QString journal;
    const std::vector<quint32> rows = crashAfterReadout(&journal);
    ASSERT_TRUE(QFile::exists(journal));

    auto form = startProgram();
    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    form->OfferRecovery();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("mit 25 Werten wurde gefunden. Wiederherstellen?"))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().buttons, Dialogs::Buttons::YesNoCancel);
    ASSERT_EQ(form->pages()->count(), 2);
    EXPECT_EQ(form->pages()->tabText(1), "Wiederhergestellte Messung");
    TMessungFrame* page = form->ActiveMeasurementPage();
    EXPECT_EQ(page->Measurement().RowTable(), rows);
    EXPECT_EQ(page->Measurement().GetChannel(0)->Name, "Kanal 1");
    EXPECT_EQ(page->Measurement().GetChannel(1)->Name, "Werkstück");
    EXPECT_EQ(page->Measurement().GetChannel(2)->Name, "Kanal 5");
    ASSERT_EQ(page->Measurement().MarkerCount(), 1);
    EXPECT_EQ(page->Measurement().GetMarker(0)->Time, 2000);
    EXPECT_EQ(page->Measurement().GetMarker(0)->Text, "Tür zu");
    EXPECT_TRUE(page->markersShown());
    EXPECT_TRUE(RecoveryJournal::IsLive(journal)) << "no second instance may take it now";

    // A second instance started meanwhile is not offered it.
    auto second = startProgram();
    dialogs.clear();
    second->OfferRecovery();
    EXPECT_TRUE(dialogs.calls().empty());
    second.reset();

    const QString file = folder.path("gerettet.zolt");
    dialogs.file(file);
    form->action("actMeasurementSaveAs")->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(journal)) << "saved: the journal has done its work";
}

// "Nein" gives the rows up, "Abbrechen" leaves them for the next start; closing a
// recovered page unsaved asks, and "Nein" there gives them up too.
TEST_F(RecoveryFlowTest, DeclinedDeferredOrClosedUnsaved) {
    const struct {
        const char* what;
        Dialogs::Answer offer;
        bool closeWithNo;
        bool journalLeft;
    } cases[] = {
        {"declined", Dialogs::Answer::No, false, false},
        {"asked again next start", Dialogs::Answer::Cancel, false, true},
        {"recovered, then closed unsaved", Dialogs::Answer::Yes, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString journal;
        crashAfterReadout(&journal);
        auto form = startProgram();
        dialogs.clear();
        dialogs.answer(c.offer);
        form->OfferRecovery();
        if (c.closeWithNo) {
            dialogs.answer(Dialogs::Answer::No);
            form->action("actMeasurementClose")->trigger();
            EXPECT_TRUE(dialogs.last().text.contains("wurde nicht gespeichert"));
        }
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(form->pages()->count(), 1);
        form.reset();
        EXPECT_EQ(QFile::exists(journal), c.journalLeft);
        EXPECT_FALSE(c.journalLeft && RecoveryJournal::IsLive(journal));
        if (c.journalLeft) QFile::remove(journal);
    }
}

// A journal whose rows were saved, cleared or deleted by the user is gone; a program that
// still measures keeps its own from every other instance.
TEST_F(RecoveryFlowTest, NothingIsOfferedThatWasSavedGivenUpOrIsStillMeasured) {
    auto form = startProgram();
    form->settings().SetZoltType(1);
    form->settings().SetZoltMode(1);
    auto readout = [&] {
        form->action("actMeasurementStart")->trigger();
        return form->ActiveMeasurementPage()->acquisition().Journal()->Path();
    };
    QString journal = readout();
    dialogs.file(folder.path("a.zolt"));
    form->action("actMeasurementSaveAs")->trigger();
    EXPECT_FALSE(QFile::exists(journal)) << "saved";

    dialogs.answer(Dialogs::Answer::Yes); // "Eine neue Messung überschreibt ..."
    journal = readout();
    dialogs.answer(Dialogs::Answer::Yes);
    form->action("actMeasurementClear")->trigger();
    EXPECT_FALSE(QFile::exists(journal)) << "cleared";

    journal = readout();
    dialogs.answer(Dialogs::Answer::Yes);
    form->action("actMeasurementDelete")->trigger();
    EXPECT_FALSE(QFile::exists(journal)) << "deleted";

    form->action("actMeasurementNew")->trigger();
    journal = readout();
    auto other = startProgram();
    dialogs.clear();
    other->OfferRecovery();
    EXPECT_TRUE(dialogs.calls().empty()) << "the first program still holds its rows";
    EXPECT_TRUE(QFile::exists(journal));
}

// A damaged record in the middle of a journal is named in the offer, as zoltctl names it;
// the rows after it come back with the others.
TEST_F(RecoveryFlowTest, DamageInTheJournalIsSaidAndTheRowsAfterItComeBack) {
    QString journal;
    const std::vector<quint32> rows = crashAfterReadout(&journal);
    JournalContents whole;
    ASSERT_TRUE(RecoveryJournal::Read(journal, whole, nullptr));
    ASSERT_EQ(whole.Rows.size(), 25u);
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(RecoveryJournal::EncodeRow(whole.Rows[10]));
    ASSERT_GT(at, 0);
    bytes[at + 8] = static_cast<char>(bytes[at + 8] ^ 0x40);
    file.seek(0);
    file.write(bytes);
    file.close();

    auto form = startProgram();
    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    form->OfferRecovery();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const QString text = dialogs.last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" ist beschädigt (Byte %2): 1 Datensätze sind "
                                             "verloren. Die 24 unbeschädigten Zeilen")
                                  .arg(journal)
                                  .arg(at)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("mit 24 Werten wurde gefunden")) << text.toStdString();
    TMessungFrame* page = form->ActiveMeasurementPage();
    ASSERT_EQ(page->Measurement().RowCount(), 24);
    const int stride = page->Measurement().ChannelCount() + 2;
    std::vector<quint32> expected = rows;
    expected.erase(expected.begin() + 10 * stride, expected.begin() + 11 * stride);
    EXPECT_EQ(page->Measurement().RowTable(), expected);
}
