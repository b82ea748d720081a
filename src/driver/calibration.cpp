#include "driver/calibration.h"

#include "driver/message_box.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace zolt3 {

namespace {
// Rows of the grid.
constexpr int kAdjustLo = 1, kMeasureLo = 2, kAdjustHi = 3, kMeasureHi = 4;
// Cell text for a channel the device did not answer for.
const QString kNoAnswer = QStringLiteral("???");
// Cell text for a channel absent from the mask, or for a measured value not yet read.
const QString kAbsent = QStringLiteral("---");
} // namespace

Calibration::Calibration(DeviceFunctions& device) : device_(&device) {
    // Fills the texts and grid labels, so a new object is ready to display.
    SetEnglish(false);
}

void Calibration::SetEnglish(bool english) {
    english_ = english;
    const auto t = [english](const char* de, const char* en) {
        return QString::fromUtf8(english ? en : de);
    };
    texts_ = {t("Vantic ZOLT III - Justieren", "Vantic ZOLT III - Adjustment"),
              t("Justieren", "Adjust"),
              t("Kanal", "Channel"),
              t("Justieren Lo", "Adjust Lo"),
              t("Justieren Hi", "Adjust Hi"),
              t("autom. zählen", "auto increment"),
              t("Messen", "Measure"),
              t("Justierdaten", "Adjustment data"),
              t("Lesen", "Read"),
              QStringLiteral("Reset"),
              t("Protokoll …", "Log …")};
    LabelGrid();
}

void Calibration::LabelGrid() {
    // grid_ is indexed column first: grid_[c][0] is the header row, grid_[0][r] the label column.
    grid_[0][0] = english_ ? QStringLiteral("Data") : QStringLiteral("Daten");
    for (int c = 1; c < Columns; ++c)
        grid_[c][0] =
            (english_ ? QStringLiteral("Chan.") : QStringLiteral("Kanal")) + QString::number(c);
    const char* const german[] = {"Justierwert-Lo", "Messwert-Lo", "Justierwert-Hi", "Messwert-Hi"};
    const char* const english[] = {"Adjust-Lo", "Measure-Lo", "Adjust-Hi", "Measure-Hi"};
    for (int r = 1; r < Rows; ++r)
        grid_[0][r] = QString::fromLatin1(english_ ? english[r - 1] : german[r - 1]);
}

void Calibration::SetCell(int column, int row, const QString& text) {
    // Column 0 holds the row labels and is never overwritten; the row is not checked, so callers
    // pass 1..Rows-1.
    if (column >= 1 && column < Columns) grid_[column][row] = text;
}

void Calibration::TakeMask() {
    // Bit c-1 of the info's low byte marks channel c present; 0x05, for example, marks channels 1
    // and 3.
    mask_ = std::uint8_t(device_->GetInfo() & 0xFF);
}

QString Calibration::MeasureInternal() {
    device_->ReadTemp();
    // The word is a signed count of tenths: 235 shows as "23.5", and -50 as "-5.0".
    const auto word = static_cast<std::int16_t>(device_->GetTemp(8));
    return QString::asprintf("%3.1f", word * 0.1);
}

void Calibration::Fill(int column, const DeviceFunctions::AdjustData* data) {
    if (!data) {
        for (int r = 1; r < Rows; ++r)
            SetCell(column, r, kNoAnswer);
        return;
    }
    // References are signed: a freezer's low point lies below zero.
    SetCell(column, kAdjustLo, QString::number(std::int16_t(data->referenceLow)));
    SetCell(column, kMeasureLo, QString::number(data->measuredLow));
    SetCell(column, kAdjustHi, QString::number(std::int16_t(data->referenceHigh)));
    SetCell(column, kMeasureHi, QString::number(data->measuredHigh));
}

void Calibration::ReadAll(const std::function<void()>& repaint) {
    for (int c = 1; c < Columns; ++c) {
        // Bit c-1 for column c; the loop covers every data column, present or not.
        if (mask_ & (1u << (c - 1))) {
            DeviceFunctions::AdjustData data;
            const bool ok = device_->ReadAdjustData(std::uint8_t(c), data);
            Fill(c, ok ? &data : nullptr);
        } else {
            for (int r = 1; r < Rows; ++r)
                SetCell(c, r, kAbsent);
        }
        // Called after each column, so the display can follow a slow read.
        if (repaint) repaint();
    }
}

void Calibration::Reset(const std::function<void()>& repaint) {
    const bool clear =
        english_ ? messageBox().confirm(QStringLiteral("Confirmation request"),
                                        QStringLiteral("Clear adjustment data ?"))
                 : messageBox().confirm(QStringLiteral("Sicherheitsabfrage"),
                                        QStringLiteral("Justierwerte wirklich löschen ?"));
    // Only a confirmed answer sends the one-byte clear command; either way every column is read
    // again.
    if (clear) {
        const std::uint8_t command = 0x06;
        device_->EP2Out(&command, 1);
    }
    ReadAll(repaint);
}

std::optional<int> Calibration::WholeNumber(const QString& text, int min, int max) {
    bool ok = false;
    // Surrounding blanks are ignored; any other text that is no integer, or lies outside min..max,
    // is refused with a message naming the range.
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= min && value <= max) return value;
    messageBox().show(english_ ? QStringLiteral("Error") : QStringLiteral("Fehler"),
                      (english_ ? QStringLiteral("'%1' is not a valid integer value (allowed: %2 "
                                                 "to %3)")
                                : QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert "
                                                 "(erlaubt: %2 bis %3)"))
                          .arg(text)
                          .arg(min)
                          .arg(max));
    return std::nullopt;
}

Calibration::Outcome Calibration::AdjustLo(const QString& channel, const QString& reference,
                                           bool autoIncrement) {
    return Adjust(Point::Low, channel, reference, autoIncrement);
}

Calibration::Outcome Calibration::AdjustHi(const QString& channel, const QString& reference,
                                           bool autoIncrement) {
    return Adjust(Point::High, channel, reference, autoIncrement);
}

Calibration::Outcome Calibration::Adjust(Point point, const QString& channelText,
                                         const QString& referenceText, bool autoIncrement) {
    Outcome outcome;
    // The channel accepts any int here; only 1..8 is sent to the device further down.
    const auto c =
        WholeNumber(channelText, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Refused input ends the adjustment with no message to the device and no next channel.
    if (!c) return {true, {}};
    // The device keeps a reference as a signed 16-bit number of tenths of a degree.
    const auto value = WholeNumber(referenceText, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
    if (!value) return {true, {}};
    const bool low = point == Point::Low;

    // The new point must stay on its side of the other one the device holds; a device
    // that does not answer gets the value unchecked.
    DeviceFunctions::AdjustData stored;
    // Reads the stored points of this channel to compare against.
    if (device_->ReadAdjustData(std::uint8_t(*c), stored)) {
        // For example, adjusting Lo to 500 while the stored high reference is 400 is refused;
        // equal values pass.
        const bool wrongSide = low ? std::int16_t(stored.referenceHigh) < *value
                                   : std::int16_t(stored.referenceLow) > *value;
        if (wrongSide) {
            const QString caption = english_ ? QStringLiteral("Error") : QStringLiteral("Fehler");
            QString text;
            if (low)
                text = english_ ? QStringLiteral("Value not larger than high temperature!")
                                : QStringLiteral("Wert nicht grösser als hohe Temperatur");
            else
                text = english_ ? QStringLiteral("Value not smaller than low temperature!")
                                : QStringLiteral("Wert nicht kleiner als niedrige Temperatur");
            messageBox().show(caption, text);
            return {true, {}};
        }
    }
    // Other channel numbers send nothing, yet still count on for the auto increment below.
    if (*c >= 1 && *c <= 8) {
        // Command byte, then channel, then the reference with its high byte first: -50 (0xFFCE)
        // goes out as FF CE.
        const std::uint8_t message[4] = {std::uint8_t(low ? 0x02 : 0x03), std::uint8_t(*c),
                                         std::uint8_t(*value >> 8), std::uint8_t(*value)};
        device_->EP2Out(message, sizeof message);
        const int measuredRow = low ? kMeasureLo : kMeasureHi;
        if (!low) SetCell(*c, measuredRow, kAbsent);
        DeviceFunctions::AdjustData data;
        // Read back after the command, to get the value the device measured at this point.
        if (device_->ReadAdjustData(std::uint8_t(*c), data))
            SetCell(*c, measuredRow, QString::number(low ? data.measuredLow : data.measuredHigh));
        else
            SetCell(*c, measuredRow, kNoAnswer);
        // The reference cell shows the value sent, not one read back.
        SetCell(*c, low ? kAdjustLo : kAdjustHi, QString::number(*value));
    }
    // The next channel is c+1 with no upper limit at this point.
    if (autoIncrement) outcome.nextChannel = *c + 1;
    return outcome;
}

std::optional<QString> Calibration::SettledChannel(const QString& text, std::uint8_t mask) {
    bool ok = false;
    // Held as qint64, so the increments in the loop cannot overflow an int.
    qint64 c = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    QString current = text;
    // Each new text runs the rule again, until the text stays as it is.
    for (int round = 0; round < 4; ++round) {
        if (mask != 0) {
            // With a mask, c climbs to the next channel whose bit is set; the bit index wraps
            // every 32 steps, and values of c at or below zero map into 0..31 as well.
            while (!(mask & (1ull << (((c - 1) % 32 + 32) % 32))))
                ++c;
        }
        // The result is reduced modulo 8, and the rule repeats on the new text for at most four
        // rounds.
        const QString next = QString::number(c % 8);
        if (next == current) break;
        current = next;
        c = current.toInt();
    }
    // For example, "2" with mask 0x05: bit 1 is clear, so c becomes 3, and "3" holds on the next
    // round.
    return current;
}

QString TrafficText(DeviceFunctions::TraceDirection direction, const std::uint8_t* bytes,
                    std::size_t count) {
    // A missing reply has no bytes; the line gives the reply wait in seconds.
    if (direction == DeviceFunctions::TraceDirection::NoReply)
        return QStringLiteral("<  (no reply within %1 s)")
            .arg(std::chrono::duration<double>(DeviceFunctions::ReplyWait).count());
    QString line = direction == DeviceFunctions::TraceDirection::Out ? QStringLiteral(">")
                                                                     : QStringLiteral("<");
    for (std::size_t i = 0; i < count; ++i)
        line += QString::asprintf(" %02X", bytes[i]);
    // Only outgoing messages with at least one byte get a command name.
    if (direction != DeviceFunctions::TraceDirection::Out || count == 0) return line;
    const std::uint8_t command = bytes[0];
    QString what;
    switch (command) {
    case 0x01:
        what = QStringLiteral("read temperatures");
        break;
    case 0x02:
        what = QStringLiteral("adjust low point");
        break;
    case 0x03:
        what = QStringLiteral("adjust high point");
        break;
    case 0x04:
        what = QStringLiteral("read adjustment data");
        break;
    case 0x06:
        what = QStringLiteral("clear adjustment data");
        break;
    case 0x0A:
        what = QStringLiteral("info");
        break;
    case 0x0B:
        what = QStringLiteral("read stored record");
        break;
    case 12:
        what = QStringLiteral("parameter 12 (stored records)");
        break;
    case 13:
        what = QStringLiteral("parameter 13 (interval, half seconds)");
        break;
    case 15:
        what = QStringLiteral("parameter 15 (stored interval)");
        break;
    case 17:
        what = QStringLiteral("parameter 17 (start trigger, 1/10 °C)");
        break;
    case 20:
        what = QStringLiteral("parameter 20 (serial number)");
        break;
    default:
        // Other bytes from 12 up are named as numbered parameters; unknown ones below 12 get no
        // name.
        if (command >= 12) what = QStringLiteral("parameter %1").arg(command);
    }
    if (!what.isEmpty()) line += QStringLiteral("   ") + what;
    return line;
}

} // namespace zolt3
