#pragma once

#include <QString>
#include <QStringList>

// The program's folder with exactly one trailing "/".
QString ProgramFolder();
// Makes ProgramFolder() answer `folder` (tests, portable set-ups); empty restores it.
void SetProgramFolderOverride(const QString& folder);

// The folders that may hold the read-only files shipped with the program (firmware,
// translations, help), each with one trailing "/": the program's folder (a build tree or a
// portable copy), then the data folder of an installation (share/zolt beside bin).
QStringList CompanionFolders();
// The first of the companion folders that holds `name` (a relative path); when none does, the
// path beside the program, so that a message about the missing file names a sensible place.
QString CompanionFile(const QString& name);

// A file the program writes for the user, such as the window geometry. An installed program
// (one with its data folder share/zolt) never writes beside itself: the file is in the user's
// configuration folder (XDG: ~/.config/Trelwin/). Otherwise (a build tree, a portable copy) it
// is beside the program when that file, or else the program's folder, is writable.
QString UserConfigFile(const QString& name);
// The user's configuration folder for Zolt's own files, with one trailing "/".
QString UserConfigFolder();

// Where documents are looked for and saved by default: "Data" beside the program when it
// exists, or when the program is not installed and could make it; otherwise the user's
// documents folder.
QString DataFolder();

// Zolt's folder in the user's data location (XDG_DATA_HOME, usually ~/.local/share), with one
// trailing "/": what the user makes of the shipped files, such as edited report templates.
// zoltctl shares it with the program.
QString UserDataFolder();
// Makes UserDataFolder() answer `folder` (tests); empty restores it.
void SetUserDataFolderOverride(const QString& folder);

// Where acquisitions keep their recovery journals: the program's data folder in the user's
// data location (XDG_DATA_HOME moves it) + "recovery", without a trailing "/". zoltctl
// shares it with the program.
QString RecoveryFolder();
// Makes RecoveryFolder() answer `folder` (tests); empty restores it.
void SetRecoveryFolderOverride(const QString& folder);
