/*
 * Writes field values as decimal with zero-padded hexadecimal, and raw bytes as one hexadecimal
 * run.
 */
#include "core/le_fields.h"

namespace glintra {

QString valueText32(quint32 value)
{
    // The one value shown as signed: 0xFFFFFFFE still reads 4294967294.
    const QString decimal = value == 0xFFFFFFFFu ? QStringLiteral("-1") : QString::number(value);
    // Only the digits are upper-cased, so the "0x" keeps its small x.
    return decimal + QStringLiteral(" (0x") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char(')');
}

QString valueText16(quint16 value)
{
    return QString::number(value) + QStringLiteral(" (0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char(')');
}

QString hexBytesText(Bytes bytes)
{
    QByteArray raw(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    return QStringLiteral("0x") + QString::fromLatin1(raw.toHex().toUpper());
}

} // namespace glintra
