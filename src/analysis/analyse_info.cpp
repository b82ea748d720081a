/*
 * Holds an analysis setup: an ordered list of owned ranges, the channel to examine and the current
 * definition file path. Ranges are edited by index, and loaded from or saved to .adef files
 * through ParseAnalyseDefinition and WriteAnalyseDefinition. ComputeBands turns each range into
 * time bands on the chosen channel of a measurement's row table, BuildTree groups those bands per
 * range with their durations, and AnalyseRanges runs both. MaxTemperature and MaxSlope scan the
 * same channel for single points, and the Text helpers format results in the user's locale.
 */
#include "analysis/analyse_info.h"

#include "analysis/analyse_definition.h"
#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace {
QString definitionFilter() {
    return TAnalyseInfo::tr("Analyse-Definition (*.adef)");
}

// Adds .adef only when the name has no suffix at all, so "a.txt" stays as it is while "a" becomes
// "a.adef".
QString withExtension(const QString& path) {
    if (QFileInfo(path).suffix().isEmpty()) return path + QStringLiteral(".adef");
    return path;
}

// Walks one channel of the stored rows without copying them.
class ChannelRows {
public:
    // Rows lie flat in one table, stride cells apart. Cell 0 of a row is its time in milliseconds
    // and channel c sits at cell c + 1, so with stride 4, channel 1 of row 2 is cell 2 * 4 + 2 =
    // 10.
    ChannelRows(const TMessungInfo& m, int channel)
        : base_(m.RowTable().data()), stride_(static_cast<std::size_t>(m.RowStride())),
          channel_(static_cast<std::size_t>(channel) + 1), count_(m.RowCount()) {}
    int count() const { return count_; }
    quint32 time(int row) const { return base_[static_cast<std::size_t>(row) * stride_]; }
    // Tenths of a degree; below zero is negative.
    qint32 value(int row) const {
        return CellValue(base_[static_cast<std::size_t>(row) * stride_ + channel_]);
    }
    double seconds(int row) const { return time(row) / 1000.0; }

private:
    const quint32* base_;
    std::size_t stride_;
    std::size_t channel_;
    int count_;
};

// Thresholds and limits are tenths of a degree in 32 bits, below zero as well.
template <typename T> qint32 tenths(T value) {
    // The cast keeps the bits, so a stored 0xFFFFFFF6 reads as -10, that is -1.0 °C; the assert
    // makes sure T has the 32 bits this relies on.
    static_assert(sizeof(T) == sizeof(qint32));
    return static_cast<qint32>(value);
}

void addBand(std::vector<AnalysisBand>& out, const TAnalyseBereich& r, int index, double start,
             double end) {
    // A band of zero length is left out, as when only the last row qualifies and the band would
    // start and end at that row's time.
    if (start == end) return;
    out.push_back(AnalysisBand{start, end, r.Color, r.Transparency, index});
}

// "größer" and "kleiner": bands over the rows at or above (at or below) the threshold,
// each ending at the first row that no longer qualifies.
void thresholdBands(const ChannelRows& rows, const TAnalyseBereich& r, int index,
                    std::vector<AnalysisBand>& out) {
    // Any condition other than Greater is handled as Less here; ComputeBands sends only these two.
    const bool greater = r.Condition == TAnalyseBereich::Greater;
    const qint32 threshold = tenths(r.Threshold);
    const int n = rows.count();
    bool inside = false;
    double start = 0;
    for (int i = 0; i < n; ++i) {
        const qint32 v = rows.value(i);
        // Equality counts as inside in both directions: with threshold 200, a row of exactly 200
        // keeps a "größer" band open.
        const bool leaving = greater ? v < threshold : v > threshold;
        if (leaving) {
            if (inside) {
                inside = false;
                // The band ends at the time of the first failing row, not at the last qualifying
                // one, so it covers the step out.
                addBand(out, r, index, start, rows.seconds(i));
            }
        } else if (!inside) {
            inside = true;
            start = rows.seconds(i);
        }
    }
    // A band still open after the last row ends at that row's time.
    if (inside) addBand(out, r, index, start, rows.seconds(n - 1));
}

// "begrenzt": passages through the window [Threshold, Limit] that the Border flags
// accept. The first and the last row are never examined, and a passage still open at
// the end is no passage.
void windowBands(const ChannelRows& rows, TAnalyseBereich& r, int index,
                 std::vector<AnalysisBand>& out) {
    // The swap writes back into the range itself, so a later save stores the ordered pair:
    // Threshold 300 and Limit 100 become 100 and 300.
    if (tenths(r.Limit) < tenths(r.Threshold)) std::swap(r.Limit, r.Threshold);
    const qint32 low = tenths(r.Threshold), high = tenths(r.Limit);
    const int n = rows.count();
    bool inside = false;
    double start = 0;
    qint32 entry = 0;
    // Only rows 1 to n - 2 are examined, because entering reads row i - 1. With n = 3 only row 1
    // is seen, so no passage can close there.
    for (int i = 1; i <= n - 2; ++i) {
        const qint32 v = rows.value(i);
        const bool within = low <= v && v <= high;
        if (!inside) {
            if (within) {
                inside = true;
                start = rows.seconds(i);
                // The row before the entry decides which side the passage came from.
                entry = rows.value(i - 1);
            }
        } else if (!within) {
            inside = false;
            // Below then above is Rising, below then back below is Maximum, above then back above
            // is Minimum, above then below is Falling. An entry row equal to low, or already
            // inside the window, counts as coming from above.
            const bool fromBelow = low > entry;
            const bool outAbove = v > high;
            const quint8 passage =
                fromBelow ? (outAbove ? TAnalyseBereich::Rising : TAnalyseBereich::Maximum)
                          : (outAbove ? TAnalyseBereich::Minimum : TAnalyseBereich::Falling);
            // Border is a bit mask: with Rising | Falling set, only passages all the way through
            // are marked, while a peak or dip inside the window is not.
            if (r.Border & passage) addBand(out, r, index, start, rows.seconds(i));
        }
    }
}
} // namespace

TAnalyseInfo::TAnalyseInfo() {
    ResetAnalysis();
}

TAnalyseInfo::~TAnalyseInfo() = default;

TAnalyseBereich* TAnalyseInfo::Range(int index) {
    if (index < 0 || index >= RangeCount()) return nullptr;
    return ranges_[static_cast<std::size_t>(index)].get();
}

const TAnalyseBereich* TAnalyseInfo::Range(int index) const {
    return const_cast<TAnalyseInfo*>(this)->Range(index);
}

int TAnalyseInfo::AddRange(int index) {
    // Any index out of range, -1 included, appends; otherwise the new default range goes before
    // the one at index and pushes it down.
    if (index < 0 || index >= RangeCount()) index = RangeCount();
    ranges_.insert(ranges_.begin() + index, std::make_unique<TAnalyseBereich>());
    return index;
}

bool TAnalyseInfo::DeleteRange(int index) {
    if (index < 0 || index >= RangeCount()) return false;
    ranges_.erase(ranges_.begin() + index);
    return true;
}

bool TAnalyseInfo::MoveRange(int index, int direction) {
    if (index < 0 || index >= RangeCount() || (direction != 0 && direction != 1)) return false;
    // Direction 0 moves the range up one place and 1 moves it down; a move past either end returns
    // false and changes nothing.
    const int target = direction == 0 ? index - 1 : index + 1;
    if (target < 0 || target >= RangeCount()) return false;
    std::swap(ranges_[static_cast<std::size_t>(index)], ranges_[static_cast<std::size_t>(target)]);
    return true;
}

void TAnalyseInfo::ClearRanges() {
    ranges_.clear();
}

void TAnalyseInfo::ResetAnalysis() {
    Channel = 0;
    DefinitionFile.clear();
    ranges_.clear();
}

// ---------------------------------------------------------------- definition files

bool TAnalyseInfo::LoadDefinition(const QString& fileName) {
    // An existing file name is used directly. Otherwise the open dialog starts from the current
    // file, and cancelling it falls back to the current file name.
    QString candidate;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        candidate = fileName;
    } else {
        const auto choice =
            dialogs().openFile(QString(), definitionFilter(), DataFolder(), DefinitionFile);
        candidate = choice ? choice->path : DefinitionFile;
    }
    if (candidate.isEmpty()) return false;
    const QString previous = DefinitionFile;
    // The .adef suffix is added before the existence check, so choosing "runs" opens "runs.adef".
    DefinitionFile = withExtension(candidate);
    if (!QFileInfo(DefinitionFile).isFile()) return false;

    // Read everything before asking, so a file that cannot be read changes nothing.
    QFile file(DefinitionFile);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().error(tr("Die Datei \"%1\" kann nicht gelesen werden.\n%2")
                            .arg(DefinitionFile, file.errorString()));
        DefinitionFile = previous;
        return false;
    }
    // Parsing has no failure case; a file with no sections yields an empty list.
    const std::vector<TAnalyseBereich> loaded = ParseAnalyseDefinition(file.readAll());

    // The question is asked only when ranges already exist: Yes appends, No replaces, and Cancel
    // restores the previous file name and keeps everything.
    if (!ranges_.empty()) {
        const auto answer = dialogs().message(
            tr("Bestätigen"),
            tr("Die aktuelle Analyse enthält bereits Bereichsdefinitionen.\nMöchten Sie die "
               "neuen Definitionen an die vorhandene Liste anhängen?"),
            Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Yes,
            Dialogs::Owner::ActiveWindow);
        if (answer == Dialogs::Answer::Cancel) {
            DefinitionFile = previous;
            return false;
        }
        if (answer == Dialogs::Answer::No) ClearRanges();
    }
    // Each loaded range is appended as a copy, behind any ranges kept by the answer above.
    for (const TAnalyseBereich& r : loaded)
        *Range(AddRange(-1)) = r;
    return true;
}

bool TAnalyseInfo::SaveDefinition(bool saveAs) {
    if (ranges_.empty()) {
        dialogs().info(tr("Die Analysedefinition enthält keine Daten, die gespeichert werden "
                          "können."));
        return false;
    }
    // The dialog also appears when the current name is not an existing file, for instance while it
    // is still empty.
    if (saveAs || !QFileInfo(DefinitionFile).isFile()) {
        const auto choice =
            dialogs().saveFile(QString(), definitionFilter(), DataFolder(), DefinitionFile, 0);
        // A cancelled dialog means: don't save (not: save under the old name).
        if (!choice || choice->path.isEmpty()) return false;
        DefinitionFile = choice->path;
    }
    // Applied after the dialog too, so a name typed without a suffix is saved as .adef.
    DefinitionFile = withExtension(DefinitionFile);

    // WriteAnalyseDefinition takes values, so the owned ranges are copied into a plain list.
    std::vector<TAnalyseBereich> ranges;
    ranges.reserve(ranges_.size());
    for (const auto& r : ranges_)
        ranges.push_back(*r);
    const QByteArray content = WriteAnalyseDefinition(ranges);

    // Replaces the old file only once the new one is complete.
    QSaveFile file(DefinitionFile);
    // A failed open, a short write or a failed commit reports the error and leaves the previous
    // file as it was, while DefinitionFile keeps the new name.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        dialogs().error(tr("Die Datei \"%1\" kann nicht geschrieben werden.\n%2")
                            .arg(DefinitionFile, file.errorString()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- computation

bool TAnalyseInfo::ValidChannel(const TMessungInfo& measurement) const {
    return Channel >= 0 && Channel < measurement.ChannelCount();
}

std::vector<AnalysisBand> TAnalyseInfo::ComputeBands(const TMessungInfo& measurement) {
    std::vector<AnalysisBand> bands;
    // At least three rows are needed because windowBands examines only the rows between the first
    // and the last.
    if (ranges_.empty() || measurement.RowCount() < 3 || !ValidChannel(measurement)) return bands;
    const ChannelRows rows(measurement, Channel);
    for (int index = 0; index < RangeCount(); ++index) {
        // Taken as non-const because windowBands may swap this range's Threshold and Limit.
        TAnalyseBereich& r = *ranges_[static_cast<std::size_t>(index)];
        switch (r.Condition) {
        case TAnalyseBereich::Greater:
        case TAnalyseBereich::Less:
            thresholdBands(rows, r, index, bands);
            break;
        case TAnalyseBereich::Bounded:
            windowBands(rows, r, index, bands);
            break;
        default:
            break; // an unknown condition (from a file) marks nothing
        }
    }
    return bands;
}

std::vector<AnalysisTreeEntry>
TAnalyseInfo::BuildTree(const std::vector<AnalysisBand>& bands) const {
    // One top entry per range in list order, even for ranges without bands, so a tree index equals
    // a range index.
    std::vector<AnalysisTreeEntry> tree(ranges_.size());
    for (int index = 0; index < RangeCount(); ++index) {
        AnalysisTreeEntry& top = tree[static_cast<std::size_t>(index)];
        top.Color = ranges_[static_cast<std::size_t>(index)]->Color;
        top.Range = index;
    }
    for (const AnalysisBand& b : bands) {
        // Bands that name no current range are skipped instead of indexing past the tree.
        if (b.Range < 0 || b.Range >= RangeCount()) continue;
        AnalysisTreeEntry& top = tree[static_cast<std::size_t>(b.Range)];
        const double duration = b.End - b.Start;
        AnalysisTreeEntry child;
        // For example, a band from 12 to 30.5 s gives "18,50 s [12,00 .. 30,50]" in a German
        // locale.
        child.Text = tr("%1 s [%2 .. %3]")
                         .arg(FormatNumber(duration), FormatNumber(b.Start), FormatNumber(b.End));
        child.Color = top.Color;
        child.Range = b.Range;
        child.Seconds = duration;
        top.Children.push_back(std::move(child));
        // The top entry sums its bands' durations for the total shown in its text.
        top.Seconds += duration;
    }
    // The name is joined, not used as a format, so a "%" in it shows as it is.
    for (AnalysisTreeEntry& top : tree)
        top.Text = ranges_[static_cast<std::size_t>(top.Range)]->Name +
                   tr(" [%1 s]").arg(FormatNumber(top.Seconds));
    return tree;
}

std::optional<AnalysisResult> TAnalyseInfo::AnalyseRanges(const TMessungInfo& measurement) {
    // Same preconditions as ComputeBands, but reported as no result rather than an empty list. A
    // caller can thus tell an analysis that found nothing from one that could not run.
    if (ranges_.empty() || measurement.RowCount() < 3 || !ValidChannel(measurement))
        return std::nullopt;
    AnalysisResult result;
    result.Bands = ComputeBands(measurement);
    result.Tree = BuildTree(result.Bands);
    return result;
}

AnalysisPoint TAnalyseInfo::MaxTemperature(const TMessungInfo& measurement) const {
    AnalysisPoint best;
    if (!ValidChannel(measurement)) return best;
    const ChannelRows rows(measurement, Channel);
    // Starts from the first row, not from 0 °C: in a freezer every value lies below zero.
    for (int i = 0; i < rows.count(); ++i) {
        // Tenths to degrees: -185 becomes -18.5.
        const double temperature = rows.value(i) / 10.0;
        if (i == 0 || temperature > best.Value) best = {rows.seconds(i), temperature};
    }
    return best;
}

AnalysisPoint TAnalyseInfo::MaxSlope(const TMessungInfo& measurement, int direction) const {
    AnalysisPoint best;
    if (!ValidChannel(measurement) || measurement.RowCount() < 2) return best;
    const ChannelRows rows(measurement, Channel);
    for (int i = 1; i < rows.count(); ++i) {
        // The absolute gap keeps dt positive even if timestamps go backwards, so the slope's sign
        // follows the values alone.
        const qint64 ms = std::llabs(static_cast<qint64>(rows.time(i)) - rows.time(i - 1));
        // Two rows at the same instant have no slope between them.
        if (ms == 0) continue;
        const double dt = ms / 1000.0;
        // The difference is taken in 64 bits, so two extreme 32-bit values cannot overflow.
        const qint64 rise = static_cast<qint64>(rows.value(i)) - rows.value(i - 1);
        // For example, 250 to 280 tenths over 2000 ms gives 30 / 10 / 2 = 1.5 °C/s, placed at the
        // midpoint between the two rows.
        const double slope = rise / 10.0 / dt;
        // The comparison is strict, so among equal slopes the earliest pair wins; any direction
        // other than Rise looks for the steepest fall.
        if (direction == Rise ? slope > best.Value : slope < best.Value)
            best = {rows.seconds(i - 1) + dt / 2, slope};
    }
    return best;
}

QString TAnalyseInfo::FormatNumber(double value) {
    QLocale locale;
    // Two decimals without group separators: 1234.5 becomes "1234,50" in German, not "1.234,50".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString TAnalyseInfo::MaxTemperatureText(const AnalysisPoint& p) {
    return tr("%1 °C bei %2 s").arg(FormatNumber(p.Value), FormatNumber(p.Time));
}

QString TAnalyseInfo::SlopeText(const AnalysisPoint& p) {
    return tr("%1 °C/s bei %2 s").arg(FormatNumber(p.Value), FormatNumber(p.Time));
}

QString TAnalyseInfo::UnknownText() {
    return tr("Unbekannt");
}
