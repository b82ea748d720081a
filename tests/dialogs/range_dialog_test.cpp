// The range dialog of the analysis, driven as a user would, offscreen.

#include "analysis/analyse_definition.h"
#include "analysis/analyse_info.h"
#include "dialogs/config_analysis_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;
using Field = RangeEditor::Field;

class RangeDialog : public ::testing::Test {
protected:
    RangeDialog() : german(germanLocale()) {}
    // A fresh form on `analysis`; created after the locale is set.
    TConfigAnalysisForm& form() {
        // Built on first use rather than in the constructor, so a test such as
        // GreaterDisablesTheLimitButApplyStillWritesIt can fill `analysis` before the form reads
        // it. form_ is declared last, so it is destroyed before the members it was built on.
        if (!form_) form_ = std::make_unique<TConfigAnalysisForm>(analysis);
        return *form_;
    }
    // findChild returns null when no child has that name, so a renamed widget makes the calling
    // test crash instead of failing quietly.
    QLineEdit* edit(const char* name) { return form().findChild<QLineEdit*>(name); }
    QCheckBox* box(const char* name) { return form().findChild<QCheckBox*>(name); }
    QComboBox* condition() { return form().findChild<QComboBox*>("comboCond"); }
    bool applyEnabled() { return form().button("btnApply")->isEnabled(); }
    // Types a name and presses add as a user would; every other editor keeps whatever value it
    // already holds.
    void addNamed(const QString& name) {
        edit("edtName")->setText(name);
        form().Add();
    }

    TemporaryProgramFolder folder;
    LocaleScope german;
    ScopedScriptedDialogs dialogs;
    TAnalyseInfo analysis;
    std::unique_ptr<TConfigAnalysisForm> form_;
};
} // namespace

// Each row feeds one threshold and limit pair to RangeEditor::ToRange directly, without the form.
// Halves go to even: "0,25" is 2.5 tenths and stores 2, while "0,75" is 7.5 tenths and stores 8.
// The ends "-3276,8" and "3276,7" store -32768 and 32767 tenths. A dot, an exponent or an empty
// text is refused, and the refusal names the field that failed.
TEST_F(RangeDialog, TemperaturesConvertInTheUsersFormatWithHalvesToEven) {
    const struct {
        const char* threshold;
        const char* limit;
        std::optional<qint32> stored; // threshold in tenths; nothing when refused
        Field failing;
    } cases[] = {
        {"25,5", "0,0", 255, Field::None},       {"25.5", "0,0", {}, Field::Threshold},
        {"0,25", "0,0", 2, Field::None},         {"0,75", "0,0", 8, Field::None},
        {"-18,5", "0,0", -185, Field::None},     {"", "0,0", {}, Field::Threshold},
        {"30", "abc", {}, Field::Limit},         {"1.000", "0", {}, Field::Threshold},
        {"3276,7", "0", 32767, Field::None},     {"-3276,8", "0", -32768, Field::None},
        {"99999999", "0", {}, Field::Threshold}, {"0", "3276,8", {}, Field::Limit},
        {"1e3", "0", {}, Field::Threshold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        // Cleared per case, so each refusal can be counted as exactly one message.
        dialogs.clear();
        RangeEditorValues v = RangeEditor::Initial();
        v.ThresholdText = QString::fromUtf8(c.threshold);
        v.LimitText = QString::fromUtf8(c.limit);
        const RangeEditor::Outcome out = RangeEditor::ToRange(v);
        EXPECT_EQ(out.Failing, c.failing);
        ASSERT_EQ(out.Range.has_value(), c.stored.has_value());
        if (c.stored) {
            // Threshold is kept unsigned (see the -185 cast in EditorsRoundTripThroughARange), so
            // it is cast back to compare negative values such as -185.
            EXPECT_EQ(static_cast<qint32>(out.Range->Threshold), *c.stored);
            EXPECT_TRUE(dialogs.messages().empty());
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            // The message quotes the limit text only when the limit failed: "30" with "abc"
            // reports "abc", and every other refusal quotes the threshold.
            const char* refused = c.failing == Field::Limit ? c.limit : c.threshold;
            EXPECT_EQ(dialogs.last().text,
                      QStringLiteral("\"%1\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von "
                                     "-3276,8 °C bis 3276,7 °C.")
                          .arg(QString::fromUtf8(refused)));
            EXPECT_EQ(dialogs.last().owner, Dialogs::Owner::None);
        }
    }
}

TEST_F(RangeDialog, AFailedAddChangesNothingAndFocusesTheField) {
    form().show();
    form().activateWindow();
    // hasFocus only reports true inside the active window, so the test waits for activation before
    // any focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    edit("edtSchwellTemp")->setText("25.5");
    // "25.5" uses a dot and is refused. The field then gets the focus with the refused text
    // selected, ready to be typed over.
    form().Add();
    EXPECT_EQ(analysis.RangeCount(), 0);
    EXPECT_TRUE(edit("edtSchwellTemp")->hasFocus());
    EXPECT_EQ(edit("edtSchwellTemp")->selectedText(), "25.5");
    // Nothing typed is swallowed: a letter makes no other number, it is refused.
    edit("edtSchwellTemp")->clear();
    // keyClicks goes through the field's own key handling, unlike setText, and the text check
    // below relies on that.
    QTest::keyClicks(edit("edtSchwellTemp"), "1e3");
    EXPECT_EQ(edit("edtSchwellTemp")->text(), "1e3");
    dialogs.clear();
    form().Add();
    EXPECT_EQ(analysis.RangeCount(), 0);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith("\"1e3\" ist hier keine gültige Zahl."));
}

TEST_F(RangeDialog, EditorsRoundTripThroughARange) {
    TAnalyseBereich r;
    r.Name = "Kühl 50%";
    // -18,5 °C in tenths, stored in the unsigned field as the bit pattern of -185.
    r.Threshold = static_cast<quint32>(-185);
    r.Limit = 300;
    r.Condition = TAnalyseBereich::Bounded;
    r.Border = TAnalyseBereich::Rising | TAnalyseBereich::Maximum;
    r.Color = 0x00123456;
    r.Transparency = 30;
    const RangeEditorValues v = RangeEditor::FromRange(r);
    EXPECT_EQ(v.ThresholdText, "-18,5");
    // A whole limit of 300 tenths is shown as "30", with no ",0" ending.
    EXPECT_EQ(v.LimitText, "30");
    form().ShowValues(v);
    EXPECT_EQ(form().EditorValues(), v); // a colour outside the list survives the picker
    // Full circle: range, then editor texts, then form widgets, then editor texts again, then
    // range. The result must equal the original.
    EXPECT_EQ(RangeEditor::ToRange(form().EditorValues()).Range, r);
}

TEST_F(RangeDialog, GreaterDisablesTheLimitButApplyStillWritesIt) {
    *analysis.Range(analysis.AddRange(-1)) = [] {
        TAnalyseBereich r;
        r.Name = "Heiß";
        r.Threshold = 500;
        r.Limit = 900;
        r.Border = TAnalyseBereich::Falling;
        return r;
    }();
    // With this range loaded, the limit and the four border boxes are disabled. They still show
    // its stored values, such as "90" for a limit of 900.
    form().FocusRow(0);
    EXPECT_FALSE(edit("edtGrenzTemp")->isEnabled());
    for (const char* name : {"chkSteigend", "chkFallend", "chkMaximum", "chkMinimum"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    EXPECT_EQ(edit("edtGrenzTemp")->text(), "90");
    EXPECT_FALSE(applyEnabled());

    // Values set on disabled editors still count as an edit and enable apply.
    edit("edtGrenzTemp")->setText("95,5");
    box("chkSteigend")->setChecked(true);
    EXPECT_TRUE(applyEnabled());
    form().Apply();
    EXPECT_EQ(analysis.Range(0)->Limit, 955u);
    // Apply writes the disabled editors too. "95,5" becomes 955 tenths, and the checked rising box
    // is added to the stored falling border.
    EXPECT_EQ(analysis.Range(0)->Border, TAnalyseBereich::Rising | TAnalyseBereich::Falling);
    EXPECT_FALSE(applyEnabled());

    // Choosing "begrenzt" enables them and counts as an edit.
    condition()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice. The signal
    // is therefore emitted by hand to run the form's handler.
    emit condition()->activated(2);
    EXPECT_TRUE(edit("edtGrenzTemp")->isEnabled());
    EXPECT_TRUE(box("chkMinimum")->isEnabled());
    EXPECT_TRUE(applyEnabled());
}

// Move(0) moves the focused row up and Move(1) moves it down. Row 0 up and row 2 down change
// nothing and show no message. Row 2 up swaps B and C, and the focus follows to row 1.
TEST_F(RangeDialog, MovingPastEitherEndFailsSilentlyAndTheFocusFollowsAMove) {
    for (const char* name : {"A", "B", "C"})
        addNamed(QString::fromLatin1(name));
    auto names = [this] {
        QStringList out;
        for (int i = 0; i < analysis.RangeCount(); ++i)
            out << analysis.Range(i)->Name;
        return out;
    };
    form().FocusRow(0);
    form().Move(0);
    EXPECT_EQ(names(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(form().FocusedRow(), 0);
    form().FocusRow(2);
    form().Move(1);
    EXPECT_EQ(names(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(form().FocusedRow(), 2);
    form().Move(0);
    EXPECT_EQ(names(), QStringList({"A", "C", "B"}));
    EXPECT_EQ(form().FocusedRow(), 1);
    EXPECT_EQ(form().areas()->item(1)->text(), "C");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(RangeDialog, ADuplicateNameIsRefusedAtAddAndApply) {
    addNamed("Kern");
    addNamed("Rand");
    addNamed("kern"); // a definition file does not tell case apart either
    // The third add is refused because names are compared without regard to case, and exactly one
    // message is shown.
    EXPECT_EQ(analysis.RangeCount(), 2);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("\"kern\""));

    form().FocusRow(1);
    edit("edtName")->setText("Kern");
    // Row 1 is renamed onto row 0's name, so apply leaves it as "Rand" and shows a second message.
    form().Apply();
    EXPECT_EQ(analysis.Range(1)->Name, "Rand");
    EXPECT_EQ(dialogs.messages().size(), 2u);
    // Keeping its own name, or a new one, is fine.
    edit("edtName")->setText("Rand");
    edit("edtSchwellTemp")->setText("12,5");
    // Row 1 keeps its own name, so the apply goes through: "12,5" is stored as 125 tenths and no
    // message is added.
    form().Apply();
    EXPECT_EQ(analysis.Range(1)->Threshold, 125u);
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

// A name is taken when the definition file would read it back as one already there: blanks
// around it, line breaks and characters its code page lacks do not make it another one.
// What is let in comes back whole from the saved file.
TEST_F(RangeDialog, NamesAreComparedAsTheDefinitionFileKeepsThem) {
    addNamed(QStringLiteral("Zwischen"));
    addNamed(QStringLiteral("Ofen \u2713"));
    const struct {
        QString name;
        bool refused;
    } cases[] = {
        {QStringLiteral("Zwischen "), true},   {QStringLiteral(" zwischen"), true},
        {QStringLiteral("Zwischen\t"), true},  {QStringLiteral("Zwischen\n"), true},
        {QStringLiteral("Ofen \u2717"), true}, // both "Ofen ?" in the file
        {QStringLiteral("Zwischen 2"), false}, {QStringLiteral("Zwi schen"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Counting before each add lets every case check only its own effect, whatever earlier
        // cases added.
        const int before = analysis.RangeCount();
        const std::size_t messages = dialogs.messages().size();
        addNamed(c.name);
        EXPECT_EQ(analysis.RangeCount(), before + (c.refused ? 0 : 1));
        EXPECT_EQ(dialogs.messages().size(), messages + (c.refused ? 1 : 0));
    }
    // Renaming a range onto another one's name is refused the same way.
    form().FocusRow(2);
    edit("edtName")->setText(QStringLiteral("Zwischen "));
    form().Apply();
    EXPECT_EQ(analysis.Range(2)->Name, QStringLiteral("Zwischen 2"));

    std::vector<TAnalyseBereich> ranges;
    for (int i = 0; i < analysis.RangeCount(); ++i)
        ranges.push_back(*analysis.Range(i));
    // Every range goes through a written and then parsed definition file in its order. Names are
    // compared through AnalyseDefinitionKey rather than as raw strings.
    const auto back = ParseAnalyseDefinition(WriteAnalyseDefinition(ranges));
    ASSERT_EQ(back.size(), ranges.size()) << "no range is lost in the file";
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(AnalyseDefinitionKey(back[i].Name), AnalyseDefinitionKey(ranges[i].Name));
}

TEST_F(RangeDialog, ApplyIsEnabledByEditsOnly) {
    // A freshly built form has nothing to apply.
    EXPECT_FALSE(applyEnabled());
    edit("edtName")->setText("Neu");
    EXPECT_TRUE(applyEnabled());
    form().Add();
    // Add takes the pending edits, so apply is disabled again.
    EXPECT_FALSE(applyEnabled());
    form().findChild<QSlider*>("tbarTransp")->setValue(40);
    EXPECT_TRUE(applyEnabled());
    form().FocusRow(0);
    // Moving the focus drops the slider value 40 that was never applied. The button is disabled
    // and the range still holds 80.
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(analysis.Range(0)->Transparency, 80);
    // Without a focused row apply changes no range.
    form().FocusRow(-1);
    edit("edtName")->setText("Anders");
    form().Apply();
    EXPECT_EQ(analysis.Range(0)->Name, "Neu");
}

TEST_F(RangeDialog, DeleteAndClearAskFirst) {
    addNamed("A");
    addNamed("B");
    form().FocusRow(0);
    // dialogs.answer sets the reply the scripted confirmation gives. No leaves both ranges in
    // place.
    dialogs.answer(Answer::No);
    form().Delete();
    EXPECT_EQ(analysis.RangeCount(), 2);
    dialogs.answer(Answer::Yes);
    // With Yes, the focused row 0, "A", is removed, and the list widget shrinks along with the
    // model.
    form().Delete();
    ASSERT_EQ(analysis.RangeCount(), 1);
    EXPECT_EQ(analysis.Range(0)->Name, "B");
    EXPECT_EQ(dialogs.last().text, "Wollen Sie den aktuellen Temperaturbereich wirklich löschen?");
    EXPECT_EQ(form().areas()->count(), 1);

    dialogs.answer(Answer::Yes);
    form().ClearList();
    EXPECT_EQ(analysis.RangeCount(), 0);
    EXPECT_EQ(form().areas()->count(), 0);
    // Asked also when there is nothing to clear.
    dialogs.answer(Answer::No);
    form().ClearList();
    EXPECT_EQ(dialogs.last().caption, "Bestätigen");
}

TEST_F(RangeDialog, EveryToolBarButtonShowsAPicture) {
    const auto actions = form().findChildren<QAction*>();
    int buttons = 0;
    for (const QAction* a : actions) {
        // Separators and actions without an object name are skipped; only named actions count as
        // buttons.
        if (a->isSeparator() || a->objectName().isEmpty()) continue;
        ++buttons;
        // Each icon is drawn at 16 by 16 and counts as a picture if any pixel has non-zero alpha.
        // An icon with nothing to draw gives an empty or fully transparent image and fails.
        const QImage image = a->icon().pixmap(16, 16).toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << a->objectName().toStdString();
    }
    // Guards against a form with no named actions, where the loop would pass without checking
    // anything.
    EXPECT_GT(buttons, 0);
}
