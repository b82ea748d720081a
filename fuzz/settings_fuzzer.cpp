// Arbitrary bytes as the files of settings the program reads: the user's "Zolt.conf" (the
// integers and the serial port paths), the machine-wide store (the master password) and
// "zolt3.ini" (window places and the folders of the file dialogs). Whatever they hold,
// what was read is written back and read again unchanged.

#include "devices/com_port.h"
#include "platform/program_folder.h"
#include "platform/recent_folders.h"
#include "platform/settings_backend.h"
#include "platform/window_geometry.h"
#include "settings/global_vars.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {
void write(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::array<qint64, 10> values(const TGlobalVars& g) {
    return {g.ZoltType(), g.ZoltMode(), g.COMPort(), g.MeasInterval(), g.MeasDuration(),
            g.StdMaxX(),  g.LocaleID(), g.TCLabel(), g.AlarmBeep(),    g.MasterPW().size()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "settings_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // In memory where there is a tmpfs: every save of QSettings syncs its file to the disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/settings_fuzzer-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/settings_fuzzer-XXXXXX"));
    // QSettings keeps what it read of a file by its name: every input gets its own files.
    static int run = 0;
    const QString folder = dir.filePath(QString::number(run++));
    QDir().mkpath(folder);
    SetProgramFolderOverride(folder);

    FuzzedDataProvider input(data, size);
    const QString user = folder + QStringLiteral("/Zolt.conf");
    const QString system = folder + QStringLiteral("/system.conf");
    write(user, input.ConsumeRandomLengthString(4096));
    write(system, input.ConsumeRandomLengthString(512));
    write(folder + QStringLiteral("/zolt3.ini"),
          input.ConsumeBytesAsString(input.remaining_bytes()));

    std::array<qint64, 10> first;
    {
        QSettingsBackend backend(user, system);
        TGlobalVars g(backend);
        first = values(g);
        for (int n = 0; n <= 7; ++n)
            ResolveComPort(QStringLiteral("COM%1").arg(n), &backend);
    } // the exit's save
    {
        QSettingsBackend backend(user, system);
        TGlobalVars g(backend);
        if (values(g) != first) std::abort();
    }

    for (const char* window : {"MainForm", "ConfigForm", "Ordner", "General"}) {
        const WindowGeometry g = LoadWindowGeometry(QString::fromLatin1(window));
        if (!g.stored) continue;
        SaveWindowGeometry(QString::fromLatin1(window), g.top, g.left, g.width, g.height);
        const WindowGeometry again = LoadWindowGeometry(QString::fromLatin1(window));
        if (again.top != qint16(g.top) || again.left != qint16(g.left) ||
            again.width != qint16(g.width) || again.height != qint16(g.height))
            std::abort();
    }
    for (const char* kind : {"zolt", "mref", "adef", "txt", "xls"})
        StartFolder(QString::fromLatin1(kind), folder);

    SetProgramFolderOverride(QString());
    QDir(folder).removeRecursively();
    return 0;
}
