/*
 * Tests TGlobalVars over an in-memory backend and over QSettings ini files. The cases are defaults
 * and the first-start language prompt, how the logger type and mode depend on each other and drive
 * the prepare callback, setters that write at once, refused writes that warn once per episode, a
 * silent save on destruction that leaves the master password alone, and a full round trip. The
 * constructor takes the store, an optional language prompt and an optional prepare callback.
 */
#include "settings/global_vars.h"

#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using Scope = SettingsBackend::Scope;

namespace {
// What a new start would read from the user store `file` now. Read from a copy: within one
// process QSettings shares what it holds of a file, written or not.
std::optional<qint32> storedInt(const QString& file, const QString& name) {
    // QFile::copy does not overwrite an existing target, so any earlier copy is removed first.
    // Nothing is returned when the user file does not exist yet. The copy serves as both the user
    // and the system file, and only the user scope is read.
    const QString copy = file + QStringLiteral(".copy");
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) return std::nullopt;
    return QSettingsBackend(copy, copy).readInt(Scope::User, name);
}
} // namespace

TEST(GlobalVars, DefaultsWithoutStoredValues) {
    MemorySettingsBackend store;
    // The prepare callback records every value it is given, so the test can see the last state.
    std::vector<bool> prepare;
    int asked = 0;
    {
        TGlobalVars g(
            store,
            [&]() -> std::optional<int> {
                ++asked;
                return 9;
            },
            [&](bool on) { prepare.push_back(on); });
        EXPECT_EQ(g.ZoltType(), 1);
        EXPECT_EQ(g.ZoltMode(), 0);
        EXPECT_EQ(g.COMPort(), 1);
        EXPECT_EQ(g.MeasInterval(), 500);
        EXPECT_EQ(g.MeasDuration(), 0);
        EXPECT_EQ(g.StdMaxX(), 10);
        EXPECT_EQ(g.TCLabel(), 1);
        EXPECT_TRUE(g.MasterPW().isEmpty());
        EXPECT_EQ(g.LocaleID(), 9) << "the language chosen at first start";
        EXPECT_FALSE(g.PrepareEnabled());
        // The constructor reports the prepare state once with type 1 and mode 0, which gives
        // false.
        ASSERT_FALSE(prepare.empty());
        EXPECT_FALSE(prepare.back());
        EXPECT_EQ(store.get(Scope::User, "LocaleID"), QVariant(9)) << "stored at once";
        EXPECT_FALSE(store.get(Scope::User, "MeasInterval").isValid())
            << "loading writes nothing back";
    }
    // The prompt runs only while no LocaleID is stored. After it has run once, the value 9 stays
    // stored.
    EXPECT_EQ(asked, 1);
    // Saved on destruction, the integers per user; the machine-wide store is left alone.
    EXPECT_EQ(store.get(Scope::User, "MeasInterval"), QVariant(500));
    EXPECT_EQ(store.get(Scope::User, "LocaleID"), QVariant(9));
    EXPECT_FALSE(store.get(Scope::System, "MasterPW").isValid());

    // A stored language is not asked for again.
    TGlobalVars again(store, [&]() -> std::optional<int> {
        ++asked;
        return 7;
    });
    EXPECT_EQ(again.LocaleID(), 9);
    EXPECT_EQ(asked, 1);
}

TEST(GlobalVars, TypeAndModeRules) {
    MemorySettingsBackend store;
    store.set(Scope::User, "ZoltType", 0);
    store.set(Scope::User, "ZoltMode", 1);
    store.set(Scope::User, "MeasInterval", QString("250")); // a string, not an integer
    bool prepare = true;
    // No prompt is passed, so the missing language stays 0. The interval stored as a string is not
    // taken as an integer and falls back to 500.
    TGlobalVars g(store, {}, [&](bool on) { prepare = on; });
    EXPECT_EQ(g.ZoltType(), 0);
    // A stored mode of 1 survives a stored type of 0 when loading. SetZoltType(0) further down
    // would reset the same mode.
    EXPECT_EQ(g.ZoltMode(), 1) << "the mode is read after the type";
    EXPECT_EQ(g.MeasInterval(), 500);
    EXPECT_EQ(g.LocaleID(), 0);
    EXPECT_FALSE(prepare);

    // Preparation turns on only when a model that has memory is in mode 1, for type 1 or 2 here.
    // Setting type 0 forces mode 0 and so turns it off.
    g.SetZoltType(1);
    EXPECT_TRUE(prepare) << "318.14 in memory mode";
    g.SetZoltMode(0);
    EXPECT_FALSE(prepare);
    g.SetZoltMode(1);
    EXPECT_TRUE(prepare);
    g.SetZoltType(0);
    EXPECT_EQ(g.ZoltMode(), 0) << "the first USB model has no memory";
    EXPECT_FALSE(prepare);
    g.SetZoltType(2);
    g.SetZoltMode(1);
    EXPECT_TRUE(g.PrepareEnabled());
}

// Each case gets a fresh temporary folder and store. The value is read through a copy while `g`
// still lives, so the write has to come from the setter and not from the destructor. A bool is
// stored as 1.
TEST(GlobalVars, EverySetterWritesAtOnce) {
    struct Case {
        const char* name;
        std::function<void(TGlobalVars&)> change;
        qint32 stored;
    } cases[] = {
        {"ZoltType", [](TGlobalVars& g) { g.SetZoltType(2); }, 2},
        {"ZoltMode", [](TGlobalVars& g) { g.SetZoltMode(1); }, 1},
        // The first USB model has no memory: its mode is stored as reset too.
        {"ZoltMode",
         [](TGlobalVars& g) {
             // The order matters: the mode is set first and then reset by type 0, so 0 is what
             // lands in the store.
             g.SetZoltMode(1);
             g.SetZoltType(0);
         },
         0},
        {"COMPort", [](TGlobalVars& g) { g.SetCOMPort(4); }, 4},
        {"MeasInterval", [](TGlobalVars& g) { g.SetMeasInterval(250); }, 250},
        {"MeasDuration", [](TGlobalVars& g) { g.SetMeasDuration(60000); }, 60000},
        {"StdMaxX", [](TGlobalVars& g) { g.SetStdMaxX(30); }, 30},
        {"LocaleID", [](TGlobalVars& g) { g.SetLocaleID(9); }, 9},
        {"TCLabel", [](TGlobalVars& g) { g.SetTCLabel(3); }, 3},
        {"AlarmBeep", [](TGlobalVars& g) { g.SetAlarmBeep(true); }, 1},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString user = dir.filePath("user.ini");
        QSettingsBackend store(user, dir.filePath("system.ini"));
        TGlobalVars g(store);
        c.change(g);
        // Read while `g` lives: nothing has been saved at exit.
        EXPECT_EQ(storedInt(user, c.name), c.stored) << c.name;
    }
}

TEST(GlobalVars, RefusedWritesAreReportedOncePerEpisode) {
    QTemporaryDir dir;
    // A file where the store's folder belongs stops even root from writing.
    const QString blocker = dir.filePath("blocked");
    auto block = [&] {
        QFile f(blocker);
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(block());
    const QString user = blocker + QStringLiteral("/user.ini");
    ScopedScriptedDialogs dialogs;
    QSettingsBackend store(user, dir.filePath("system.ini"));
    TGlobalVars g(store);

    g.SetCOMPort(3);
    g.SetMeasInterval(250);
    g.SetZoltType(2);
    // Three refused setters raise only one warning, and that warning names the file in native
    // separators. The values still change in memory.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const auto warning = dialogs.messages().front();
    EXPECT_EQ(warning.caption, "Fehler");
    EXPECT_EQ(warning.icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(warning.text.contains(QDir::toNativeSeparators(user))) << qPrintable(warning.text);
    EXPECT_EQ(g.COMPort(), 3);
    EXPECT_EQ(g.MeasInterval(), 250);
    EXPECT_EQ(g.ZoltType(), 2);

    // Once the store can be written again, the next change takes the refused ones along.
    ASSERT_TRUE(QFile::remove(blocker));
    // This write succeeds, raises no second warning and also stores the earlier refused COMPort.
    g.SetStdMaxX(30);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(storedInt(user, "StdMaxX"), 30);
    EXPECT_EQ(storedInt(user, "COMPort"), 3);

    // A new failure is a new episode.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    ASSERT_TRUE(block());
    g.SetTCLabel(2);
    g.SetTCLabel(3);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(g.TCLabel(), 3);
}

TEST(GlobalVars, ExitSaveIsSilentAndWritesNoMasterPassword) {
    MemorySettingsBackend store;
    // The user scope is read-only, so COMPort cannot be saved; StoreMasterPW writes to the system
    // scope at once.
    store.setReadOnly(Scope::User, true);
    ScopedScriptedDialogs dialogs;
    {
        TGlobalVars g(store);
        ASSERT_TRUE(g.StoreMasterPW(QByteArray("\x61\xff\x21", 3)));
        EXPECT_EQ(store.get(Scope::System, "MasterPW").toString().toLatin1(),
                  QByteArray("\x61\xff\x21", 3))
            << "a changed master password is stored at once";
        // Changed meanwhile by another administrator's session.
        store.set(Scope::System, "MasterPW", QString("other"));
        g.SetCOMPort(3);
        // Messages from the setter on the read-only store are cleared, so that only what the
        // destructor reports is counted.
        dialogs.clear();
    }
    EXPECT_TRUE(dialogs.messages().empty()) << "the exit's Save reports nothing";
    EXPECT_FALSE(store.get(Scope::User, "COMPort").isValid());
    // The system value set behind the object's back survives, because the save on destruction does
    // not touch the master password.
    EXPECT_EQ(store.get(Scope::System, "MasterPW"), QVariant(QString("other")))
        << "the exit does not write the master password back";
}

TEST(GlobalVars, QSettingsStoreRoundTrip) {
    QTemporaryDir dir;
    const QString user = dir.filePath("user.ini"), system = dir.filePath("system.ini");
    {
        // The first object writes through two ini files and is destroyed. A second object over the
        // same files must then read back everything, including the master password bytes with the
        // high bit set.
        QSettingsBackend store(user, system);
        TGlobalVars g(store);
        g.SetZoltType(2);
        g.SetZoltMode(1);
        g.SetMeasDuration(60000);
        ASSERT_TRUE(g.StoreMasterPW(QByteArray("\x63\x21\xff\x9d", 4)));
    }
    QSettingsBackend store(user, system);
    TGlobalVars g(store);
    EXPECT_EQ(g.ZoltType(), 2);
    EXPECT_EQ(g.ZoltMode(), 1);
    EXPECT_EQ(g.MeasDuration(), 60000);
    EXPECT_EQ(g.MasterPW(), QByteArray("\x63\x21\xff\x9d", 4));
    // readInt returns nullopt for a key that was never stored, not 0.
    EXPECT_EQ(store.readInt(Scope::User, "Missing"), std::nullopt);
}
