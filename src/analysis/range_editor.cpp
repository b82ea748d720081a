/*
 * Converts between the range dialog's editor values and TAnalyseBereich, and adds or applies the
 * result to a TAnalyseInfo. Temperatures travel as locale text in degrees and are stored as signed
 * tenths in 32 bits. ToRange parses both temperature fields and clamps condition and transparency.
 * Add and Apply then refuse a name that the definition file would merge with another range.
 * Failures show a message and report the field to focus.
 */
#include "analysis/range_editor.h"

#include "analysis/analyse_definition.h"
#include "analysis/analyse_info.h"
#include "model/value_ranges.h"
#include "platform/dialogs.h"
#include "platform/number_input.h"

#include <QLocale>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {
// The four passage bits; Border values from elsewhere are masked to them.
constexpr quint8 kAllPassages = TAnalyseBereich::Rising | TAnalyseBereich::Falling |
                                TAnalyseBereich::Minimum | TAnalyseBereich::Maximum;

void invalidNumber(const QString& text) {
    dialogs().message(
        RangeEditor::tr("Fehler"), NumberInput::RefusedText(text, ValueRanges::Temperature()),
        Dialogs::Icon::Warning, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::None);
}

bool refuseDuplicate(const TAnalyseInfo& analysis, const QString& name, int except) {
    if (RangeEditor::FindName(analysis, name, except) < 0) return false;
    dialogs().warning(RangeEditor::tr("Info"),
                      RangeEditor::tr("Es gibt bereits einen Temperaturbereich \"%1\".\r"
                                      "Eine Analysedefinition kann jeden Namen nur einmal "
                                      "speichern; bitte wählen Sie einen anderen Namen.")
                          .arg(name));
    return true;
}
} // namespace

RangeEditorValues RangeEditor::Initial() {
    RangeEditorValues v;
    v.Name = tr("Unbenannt");
    // 0.0 with one decimal in the user's locale, for example "0,0" in German.
    v.ThresholdText = v.LimitText = QLocale().toString(0.0, 'f', 1);
    v.Condition = TAnalyseBereich::Greater;
    v.Border = kAllPassages;
    v.Color = TAnalyseBereich::kWhite;
    v.Transparency = 80;
    return v;
}

RangeEditorValues RangeEditor::FromRange(const TAnalyseBereich& range) {
    RangeEditorValues v;
    v.Name = range.Name;
    v.ThresholdText = TemperatureText(range.Threshold);
    v.LimitText = TemperatureText(range.Limit);
    // A condition past Bounded shows as none chosen (-1).
    v.Condition = range.Condition <= TAnalyseBereich::Bounded ? range.Condition : -1;
    v.Border = range.Border & kAllPassages;
    v.Color = range.Color;
    v.Transparency = std::min<int>(range.Transparency, 100);
    return v;
}

RangeEditor::Outcome RangeEditor::ToRange(const RangeEditorValues& values) {
    const auto threshold = ParseTemperature(values.ThresholdText);
    if (!threshold) {
        invalidNumber(values.ThresholdText);
        return {std::nullopt, Field::Threshold};
    }
    const auto limit = ParseTemperature(values.LimitText);
    if (!limit) {
        invalidNumber(values.LimitText);
        return {std::nullopt, Field::Limit};
    }
    TAnalyseBereich r;
    r.Name = values.Name;
    r.Transparency = static_cast<quint8>(std::clamp(values.Transparency, 0, 100));
    r.Color = values.Color;
    r.Threshold = *threshold;
    // Clamping turns -1 (none chosen) into 0, so the range always leaves with a condition from 0
    // to 2.
    r.Condition = static_cast<quint8>(std::clamp(values.Condition, 0, 2));
    r.Limit = *limit;
    r.Border = values.Border & kAllPassages;
    return {r, Field::None};
}

int RangeEditor::Add(TAnalyseInfo& analysis, const RangeEditorValues& values, Field* failing) {
    Outcome out = ToRange(values);
    // Set before the duplicate check, so a conversion failure reports its own field; a taken name
    // then overrides it with Name.
    if (failing) *failing = out.Failing;
    if (!out.Range) return -1;
    if (refuseDuplicate(analysis, values.Name, -1)) {
        if (failing) *failing = Field::Name;
        return -1;
    }
    const int index = analysis.AddRange(-1);
    *analysis.Range(index) = *out.Range;
    return index;
}

bool RangeEditor::Apply(TAnalyseInfo& analysis, int index, const RangeEditorValues& values,
                        Field* failing) {
    Outcome out = ToRange(values);
    if (failing) *failing = out.Failing;
    if (!out.Range) return false;
    TAnalyseBereich* range = analysis.Range(index);
    if (!range) return false;
    // Passing index as except lets a range keep its own name, even when only its case has changed.
    if (refuseDuplicate(analysis, values.Name, index)) {
        if (failing) *failing = Field::Name;
        return false;
    }
    *range = *out.Range;
    return true;
}

int RangeEditor::FindName(const TAnalyseInfo& analysis, const QString& name, int except) {
    // Names are compared as the definition file keeps them: two that read back the same
    // would be one section there, and the first range would be lost.
    const QString key = AnalyseDefinitionKey(name);
    for (int i = 0; i < analysis.RangeCount(); ++i)
        if (i != except && AnalyseDefinitionKey(analysis.Range(i)->Name) == key) return i;
    return -1;
}

QString RangeEditor::TemperatureText(quint32 tenths) {
    // Without group separators, so that the text reads back as it is.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Signed first, so 0xFFFFFFF6 shows as -1. Then 255 shows as "25,5" and 250 as "25", the
    // shortest text that reads back to the same number.
    return locale.toString(static_cast<qint32>(tenths) / 10.0, 'g', QLocale::FloatingPointShortest);
}

std::optional<quint32> RangeEditor::ParseTemperature(const QString& text) {
    const auto degrees = NumberInput::Parse(text, ValueRanges::Temperature());
    if (!degrees) return std::nullopt;
    // Halves go to the even neighbour: 0,25 → 2, 0,75 → 8.
    const int previous = std::fegetround();
    // Forcing round-to-nearest gives half to even whatever rounding mode is set; the previous mode
    // is restored right after, for the rest of the program.
    std::fesetround(FE_TONEAREST);
    const double tenths = std::nearbyint(*degrees * 10);
    std::fesetround(previous);
    // Going through qint32 keeps negative tenths as their two's complement bits: -1,0 gives
    // 0xFFFFFFF6.
    return static_cast<quint32>(static_cast<qint32>(tenths));
}
