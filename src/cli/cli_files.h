#pragma once

#include <QString>

#include <memory>
#include <optional>

class TAnalyseInfo;
class TMessungInfo;
enum class StoredTexts;

// Reading and writing documents for zoltctl's commands. Each prints what went wrong (which
// file, what, and where in it) to stderr and gives the exit code that says so.

enum class DocumentKind { Measurement, Reference, Text, Json };

// The kind of a file by its (lower-case) extension; nothing for any other.
std::optional<DocumentKind> DocumentKindOf(const QString& path);

struct LoadedDocument {
    std::unique_ptr<TMessungInfo> doc; // nullptr when nothing could be read
    int exitCode = 0;                  // kExitOk, kExitDamaged (doc holds what was read)
                                       // or kExitRead
};

// A .zolt, .mref or .json file. A .mref file must have the three channels of a reference.
LoadedDocument LoadDocument(const QString& path);

// The ranges of an analysis definition file (.adef) into `analysis`; an exit code (kExitRead
// with the message when the file cannot be read).
int LoadAnalysisDefinition(const QString& path, TAnalyseInfo& analysis);

// The measurement as JSON with its rows (written atomically); an exit code.
int WriteDocumentJson(const TMessungInfo& doc, const QString& path);

// Before a file that keeps texts in Windows-1252 is written: two channel names that would
// become one refuse it (kExitWrite), characters that become "?" are named on stderr and the
// file is written (kExitOk).
int CheckCodePage(const TMessungInfo& doc, StoredTexts stored, const QString& path);

// Writes a measurement to `path` in the form its extension names: .zolt or .mref, .txt (the
// text export) or .json; an exit code. zoltctl knows no master password: an unprotected
// measurement is written unprotected.
int SaveMeasurementAs(TMessungInfo& doc, const QString& path);
