#pragma once

#include "model/data_row.h"
#include "model/kanal_info.h"
#include "model/marker_info.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <vector>

class QIODevice;
struct Excursion;

// The measurement document: descriptive fields, channels, sample rows and markers.
// Rows live in one contiguous table with a stride of ChannelCount() + 2 entries.
class TMessungInfo {
    Q_DECLARE_TR_FUNCTIONS(TMessungInfo)

public:
    static constexpr int kMaxChannels = 255; // the file stores the count in one byte
    static constexpr int kMaxMarkers = 255;

    TMessungInfo();
    virtual ~TMessungInfo();
    TMessungInfo(const TMessungInfo&) = delete;
    TMessungInfo& operator=(const TMessungInfo&) = delete;

    // Ranges of everything seen since the last reset; they only ever widen.
    qint32 ValueMax = 100;
    qint32 ValueMin = 0;
    quint32 TimeMax = 10000;
    quint32 TimeMin = 0;
    bool Interpolated = false;
    quint16 InterpolationPoints = 5;
    double StartTime = 0; // OLE automation date
    // What StartTime is; files keep only the time, so a loaded measurement's is Begun.
    enum class StartKind {
        Begun,       // when the recording began
        LoggerClock, // when it began by the logger's clock, reckoned back at the read-out
        ReadOutTime, // when it was read out: the logger cannot tell when it began
    };
    StartKind StartIs = StartKind::Begun;
    QString Title;
    QString User;
    QString Description;
    QByteArray Password; // encoded; empty = not protected
    QString FileName;

    void Reset();

    // 1 title, 2 user, 3 description, 4 password. A protected measurement asks for its
    // password first; cancelling changes nothing.
    void SetInfoField(int kind, const QString& text);
    // Title, user and description at once: a protected measurement asks for its password
    // once for all that change. False when that was cancelled; nothing is changed then.
    bool SetInfoFields(const QString& title, const QString& user, const QString& description);

    void SetInterpolation(bool on);
    void Interpolate();
    void RemoveInterpolated();
    // Spline value for row entry `c` (1-based channel) around base row `b` at time `t`,
    // with the support points found by scanning the stored rows. Values are signed.
    qint32 SplineValue(int c, int b, qint64 t) const;

    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    TKanalInfo* GetChannel(int index);
    const TKanalInfo* GetChannel(int index) const;
    void SetChannel(int index, const TKanalInfo& channel);
    void SetChannelCount(int n);
    void DeleteChannel(int index);

    int MarkerCount() const { return static_cast<int>(markers_.size()); }
    TMarkerInfo* GetMarker(int index);
    const TMarkerInfo* GetMarker(int index) const;
    void SetMarkerCount(int n);
    int AddMarker(quint32 time, const QString& text);
    void DeleteMarker(int index);
    void MoveMarker(int from, int to);

    int RowCount() const { return static_cast<int>(rows_.size() / stride_); }
    bool AddRow(const TDataRow& row);
    // The row for a row as a device delivered it (time, then the device's entries): each
    // channel takes the entry its DeviceChannel names (0 where there is none), then the
    // measured flag.
    TDataRow MapDeviceRow(const TDataRow& source) const;
    bool SetRow(int index, const TDataRow& row, bool check);
    bool InsertRow(int index, const TDataRow& row);
    void DeleteRow(int index);
    TDataRow GetRow(int index) const;
    // Temperature of a channel in tenths of a degree (below zero is negative).
    qint32 GetValue(int row, int channel) const {
        return CellValue(rows_[row * stride_ + channel + 1]);
    }
    quint32 GetTime(int row) const;
    void ClearRows();
    qint32 ValueAt(int channel, double seconds) const;

    // Whether every row's time is at least that of the row before. Code that fills the
    // table directly (the file reader) calls RecountTimeOrder() afterwards; until then
    // the order counts as unknown and ValueAt takes the slow, always right path.
    bool TimesInOrder() const { return OrderKnown() && fallingTimes_ == 0; }
    void RecountTimeOrder();

    void Assign(const TMessungInfo& source);

    // Filters of the open and save dialogs, in the dialog form "Text|*.ext|...".
    static QString MeasurementFilter();
    static QString ReferenceFilter();
    static QString SaveFilter();

    // Reads a .zolt/.mref file. When `fileName` names no file, the open dialog asks for
    // one with `filter` (the measurement filter when empty). Reports every problem itself.
    // The file is read into a new document that replaces this one only when it was read
    // whole, up to a damaged block or up to where a cut-off file ends ("defekt": what
    // could be read is shown); on any other failure this document stays as it was. Interpolation
    // stays as it was set.
    virtual bool Load(const QString& fileName, const QString& filter = QString());
    // Load's reading, reporting and taking over, from an open device; `fileName` is what
    // the messages name and FileName becomes.
    bool LoadFrom(QIODevice& device, const QString& fileName);
    // Writes the measurement to FileName, asking for a name first when `ask` is set or
    // there is none, and after a damaged load (so the damaged original is kept). A name
    // ending in ".txt" gets the text export. An unprotected measurement is written with
    // `masterPassword`. Password and FileName change only once the file is safely
    // written; a failed save leaves an existing file and this document as they were.
    // `excursions` goes into a text export (see ExportText).
    bool Save(bool ask, const QByteArray& masterPassword = QByteArray(),
              const std::vector<Excursion>* excursions = nullptr);
    // True while FileName is a file that was loaded damaged.
    bool LoadedDamaged() const { return !damagedFile_.isEmpty() && damagedFile_ == FileName; }
    // The text export; false when the file could not be written (nothing is shown). With
    // `excursions` (a tolerance band is shown) their list stands between the info and the
    // data section, so the data stays the last section of the file.
    bool ExportText(const QString& fileName,
                    const std::vector<Excursion>* excursions = nullptr) const;

    // Direct read access for code that walks many rows (chart, analysis, files).
    int RowStride() const { return static_cast<int>(stride_); }
    const quint32* RowData(int row) const { return rows_.data() + row * stride_; }
    const std::vector<quint32>& RowTable() const { return rows_; }
    void ReserveRows(int count) { rows_.reserve(static_cast<std::size_t>(count) * stride_); }
    // Rows the table holds before it must grow (and copy itself on the way).
    int RowCapacity() const { return static_cast<int>(rows_.capacity() / stride_); }
    // Moves the rows into `storage`, whose size (not only its capacity) is the larger room:
    // memory made and touched beforehand, on another thread, so that growing costs this
    // thread only the copy. False, leaving everything as it was, when it is no larger.
    bool AdoptRowStorage(std::vector<quint32>&& storage);

protected:
    friend class MessungFile;

    // Only whole documents move: a freshly read file replaces this one in Load.
    TMessungInfo(TMessungInfo&&) = default;
    TMessungInfo& operator=(TMessungInfo&&) = default;
    // Whether a file that was read may replace this document; says why not itself.
    virtual bool AcceptsLoaded(const TMessungInfo&) const { return true; }
    // The save dialog's filter offered first (an index into SaveFilter()): its extension is
    // the one a name without one gets.
    virtual int ProposedSaveFilter() const { return 0; }

    void ExtendRanges(const quint32* row);
    bool FlagOf(int row) const { return rows_[row * stride_ + stride_ - 1] != 0; }

    std::vector<TKanalInfo> channels_;
    std::vector<TMarkerInfo> markers_;
    std::vector<quint32> rows_;
    std::size_t stride_ = 2;
    QString damagedFile_; // the file this document was read from with a damaged block

private:
    // True for an unprotected measurement, or once the user gave its password for the
    // fields `kinds` (as SetInfoField numbers them); false when cancelled.
    bool PasswordGiven(const QList<int>& kinds) const;
    // Times falling from one row to the next, counted over the first orderRows_ rows;
    // kept up to date by the row operations so ValueAt can search when there are none.
    std::size_t fallingTimes_ = 0;
    std::size_t orderRows_ = 0;
    bool OrderKnown() const { return orderRows_ * stride_ == rows_.size(); }
    std::size_t FallsIn(int first, int last) const;
    void KeepOrder(std::size_t before, std::size_t after);
};
