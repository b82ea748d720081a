#include "platform/window_geometry.h"

#include "platform/program_folder.h"

#include <QSettings>

namespace {
QString geometryFile() {
    return ProgramFolder() + QStringLiteral("zolt3.ini");
}
} // namespace

WindowGeometry LoadWindowGeometry(const QString& windowName) {
    QSettings ini(geometryFile(), QSettings::IniFormat);
    ini.beginGroup(windowName);
    WindowGeometry g;
    g.top = ini.value(QStringLiteral("Top"), 0).toInt();
    g.left = ini.value(QStringLiteral("Left"), 0).toInt();
    g.width = ini.value(QStringLiteral("Width"), 800).toInt();
    g.height = ini.value(QStringLiteral("Height"), 600).toInt();
    return g;
}

void SaveWindowGeometry(const QString& windowName, int top, int left, int width, int height) {
    QSettings ini(geometryFile(), QSettings::IniFormat);
    ini.beginGroup(windowName);
    ini.setValue(QStringLiteral("Top"), static_cast<qint16>(top));
    ini.setValue(QStringLiteral("Left"), static_cast<qint16>(left));
    ini.setValue(QStringLiteral("Width"), static_cast<qint16>(width));
    ini.setValue(QStringLiteral("Height"), static_cast<qint16>(height));
    ini.endGroup();
    ini.sync();
}
