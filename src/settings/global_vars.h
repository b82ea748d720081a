#pragma once

#include "platform/settings_backend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <functional>
#include <optional>

// The program's one settings object: loaded when created; every change is written to the
// store at once, so that it outlasts a crash.
class TGlobalVars {
    Q_DECLARE_TR_FUNCTIONS(TGlobalVars)

public:
    // Asked when no language is stored yet; returns the chosen locale id, or nothing.
    using LanguageChooser = std::function<std::optional<int>()>;
    // Told whether "Messung vorbereiten" is to be enabled.
    using PrepareActionUpdate = std::function<void(bool enabled)>;

    explicit TGlobalVars(SettingsBackend& backend, LanguageChooser chooseLanguage = {},
                         PrepareActionUpdate prepareAction = {});
    ~TGlobalVars();
    TGlobalVars(const TGlobalVars&) = delete;
    TGlobalVars& operator=(const TGlobalVars&) = delete;

    quint8 ZoltType() const { return zoltType_; }
    quint8 ZoltMode() const { return zoltMode_; }
    qint32 COMPort() const { return comPort_; }
    qint32 MeasInterval() const { return measInterval_; }
    qint32 MeasDuration() const { return measDuration_; }
    qint32 StdMaxX() const { return stdMaxX_; }
    qint32 LocaleID() const { return localeId_; }
    quint8 TCLabel() const { return tcLabel_; }
    // A beep when a live curve leaves its tolerance band.
    bool AlarmBeep() const { return alarmBeep_; }
    const QByteArray& MasterPW() const { return masterPw_; }

    // The setters write to the store at once. A store that refuses is reported once, until
    // a write succeeds again; the value is kept in memory all the same.
    void SetZoltType(quint8 type);
    void SetZoltMode(quint8 mode);
    void SetCOMPort(qint32 port);
    void SetMeasInterval(qint32 ms);
    void SetMeasDuration(qint32 ms);
    void SetStdMaxX(qint32 value);
    void SetLocaleID(qint32 id);
    void SetTCLabel(quint8 placement);
    void SetAlarmBeep(bool on);
    // In memory only; StoreMasterPW writes it.
    void SetMasterPW(const QByteArray& encoded) { masterPw_ = encoded; }
    // Whether the machine-wide store takes a new master password (on Linux only an
    // administrator may write it).
    bool MasterPWWritable() const { return backend_.isWritable(SettingsBackend::Scope::System); }
    // Stores `encoded` and writes it to the store at once; false, with the old master
    // password kept, when the store refuses it.
    bool StoreMasterPW(const QByteArray& encoded);

    // Whether "Messung vorbereiten" applies: a memory-capable model in memory mode.
    bool PrepareEnabled() const { return zoltMode_ != 0 && zoltType_ != 0; }
    // The main window connects its action once it exists; it is updated at once.
    void SetPrepareActionUpdate(PrepareActionUpdate update);

    // Writes the integers to the backend again, failures ignored: the values never stored
    // (defaults) and those a refusing store lost. Called at exit.
    void Save();

private:
    void Load(const LanguageChooser& chooseLanguage);
    void UpdatePrepareAction();
    void Write(const char* name, qint32 value);

    SettingsBackend& backend_;
    PrepareActionUpdate prepareAction_;
    quint8 zoltType_ = 1;
    quint8 zoltMode_ = 0;
    qint32 comPort_ = 1;
    qint32 measInterval_ = 500;
    qint32 measDuration_ = 0;
    qint32 stdMaxX_ = 10;
    qint32 localeId_ = 0;
    quint8 tcLabel_ = 1;
    bool alarmBeep_ = false;
    QByteArray masterPw_;
    bool loading_ = false;
    bool writeFailing_ = false; // reported, and no write has succeeded since
};
