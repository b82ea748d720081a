/*
 * Maps a port name of the form "COMn" to a device path and opens a serial port in one of the
 * logger's two line settings. ResolveComPort tries the environment first, then the user settings,
 * and only then falls back to a ttyS path. OpenSerialPort sets every line parameter before
 * opening, so the port never runs with settings left over from an earlier opener.
 */
#include "devices/com_port.h"

#include "platform/settings_backend.h"

#include <QRegularExpression>
#include <QSerialPort>

QString ResolveComPort(const QString& portName, SettingsBackend* settings) {
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(portName.trimmed());
    if (!match.hasMatch()) return portName;
    const int n = match.captured(1).toInt();
    // "COM0" matches the pattern but names no port, so it is passed on unchanged, like any other
    // path.
    if (n < 1) return portName;
    // Rebuilding the name drops case and leading zeros: "com007" becomes "COM7", so the variable
    // is ZOLT_COM7 and the key is SerialPorts/COM7.
    const QString name = QStringLiteral("COM%1").arg(n);

    const QString fromEnv = qEnvironmentVariable(qPrintable(QStringLiteral("ZOLT_") + name));
    if (!fromEnv.isEmpty()) return fromEnv;

    // A backend is made here only when the caller passed none; it lives until this function
    // returns.
    std::unique_ptr<QSettingsBackend> ownSettings;
    if (!settings) {
        ownSettings = std::make_unique<QSettingsBackend>();
        settings = ownSettings.get();
    }
    const auto fromSettings =
        settings->readString(SettingsBackend::Scope::User, QStringLiteral("SerialPorts/") + name);
    if (fromSettings && !fromSettings->trimmed().isEmpty()) return fromSettings->trimmed();

    // Ports count from 1 and ttyS from 0: COM1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool OpenSerialPort(QSerialPort& port, bool online, QString* error) {
    port.setBaudRate(online ? QSerialPort::Baud4800 : QSerialPort::Baud9600);
    port.setDataBits(online ? QSerialPort::Data7 : QSerialPort::Data8);
    port.setParity(online ? QSerialPort::EvenParity : QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Exclusive: QSerialPort locks the port and refuses a second opener.
    if (!port.open(QIODevice::ReadWrite)) {
        if (error) *error = port.errorString();
        return false;
    }
    // Whatever the device sent while nobody listened is stale.
    port.clear();
    return true;
}
