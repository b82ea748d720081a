#pragma once

#include "driver/device_functions.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zolt3 {

// The adjustment dialog without its widgets: the grid of adjustment data, the channel
// number that skips absent channels, the low and high adjustment with their checks, the
// reset and the internal temperature. Speaks German or English as the caller chose.
class Calibration {
public:
    static constexpr int Rows = 5;
    static constexpr int Columns = 8;
    // The texts of the dialog in its language.
    struct Texts {
        QString caption, adjustGroup, channel, adjustLo, adjustHi, autoIncrement, measure,
            dataGroup, read, reset, debug;
    };

    explicit Calibration(DeviceFunctions& device);
    // The library may start afresh between two showings of the dialog.
    void SetDevice(DeviceFunctions& device) { device_ = &device; }

    void SetEnglish(bool english);
    bool English() const { return english_; }
    const Texts& texts() const { return texts_; }

    // Grid text of column `column` (0 labels, 1..7 channels) and row `row` (0 header).
    const QString& Cell(int column, int row) const { return grid_[column][row]; }
    // Sets the header and row labels in the current language; keeps the values.
    void LabelGrid();

    // The channel mask from GetInfo's low byte (bit i: channel i+1 present).
    void TakeMask();
    std::uint8_t Mask() const { return mask_; }
    void SetMask(std::uint8_t mask) { mask_ = mask; }

    // The internal temperature as "%3.1f" ("-1.0" for the word 0xFFF6).
    QString MeasureInternal();
    // Fills columns 1..7: the device's adjustment data, "???" where it did not answer,
    // "---" for absent channels. `repaint` runs after each channel.
    void ReadAll(const std::function<void()>& repaint = {});
    // Asks (OK/Cancel), clears the device's adjustment data on OK, then reads all.
    void Reset(const std::function<void()>& repaint = {});

    // The outcome of an adjustment: the error shown (nothing sent), or the channel number
    // to show next (with auto increment) — nothing when it stays.
    struct Outcome {
        bool refused = false;
        std::optional<int> nextChannel;
    };
    // "Justieren Lo"/"Justieren Hi" for channel `channel` with the reference in tenths of a
    // degree. Texts that are no whole number show the conversion error and stop.
    Outcome AdjustLo(const QString& channel, const QString& reference, bool autoIncrement);
    Outcome AdjustHi(const QString& channel, const QString& reference, bool autoIncrement);

    // The text the channel edit settles on after `text` was entered: absent channels are
    // skipped, numbers past the last present channel wrap round; nothing for a text that
    // is no number.
    static std::optional<QString> SettledChannel(const QString& text, std::uint8_t mask);

private:
    enum class Point { Low, High };
    Outcome Adjust(Point point, const QString& channelText, const QString& referenceText,
                   bool autoIncrement);
    // The whole number in `text` when it lies in [min, max]; otherwise a message that says
    // the range, and nothing.
    std::optional<int> WholeNumber(const QString& text, int min, int max);
    void Fill(int column, const DeviceFunctions::AdjustData* data);
    void SetCell(int column, int row, const QString& text);

    DeviceFunctions* device_;
    bool english_ = false;
    Texts texts_;
    std::uint8_t mask_ = 0;
    std::array<std::array<QString, Rows>, Columns> grid_;
};

// One line of the debug window for a message, a reply or a missing reply: direction,
// bytes in hex and what the command is ("> 0A  info").
QString TrafficText(DeviceFunctions::TraceDirection direction, const std::uint8_t* bytes,
                    std::size_t count);

} // namespace zolt3
