// Arbitrary replies of the serial logger to its commands: the status text ("S?"), the lines
// of a read-out, the clock ("Z?") and the date ("D?"). A reply is taken without losing a
// byte, and a clock or date is only taken when the reply really says one.

#include "devices/ser_zolt.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

namespace {
bool digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "serial_reply_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString reply = SerReplyText(bytes);
    if (reply.size() != bytes.size() - (bytes.endsWith('\r') ? 1 : 0)) std::abort();
    if (SerReplyLines(bytes).join(QLatin1Char('\r')) != QString::fromLatin1(bytes)) std::abort();

    if (const auto time = ParseClockReply(reply)) {
        if (!time->isValid()) std::abort();
        const QString shown = time->toString(QStringLiteral("HH:mm:ss"));
        for (int i : {0, 1, 3, 4, 6, 7})
            if (!digit(reply[2 + i]) || reply[2 + i] != shown[i]) std::abort();
    }
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const auto date = ParseDateReply(reply, locale);
        if (!date) continue;
        if (!date->isValid()) std::abort();
        const bool twoDigitYears =
            !locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy"));
        if (twoDigitYears && (date->year() < 1930 || date->year() > 2029)) std::abort();
    }
    return 0;
}
