#pragma once

#include "platform/busy_indicator.h"

#include <QPointer>

class QProgressDialog;

// The wait cursor while a device operation runs in the background, and after half a
// second a modal progress window with "Abbrechen".
class BusyProgress : public BusyIndicator {
public:
    static constexpr qint64 kProgressAfterMs = 500;

    ~BusyProgress() override;
    void Begin(const QString& text) override;
    void Tick(qint64 elapsedMs) override;
    void Progress(int percent) override;
    bool Cancelled() const override;
    bool TakesInput() const override;
    void End() override;

private:
    QString text_;
    QPointer<QProgressDialog> dialog_;
    int depth_ = 0;
    int percent_ = -1;
};
