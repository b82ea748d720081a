// Printing the measurement page through the report engine.
#include "analysis/analyse_info.h"
#include "model/messung_info.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"
#include "session/measurement_session.h"
#include "views/messung_frame.h"
#include "views/report_chart.h"
#include "views/report_windows.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QListWidget>

ReportInput TMessungFrame::ReportData() {
    ReportInput input;
    input.measurement = FMeasurement;
    // The curve list holds the channel series only: its colour table numbers match them.
    for (int i = 0; i < ChannelItemCount(); ++i) {
        const QCPAbstractPlottable* g = series(lvCurves->item(i)->data(Qt::UserRole).toInt());
        input.curves.append({lvCurves->item(i)->text(), g ? g->pen().color() : QColor(Qt::black)});
    }
    input.analysisChannel = FAnalysis->Channel;
    // From the session's last analysis, not from what the labels happen to show.
    input.maxTemperature = FSession->MaxTemperatureText();
    input.maxAscSlope = FSession->MaxRiseText();
    input.maxDescSlope = FSession->MaxFallText();
    QList<QCPGraph*> bands;
    for (QCPGraph* g : {FRefUpper.data(), FRefLower.data()})
        if (g) bands << g;
    input.chart = ReportChartPicture(chValues, bands, kReportChartSize, kReportChartScale);
    if (const auto* excursions = ShownExcursions()) input.excursions = *excursions;
    return input;
}

void TMessungFrame::PrintMeasurement(bool dataPage) {
    const PrintChoice choice = FPrintDialog ? FPrintDialog() : host_.ChoosePrint(this);
    if (choice == PrintChoice::Cancel) return;

    const ReportInput input = ReportData();
    QtReportUi ui(this, FMeasurement);
    std::unique_ptr<ReportJob> job =
        FReportJobFactory ? FReportJobFactory(ui) : std::make_unique<TemplateReportJob>(ui);
    RunPrintJob(*job, input, choice, dataPage, ReportTemplatePath(dataPage));
}
