/*
 * Tests TMessungInfo, a measurement that keeps a flat table of rows (a time cell, one cell per
 * channel, then one trailing cell), value and time ranges that edits widen, lists of channels and
 * markers, a lookup of values by time and a password check on its info fields. Tests that open
 * dialogs first install ScopedScriptedDialogs, queue answers before the call that asks, and then
 * inspect the recorded calls. valueAtRowByRow recomputes ValueAt by a plain scan and is the
 * reference in the randomized comparison. DirectTable writes the row storage without the row
 * operations, so TimesInOrder stays false until RecountTimeOrder runs.
 */
#include "model/messung_info.h"
#include "model/password.h"
#include "model/spline.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {
using Answer = Dialogs::Answer;

// Cells go in the table's order: time first, then one cell per channel, then the trailing cell;
// e.g. row({25000, 230, 40, 1}) is one row for two channels.
TDataRow row(std::initializer_list<quint32> values) {
    return TDataRow(values);
}

// A measurement with `channels` channels and one measured row per (time, value) pair;
// every channel holds the same value.
void fill(TMessungInfo& m, int channels, const std::vector<std::pair<quint32, quint32>>& samples) {
    m.SetChannelCount(channels);
    for (const auto& [t, v] : samples) {
        // Every cell starts as v, and the time and trailing cells are then overwritten; with two
        // channels, the pair (100, 20) becomes {100, 20, 20, 1}.
        TDataRow r(channels + 2, v);
        r[0] = t;
        r[channels + 1] = 1;
        // A failing ASSERT leaves only fill, not the calling test, so a caller may go on with
        // fewer rows than it passed.
        ASSERT_TRUE(m.AddRow(r));
    }
}

std::vector<quint32> times(const TMessungInfo& m) {
    std::vector<quint32> out;
    for (int r = 0; r < m.RowCount(); ++r)
        out.push_back(m.GetTime(r));
    return out;
}

// The lookup of ValueAt row by row: the first row whose time lies beyond the instant,
// whatever the order of the rows.
qint32 valueAtRowByRow(const TMessungInfo& m, int channel, double seconds) {
    const int n = m.RowCount();
    if (n == 0) return 0;
    // Rounds to whole milliseconds first, so 1.0004 s becomes 1000 ms and 3.9996 s becomes 4000
    // ms, as the cases in ValueAtInterpolatesLinearly expect.
    const double a = std::nearbyint(seconds * 1000.0);
    // Checks against the first and last rows, not the smallest and largest times, so an unordered
    // table is range-checked the way ValueAt is meant to check it.
    if (a < m.GetTime(0) || a > m.GetTime(n - 1)) return 0;
    if (a == m.GetTime(n - 1)) return static_cast<qint32>(m.GetValue(n - 1, channel));
    // Here GetTime(0) <= a < GetTime(n - 1), so the scan stops at an index from 1 to n - 1 and
    // both i - 1 and i are valid rows.
    int i = 0;
    while (m.GetTime(i) <= a)
        ++i;
    const double t0 = m.GetTime(i - 1), t1 = m.GetTime(i);
    // Cells are read back through qint32 so that negative readings interpolate as negatives
    // instead of as huge unsigned values.
    const double v0 = static_cast<qint32>(m.GetValue(i - 1, channel));
    const double v1 = static_cast<qint32>(m.GetValue(i, channel));
    // Worked case: rows (1000, 200) and (2000, 300) at 1.25 s give a = 1250, i = 1, and 200 + 100
    // * 250 / 1000 = 225.
    return static_cast<qint32>(std::nearbyint(v0 + (v1 - v0) * (a - t0) / (t1 - t0)));
}

// Fills the table past the row operations, as the file reader does.
struct DirectTable : TMessungInfo {
    // rows_ is one flat vector; this appends the row's cells directly, skipping AddRow's length
    // check and whatever AddRow updates.
    void append(const TDataRow& r) { rows_.insert(rows_.end(), r.begin(), r.end()); }
};
} // namespace

TEST(MessungInfo, RangesWidenWithRowsAndResetOnClear) {
    TMessungInfo m;
    // A new measurement starts with values from 0 to 100 and times from 0 to 10000 ms, and
    // ClearRows returns to these same defaults.
    EXPECT_EQ(m.ValueMax, 100);
    EXPECT_EQ(m.TimeMax, 10000u);
    EXPECT_EQ(m.ValueMin, 0);
    EXPECT_EQ(m.TimeMin, 0u);
    m.SetChannelCount(2);
    // With two channels a row must have exactly four cells; a rejected row leaves the table empty.
    EXPECT_FALSE(m.AddRow(row({25000, 230, 40})));       // one entry short
    EXPECT_FALSE(m.AddRow(row({25000, 230, 40, 1, 1}))); // one too many
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_TRUE(m.AddRow(row({25000, 230, 40, 1})));
    EXPECT_EQ(m.TimeMax, 25000u);
    EXPECT_EQ(m.ValueMax, 230);
    m.DeleteRow(0);
    EXPECT_EQ(m.ValueMax, 230) << "deleting rows never narrows the ranges";
    m.ClearRows();
    EXPECT_EQ(m.ValueMax, 100);
    EXPECT_EQ(m.TimeMax, 10000u);
}

// Each edit extends the ranges with the row's temperatures read as signed: below zero
// lowers the minimum, and no reading below zero is taken for a huge maximum.
TEST(MessungInfo, RangesReachBelowZero) {
    // Each case gives the two channel readings and the range expected after one edit; the zero row
    // added first never moves the range beyond the defaults of 0 and 100.
    struct Case {
        const char* name;
        std::vector<qint32> tenths;
        qint32 min, max;
    } cases[] = {
        {"freezer", {-185, -250}, -250, 100},
        {"minus a tenth", {-1, 1}, -1, 100},
        {"zero changes nothing", {0, 0}, 0, 100},
        {"both ends of the device word", {-32768, 32767}, -32768, 32767},
    };
    for (const Case& c : cases) {
        for (int edit = 0; edit < 3; ++edit) {
            TMessungInfo m;
            m.SetChannelCount(2);
            const TDataRow r = {1000, ValueCell(c.tenths[0]), ValueCell(c.tenths[1]), 1};
            // The zero row gives the insert and overwrite edits a row 0 to work on.
            ASSERT_TRUE(m.AddRow({0, 0, 0, 1}));
            // Edit 0 appends, edit 1 inserts before row 0 and edit 2 overwrites row 0 unchecked,
            // so the tested row ends at index 1 only for the append.
            ASSERT_TRUE(edit == 0   ? m.AddRow(r)
                        : edit == 1 ? m.InsertRow(0, r)
                                    : m.SetRow(0, r, false))
                << c.name;
            EXPECT_EQ(m.ValueMin, c.min) << c.name << " edit " << edit;
            EXPECT_EQ(m.ValueMax, c.max) << c.name << " edit " << edit;
            const int row = edit == 0 ? 1 : 0;
            EXPECT_EQ(m.GetValue(row, 0), c.tenths[0]) << c.name;
            EXPECT_EQ(m.GetValue(row, 1), c.tenths[1]) << c.name;
        }
    }
}

TEST(MessungInfo, RowEditingKeepsTheTableConsistent) {
    TMessungInfo m;
    fill(m, 2, {{0, 10}, {100, 20}, {200, 30}});
    // Inserting at index 1 places time 50 between 0 and 100.
    EXPECT_TRUE(m.InsertRow(1, row({50, 15, 16, 1})));
    EXPECT_EQ(times(m), (std::vector<quint32>{0, 50, 100, 200}));
    // Index 4 equals the row count, and InsertRow refuses it; appending is AddRow's job.
    EXPECT_FALSE(m.InsertRow(4, row({300, 1, 1, 1}))) << "only before an existing row";
    EXPECT_EQ(m.GetValue(1, 1), 16);
    m.DeleteRow(9); // ignored
    m.DeleteRow(0);
    EXPECT_EQ(times(m), (std::vector<quint32>{50, 100, 200}));
    // Reads out of range return an empty row and time 0 instead of failing.
    EXPECT_TRUE(m.GetRow(3).empty());
    EXPECT_EQ(m.GetTime(-1), 0u);
    // fill wrote the same value into both channels.
    EXPECT_EQ(m.GetRow(2), row({200, 30, 30, 1}));
}

// A larger table made elsewhere takes the rows over unchanged and leaves room after them;
// one that is no larger is refused.
TEST(MessungInfo, AdoptedRowStorageKeepsTheRowsAndAddsRoom) {
    TMessungInfo m;
    fill(m, 2, {{0, 10}, {100, 20}, {200, 30}});
    const std::vector<quint32> before = m.RowTable();
    // A vector only as large as the current capacity is refused, and the rows stay as they were.
    EXPECT_FALSE(m.AdoptRowStorage(std::vector<quint32>(m.RowTable().capacity())));
    EXPECT_EQ(m.RowTable(), before);
    // Two channels make rows of four cells, so 4000 cells give room for 1000 rows.
    ASSERT_TRUE(m.AdoptRowStorage(std::vector<quint32>(4 * 1000)));
    EXPECT_EQ(m.RowTable(), before);
    EXPECT_EQ(m.RowCapacity(), 1000);
    EXPECT_TRUE(m.AddRow(row({300, 40, 41, 1})));
    EXPECT_EQ(times(m), (std::vector<quint32>{0, 100, 200, 300}));
}

TEST(MessungInfo, SetRowAsksBeforeBreakingTheTimeOrder) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    fill(m, 1, {{0, 1}, {100, 2}, {200, 3}});

    // Row 0 with time 0: "prev" counts as 0, so even this asks.
    d.answer(Answer::No);
    // Answering No makes SetRow return false and leaves the row untouched.
    EXPECT_FALSE(m.SetRow(0, row({0, 9, 1}), true));
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().caption, "Bestätigen");
    EXPECT_EQ(d.last().text, "Der angegebene Zeitwert führt zu einer diskontinuierlichen "
                             "Messung.\nWollen Sie die Werte dennoch übernehmen?");
    EXPECT_EQ(d.last().buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(d.last().defaultAnswer, Answer::No);
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Question);
    EXPECT_EQ(m.GetValue(0, 0), 1);

    d.answer(Answer::Yes);
    EXPECT_TRUE(m.SetRow(0, row({0, 9, 1}), true));
    EXPECT_EQ(m.GetValue(0, 0), 9);

    // The last row takes any later time without a question.
    EXPECT_TRUE(m.SetRow(2, row({0xFFFFFFFEu, 4, 1}), true));
    EXPECT_EQ(m.TimeMax, 0xFFFFFFFEu);
    // Unchecked: no question at all.
    EXPECT_TRUE(m.SetRow(1, row({5000, 4, 1}), false));
    EXPECT_FALSE(m.SetRow(3, row({1, 1, 1}), false));
    EXPECT_EQ(d.calls().size(), 2u);
}

TEST(MessungInfo, ChannelCountChangesResizeEveryRow) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    m.SetChannelCount(4);
    EXPECT_TRUE(m.AddRow(row({0, 1, 2, 3, 4, 1})));
    EXPECT_TRUE(m.AddRow(row({10, 5, 6, 7, 8, 1})));

    d.answer(Answer::No);
    // Shrinking asks first, with Yes as the default button; answering No keeps all four channels.
    m.SetChannelCount(2);
    EXPECT_EQ(m.ChannelCount(), 4);
    EXPECT_EQ(d.last().text, "Achtung: Die Anzahl der Messkanäle soll verringert werden.\n"
                             "Dabei können vorhandene Messdaten verloren gehen.\n"
                             "Wollen Sie dennoch fortfahren?");
    EXPECT_EQ(d.last().defaultAnswer, Answer::Yes);

    d.answer(Answer::Yes);
    m.SetChannelCount(2);
    EXPECT_EQ(m.ChannelCount(), 2);
    // Shrinking drops the last channel columns but keeps the time and trailing cells: {10, 5, 6,
    // 7, 8, 1} becomes {10, 5, 6, 1}.
    EXPECT_EQ(m.GetRow(1), row({10, 5, 6, 1}));

    m.SetChannelCount(3); // growing asks nothing
    // Growing puts zero cells before the trailing cell, and the new channel gets the default name
    // and device channel 0xFFFF.
    EXPECT_EQ(m.GetRow(0), row({0, 1, 2, 0, 1}));
    EXPECT_EQ(m.GetChannel(2)->Name, "Unbekannt");
    EXPECT_EQ(m.GetChannel(2)->DeviceChannel, 0xFFFF);

    m.SetChannelCount(256); // the file holds at most 255 channels
    EXPECT_EQ(m.ChannelCount(), 3);
    m.SetChannelCount(255);
    EXPECT_EQ(m.ChannelCount(), 255);
    // 255 channels plus the time and trailing cells give 257 cells per row; growing opened no
    // dialog.
    EXPECT_EQ(m.GetRow(1).size(), 257u);
    EXPECT_EQ(d.calls().size(), 2u);
}

TEST(MessungInfo, DeleteChannelRemovesItsColumn) {
    TMessungInfo m;
    m.SetChannelCount(3);
    for (int i = 0; i < 3; ++i)
        m.GetChannel(i)->Name = QString("K%1").arg(i);
    EXPECT_TRUE(m.AddRow(row({0, 1, 2, 3, 1})));
    m.DeleteChannel(3); // ignored
    // Index 3 equals the channel count and is ignored; deleting channel 1 removes its cell from
    // every row and its entry, so K2 moves to index 1.
    m.DeleteChannel(1);
    EXPECT_EQ(m.GetRow(0), row({0, 1, 3, 1}));
    EXPECT_EQ(m.GetChannel(1)->Name, "K2");

    // Without rows the chosen channel goes, not just the last one.
    TMessungInfo empty;
    empty.SetChannelCount(3);
    for (int i = 0; i < 3; ++i)
        empty.GetChannel(i)->Name = QString("K%1").arg(i);
    empty.DeleteChannel(0);
    ASSERT_EQ(empty.ChannelCount(), 2);
    EXPECT_EQ(empty.GetChannel(0)->Name, "K1");
}

TEST(MessungInfo, MarkersMoveAndAreLimited) {
    TMessungInfo m;
    for (const char* t : {"A", "B", "C"})
        m.AddMarker(0, QString::fromLatin1(t));
    m.GetMarker(0)->DrawingIndex = 7;
    auto texts = [&] {
        QString s;
        for (int i = 0; i < m.MarkerCount(); ++i)
            s += m.GetMarker(i)->Text;
        return s;
    };
    // Moving from 0 to 2 takes A out and puts it last: ABC becomes BCA.
    m.MoveMarker(0, 2);
    EXPECT_EQ(texts(), "BCA");
    // The DrawingIndex stays with slot 0 while the texts move through the slots.
    EXPECT_EQ(m.GetMarker(0)->DrawingIndex, 7) << "slots keep their drawing";
    m.MoveMarker(5, 0); // clamped: last to front
    EXPECT_EQ(texts(), "ABC");
    m.MoveMarker(1, 1);
    EXPECT_EQ(texts(), "ABC");
    m.DeleteMarker(1);
    // Index 7 is out of range and ignored, so only B goes, and index 2 is now past the end.
    m.DeleteMarker(7);
    EXPECT_EQ(texts(), "AC");
    EXPECT_EQ(m.GetMarker(2), nullptr);

    // Growing to 255 fills the new slots with time 0; 255 is the cap, so AddMarker returns -1 and
    // the count stays.
    m.SetMarkerCount(255);
    EXPECT_EQ(m.GetMarker(254)->Time, 0);
    EXPECT_EQ(m.AddMarker(1, "too many"), -1);
    EXPECT_EQ(m.MarkerCount(), 255);
    // Shrinking keeps the first markers.
    m.SetMarkerCount(1);
    EXPECT_EQ(texts(), "A");
}

TEST(MessungInfo, ValueAtInterpolatesLinearly) {
    TMessungInfo m;
    m.SetChannelCount(1);
    EXPECT_EQ(m.ValueAt(0, 1.0), 0) << "no rows";
    ASSERT_TRUE(m.AddRow(row({1000, 200, 1})));
    ASSERT_TRUE(m.AddRow(row({2000, 300, 1})));
    ASSERT_TRUE(m.AddRow(row({4000, 100, 1})));
    // 0.999 s and 4.001 s fall outside the rows and give 0; 3.0 s lies halfway between 300 and 100
    // and gives 200; 1.0004 s rounds to 1000 ms.
    struct Case {
        double seconds;
        qint32 value;
    } cases[] = {
        {0.999, 0},    {1.0, 200}, {1.25, 225}, {2.0, 300},    {3.0, 200},
        {3.9996, 100}, {4.0, 100}, {4.001, 0},  {1.0004, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.ValueAt(0, c.seconds), c.value) << c.seconds;
}

TEST(MessungInfo, ValueAtTakesTheFirstLaterRowAfterAConfirmedEdit) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    fill(m, 1, {{0, 0}, {1000, 100}, {2000, 400}, {3000, 300}});
    d.answer(Answer::Yes);
    // After the confirmed write the times are 0, 1000, 500, 3000.
    ASSERT_TRUE(m.SetRow(2, row({500, 400, 1}), true));
    // The row at 1000 ms is the first one past 750 ms, although a later row holds 500 ms.
    EXPECT_EQ(m.ValueAt(0, 0.75), 75);
    // The order flag reports the break that the confirmed write caused.
    EXPECT_FALSE(m.TimesInOrder());
    ASSERT_TRUE(m.SetRow(2, row({2000, 400, 1}), false));
    EXPECT_TRUE(m.TimesInOrder()) << "mended by the next edit";
    // Halfway between (2000, 400) and (3000, 300) gives 350.
    EXPECT_EQ(m.ValueAt(0, 2.5), 350);
}

// Random rows reaching the measurement in each way there is, in time order or not,
// against the row-by-row lookup; the tracked order against the times themselves.
TEST(MessungInfo, ValueAtEqualsTheRowByRowLookup) {
    enum class Way { Added, Edited, Interpolated, Direct, DirectRecounted };
    const struct {
        const char* what;
        Way way;
    } ways[] = {
        {"added row by row", Way::Added},
        {"edited: set, inserted and deleted rows", Way::Edited},
        {"interpolated on and off", Way::Interpolated},
        {"filled directly, order not counted", Way::Direct},
        {"filled directly, then counted", Way::DirectRecounted},
    };
    // A fixed seed makes every trial repeatable.
    std::mt19937 rng(20261212);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomRow = [&](quint32 time) {
        return row({time, static_cast<quint32>(uniform(-400, 400)), 1});
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        for (int trial = 0; trial < 60; ++trial) {
            // Even trials build ascending times and odd trials random ones up to 40000 ms, so
            // lookups run on both sorted and unsorted tables.
            const bool ordered = trial % 2 == 0;
            const int n = uniform(1, 40);
            std::vector<quint32> t(n);
            quint32 next = static_cast<quint32>(uniform(0, 3000));
            for (quint32& x : t) {
                x = ordered ? next : static_cast<quint32>(uniform(0, 40000));
                // The step is zero whenever either factor is zero, so even ascending tables often
                // hold repeated times.
                next += static_cast<quint32>(uniform(0, 3) * uniform(0, 1500));
            }
            DirectTable m;
            m.SetChannelCount(1);
            for (quint32 x : t) {
                if (w.way == Way::Direct || w.way == Way::DirectRecounted)
                    m.append(randomRow(x));
                else
                    ASSERT_TRUE(m.AddRow(randomRow(x)));
            }
            if (w.way == Way::DirectRecounted) m.RecountTimeOrder();
            for (int step = 0; w.way == Way::Edited && step < 20; ++step) {
                // The table never empties, since fill adds at least one row and deletion needs
                // two, so this range stays valid.
                const int at = uniform(0, m.RowCount() - 1);
                // Mostly times between the neighbours, so the order is kept, lost and mended.
                const quint32 near = m.GetTime(at) + static_cast<quint32>(uniform(0, 10));
                // Two of the three outcomes pick a time close to the current one.
                const quint32 x = uniform(0, 2) ? near : static_cast<quint32>(uniform(0, 40000));
                switch (uniform(0, 2)) {
                case 0:
                    ASSERT_TRUE(m.SetRow(at, randomRow(x), false));
                    break;
                case 1:
                    ASSERT_TRUE(m.InsertRow(at, randomRow(x)));
                    break;
                default:
                    if (m.RowCount() > 1) m.DeleteRow(at);
                    break;
                }
                const auto edited = times(m);
                // After each single edit the tracked flag must equal a fresh check of the times.
                ASSERT_EQ(m.TimesInOrder(), std::is_sorted(edited.begin(), edited.end()))
                    << "after step " << step;
            }
            // The times are read again after SetInterpolation(true), and both the flag and the
            // lookups are checked against the table as it then stands before interpolation is
            // switched off for the checks below.
            if (w.way == Way::Interpolated) {
                m.SetInterpolation(true);
                const auto on = times(m);
                EXPECT_EQ(m.TimesInOrder(), std::is_sorted(on.begin(), on.end()));
                for (int k = 0; k < 200; ++k) {
                    const double seconds = uniform(-1000, 45000) / 1000.0;
                    ASSERT_EQ(m.ValueAt(0, seconds), valueAtRowByRow(m, 0, seconds)) << seconds;
                }
                m.SetInterpolation(false);
            }
            const auto all = times(m);
            const bool sorted = std::is_sorted(all.begin(), all.end());
            // Rows written directly are never counted, so the flag must stay false for a table
            // that has rows.
            if (w.way == Way::Direct)
                EXPECT_TRUE(!m.TimesInOrder() || m.RowCount() == 0) << "unknown until counted";
            else
                EXPECT_EQ(m.TimesInOrder(), sorted);
            for (int k = 0; k < 200; ++k) {
                // Sample times, instants between them and around the ends, half milliseconds.
                const double seconds = k % 4 == 0 ? m.GetTime(uniform(0, m.RowCount() - 1)) / 1000.0
                                                  : uniform(-2000, 90000) / 2000.0;
                ASSERT_EQ(m.ValueAt(0, seconds), valueAtRowByRow(m, 0, seconds))
                    << seconds << " s, trial " << trial;
            }
        }
    }
}

TEST(MessungInfo, ProtectedFieldsAskForThePassword) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    // Field 4 stores the encoded password; with no password set yet, no dialog opens.
    m.SetInfoField(4, "geheim");
    EXPECT_EQ(m.Password, EncodePassword("geheim"));
    EXPECT_TRUE(d.calls().empty()) << "an unprotected measurement asks nothing";

    // Cancelling the prompt leaves field 1, the title, unchanged.
    d.cancelInput();
    m.SetInfoField(1, "Neu");
    EXPECT_TRUE(m.Title.isEmpty());
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().caption, "Passwort eingeben");
    EXPECT_EQ(d.last().text, "Bitte geben Sie das gültige Passwort an, um den Wert für "
                             "\"Messungsname\" zu übernehmen:");
    EXPECT_TRUE(d.last().proposed.isEmpty());

    // The wrong entry is answered with a new prompt, so one edit takes two prompts here.
    d.text("falsch").text("geheim");
    m.SetInfoField(2, "Anna");
    EXPECT_EQ(m.User, "Anna");
    EXPECT_EQ(d.calls().size(), 3u) << "a wrong password asks again";
    EXPECT_TRUE(d.last().text.contains("\"Benutzername\""));

    d.text("geheim");
    // The correct password clears the protection, and after that field 3 sets the description
    // without a prompt, four prompts in all.
    m.SetInfoField(4, "");
    EXPECT_TRUE(m.Password.isEmpty());
    m.SetInfoField(3, "frei");
    EXPECT_EQ(m.Description, "frei");
    EXPECT_EQ(d.calls().size(), 4u);
}

TEST(MessungInfo, ChangedFieldsAskForThePasswordOnce) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    EXPECT_TRUE(m.SetInfoFields("Ofen", "Anna", "Lauf"));
    EXPECT_TRUE(d.calls().empty()) << "an unprotected measurement asks nothing";
    m.Password = EncodePassword("geheim");
    // With a password set, values equal to the current ones open no prompt.
    EXPECT_TRUE(m.SetInfoFields("Ofen", "Anna", "Lauf"));
    EXPECT_TRUE(d.calls().empty()) << "nothing changed, nothing asked";

    struct Case {
        QStringList fields;
        QString prompt;
    };
    // The prompt names every changed field in the order title, user, description, and switches to
    // the plural wording when more than one changed.
    const Case cases[] = {
        {{"Ofen 2", "Anna", "Lauf"}, "den Wert für \"Messungsname\""},
        {{"Ofen 3", "Anna", "Lauf 2"}, "die Werte für \"Messungsname\", \"Beschreibung\""},
        {{"Ofen 4", "Bert", "Lauf 3"},
         "die Werte für \"Messungsname\", \"Benutzername\", \"Beschreibung\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        const QStringList before{m.Title, m.User, m.Description};
        // The recorded calls are cleared for each case, so the count is one cancelled prompt plus
        // a wrong and a right entry.
        d.clear();
        d.cancelInput();
        EXPECT_FALSE(m.SetInfoFields(c.fields[0], c.fields[1], c.fields[2]));
        // A cancelled prompt rejects all three fields together, with no partial update.
        EXPECT_EQ(QStringList({m.Title, m.User, m.Description}), before);
        d.text("falsch").text("geheim");
        EXPECT_TRUE(m.SetInfoFields(c.fields[0], c.fields[1], c.fields[2]));
        EXPECT_EQ(QStringList({m.Title, m.User, m.Description}), c.fields);
        ASSERT_EQ(d.calls().size(), 3u) << "one question, asked again after a wrong entry";
        EXPECT_EQ(d.last().text,
                  "Bitte geben Sie das gültige Passwort an, um " + c.prompt + " zu übernehmen:");
    }
}

TEST(EncodePassword, MatchesTheWorkedExamples) {
    // An empty password encodes to an empty array, so clearing field 4 leaves Password empty.
    EXPECT_EQ(EncodePassword(""), QByteArray());
    EXPECT_EQ(EncodePassword("abc"), QByteArray::fromHex("61FF21FF21"));
    EXPECT_EQ(EncodePassword("cba"), QByteArray::fromHex("632121"));
    // Works on the Windows-1252 bytes: "ä" is 0xE4, so "aä" falls by 0x83.
    EXPECT_EQ(EncodePassword(QString::fromUtf8("aä")), QByteArray::fromHex("61FFA3"));
}

TEST(MessungInfo, AssignCopiesDocumentButNotDescriptionPasswordOrMarkers) {
    TMessungInfo src;
    fill(src, 2, {{0, 300}, {100, 310}});
    src.Title = "T";
    src.User = "U";
    src.Description = "D";
    src.Password = "x";
    src.FileName = "/tmp/a.zolt";
    src.StartTime = 45000.5;
    src.GetChannel(1)->Name = "Ofen";
    src.AddMarker(5, "M");

    TMessungInfo dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Title, "T");
    EXPECT_EQ(dst.User, "U");
    EXPECT_EQ(dst.FileName, "/tmp/a.zolt");
    EXPECT_EQ(dst.StartTime, 45000.5);
    // Assign copies the rows, channels and most fields, but leaves Description, Password and the
    // markers out; the value range follows the copied rows up to 310.
    EXPECT_TRUE(dst.Description.isEmpty());
    EXPECT_TRUE(dst.Password.isEmpty());
    EXPECT_EQ(dst.MarkerCount(), 0);
    EXPECT_EQ(dst.GetChannel(1)->Name, "Ofen");
    EXPECT_EQ(dst.RowTable(), src.RowTable());
    EXPECT_EQ(dst.ValueMax, 310);
}
