#pragma once

#include <QImage>
#include <QString>

// One print job of the report engine. The calls and their order are those of the engine the
// program was written against, so the printing code reads as the job it runs and tests can
// record it; TemplateReportJob is the engine behind it.
class ReportJob {
public:
    // Types of variables and fields.
    static constexpr quint32 kText = 0x10000000;
    static constexpr quint32 kNumeric = 0x08000000;
    static constexpr quint32 kBoolean = 0x02000000;
    static constexpr quint32 kRtf = 0x01000000;
    static constexpr quint32 kDrawingHandle = 0x20000004;

    // Project kinds.
    static constexpr int kListProject = 2;
    static constexpr int kCardProject = 3;

    static constexpr int kOptionNoParameterCheck = 21;
    static constexpr int kViewerActionSendTo = 112;
    static constexpr int kPrintNormal = 2048;
    static constexpr int kPrintPreview = 512;
    static constexpr int kBoxStandardAbort = 4;
    // LlPrintFields: the record did not fit and is to be printed again on the next page.
    static constexpr int kWrapPage = -998;

    virtual ~ReportJob() = default;

    virtual int JobOpen(int language) = 0;
    virtual void SetOption(int option, int value) = 0;
    virtual void ViewerProhibitAction(int action) = 0;
    virtual void DefineVariableStart() = 0;
    virtual void DefineVariableExtHandle(const QString& name, const QImage& picture,
                                         quint32 type) = 0;
    virtual void DefineVariableExt(const QString& name, const QString& value, quint32 type) = 0;
    virtual void DefineFieldStart() = 0;
    virtual void DefineFieldExt(const QString& name, const QString& value, quint32 type) = 0;
    virtual int DefineLayout(const QString& title, int projectType, const QString& path) = 0;
    virtual int PrintWithBoxStart(int projectType, const QString& path, int options, int boxType,
                                  const QString& title) = 0;
    // 0 when the user confirmed the printer.
    virtual int PrintOptionsDialog(const QString& title) = 0;
    // May replace `path`; non-zero when the user cancelled.
    virtual int SelectFileDlgTitleEx(const QString& title, int projectType, QString& path) = 0;
    virtual int PrintStart(int projectType, const QString& path, int options) = 0;
    // Starts the next page (the first one with the variables); non-zero stops printing.
    virtual int Print() = 0;
    // Places the current record; kWrapPage when it did not fit on the page.
    virtual int PrintFields() = 0;
    virtual int PrintEnd(int pages) = 0;
    virtual int PreviewDisplay(const QString& path) = 0;
    virtual void PreviewDeleteFiles(const QString& path) = 0;
    virtual void JobClose() = 0;
    // Why the last start failed in words (which template, what is wrong); empty when the
    // engine cannot say more than its code.
    virtual QString lastProblem() const { return {}; }
};
