#pragma once

#include "devices/zolt.h"

#include <QCoreApplication>

#include <array>
#include <optional>

// The two USB models on top of the Zolt3 library: the 318.10 (type 0), which gets its
// firmware at every start and measures online only, and the 318.14 (type 1), which also
// records into its own memory.
class TUSBZolt : public TZolt {
    Q_OBJECT

public:
    // Waits of the start-up sequence, in ms; what the device processor needs.
    struct Delays {
        int afterReset = 150;
        int afterDownload = 150;
        int afterStart = 1000;
    };
    // How long an online measurement tolerates a silent device before it gives up: a
    // pulled-out logger ends the measurement, with its message, within two seconds.
    static constexpr quint32 kSilenceLimitMs = 1500;

    TUSBZolt(quint8 zoltType, bool InitNow = true);
    // The waits for every device created from now on (tests shorten them).
    static void SetDelays(const Delays& delays);

    QString Version;
    quint8 Status = 0;

    void ReadValues(TDataRow& row) override;
    void Initialize() override;
    TZoltResult GetStatusText(QString& text) override;
    // Refused when no device was found at Initialize.
    TZoltResult Start() override;
    void Stop() override;
    // One more reading: false when the device does not answer it.
    bool StillAnswers() override;
    TZoltResult ReadMemory() override;
    // Start temperature of a memory measurement, in tenths of a degree; false when the
    // value could not be sent.
    bool SetTriggerValue(qint32 value);

    // The library's adjustment dialog (modal) in the language of `localeId`, on the
    // started device.
    void ShowAdjustment(qint32 localeId);
    // The channels the device reports now, bit 0 for channel 1.
    quint8 ReadChannelMask();
    // The adjustment data of a channel (1..8): low measured value, low reference, high
    // measured value, high reference, in tenths of a degree; nothing when no valid reply came.
    std::optional<std::array<quint16, 4>> ReadAdjustData(int channel);

    // "Das Zolt antwortet nicht mehr. Die Messung wurde angehalten."
    static QString LostConnectionText();
    // "Es ist kein angeschlossenes Zolt erkannt worden!"
    static QString NoDeviceText();

private:
    quint8 zoltType_;
    quint32 lastAnswer_ = 0; // tick of the last sample the device answered
};
