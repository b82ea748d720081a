// Builds the pages that docs/ shows and saves each window as a PNG:
//   zolt-screenshots OUTDIR [online|readout|excursion|long|zoom|reference|analysis|freezer|
//                           rangedialog|settingsdialog|masterpwdialog|refpage|selectref|export|
//                           markers|markerdialog|cursor|twocursors|triggerdialog|serialdialog|
//                           calibratedialog|printdialog|preview|designer|reports|overlay|
//                           comparedialog ...]
// "online" measures from the simulated USB logger for a few seconds, "readout" reads out its
// memory with the progress window; "refpage" is the reference editor, "selectref" the
// reference selection dialog. "reports" writes both report kinds of the furnace run as
// report_list.pdf and report_graph.pdf (the script turns a page of each into a PNG).
// "overlay" lays two earlier batches over the run, "comparedialog" is the dialog that chooses
// one.
#include "analysis/analyse_info.h"
#include "devices/usb_zolt.h"
#include "dialogs/change_master_pw_form.h"
#include "dialogs/config_analysis_form.h"
#include "dialogs/config_form.h"
#include "dialogs/config_ser_zolt_form.h"
#include "dialogs/print_ll_form.h"
#include "dialogs/trigger_zolt_form.h"
#include "driver/zolt3.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/settings_backend.h"
#include "references/ref_grid_model.h"
#include "references/referenz_frame.h"
#include "references/select_ref_form.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"
#include "settings/global_vars.h"
#include "shell/languages.h"
#include "shell/main_form.h"
#include "views/compare_form.h"
#include "views/manage_markers_form.h"
#include "views/messung_frame.h"
#include "views/report_windows.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>

namespace {
// A furnace run: four thermocouples heat up at different rates, hold, and cool down. Earlier
// batches of the comparison shots heat to `scale` of the temperatures, `slower` times as
// slowly, with the door closed `late` seconds later.
void fillFurnaceRun(TMessungInfo& m, double scale = 1, double slower = 1, double late = 0) {
    // The channel count is set first because the GetChannel calls below index into it; device
    // channels are numbered from 1, so the four probes become 1 to 4.
    m.SetChannelCount(4);
    const char* names[] = {"Ofen oben", "Ofen unten", "Werkstück", "Umgebung"};
    for (int i = 0; i < 4; ++i) {
        m.GetChannel(i)->Name = QString::fromUtf8(names[i]);
        m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
    }
    m.Title = QStringLiteral("Härteofen, Charge 17");
    // One row every 2 s from 0 to 3600 s inclusive gives 1801 rows; times are stored in
    // milliseconds, so s = 2 becomes 2000.
    for (int s = 0; s <= 3600; s += 2) {
        const double t = s;
        // Each curve rises exponentially towards `top` after `lag` seconds, with `rate` as the
        // time constant, so a larger `slower` flattens the rise. From `end` on it falls back
        // towards 25. The result is in tenths of a degree, offset by 250 and rippled by ±15. For
        // example, curve(820, 300, 0) at t = 300 gives heat = 820·(1−e⁻¹) ≈ 518.3, so 250 + 5183
        // plus a ripple of about 14.5, which is ≈ 5447, i.e. 544.7 °C.
        auto curve = [&](double top, double rate, double lag) {
            top *= scale;
            rate *= slower;
            lag += late;
            // The max(0, …) keeps the curve at zero heat before `lag`, so a channel with lag 60
            // stays at the 250 base plus ripple for its first minute.
            const double heat = top * (1 - std::exp(-std::max(0.0, t - lag) / rate));
            const double end = 2400 + late;
            // Cooling only starts after `end`, which moves with `late` like the lag does. It
            // subtracts a growing share of (heat − 25), so heat − cool tends to 25 rather than to
            // zero.
            const double cool = t > end ? (heat - 25) * (1 - std::exp(-(t - end) / 400.0)) : 0;
            return 250 + (heat - cool) * 10 + 15 * std::sin(t / 37.0);
        };
        // The quint32 casts truncate rather than round, so 5447.7 is stored as 5447.
        TDataRow row{static_cast<quint32>(s * 1000),
                     static_cast<quint32>(curve(820, 300, 0)),
                     static_cast<quint32>(curve(790, 380, 20)),
                     static_cast<quint32>(curve(760, 520, 60)),
                     static_cast<quint32>(260 + 40 * (1 - std::exp(-t / 900)) * 10 / 10),
                     1};
        // The fourth value is ambient, 260 + 40·(1 − e^(−t/900)) tenths; the ·10/10 cancels, so at
        // t = 900 it is about 260 + 25.3 = 285, i.e. 28.5 °C.
        m.AddRow(row);
    }
}

// A freezer after loading: both probes fall from room temperature to about -18 °C, the
// door opens after an hour and the freezer pulls the temperature back down.
void fillFreezerRun(TMessungInfo& m) {
    // Three channels must exist before GetChannel(0..2) below.
    m.SetChannelCount(3);
    const char* names[] = {"Truhe oben", "Truhe unten", "Raum"};
    for (int i = 0; i < 3; ++i) {
        m.GetChannel(i)->Name = QString::fromUtf8(names[i]);
        m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
    }
    m.Title = QStringLiteral("Tiefkühltruhe 3, Beladung");
    // One row every 10 s from 0 to 7200 s gives 721 rows.
    for (int s = 0; s <= 7200; s += 10) {
        const double t = s;
        // Each probe approaches `low` from 21 °C with time constant `rate`. For the upper probe at
        // t = 900 that is 21 − 38.5·0.632 ≈ −3.3 °C, stored as about −33 tenths. The third probe
        // uses rate 1e9 and so stays practically at 21 °C.
        auto probe = [&](double low, double rate) {
            double v = 21 + (low - 21) * (1 - std::exp(-t / rate));
            // After 3600 s a bump is added: the second factor makes it rise over about a minute
            // and the first makes it fade over about five minutes, pulling the curve back towards
            // `low`.
            if (t > 3600)
                v += 14 * std::exp(-(t - 3600) / 300.0) * (1 - std::exp(-(t - 3600) / 60.0));
            // Values are rounded to whole tenths with a ±0.3 °C ripple, unlike the truncating
            // casts of the furnace run.
            return static_cast<qint32>(std::lround(v * 10 + 3 * std::sin(t / 97.0)));
        };
        TDataRow row{static_cast<quint32>(s * 1000), ValueCell(probe(-17.5, 900)),
                     ValueCell(probe(-19.5, 1300)), ValueCell(probe(20.5, 1e9)), 1};
        m.AddRow(row);
    }
}

// The ranges of the analysis shots.
void addFurnaceRanges(TAnalyseInfo& a) {
    // Thresholds and limits are in tenths of a degree, as the names show: 7500 for 750 °C, 3000
    // for 300 °C. A limit of 0 is used with the one-sided conditions.
    const struct {
        const char* name;
        quint32 threshold, limit;
        quint8 condition;
        quint32 color;
    } ranges[] = {{"Aufheizen", 3000, 7000, TAnalyseBereich::Bounded, 0x0000C0FF},
                  {"Halten über 750 °C", 7500, 0, TAnalyseBereich::Greater, 0x000000FF},
                  {"Abkühlen unter 300 °C", 3000, 0, TAnalyseBereich::Less, 0x00FF8000}};
    for (const auto& r : ranges) {
        // AddRange returns an index, which Range turns into the object to fill; every range here
        // gets a rising border and transparency 70.
        TAnalyseBereich* b = a.Range(a.AddRange(-1));
        b->Name = QString::fromUtf8(r.name);
        b->Threshold = r.threshold;
        b->Limit = r.limit;
        b->Condition = r.condition;
        b->Border = TAnalyseBereich::Rising;
        b->Color = r.color;
        b->Transparency = 70;
    }
}

// A hardening profile as support values: heat up, hold, quench, temper.
void fillProfile(TReferenzInfo& ref, const QString& title) {
    // Each row is a time in milliseconds, a value and two tolerances, all in tenths of a degree.
    // For example, {300000, 4500, 250, 250} puts 450.0 °C ±25.0 at 300 s.
    ref.Title = title;
    const int rows[][4] = {
        {0, 200, 50, 50},          {300000, 4500, 250, 250},  {600000, 8200, 150, 150},
        {1800000, 8200, 100, 100}, {1860000, 1500, 400, 300}, {2100000, 600, 150, 150},
        {2400000, 1800, 100, 100}, {3600000, 1800, 100, 100}, {4200000, 300, 150, 100}};
    // AddRow reports success as a bool, which is not checked here; the rows are given in rising
    // time order.
    for (const auto& r : rows)
        ref.AddRow(
            {static_cast<quint32>(r[0]), ValueCell(r[1]), ValueCell(r[2]), ValueCell(r[3]), 1});
}

// Writes the window's current image as a PNG named `name` in `dir`; the save result is not
// checked, so a bad path only leaves the file missing.
void save(QWidget* window, const QString& dir, const QString& name) {
    // The 300 ms wait lets pending layout, paint and timer events run, so the grab shows the
    // finished window rather than its first frame.
    QTest::qWait(300);
    window->grab().save(QDir(dir).filePath(name));
}

// The report windows shown without their modal loop, long enough to be taken.
class ShotReportUi : public ReportUi {
public:
    // Holds references to the owner window and the measurement; both must outlive this object,
    // which here lives only for one print run.
    ShotReportUi(QWidget* owner, const TMessungInfo& m, QString dir, QString name)
        : owner_(owner), m_(m), dir_(std::move(dir)), name_(std::move(name)) {}
    // The PDF writer is owned here, so the pointer that choosePrinter returns stays valid until
    // this object is destroyed.
    std::unique_ptr<QPdfWriter> pdf;
    // The file name is ignored; output goes to `name_` in the shot directory as A4 at 300 dpi with
    // no margins.
    QPagedPaintDevice* choosePrinter(const QString&) override {
        pdf = std::make_unique<QPdfWriter>(QDir(dir_).filePath(name_));
        pdf->setPageSize(QPageSize(QPageSize::A4));
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf->setResolution(300);
        return pdf.get();
    }
    // Returning an empty optional means no template is chosen through the UI.
    std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
    // Instead of a modal preview, the dialog is shown, given time to lay out, fitted to the page
    // width on page 1 and saved. It closes on return, when it goes out of scope. The 0 is returned
    // as the dialog result.
    int showPreview(const QString& file) override {
        ReportPreviewDialog dialog(file, owner_);
        dialog.resize(1020, 760);
        dialog.show();
        QTest::qWaitForWindowExposed(&dialog);
        QTest::qWait(500);
        dialog.view()->fitToWidth();
        dialog.view()->setCurrentPage(1);
        save(&dialog, dir_, name_);
        return 0;
    }
    // Like showPreview, this shows the designer without a modal loop; the text cursor is moved to
    // the start so the shot shows the top of the template.
    int design(const DesignRequest& request) override {
        ReportDesigner designer(request, &m_, owner_);
        designer.resize(1250, 780);
        designer.show();
        QTest::qWaitForWindowExposed(&designer);
        designer.editor()->moveCursor(QTextCursor::Start);
        save(&designer, dir_, name_);
        return 0;
    }

private:
    QWidget* owner_;
    const TMessungInfo& m_;
    QString dir_;
    QString name_;
};
} // namespace

// Exit codes: 2 when no output directory is given; 1 when the main window never appears, the
// export button is missing, or fewer than two earlier pages exist for the overlay shots; 0
// otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Trelwin"));
    QApplication::setApplicationName(QStringLiteral("Zolt"));
    // The first argument is the output directory; every further argument names one shot, taken in
    // order. A repeated name repeats that shot and overwrites its file.
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QStringList shots;
    for (int i = 2; i < argc; ++i)
        shots << QString::fromLocal8Bit(argv[i]);
    // The language comes from the environment, defaulting to "de"; any value other than "en" gives
    // German.
    const QString language = qEnvironmentVariable("ZOLT_SCREENSHOT_LANGUAGE", QStringLiteral("de"));

    // The dialog scope and the in-memory settings store must be in place before the main form is
    // built, since the form is given the store through its options.
    QtDialogs dialogs;
    DialogsScope scope(dialogs);
    MemorySettingsBackend store;
    store.set(SettingsBackend::Scope::User, QStringLiteral("LocaleID"),
              language == QLatin1String("en") ? Languages::kEnglish : Languages::kGerman);
    TMainForm::Options options;
    options.settingsStore = &store;
    TMainForm form(options);
    dialogs.setMainWindow(&form);
    // The form is shown and started before the resize; the wait for exposure then ensures it is on
    // screen before any shot is grabbed.
    form.show();
    form.Start({});
    form.resize(1100, 700);
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    // English shots get an "_en" suffix before ".png" or ".pdf"; German ones have none.
    const QString suffix = language == QLatin1String("en") ? QStringLiteral("_en") : QString();

    // Shots with special handling end in `continue`. Every other name, including unknown ones,
    // falls through to a new measurement page with a furnace run, saved as "<name><suffix>.png".
    for (const QString& shot : shots) {
        // Type 1 in mode 0 with a 200 interval is the live setup the other live shots also use.
        // The 14 s wait lets curves build up before the grab, and stopping afterwards leaves the
        // next shot a stopped logger.
        if (shot == QLatin1String("online")) {
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(0);
            form.settings().SetMeasInterval(200);
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            QTest::qWait(14000);
            save(&form, out, QStringLiteral("online%1.png").arg(suffix));
            form.action(QStringLiteral("actMeasurementStop"))->trigger();
            continue;
        }
        if (shot == QLatin1String("readout")) {
            // A memory read-out from a logger that takes its time: the window with its
            // progress over the page, whose curves grow meanwhile.
            qputenv("ZOLT3_SIM_RECORDS", "32000");
            qputenv("ZOLT3_SIM_LATENCY", "150");
            qputenv("ZOLT3_USB_ID", "screenshot-readout");
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(1);
            // The progress window is separate from the form, so the screen area under the form's
            // frame is grabbed instead of the form alone. The timer is armed before the start so
            // it fires 4 s into the read-out.
            QTimer::singleShot(4000, &form, [&] {
                const QRect r = form.frameGeometry();
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                    .save(QDir(out).filePath(QStringLiteral("readout%1.png").arg(suffix)));
            });
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            // Mode 1 is the read-out; setting mode 0 afterwards returns the following shots to
            // live measuring.
            form.settings().SetZoltMode(0);
            for (const char* name : {"ZOLT3_SIM_RECORDS", "ZOLT3_SIM_LATENCY", "ZOLT3_USB_ID"})
                qunsetenv(name);
            continue;
        }
        if (shot == QLatin1String("excursion")) {
            // A live run against a band of 20 to 24 °C: one channel peaks outside and comes
            // back, another leaves and stays out.
            qputenv("ZOLT3_SIM_CHANNELS", "0x07");
            // Each curve is a list of time:value pairs; the later pairs put channels 2 and 3 above
            // the band.
            qputenv("ZOLT3_SIM_CURVE1", "0:21,40:22.5");
            qputenv("ZOLT3_SIM_CURVE2", "0:22,6:22.5,9:27,12:22.5,40:22");
            qputenv("ZOLT3_SIM_CURVE3", "0:21.5,13:22.5,16:26,40:26.5");
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(0);
            form.settings().SetMeasInterval(200);
            TMessungFrame* page = form.ActiveMeasurementPage();
            // Two rows with the same value give a flat band over the first hour: 220 ± 20 tenths,
            // i.e. 20 to 24 °C. The band is set up before the start so the excursions are judged
            // while the curves arrive.
            page->Reference().AddRow({0, 220, 20, 20, 1});
            page->Reference().AddRow({3600000, 220, 20, 20, 1});
            page->ShowReference(true);
            // The scroll bar value appears to be in milliseconds, like SetTimeWindow below (900000
            // for a 300–1200 s axis), so this shows a 20 s window.
            page->timeWindowBar()->setValue(20000);
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            QTest::qWait(19000);
            save(&form, out, QStringLiteral("excursion%1.png").arg(suffix));
            form.action(QStringLiteral("actMeasurementStop"))->trigger();
            for (const char* name :
                 {"ZOLT3_SIM_CHANNELS", "ZOLT3_SIM_CURVE1", "ZOLT3_SIM_CURVE2", "ZOLT3_SIM_CURVE3"})
                qunsetenv(name);
            continue;
        }
        if (shot == QLatin1String("clearedrun")) {
            // "Messwerte leeren" in the middle of a run: the curves start again, the curve
            // list keeps its channels (one of them hidden before).
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(0);
            form.settings().SetMeasInterval(200);
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            TMessungFrame* page = form.ActiveMeasurementPage();
            QTest::qWait(4000);
            // The second curve is hidden after 4 s of data, before clearing; the shot then shows
            // whether the list keeps that state once the curves start again.
            page->curveList()->item(1)->setCheckState(Qt::Unchecked);
            page->ClearMeasurement();
            QTest::qWait(4000);
            save(&form, out, QStringLiteral("clearedrun%1.png").arg(suffix));
            form.action(QStringLiteral("actMeasurementStop"))->trigger();
            continue;
        }
        if (shot == QLatin1String("alarmsix")) {
            // Six channels with long names leave the band at once: the status line says how
            // many and names what fits; the window keeps its width.
            qputenv("ZOLT3_SIM_CHANNELS", "0x3F");
            // Each of six channels rises from 21 °C to its own peak at 4 s, 26 + 0.3·c, i.e. 26.3
            // °C for channel 1 up to 27.8 °C for channel 6; all lie above the 24 °C top of the
            // band set below.
            for (int c = 1; c <= 6; ++c)
                qputenv(QStringLiteral("ZOLT3_SIM_CURVE%1").arg(c).toLatin1(),
                        QStringLiteral("0:21,4:%1,40:26").arg(26 + c * 0.3).toLatin1());
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(0);
            form.settings().SetMeasInterval(200);
            TMessungFrame* page = form.ActiveMeasurementPage();
            page->Reference().AddRow({0, 220, 20, 20, 1});
            page->Reference().AddRow({3600000, 220, 20, 20, 1});
            page->ShowReference(true);
            const int width = form.width();
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            // The long names are set after the start, once the page's measurement has its
            // channels, so the status line has to fit them.
            for (int c = 0; c < page->Measurement().ChannelCount(); ++c)
                page->Measurement().GetChannel(c)->Name =
                    QStringLiteral("Ofen Nord, Fühler oben links %1").arg(c + 1);
            QTest::qWait(9000);
            // The two widths go to standard output so the run log shows whether the alarm text
            // widened the window.
            std::printf("window width %d before, %d with the alarm\n", width, form.width());
            save(&form, out, QStringLiteral("alarmsix%1.png").arg(suffix));
            form.action(QStringLiteral("actMeasurementStop"))->trigger();
            qunsetenv("ZOLT3_SIM_CHANNELS");
            for (int c = 1; c <= 6; ++c)
                qunsetenv(QStringLiteral("ZOLT3_SIM_CURVE%1").arg(c).toLatin1());
            continue;
        }
        if (shot == QLatin1String("markers")) {
            // Events marked with the space bar while the logger measures.
            form.action(QStringLiteral("actMeasurementNew"))->trigger();
            form.settings().SetZoltType(1);
            form.settings().SetZoltMode(0);
            form.settings().SetMeasInterval(200);
            form.action(QStringLiteral("actMeasurementStart"))->trigger();
            TMessungFrame* page = form.ActiveMeasurementPage();
            // The chart gets focus so the space key, sent to the form, is handled as a marker key.
            // The waits place the three markers at about 2.5, 6 and 9.5 s, with 2.5 s more before
            // the grab.
            page->chart()->setFocus();
            for (int i = 0; i < 3; ++i) {
                QTest::qWait(i == 0 ? 2500 : 3500);
                QTest::keyClick(&form, Qt::Key_Space);
            }
            QTest::qWait(2500);
            save(&form, out, QStringLiteral("markers%1.png").arg(suffix));
            form.action(QStringLiteral("actMeasurementStop"))->trigger();
            continue;
        }
        if (shot == QLatin1String("printdialog")) {
            TPrintLLForm dialog(&form);
            dialog.show();
            save(&dialog, out, QStringLiteral("printdialog%1.png").arg(suffix));
            continue;
        }
        if (shot == QLatin1String("settingsdialog")) {
            // The interval and duration are set before the dialog is built, so it opens with these
            // values.
            form.settings().SetMeasInterval(500);
            form.settings().SetMeasDuration(0);
            TConfigForm dialog(form.settings(), &form);
            dialog.show();
            save(&dialog, out, QStringLiteral("settingsdialog%1.png").arg(suffix));
            continue;
        }
        if (shot == QLatin1String("triggerdialog")) {
            TTriggerZoltForm dialog(2, &form);
            dialog.show();
            save(&dialog, out, QStringLiteral("triggerdialog%1.png").arg(suffix));
            continue;
        }
        if (shot == QLatin1String("serialdialog")) {
            // The simulated serial logger on COM1, its clock the machine's.
            QProcess sim;
            // The simulator prints the name of its port as its first line. If it fails to start or
            // prints nothing within 5 s, the shot is skipped without a file.
            sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zolt-serial-sim"),
                      {});
            if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) continue;
            // The port name is handed to the program through ZOLT_COM1 before the dialog is built;
            // the variable stays set after this shot.
            qputenv("ZOLT_COM1", sim.readLine().trimmed());
            TConfigSerZoltForm dialog(1, &form);
            dialog.show();
            QTest::qWait(300);
            save(&dialog, out, QStringLiteral("serialdialog%1.png").arg(suffix));
            // The simulator is stopped only after the grab, since the dialog reads the logger's
            // clock from it.
            sim.terminate();
            sim.waitForFinished(3000);
            continue;
        }
        if (shot == QLatin1String("calibratedialog")) {
            // The library's own dialog is modal; it is taken once it is up and has read the
            // adjustment data of the simulated logger.
            TUSBZolt::SetDelays({0, 0, 0});
            TZoltPtr<TUSBZolt> device(new TUSBZolt(1, true));
            // Calibrate runs a modal dialog and only returns when it closes, so this timer is
            // armed first and fires inside that modal loop. If no modal window is up after 500 ms,
            // nothing is filled in or saved.
            QTimer::singleShot(500, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog) return;
                // Channel 1 adjusted at 100 °C and 0 °C, then everything read back.
                const auto edit = [dialog](const char* name, const char* text) {
                    if (auto* e = dialog->findChild<QLineEdit*>(QLatin1String(name)))
                        e->setText(QLatin1String(text));
                };
                const auto click = [dialog](const char* name) {
                    if (auto* b = dialog->findChild<QPushButton*>(QLatin1String(name))) b->click();
                };
                edit("KanalNr", "1");
                // 1000 tenths is the 100 °C adjustment point and 0 the 0 °C point; the channel
                // number is entered again before each button, as the dialog needs it for each
                // action.
                edit("HiTemp", "1000");
                click("Kalib_Hi");
                edit("KanalNr", "1");
                edit("LoTemp", "0");
                click("Kalib_Lo");
                edit("KanalNr", "1");
                click("Lesen");
                QTest::qWait(200);
                save(dialog, out, QStringLiteral("calibratedialog%1.png").arg(suffix));
                // Closing the dialog ends its modal loop, which lets Calibrate return and the shot
                // loop continue.
                dialog->close();
            });
            // The argument is 0 for German shots and 1 for English ones.
            Calibrate(suffix.isEmpty() ? 0 : 1);
            continue;
        }
        if (shot == QLatin1String("masterpwdialog")) {
            TChangeMasterPWForm dialog(form.settings(), &form);
            dialog.show();
            // The edits are filled after show, so the grab shows the dialog with its fields
            // completed.
            dialog.oldEdit()->setText(QStringLiteral("alt"));
            dialog.newEdit()->setText(QStringLiteral("geheim"));
            dialog.confirmEdit()->setText(QStringLiteral("geheim"));
            save(&dialog, out, QStringLiteral("masterpwdialog%1.png").arg(suffix));
            continue;
        }
        if (shot == QLatin1String("refpage") || shot == QLatin1String("selectref")) {
            // A reference document is created, filled and then announced with
            // ReferenceDocumentFilled, which makes its page the active reference page queried
            // next.
            TReferenzInfo* ref = form.NewReferenceDocument();
            fillProfile(*ref, QStringLiteral("Härteprofil 820 °C"));
            form.ReferenceDocumentFilled();
            TReferenzFrame* refPage = form.ActiveReferencePage();
            // Cell (4, 1) is selected, i.e. the fifth support point at 1860 s, so the shot shows a
            // current row.
            refPage->grid()->setCurrentIndex(refPage->gridModel()->index(4, 1));
            if (shot == QLatin1String("refpage")) {
                save(&form, out, QStringLiteral("refpage%1.png").arg(suffix));
                continue;
            }
            // A second profile is added so the selection dialog lists two references; the first
            // entry is made current.
            fillProfile(*form.NewReferenceDocument(), QStringLiteral("Anlassen 180 °C"));
            form.ReferenceDocumentFilled();
            TSelectRefForm select(form.ReferencePages().entries(), &form);
            select.show();
            select.list()->setCurrentItem(select.list()->topLevelItem(0));
            QTest::qWaitForWindowExposed(&select);
            save(&select, out, QStringLiteral("selectref%1.png").arg(suffix));
            continue;
        }
        // Each of the following shots gets a fresh measurement page, so earlier pages stay open
        // and the page count grows over the run.
        form.action(QStringLiteral("actMeasurementNew"))->trigger();
        TMessungFrame* page = form.ActiveMeasurementPage();
        if (shot == QLatin1String("rangedialog")) {
            addFurnaceRanges(page->Analysis());
            TConfigAnalysisForm dialog(page->Analysis(), &form);
            dialog.show();
            // The first range row gets the focus so the dialog opens with a row selected.
            dialog.FocusRow(0);
            save(&dialog, out, QStringLiteral("rangedialog%1.png").arg(suffix));
            continue;
        }
        if (shot == QLatin1String("markerdialog") || shot == QLatin1String("cursor") ||
            shot == QLatin1String("twocursors")) {
            TMessungInfo& m = page->Measurement();
            // Four markers go into the furnace run, at 60, 900, 2100 and 2400 s, stored in
            // milliseconds; the refresh then brings them onto the page before they are shown.
            fillFurnaceRun(m);
            const char* names[] = {"Tür zu", "Haltezeit Beginn", "Haltezeit Ende", "Abschrecken"};
            const int seconds[] = {60, 900, 2100, 2400};
            for (int i = 0; i < 4; ++i)
                m.AddMarker(seconds[i] * 1000, QString::fromUtf8(names[i]));
            page->RefreshFromMeasurement(true);
            page->SetMarkersShown(true);
            if (shot == QLatin1String("markerdialog")) {
                page->SetAutoScale(true);
                TManageMarkersForm dialog(m, &form);
                dialog.show();
                // Index (1, 2) selects the second marker in the third column of the marker list.
                dialog.markerList()->setCurrentIndex(dialog.model()->index(1, 2));
                QTest::qWaitForWindowExposed(&dialog);
                save(&dialog, out, QStringLiteral("markerdialog%1.png").arg(suffix));
                continue;
            }
            // The axis shows 300 to 1200 s, and the time window of 900000 ms matches that span.
            // Cursor 0 sits at 540 s and, for "twocursors", cursor 1 at 1020 s.
            page->chart()->xAxis->setRange(300, 1200);
            page->SetTimeWindow(900000);
            page->SetCursorTime(0, 540000);
            page->SetCursorOn(true);
            if (shot == QLatin1String("twocursors")) {
                page->SetSecondCursor(true);
                page->SetCursorTime(1, 1020000);
            }
            save(&form, out, QStringLiteral("%1%2.png").arg(shot, suffix));
            continue;
        }
        if (shot == QLatin1String("overlay") || shot == QLatin1String("comparedialog")) {
            // Two earlier batches on pages of their own, each with its "Tür zu" marker.
            auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("pctrlMain"));
            const struct {
                const char* caption;
                double scale, slower, late;
            } batches[] = {{"Charge 15.zolt", 0.93, 1.5, 240}, {"Charge 16.zolt", 1.04, 0.8, 0}};
            for (const auto& b : batches) {
                page->Measurement().Title = QString::fromLatin1(b.caption).chopped(5);
                fillFurnaceRun(page->Measurement(), b.scale, b.slower, b.late);
                // The door marker moves with `late`: for the 240 s late batch it sits at 300 s,
                // for the other at 60 s.
                page->Measurement().AddMarker(static_cast<quint32>((60 + b.late) * 1000),
                                              QStringLiteral("Tür zu"));
                page->RefreshFromMeasurement(true);
                tabs->setTabText(tabs->currentIndex(), QString::fromLatin1(b.caption));
                form.action(QStringLiteral("actMeasurementNew"))->trigger();
                page = form.ActiveMeasurementPage();
            }
            TMessungInfo& m = page->Measurement();
            fillFurnaceRun(m);
            m.AddMarker(60000, QStringLiteral("Tür zu"));
            page->RefreshFromMeasurement(true);
            tabs->setTabText(tabs->currentIndex(), QStringLiteral("Charge 17.zolt"));
            // MeasurementPages can also return pages left from earlier shots in the same run, so
            // only the last two entries are taken, which are the batches made above. With fewer
            // than two the program exits with 1.
            QVector<CompareSource> others = form.MeasurementPages(page);
            if (others.size() < 2) return 1;
            others = others.mid(others.size() - 2); // the two batches just made
            if (shot == QLatin1String("comparedialog")) {
                TCompareForm dialog(m, others, &form);
                dialog.show();
                dialog.ChooseMarkers(0, 0);
                QTest::qWaitForWindowExposed(&dialog);
                save(&dialog, out, QStringLiteral("comparedialog%1.png").arg(suffix));
                continue;
            }
            // The first batch is aligned by its marker, so both "Tür zu" events line up; the
            // second uses the default alignment.
            page->AddOverlay(*others[0].run, others[0].caption,
                             {OverlayAlignment::Kind::Marker, 0, 0});
            page->AddOverlay(*others[1].run, others[1].caption, {});
            // Of the later batch only the work piece.
            QListWidget* list = page->curveList();
            // The loop goes over the last four entries, which belong to the overlay added last,
            // and unchecks all but count − 2, the third of the four, i.e. the work piece curve.
            for (int i = list->count() - 4; i < list->count(); ++i)
                if (i != list->count() - 2) list->item(i)->setCheckState(Qt::Unchecked);
            page->SetAutoScale(true);
            save(&form, out, QStringLiteral("%1%2.png").arg(shot, suffix));
            continue;
        }
        // The freezer shot gets its own data; every other remaining shot, including unknown names,
        // shows the furnace run.
        if (shot == QLatin1String("freezer"))
            fillFreezerRun(page->Measurement());
        else
            fillFurnaceRun(page->Measurement());
        page->RefreshFromMeasurement(true);
        if (shot == QLatin1String("export")) {
            // The open menu is a window of its own: the whole screen is taken.
            page->SetAutoScale(true);
            auto* button = page->findChild<QToolButton*>(QStringLiteral("btnMeasurementExport"));
            if (!button) return 1;
            // An open menu is a window of its own, so the screen area of the form's frame is
            // grabbed. The timer is armed before showMenu, which does not return while the menu is
            // open; closing the menu in the timer ends that wait.
            QTimer::singleShot(600, &form, [&, button] {
                const QRect r = form.frameGeometry();
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                    .save(QDir(out).filePath(QStringLiteral("export%1.png").arg(suffix)));
                button->menu()->close();
            });
            button->showMenu();
            continue;
        }
        if (shot == QLatin1String("preview") || shot == QLatin1String("designer") ||
            shot == QLatin1String("reports")) {
            TMessungInfo& m = page->Measurement();
            // The description follows the shot language; the ranges and the analysis run are
            // needed before ReportData so the report carries their results.
            m.User = QStringLiteral("M. Keller");
            m.Description = language == QLatin1String("en")
                                ? QStringLiteral("Hardening, batch 17: four thermocouples.")
                                : QStringLiteral("Härten, Charge 17: vier Thermoelemente.");
            addFurnaceRanges(page->Analysis());
            page->SetAutoScale(true);
            page->RunAnalysis();
            const ReportInput input = page->ReportData();
            // Each call builds its own UI object writing to `name`. The job uses its overrides for
            // printer, preview and designer, and the template path depends on whether a list or a
            // graph report is asked for.
            auto run = [&](PrintChoice choice, bool list, const QString& name) {
                ShotReportUi ui(&form, m, out, name);
                TemplateReportJob job(ui);
                RunPrintJob(job, input, choice, list, ReportTemplatePath(list));
            };
            if (shot == QLatin1String("preview"))
                run(PrintChoice::Preview, true, QStringLiteral("preview%1.png").arg(suffix));
            else if (shot == QLatin1String("designer"))
                run(PrintChoice::Designer, false, QStringLiteral("designer%1.png").arg(suffix));
            else {
                // "reports" prints both kinds to PDF, list first, then graph, each with its own
                // writer owned by its UI object.
                run(PrintChoice::Print, true, QStringLiteral("report_list%1.pdf").arg(suffix));
                run(PrintChoice::Print, false, QStringLiteral("report_graph%1.pdf").arg(suffix));
            }
            continue;
        }
        if (shot == QLatin1String("freezer")) {
            // The freezer reference is built from the measured channel 1 with the parameter 20 and
            // shown over the curves.
            TReferenzInfo::BuildFromChannel(page->Reference(), 1, page->Measurement(), 20);
            page->SetAutoScale(true);
            page->ShowReference(true);
        } else if (shot == QLatin1String("long")) {
            page->SetAutoScale(true);
        } else if (shot == QLatin1String("zoom")) {
            // The zoom shot shows 400 to 700 s with a matching 300000 ms window.
            page->chart()->xAxis->setRange(400, 700);
            page->SetTimeWindow(300000);
        } else if (shot == QLatin1String("reference")) {
            TReferenzInfo::BuildFromChannel(page->Reference(), 2, page->Measurement(), 250);
            page->SetAutoScale(true);
            page->ShowReference(true);
        } else if (shot == QLatin1String("analysis")) {
            addFurnaceRanges(page->Analysis());
            // Index 2 selects the third channel, the work piece, for the analysis display.
            if (auto* combo = page->findChild<QComboBox*>(QStringLiteral("comboChannel")))
                combo->setCurrentIndex(2);
            page->SetAutoScale(true);
            page->RunAnalysis();
            // The first tab widget found under the page is set to its first page. The analysis
            // side panel then becomes current in the tab widget that holds it: a tab widget keeps
            // its pages in an inner stacked widget, hence the two parent steps.
            page->findChild<QTabWidget*>()->setCurrentIndex(0);
            if (auto* side = page->findChild<QWidget*>(QStringLiteral("tabAnalysis")))
                if (auto* tabs = qobject_cast<QTabWidget*>(side->parentWidget()->parentWidget()))
                    tabs->setCurrentWidget(side);
        }
        // Every shot that reaches this point, including unknown names, is saved as
        // "<shot><suffix>.png".
        save(&form, out, QStringLiteral("%1%2.png").arg(shot, suffix));
    }
    return 0;
}
