#include "chat/ShownText.h"

QString ShownText(QByteArrayView bytes) {
    QString text = QString::fromUtf8(bytes);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
