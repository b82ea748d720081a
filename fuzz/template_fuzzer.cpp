// Arbitrary text as a report template: part markers and Mustache tags. What parses must
// render every part on any page with the program's variables, fields and a picture, and
// a list template must have its rows.

#include "report/report_job.h"
#include "report/report_template.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "template_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    ReportTemplate t;
    if (!t.parse(text).isEmpty()) return 0;
    t.setValue(QStringLiteral("Messung_Titel"), QStringLiteral("Ofen <1> & \"2\""),
               ReportJob::kText);
    t.setValue(QStringLiteral("Kanal_1_Aktiv"), QStringLiteral("True"), ReportJob::kBoolean);
    t.setValue(QStringLiteral("Kanal_2_Aktiv"), QStringLiteral("False"), ReportJob::kBoolean);
    t.setValue(QStringLiteral("Graph_Legende"), QStringLiteral("<b>Kanal 1</b>"), ReportJob::kRtf);
    t.setValue(QStringLiteral("Daten_Zeit"), QStringLiteral("-2147483648"), ReportJob::kNumeric);
    t.setValue(QStringLiteral("Daten_Wert_Kanal1"), QStringLiteral("2147483647"),
               ReportJob::kNumeric);
    t.setValue(QStringLiteral("Daten_Wert_Kanal2"), QStringLiteral("x"), ReportJob::kNumeric);
    t.setPicture(QStringLiteral("Graph_Bitmap"), QImage(2, 2, QImage::Format_RGB32));
    for (int page : {1, 2, 1000000})
        for (auto part : {ReportTemplate::Part::Header, ReportTemplate::Part::First,
                          ReportTemplate::Part::TableHead, ReportTemplate::Part::Row,
                          ReportTemplate::Part::Footer})
            t.render(part, page);
    t.styleSheet();
    return 0;
}
