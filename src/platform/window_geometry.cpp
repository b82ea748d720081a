/*
 * Loads and saves a window's position and size in the group named after the window in zolt3.ini.
 * Loading reads the user's own file first and falls back, key by key, to a copy beside the
 * program. Saving writes only the user's file. The stored flag is set only when both Top and Left
 * exist, and PlaceWindow uses it to decide whether to move the window.
 */
#include "platform/window_geometry.h"

#include "platform/program_folder.h"

#include <QSettings>

#include <memory>

namespace {
const QString kFileName = QStringLiteral("zolt3.ini");
} // namespace

WindowGeometry LoadWindowGeometry(const QString& windowName) {
    // The file the program writes wins; a key it lacks still comes from a "zolt3.ini" beside
    // the program (one shipped with a read-only installation, or left from before).
    const QString own = UserConfigFile(kFileName);
    const QString beside = ProgramFolder() + kFileName;
    QSettings ini(own, QSettings::IniFormat);
    std::unique_ptr<QSettings> fallback;
    // When UserConfigFile chooses the file beside the program, both paths are the same file, so no
    // second reader is opened.
    if (beside != own) fallback = std::make_unique<QSettings>(beside, QSettings::IniFormat);
    const auto read = [&](const QString& key, int missing) {
        const QString path = windowName + QLatin1Char('/') + key;
        // A key that is present but not numeric reads as 0, not as the default.
        if (ini.contains(path)) return ini.value(path).toInt();
        if (fallback && fallback->contains(path)) return fallback->value(path).toInt();
        return missing;
    };
    WindowGeometry g;
    const auto has = [&](const QString& key) {
        const QString path = windowName + QLatin1Char('/') + key;
        return ini.contains(path) || (fallback && fallback->contains(path));
    };
    // Width and height still get 800 and 600 when no place is stored, so the caller has a size
    // either way.
    g.stored = has(QStringLiteral("Top")) && has(QStringLiteral("Left"));
    g.top = read(QStringLiteral("Top"), 0);
    g.left = read(QStringLiteral("Left"), 0);
    g.width = read(QStringLiteral("Width"), 800);
    g.height = read(QStringLiteral("Height"), 600);
    return g;
}

void SaveWindowGeometry(const QString& windowName, int top, int left, int width, int height) {
    QSettings ini(UserConfigFile(kFileName), QSettings::IniFormat);
    ini.beginGroup(windowName);
    ini.setValue(QStringLiteral("Top"), static_cast<qint16>(top));
    ini.setValue(QStringLiteral("Left"), static_cast<qint16>(left));
    ini.setValue(QStringLiteral("Width"), static_cast<qint16>(width));
    ini.setValue(QStringLiteral("Height"), static_cast<qint16>(height));
    ini.endGroup();
    // sync() writes all four values to the file before the function returns.
    ini.sync();
}
