#pragma once

#include <QIcon>

#include "platform/Afx.h"

// An icon resource with all of its image sizes, as the layer keeps it.
struct HICON__ {
    QIcon icon;
};

QIcon IconOf(HICON hIcon);
