/*
 * Tests for laying a second run over a measurement page as extra curves. The time offset comes
 * from the run starts or from a chosen marker pair. The tests check where the overlay curves land,
 * how the curve list groups them under a header, and how showing or hiding them drives
 * autoscaling. They also check that channel operations, deleting and saving ignore the overlay,
 * that it keeps its own copy of the source run, and how the compare dialog picks a source and its
 * markers. The fixture's page has two channels, rows from 2 s to 20 s, and markers at 8 s and 15
 * s.
 */
#include "views/compare_form.h"
#include "views/messung_frame.h"
#include "views/run_overlay.h"

#include "model/messung_info.h"
#include "report/report_data.h"
#include "support/page_host.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <qcustomplot.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A run of `channels` channels, one row per second from `firstMs`; channel c of row r reads
// 100 * (c + 1) + r tenths, so every point tells where it came from.
std::unique_ptr<TMessungInfo> MakeRun(int channels, int rows, quint32 firstMs,
                                      const QList<qint32>& markerTimes = {}) {
    // Every value is unique within a run while rows stay below 100, so KeyOfRow can find a row
    // again by its value alone. For example, channel 1 (c = 1), row 3 stores 203, drawn as 20.3.
    auto m = std::make_unique<TMessungInfo>();
    m->SetChannelCount(channels);
    for (int c = 0; c < channels; ++c)
        m->GetChannel(c)->Name = QStringLiteral("Kanal %1").arg(c + 1);
    for (int r = 0; r < rows; ++r) {
        // The time in ms comes first, then one cell per channel; the trailing 1 closes the row,
        // just as in the fixture's rows.
        TDataRow row{firstMs + 1000u * r};
        for (int c = 0; c < channels; ++c)
            row.push_back(ValueCell(100 * (c + 1) + r));
        row.push_back(1);
        m->AddRow(row);
    }
    for (const qint32 t : markerTimes)
        m->AddMarker(t, QStringLiteral("M%1").arg(t));
    return m;
}

// The overlay curve's key for the other run's row at `ms`, found by its value.
double KeyOfRow(const TRowCurve* curve, const TMessungInfo& other, int channel, quint32 ms) {
    for (int r = 0; r < other.RowCount(); ++r)
        if (other.GetTime(r) == ms) {
            // Curve values are the stored tenths divided by 10, so the lookup compares against the
            // same double the curve holds.
            const double value = other.GetValue(r, channel) / 10.0;
            for (auto p = curve->data()->constBegin(); p != curve->data()->constEnd(); ++p)
                if (p->value == value) return p->key;
        }
    // NaN never equals a key, so a row that is missing or drawn with another value makes the
    // caller's EXPECT_DOUBLE_EQ fail.
    return std::nan("");
}

class OverlayTest : public ::testing::Test {
protected:
    // Members are built in declaration order. german is entered before host and frame are built
    // and left after they are gone, and host exists before frame is constructed on it.
    OverlayTest() : german(germanLocale()), frame(host) {
        frame.resize(900, 600);
        TMessungInfo& m = frame.Measurement();
        m.SetChannelCount(2);
        m.GetChannel(0)->Name = QStringLiteral("Kanal 1");
        m.GetChannel(1)->Name = QStringLiteral("Kanal 2");
        // This gives 19 rows from 2 s to 20 s, with tenths 200 and 250, drawn as 20.0 and 25.0.
        // The autoscale checks below rely on these bounds.
        for (quint32 t = 2000; t <= 20000; t += 1000)
            m.AddRow({t, 200, 250, 1});
        m.AddMarker(8000, QStringLiteral("Einlegen"));
        m.AddMarker(15000, QStringLiteral("Wenden"));
        frame.RefreshFromMeasurement(true);
    }
    QStringList curveTexts() const {
        QStringList texts;
        for (int i = 0; i < frame.curveList()->count(); ++i)
            texts << frame.curveList()->item(i)->text().trimmed();
        return texts;
    }
    QListWidgetItem* entry(const QString& text) const {
        for (int i = 0; i < frame.curveList()->count(); ++i)
            if (frame.curveList()->item(i)->text().trimmed() == text)
                return frame.curveList()->item(i);
        return nullptr;
    }

    LocaleScope german;
    PageHost host;
    TMessungFrame frame;
};
} // namespace

TEST(OverlayOffset, LinesTheRunsUp) {
    using Kind = OverlayAlignment::Kind;
    // Own run: 5 rows from 2 s, markers 8 s and 30 s. The other run starts at 5 s, and its markers
    // are added out of time order.
    const auto own = MakeRun(1, 5, 2000, {8000, 30000});
    const auto empty = MakeRun(1, 0, 0, {});
    const auto other = MakeRun(1, 5, 5000, {12000, 7000});
    struct Case {
        const char* what;
        const TMessungInfo& own;
        const TMessungInfo& other;
        OverlayAlignment alignment;
        std::optional<double> offset;
    } cases[] = {
        {"start on start", *own, *other, {Kind::Start}, -3.0},
        {"an empty page starts at 0 s", *empty, *other, {Kind::Start}, -5.0},
        {"nothing to align in an empty run", *own, *empty, {Kind::Start}, std::nullopt},
        {"second marker on first", *own, *other, {Kind::Marker, 1, 0}, 18.0},
        {"first marker on second", *own, *other, {Kind::Marker, 0, 1}, 1.0},
        {"a marker that is not there", *own, *other, {Kind::Marker, 2, 0}, std::nullopt},
        {"the other has no markers", *own, *empty, {Kind::Marker, 0, 0}, std::nullopt},
    };
    // std::optional compares equal only when both are empty or both hold the same value. So every
    // nullopt case demands that no offset is produced at all.
    for (const Case& c : cases)
        EXPECT_EQ(OverlayKeyOffset(c.own, c.other, c.alignment), c.offset) << c.what;
}

TEST_F(OverlayTest, AnOverlaySitsWhereItIsAligned) {
    // Rows lie at 500 ms + 1000 ms·r, so 4500 and 12500 are rows of this run. Its markers are 4.5
    // s and 12.5 s.
    const auto other = MakeRun(2, 30, 500, {4500, 12500});
    struct Case {
        OverlayAlignment alignment;
        quint32 otherMs;   // this row of the other run ...
        double ownSeconds; // ... lies at this time of the page
    } cases[] = {
        {{OverlayAlignment::Kind::Start}, 500, 2.0},
        {{OverlayAlignment::Kind::Marker, 1, 0}, 4500, 15.0},
        {{OverlayAlignment::Kind::Marker, 0, 1}, 12500, 8.0},
    };
    // Each case adds another overlay to the same frame and checks only the newest one, found at
    // overlayCount() − 1.
    for (const Case& c : cases) {
        ASSERT_TRUE(frame.AddOverlay(*other, QStringLiteral("Vorwoche"), c.alignment));
        const RunOverlay& o = frame.overlay(frame.overlayCount() - 1);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_DOUBLE_EQ(KeyOfRow(o.curves[channel], *other, channel, c.otherMs), c.ownSeconds)
                << c.otherMs << " channel " << channel;
    }
}

TEST_F(OverlayTest, SeveralOverlaysAndRemovingOne) {
    const int ownCurves = frame.chart()->plottableCount();
    ASSERT_TRUE(frame.AddOverlay(*MakeRun(1, 10, 0), QStringLiteral("Erste"), {}));
    ASSERT_TRUE(frame.AddOverlay(*MakeRun(3, 10, 0), QStringLiteral("Zweite"), {}));
    // Each overlay appears after the page's channels as a header entry named after it, followed by
    // one entry per channel of its run.
    EXPECT_EQ(curveTexts(), (QStringList{"Kanal 1", "Kanal 2", "Erste", "Kanal 1", "Zweite",
                                         "Kanal 1", "Kanal 2", "Kanal 3"}));
    EXPECT_EQ(frame.ChannelItemCount(), 2);
    // One curve is added per overlay channel: 1 + 3.
    EXPECT_EQ(frame.chart()->plottableCount(), ownCurves + 4);
    EXPECT_NE(frame.overlay(0).style, frame.overlay(1).style);
    // Each overlay gets its own pen style, and every one of its curves is drawn with it.
    EXPECT_EQ(frame.overlay(1).curves[2]->pen().style(), frame.overlay(1).style);

    frame.RemoveOverlay(frame.overlay(0).id);
    ASSERT_EQ(frame.overlayCount(), 1);
    EXPECT_EQ(frame.overlay(0).name, "Zweite");
    // Removing "Erste" takes away its single curve, leaving 1 + 2 − 1 over the page's own count.
    EXPECT_EQ(frame.chart()->plottableCount(), ownCurves + 3);
    EXPECT_EQ(curveTexts(),
              (QStringList{"Kanal 1", "Kanal 2", "Zweite", "Kanal 1", "Kanal 2", "Kanal 3"}));

    // The page's own views rebuilt, the rows emptied: the overlay stays, and so do the
    // page's channels.
    frame.BuildChannelViews();
    EXPECT_EQ(curveTexts().mid(2), (QStringList{"Zweite", "Kanal 1", "Kanal 2", "Kanal 3"}));
    frame.ClearMeasurement();
    EXPECT_EQ(curveTexts(),
              (QStringList{"Kanal 1", "Kanal 2", "Zweite", "Kanal 1", "Kanal 2", "Kanal 3"}));
    EXPECT_EQ(frame.chart()->plottableCount(), ownCurves + 3);
    // The overlay curves still hold their 10 points after the page's rows are cleared, so they
    // draw from the overlay's own run.
    for (const QPointer<TRowCurve>& g : frame.overlay(0).curves)
        EXPECT_TRUE(g && g->data()->size() == 10);
}

TEST_F(OverlayTest, TheCurveListHidesOverlayCurves) {
    // Far later and hotter than the page's own curves.
    ASSERT_TRUE(frame.AddOverlay(*MakeRun(2, 100, 0), QStringLiteral("Lang"), {}));
    const RunOverlay& o = frame.overlay(0);
    frame.SetAutoScale(true);
    // The overlay's rows run from 0 s to 99 s, shifted by the page start of 2 s: 101 s.
    EXPECT_NEAR(frame.chart()->xAxis->range().upper, 2.0 + 99, 1e-9);
    // Overlay channel 2 peaks at 200 + 99 = 299 tenths (29.9). That is above the page's 25.0 and
    // overlay channel 1's 19.9.
    EXPECT_GE(frame.chart()->yAxis->range().upper, 29.9);

    QListWidgetItem* header = entry("Lang");
    ASSERT_TRUE(header);
    // The header is followed by the overlay's channel entries, so +2 is its second channel.
    QListWidgetItem* second = frame.curveList()->item(frame.curveList()->row(header) + 2);
    second->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(o.curves[0]->visible());
    EXPECT_FALSE(o.curves[1]->visible());
    // With only some of its channels shown, the header takes the partial state.
    EXPECT_EQ(header->checkState(), Qt::PartiallyChecked);
    EXPECT_LT(frame.chart()->yAxis->range().upper, 29.9); // the hotter channel is hidden

    // Unchecking the header hides all of its curves and unchecks each channel entry. Autoscale
    // then falls back to the page's own 20 s.
    header->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(o.curves[0]->visible());
    EXPECT_EQ(frame.curveList()->item(frame.curveList()->row(header) + 1)->checkState(),
              Qt::Unchecked);
    EXPECT_NEAR(frame.chart()->xAxis->range().upper, 20.0, 1e-9); // back to the page's own
    header->setCheckState(Qt::Checked);
    EXPECT_TRUE(o.curves[0]->visible() && o.curves[1]->visible());
    EXPECT_EQ(second->checkState(), Qt::Checked);
    // The page's own channels are untouched by it all.
    EXPECT_TRUE(frame.series(0)->visible() && frame.series(1)->visible());
}

TEST_F(OverlayTest, ChannelOperationsLeaveOverlayEntriesAlone) {
    ASSERT_TRUE(frame.AddOverlay(*MakeRun(3, 10, 0), QStringLiteral("Vorwoche"), {}));
    // Legend colours of the report and the cursor's labels: the page's channels only.
    EXPECT_EQ(frame.ReportData().curves.size(), 2);
    frame.SetCursorOn(true);
    EXPECT_EQ(
        frame.cursorPanel()->findChildren<QLabel*>(QRegularExpression("^lblChannel\\d+$")).size(),
        2);
    frame.SetSecondCursor(true);
    EXPECT_EQ(frame.cursorDeltaPanel()
                  ->findChildren<QLabel*>(QRegularExpression("^lblDeltaChannel\\d+$"))
                  .size(),
              2);
    // Deleting is refused without a question on an overlay entry, its header or a channel.
    ScopedScriptedDialogs d;
    // The page has two channels, so "Kanal 3" can only be the overlay's entry.
    for (const QString text : {"Vorwoche", "Kanal 3"}) {
        frame.curveList()->setCurrentItem(entry(text));
        frame.DeleteSelectedSeries();
    }
    // An empty call list shows that no question was asked, and the channel counts show that
    // nothing was deleted.
    EXPECT_TRUE(d.calls().empty());
    EXPECT_EQ(frame.Measurement().ChannelCount(), 2);
    EXPECT_EQ(frame.overlay(0).run->ChannelCount(), 3);
}

TEST_F(OverlayTest, SavingWritesNothingOfTheOverlay) {
    QTemporaryDir dir;
    TMessungInfo& m = frame.Measurement();
    // Each save points the measurement at a new file, then returns that file's bytes so two saves
    // can be compared.
    const auto saveTo = [&](const QString& name) {
        m.FileName = dir.filePath(name);
        EXPECT_TRUE(m.Save(false));
        QFile f(m.FileName);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = saveTo("vorher.zolt");
    ASSERT_TRUE(frame.AddOverlay(*MakeRun(4, 50, 0, {3000}), QStringLiteral("Vorwoche"),
                                 {OverlayAlignment::Kind::Marker, 0, 0}));
    // The overlay is aligned on a marker, yet the page's file is byte for byte the same, and its
    // marker count stays at 2.
    EXPECT_EQ(saveTo("nachher.zolt"), before);
    TMessungInfo reread;
    ASSERT_TRUE(reread.Load(dir.filePath("nachher.zolt")));
    EXPECT_EQ(reread.ChannelCount(), 2);
    EXPECT_EQ(reread.MarkerCount(), 2);
}

TEST_F(OverlayTest, TheSourceGoingLeavesTheOverlayAsItWas) {
    auto source = MakeRun(2, 20, 0, {5000});
    ASSERT_TRUE(frame.AddOverlay(*source, QStringLiteral("Seite 2"), {}));
    const RunOverlay& o = frame.overlay(0);
    const auto pointsOf = [&](int c) {
        QVector<QPointF> points;
        for (auto p = o.curves[c]->data()->constBegin(); p != o.curves[c]->data()->constEnd(); ++p)
            points << QPointF(p->key, p->value);
        return points;
    };
    // These points are taken before the source changes, to compare against after it is gone.
    const QVector<QPointF> first = pointsOf(1);
    // The source page measures on, renames and then closes.
    source->AddRow({60000, 999, 999, 1});
    source->GetChannel(1)->Name = QStringLiteral("Umbenannt");
    source->SetMarkerCount(0);
    source.reset();
    // The source is already destroyed here. The rebuild still yields the same points, rows,
    // markers and channel name, so the overlay reads only its copy.
    frame.BuildChannelViews(); // draws the overlay anew from its copy
    frame.chart()->replot();
    EXPECT_EQ(pointsOf(1), first);
    EXPECT_EQ(o.run->RowCount(), 20);
    EXPECT_EQ(o.run->MarkerCount(), 1);
    EXPECT_TRUE(entry("Kanal 2"));
    EXPECT_FALSE(entry("Umbenannt"));
}

TEST_F(OverlayTest, TheDialogOffersPagesFilesAndMarkersOfBoth) {
    QTemporaryDir dir;
    auto page = MakeRun(1, 10, 0); // no markers
    auto file = MakeRun(2, 10, 0, {3000, 6000});
    file->FileName = dir.filePath("vorwoche.zolt");
    ASSERT_TRUE(file->Save(false));
    QFile broken(dir.filePath("kaputt.zolt"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("keine Messung");
    broken.close();

    // A page without markers is offered first, so it becomes the source and marker alignment is
    // switched off.
    TCompareForm form(frame.Measurement(), {{QStringLiteral("Messung 2"), page.get()}});
    EXPECT_EQ(form.Source(), page.get());
    EXPECT_EQ(form.SourceName(), "Messung 2");
    EXPECT_FALSE(form.markerOption()->isEnabled());
    EXPECT_FALSE(form.markerNote()->isHidden());
    form.ChooseMarkers(0, 0); // not offered: stays at the start
    EXPECT_EQ(form.Alignment().kind, OverlayAlignment::Kind::Start);

    ScopedScriptedDialogs d;
    d.file(dir.filePath("kaputt.zolt"));
    // Loading the broken file fails with one message, and the page stays the source.
    EXPECT_FALSE(form.ChooseFile());
    ASSERT_EQ(d.messages().size(), 1u); // said why, and nothing changed
    EXPECT_EQ(form.Source(), page.get());

    d.file(dir.filePath("vorwoche.zolt"));
    ASSERT_TRUE(form.ChooseFile());
    ASSERT_TRUE(form.Source());
    EXPECT_EQ(form.Source()->ChannelCount(), 2);
    EXPECT_EQ(form.SourceName(), "vorwoche.zolt");
    EXPECT_TRUE(form.markerOption()->isEnabled());
    EXPECT_TRUE(form.markerNote()->isHidden());
    // The loaded file has markers, so marker alignment is accepted. The indices are passed through
    // as own and other marker.
    form.ChooseMarkers(1, 1);
    const OverlayAlignment a = form.Alignment();
    EXPECT_EQ(a.kind, OverlayAlignment::Kind::Marker);
    EXPECT_EQ(a.ownMarker, 1);
    EXPECT_EQ(a.otherMarker, 1);
    // Back on the page without markers, marker alignment is off again.
    form.ChoosePage(0);
    EXPECT_EQ(form.Alignment().kind, OverlayAlignment::Kind::Start);
}
