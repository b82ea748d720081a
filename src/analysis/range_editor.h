#pragma once

#include "analysis/analyse_bereich.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class TAnalyseInfo;

// The editor panel of the range dialog as plain values: what the widgets show, and what
// add and apply take from them.
struct RangeEditorValues {
    QString Name;
    QString ThresholdText; // degrees in the user's number format
    QString LimitText;
    int Condition = TAnalyseBereich::Greater; // -1: none chosen
    quint8 Border = 0;                        // TAnalyseBereich::BorderFlag bits
    quint32 Color = TAnalyseBereich::kWhite;
    int Transparency = 80;

    bool operator==(const RangeEditorValues&) const = default;
};

class RangeEditor {
    Q_DECLARE_TR_FUNCTIONS(RangeEditor)

public:
    enum class Field { None, Threshold, Limit, Name };
    struct Outcome {
        std::optional<TAnalyseBereich> Range; // set when the editors hold a valid range
        Field Failing = Field::None;          // the field to focus otherwise
    };

    // A fresh dialog's editors: "Unbenannt", 0,0 °C, "größer", every passage, white, 80 %.
    static RangeEditorValues Initial();
    // What selecting `range` shows: temperatures in the shortest form (255 → "25,5").
    static RangeEditorValues FromRange(const TAnalyseBereich& range);
    // Converts the editors; a temperature that is no number in the user's format, or lies
    // outside what a logger measures, fails (threshold first) with a message that says the
    // allowed range. Tenths are rounded half to even.
    static Outcome ToRange(const RangeEditorValues& values);

    // Add: a new range at the end from the editors. A definition file holds one range per
    // name as it reads it back (FindName), so a name already in the list is refused with a
    // message. Returns the new range's index, or -1 with nothing changed.
    static int Add(TAnalyseInfo& analysis, const RangeEditorValues& values, Field* failing);
    // Apply: writes the editors into the range at `index`; its own name may stay.
    // False with nothing changed when the editors do not convert or the name is taken.
    static bool Apply(TAnalyseInfo& analysis, int index, const RangeEditorValues& values,
                      Field* failing);

    // Index of another range than `except` whose name the definition file would keep as
    // the same section as `name` (AnalyseDefinitionKey), or -1.
    static int FindName(const TAnalyseInfo& analysis, const QString& name, int except);
    // Tenths of a degree (signed) in the shortest form of the user's number format.
    static QString TemperatureText(quint32 tenths);
    // Degrees in the user's number format to signed tenths, halves to even; nothing outside
    // ValueRanges::Temperature.
    static std::optional<quint32> ParseTemperature(const QString& text);
};
