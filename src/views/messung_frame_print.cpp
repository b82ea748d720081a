// Printing the measurement page through the report engine.
#include "model/messung_info.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"
#include "session/measurement_session.h"
#include "views/chart_view.h"
#include "views/messung_frame.h"
#include "views/report_windows.h"

ReportInput TMessungFrame::ReportData() {
    return FSession->Report(FChartView->ReportPicture());
}

void TMessungFrame::PrintMeasurement(bool dataPage) {
    // The print choice comes first, from the injected dialog function when one is set and
    // otherwise from the host, so a cancel returns before any report data is built.
    const PrintChoice choice = FPrintDialog ? FPrintDialog() : host_.ChoosePrint(this);
    if (choice == PrintChoice::Cancel) return;

    const ReportInput input = ReportData();
    QtReportUi ui(this, FMeasurement);
    std::unique_ptr<ReportJob> job =
        FReportJobFactory ? FReportJobFactory(ui) : std::make_unique<TemplateReportJob>(ui);
    RunPrintJob(*job, input, choice, dataPage, ReportTemplatePath(dataPage));
}
