#include "settings/global_vars.h"

#include "platform/dialogs.h"

#include <QDir>

using Scope = SettingsBackend::Scope;

TGlobalVars::TGlobalVars(SettingsBackend& backend, LanguageChooser chooseLanguage,
                         PrepareActionUpdate prepareAction)
    : backend_(backend), prepareAction_(std::move(prepareAction)) {
    Load(chooseLanguage);
}

TGlobalVars::~TGlobalVars() {
    Save();
}

void TGlobalVars::Load(const LanguageChooser& chooseLanguage) {
    // What was just read needs no writing back.
    loading_ = true;
    auto read = [this](const char* name, qint32 fallback) {
        return backend_.readInt(Scope::User, QString::fromLatin1(name)).value_or(fallback);
    };
    // The mode is read after the type, so a stored type 0 with mode 1 stays so.
    SetZoltType(static_cast<quint8>(read("ZoltType", 1)));
    SetZoltMode(static_cast<quint8>(read("ZoltMode", 0)));
    SetCOMPort(read("COMPort", 1));
    SetMeasInterval(read("MeasInterval", 500));
    SetMeasDuration(read("MeasDuration", 0));
    SetStdMaxX(read("StdMaxX", 10));
    const auto locale = backend_.readInt(Scope::User, QStringLiteral("LocaleID"));
    SetLocaleID(locale.value_or(0));
    const auto chosen = !locale && chooseLanguage ? chooseLanguage() : std::nullopt;
    SetTCLabel(static_cast<quint8>(read("TCLabel", 1)));
    SetAlarmBeep(read("AlarmBeep", 0) != 0);
    // Kept as the bytes of the encoded password, one character per byte.
    const auto master = backend_.readString(Scope::System, QStringLiteral("MasterPW"));
    SetMasterPW(master ? master->toLatin1() : QByteArray());
    loading_ = false;
    // The language chosen at the first start is stored, so it is not asked for again.
    if (chosen) SetLocaleID(*chosen);
}

bool TGlobalVars::StoreMasterPW(const QByteArray& encoded) {
    if (!backend_.writeString(Scope::System, QStringLiteral("MasterPW"),
                              QString::fromLatin1(encoded)))
        return false;
    masterPw_ = encoded;
    return true;
}

void TGlobalVars::Save() {
    const std::pair<const char*, qint32> values[] = {
        {"ZoltType", zoltType_},         {"ZoltMode", zoltMode_},         {"COMPort", comPort_},
        {"MeasInterval", measInterval_}, {"MeasDuration", measDuration_}, {"StdMaxX", stdMaxX_},
        {"LocaleID", localeId_},         {"TCLabel", tcLabel_},           {"AlarmBeep", alarmBeep_},
    };
    for (const auto& [name, value] : values)
        backend_.writeInt(Scope::User, QString::fromLatin1(name), value);
    // The master password is written only when it changes (StoreMasterPW): the exit of an
    // administrator's session must not overwrite what was set elsewhere meanwhile.
}

void TGlobalVars::Write(const char* name, qint32 value) {
    if (loading_) return;
    if (backend_.writeInt(Scope::User, QString::fromLatin1(name), value)) {
        writeFailing_ = false;
        return;
    }
    // Every further change would fail alike; one message until the store recovers.
    if (writeFailing_) return;
    writeFailing_ = true;
    const QString file = backend_.fileName(Scope::User);
    const QString where =
        file.isEmpty() ? tr("Einstellungsspeicher") : QDir::toNativeSeparators(file);
    dialogs().warning(tr("Fehler"), tr("Die Einstellungen konnten nicht gespeichert werden: %1\n"
                                       "Die Änderungen gelten nur bis zum Programmende.")
                                        .arg(where));
}

void TGlobalVars::SetZoltType(quint8 type) {
    if (type == 0) SetZoltMode(0);
    zoltType_ = type;
    Write("ZoltType", zoltType_);
    UpdatePrepareAction();
}

void TGlobalVars::SetZoltMode(quint8 mode) {
    zoltMode_ = mode;
    Write("ZoltMode", zoltMode_);
    UpdatePrepareAction();
}

void TGlobalVars::SetCOMPort(qint32 port) {
    comPort_ = port;
    Write("COMPort", comPort_);
}

void TGlobalVars::SetMeasInterval(qint32 ms) {
    measInterval_ = ms;
    Write("MeasInterval", measInterval_);
}

void TGlobalVars::SetMeasDuration(qint32 ms) {
    measDuration_ = ms;
    Write("MeasDuration", measDuration_);
}

void TGlobalVars::SetStdMaxX(qint32 value) {
    stdMaxX_ = value;
    Write("StdMaxX", stdMaxX_);
}

void TGlobalVars::SetLocaleID(qint32 id) {
    localeId_ = id;
    Write("LocaleID", localeId_);
}

void TGlobalVars::SetTCLabel(quint8 placement) {
    tcLabel_ = placement;
    Write("TCLabel", tcLabel_);
}

void TGlobalVars::SetAlarmBeep(bool on) {
    alarmBeep_ = on;
    Write("AlarmBeep", alarmBeep_);
}

void TGlobalVars::SetPrepareActionUpdate(PrepareActionUpdate update) {
    prepareAction_ = std::move(update);
    UpdatePrepareAction();
}

void TGlobalVars::UpdatePrepareAction() {
    if (prepareAction_) prepareAction_(PrepareEnabled());
}
