#include "shell/main_form.h"

#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <qcustomplot.h>

#include <QAction>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

// The main window offers its other measurement pages with values for comparing, and a page
// that lays one of them over its chart neither depends on it nor counts as changed.
TEST(CompareFlow, OtherPagesAreOfferedAndMayCloseAfterwards) {
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    TMainForm::Options o;
    o.settingsStore = &store;
    TMainForm form(o);
    form.Start({});

    TMessungInfo run;
    run.SetChannelCount(2);
    for (quint32 t = 0; t < 10000; t += 1000)
        run.AddRow({t, 200 + t / 100, 300, 1});
    run.FileName = folder.path("vorwoche.zolt");
    ASSERT_TRUE(run.Save(false));
    ASSERT_TRUE(form.OpenMeasurement(run.FileName));
    TMessungFrame* source = form.ActiveMeasurementPage();
    const QString sourceCaption = form.pages()->tabText(form.pages()->currentIndex());
    form.action(QStringLiteral("actMeasurementNew"))->trigger();
    TMessungFrame* page = form.ActiveMeasurementPage();
    ASSERT_NE(page, source);

    // The empty first page is not offered, nor the page itself.
    const QVector<CompareSource> offered = form.MeasurementPages(page);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].caption, sourceCaption);
    EXPECT_EQ(offered[0].run, &source->Measurement());
    EXPECT_TRUE(form.MeasurementPages(source).isEmpty());

    ASSERT_TRUE(page->AddOverlay(*offered[0].run, offered[0].caption, {}));
    form.pages()->setCurrentIndex(form.pages()->indexOf(source->parentWidget()));
    ASSERT_EQ(form.ActiveMeasurementPage(), source);
    form.action(QStringLiteral("actMeasurementClose"))->trigger();
    ASSERT_EQ(form.pages()->count(), 2);
    ASSERT_EQ(page->overlayCount(), 1);
    EXPECT_EQ(page->overlay(0).curves[0]->data()->size(), 10);
    page->chart()->replot();

    // Nothing of the measurement changed: it closes without a question.
    form.pages()->setCurrentIndex(form.pages()->indexOf(page->parentWidget()));
    form.action(QStringLiteral("actMeasurementClose"))->trigger();
    EXPECT_EQ(form.pages()->count(), 1);
    EXPECT_TRUE(dialogs.messages().empty());
}
