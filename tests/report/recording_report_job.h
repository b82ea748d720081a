#pragma once

#include "report/report_job.h"

#include <QStringList>

#include <map>
#include <optional>
#include <set>

// A report job that records its calls ("Name(arguments)") and answers as scripted.
class RecordingReportJob : public ReportJob {
public:
    // One definition as it was passed in; for a picture variable the value is only a marker, see
    // DefineVariableExtHandle.
    struct Defined {
        QString name;
        QString value;
        quint32 type;
    };
    QStringList calls;
    std::vector<Defined> variables;
    std::vector<Defined> fields; // every field definition, in order
    int startResult = 0;
    int optionsResult = 0;
    std::optional<QString> selectedTemplate; // nothing: the selection is cancelled
    int previewResult = 0;
    std::set<int> wrapAt;       // PrintFields calls (from 0) that answer "did not fit"
    std::set<int> printStopsAt; // Print calls (from 0) that answer "stop"
    // Neither counter is ever reset, so wrapAt and printStopsAt index calls over the object's
    // whole life.
    int printFieldsCalls = 0;
    int printCalls = 0;

    // The calls without the definitions of variables and fields.
    QStringList flow() const {
        QStringList out;
        // The prefix DefineVariableExt also matches DefineVariableExtHandle, so picture
        // definitions are dropped too; DefineVariableStart and DefineFieldStart stay in the flow.
        for (const QString& c : calls)
            if (!c.startsWith(QLatin1String("DefineVariableExt")) &&
                !c.startsWith(QLatin1String("DefineFieldExt")))
                out << c;
        return out;
    }

    int JobOpen(int language) override {
        return record(QStringLiteral("JobOpen(%1)").arg(language), 1);
    }
    void SetOption(int option, int value) override {
        record(QStringLiteral("SetOption(%1,%2)").arg(option).arg(value));
    }
    void ViewerProhibitAction(int action) override {
        record(QStringLiteral("ViewerProhibitAction(%1)").arg(action));
    }
    void DefineVariableStart() override { record(QStringLiteral("DefineVariableStart")); }
    void DefineVariableExtHandle(const QString& name, const QImage& picture,
                                 quint32 type) override {
        record(QStringLiteral("DefineVariableExtHandle(%1)").arg(name));
        // A null image is stored with an empty value and any other image with the text picture, so
        // tests can tell whether a picture was given without comparing images.
        variables.push_back({name, picture.isNull() ? QString() : QStringLiteral("picture"), type});
    }
    void DefineVariableExt(const QString& name, const QString& value, quint32 type) override {
        record(QStringLiteral("DefineVariableExt(%1)").arg(name));
        variables.push_back({name, value, type});
    }
    void DefineFieldStart() override { record(QStringLiteral("DefineFieldStart")); }
    void DefineFieldExt(const QString& name, const QString& value, quint32 type) override {
        record(QStringLiteral("DefineFieldExt(%1)").arg(name));
        fields.push_back({name, value, type});
    }
    int DefineLayout(const QString& title, int projectType, const QString& path) override {
        return record(
            QStringLiteral("DefineLayout(%1,%2,%3)").arg(title).arg(projectType).arg(path), 0);
    }
    // startResult is shared with PrintStart, so one setting scripts both ways of starting.
    int PrintWithBoxStart(int projectType, const QString& path, int options, int boxType,
                          const QString& title) override {
        return record(QStringLiteral("PrintWithBoxStart(%1,%2,%3,%4,%5)")
                          .arg(projectType)
                          .arg(path)
                          .arg(options)
                          .arg(boxType)
                          .arg(title),
                      startResult);
    }
    int PrintOptionsDialog(const QString& title) override {
        return record(QStringLiteral("PrintOptionsDialog(%1)").arg(title), optionsResult);
    }
    int SelectFileDlgTitleEx(const QString& title, int projectType, QString& path) override {
        // The path is recorded as the caller passed it, before it is replaced below.
        record(
            QStringLiteral("SelectFileDlgTitleEx(%1,%2,%3)").arg(title).arg(projectType).arg(path));
        // With no scripted template the call answers -99 and leaves path unchanged; otherwise it
        // writes the template into path and answers 0.
        if (!selectedTemplate) return -99;
        path = *selectedTemplate;
        return 0;
    }
    int PrintStart(int projectType, const QString& path, int options) override {
        return record(
            QStringLiteral("PrintStart(%1,%2,%3)").arg(projectType).arg(path).arg(options),
            startResult);
    }
    int Print() override {
        // printCalls++ is a post-increment, so the first Print checks index 0. With printStopsAt =
        // {2}, the third call answers 1 and all others 0.
        return record(QStringLiteral("Print"), printStopsAt.count(printCalls++) ? 1 : 0);
    }
    int PrintFields() override {
        // Counts like Print; an index found in wrapAt answers kWrapPage instead of 0.
        return record(QStringLiteral("PrintFields"),
                      wrapAt.count(printFieldsCalls++) ? kWrapPage : 0);
    }
    int PrintEnd(int pages) override {
        return record(QStringLiteral("PrintEnd(%1)").arg(pages), 0);
    }
    int PreviewDisplay(const QString& path) override {
        return record(QStringLiteral("PreviewDisplay(%1)").arg(path), previewResult);
    }
    void PreviewDeleteFiles(const QString& path) override {
        record(QStringLiteral("PreviewDeleteFiles(%1)").arg(path));
    }
    void JobClose() override { record(QStringLiteral("JobClose")); }

private:
    // Every override goes through here, so calls holds one entry per call in arrival order; result
    // defaults to 0 for calls that return nothing.
    int record(const QString& call, int result = 0) {
        calls << call;
        return result;
    }
};
