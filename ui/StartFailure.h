#pragma once

#include <QString>
#include <optional>

#include "net/ContactList.h"

// Why the contact window could not listen, as the user is told it.
struct StartFailure {
    QString text;
    // Another program, or a running Kestrova, holds the port.
    bool portTaken = false;

    // What the user is told of a failure to listen; none without one.
    static std::optional<StartFailure> Of(std::optional<ContactList::ListenFailure> failure);
};
