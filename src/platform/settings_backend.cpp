#include "platform/settings_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QSettingsBackend::QSettingsBackend() : user_(open(Scope::User)), system_(open(Scope::System)) {}

QSettingsBackend::QSettingsBackend(const QString& userFile, const QString& systemFile)
    : userFile_(userFile), systemFile_(systemFile), user_(open(Scope::User)),
      system_(open(Scope::System)) {}

QSettingsBackend::~QSettingsBackend() = default;

std::unique_ptr<QSettings> QSettingsBackend::open(Scope scope) const {
    const QString& file = scope == Scope::User ? userFile_ : systemFile_;
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(scope == Scope::User ? QSettings::UserScope
                                                            : QSettings::SystemScope,
                                       QStringLiteral("Trelwin"), QStringLiteral("Zolt"));
}

std::unique_ptr<QSettings>& QSettingsBackend::store(Scope scope) {
    return scope == Scope::User ? user_ : system_;
}

std::optional<qint32> QSettingsBackend::readInt(Scope scope, const QString& name) {
    const QVariant v = store(scope)->value(name);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<qint32>(n);
}

std::optional<QString> QSettingsBackend::readString(Scope scope, const QString& name) {
    const QVariant v = store(scope)->value(name);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

namespace {
// The machine-wide store holds the master password, which the file format keeps in a
// reversible encoding: only its owner may read it. The file is made 0600 before anything
// is written, since QSettings replaces it by a new file that takes over the old one's mode.
void restrictToOwner(const QString& path) {
    if (path.isEmpty()) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return; // the write fails and says so
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}
} // namespace

bool QSettingsBackend::write(Scope scope, const QString& name, const QVariant& value) {
    std::unique_ptr<QSettings>& s = store(scope);
    if (scope == Scope::System) restrictToOwner(s->fileName());
    // QSettings keeps its first error for good. A fresh one on the same file says whether
    // the store takes writes again; it shares the values the old one could not write yet
    // (Qt keeps one copy per file) and writes them too.
    if (s->status() != QSettings::NoError) s = open(scope);
    s->setValue(name, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool QSettingsBackend::writeInt(Scope scope, const QString& name, qint32 value) {
    return write(scope, name, value);
}

bool QSettingsBackend::writeString(Scope scope, const QString& name, const QString& value) {
    return write(scope, name, value);
}

bool QSettingsBackend::isWritable(Scope scope) {
    return store(scope)->isWritable();
}

QString QSettingsBackend::fileName(Scope scope) const {
    return (scope == Scope::User ? user_ : system_)->fileName();
}

std::optional<qint32> MemorySettingsBackend::readInt(Scope scope, const QString& name) {
    const QVariant v = get(scope, name);
    if (v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toInt();
}

std::optional<QString> MemorySettingsBackend::readString(Scope scope, const QString& name) {
    const QVariant v = get(scope, name);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool MemorySettingsBackend::writeInt(Scope scope, const QString& name, qint32 value) {
    if (readOnly_[static_cast<int>(scope)]) return false;
    set(scope, name, QVariant(value));
    return true;
}

bool MemorySettingsBackend::writeString(Scope scope, const QString& name, const QString& value) {
    if (readOnly_[static_cast<int>(scope)]) return false;
    set(scope, name, QVariant(value));
    return true;
}

void MemorySettingsBackend::set(Scope scope, const QString& name, const QVariant& value) {
    values_[{scope, name}] = value;
}

QVariant MemorySettingsBackend::get(Scope scope, const QString& name) const {
    const auto it = values_.find({scope, name});
    return it == values_.end() ? QVariant() : it->second;
}

void MemorySettingsBackend::setReadOnly(Scope scope, bool readOnly) {
    readOnly_[static_cast<int>(scope)] = readOnly;
}
