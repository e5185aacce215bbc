#include "app/Settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace {

constexpr const char* kValueNames[Settings::kValueCount] = {"port", "first host number",
                                                            "last host number", "subnet prefix"};

// The values of the file: the runs of characters between whitespace, after
// a byte-order mark and up to the first NUL.
QStringList Values(QByteArrayView bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(QChar::ByteOrderMark))) text.remove(0, 1);
    const qsizetype nul = text.indexOf(QChar(QChar::Null));
    if (nul >= 0) text.truncate(nul);
    static const QRegularExpression whitespace(QStringLiteral("[ \\t\\n\\v\\f\\r]+"));
    return text.split(whitespace, Qt::SkipEmptyParts);
}

// An optional sign and decimal digits, leading zeros allowed.
bool IsDecimal(const QString& value) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    return decimal.match(value).hasMatch();
}

std::optional<int> IntValue(const QString& value) {
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    if (!ok || !IsDecimal(value)) return std::nullopt;
    return number;
}

// The start of a value, cut at a character's boundary when it is long.
QString Shown(const QString& value) {
    if (value.size() <= Settings::kMaxShownLength) return value;
    qsizetype end = Settings::kMaxShownLength;
    if (value[end].isLowSurrogate()) --end;
    return value.left(end) + QStringLiteral("...");
}

QString WhyUnreadable(int index, const QString& value) {
    if (!IsDecimal(value)) return QStringLiteral("which is not a number");
    if (index == 0) return QStringLiteral("which is not between 1 and 65535");
    return value.startsWith(QLatin1Char('-')) ? QStringLiteral("which is too small")
                                              : QStringLiteral("which is too large");
}

}  // namespace

Settings Settings::Parse(QByteArrayView bytes) {
    Settings settings;
    const QStringList values = Values(bytes);
    int* const numbers[] = {&settings.port, &settings.firstHost, &settings.lastHost};
    for (int i = 0; i < kValueCount - 1; ++i) {
        const std::optional<int> number = IntValue(values.value(i));
        if (!number || (i == 0 && (*number < kMinPort || *number > kMaxPort))) {
            settings.unreadable = values.value(i);
            return settings;
        }
        *numbers[i] = *number;
        ++settings.valuesRead;
    }
    if (values.size() < kValueCount) return settings;
    settings.subnet = values[kValueCount - 1];
    ++settings.valuesRead;
    return settings;
}

bool Settings::Load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *this = Parse(file.readAll());
    return true;
}

QString Settings::Problem() const {
    if (!IsComplete() && unreadable.isEmpty()) {
        return QStringLiteral(
            "settings.Kestrova is malformed: it needs the port, the first and the last host "
            "number and the subnet prefix");
    }
    if (!IsComplete()) {
        return QStringLiteral("settings.Kestrova: the %1 is \"%2\", %3")
            .arg(QLatin1String(kValueNames[valuesRead]), Shown(unreadable),
                 WhyUnreadable(valuesRead, unreadable));
    }
    if (IsSubnetTooLong()) {
        return QStringLiteral("settings.Kestrova: the subnet prefix is longer than 16 characters");
    }
    return {};
}
